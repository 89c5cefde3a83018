// The account secret end to end: CWebManager posts the game's own command forms to the project's account
// server (in process, on a free loopback port, SQLite); the secret of the login reply signs the commands
// that act for the account, and the same commands without it are refused.
#include "client/core/CDefine.h"
#include "client/core/CSingletonScene.h"
#include "client/online/AccountSecret.h"
#include "client/online/CWebManager.h"
#include "client/online/ReplyReader.h"
#include "client/platform/AndroidManager.h"
#include "client/platform/ScriptedPlugin.h"
#include "engine/core/Log.h"
#include "engine/testing/TestHarness.h"
#include "server/app/Clock.h"
#include "server/app/ServerApp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
/// What one exchange delivered to its handler.
struct Delivery
{
    // Kept apart from the text so that a handler that ran with an empty reply can be told from one
    // that did not run.
    bool called = false;
    std::string text;
};

// Each test first calls Login, which posts the login form and puts the secret of the reply into
// the settings store. AccountSecret::AddTo then signs further forms with that stored secret, and
// Exchange posts them and runs frames until an outcome is known. Success shows in the delivered
// reply and refusal in the log, so the log is part of what the tests read.
class AccountSecretTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_plugin = std::make_shared<ScriptedPlugin>();
        m_plugin->Answer("requestDirectCheckNetworkState", PluginValue(true));
        AndroidManager::SetActivity(m_plugin);
        m_harness.RegisterScene("Empty", [](pv::Scene&) {});
        ASSERT_TRUE(m_harness.LoadScene("Empty"));
        m_web = CSingletonScene<CWebManager>::newInstance();
        pv::Log::ClearRecentLines();

        pv::server::ServerConfig config;
        // Port 0 lets the system choose a free port. Start returns the one chosen, which is why
        // the URL can be built only after the server has started.
        config.http.port = 0;
        config.http.threads = 4;
        config.http.ipRate = 0.0;
        config.database = "sqlite:" + (m_harness.GetDataDir() / "server.db").string();
        m_server = std::make_unique<pv::server::ServerApp>(config, m_clock);
        // ACCOUNT_URL is static and outlives the test, so its value is saved here before it is
        // replaced. Without the restore in TearDown, later tests would post to a server that has
        // stopped.
        m_savedUrl = CDefine::ACCOUNT_URL;
        CDefine::ACCOUNT_URL =
            "http://127.0.0.1:" + std::to_string(m_server->Start()) + "/prism_volley/index.php";
    }
    void TearDown() override
    {
        CDefine::ACCOUNT_URL = m_savedUrl;
        m_server.reset();
    }

    /// Sends a form the way the game does and runs frames until its handler ran or the transport gave the
    /// exchange up (the failure line of its process number); at most 10 s of wall time.
    Delivery Exchange(const WebForm& form, std::int32_t processNumber)
    {
        // Shared with the handler because this function can return at a failure line or at the
        // deadline while the handler is still held. A late call then writes to a live object and
        // not to a dead local.
        auto delivery = std::make_shared<Delivery>();
        // A failure line left from an earlier exchange with the same process number would end the
        // loop below at once.
        pv::Log::ClearRecentLines();
        m_web->StartSend(
            CDefine::ACCOUNT_URL, form,
            [delivery](const std::string& text)
            {
                delivery->called = true;
                delivery->text = text;
            },
            false, processNumber, 0.0f);
        // The words on both sides pin the number down, so 1060 would not match a line about 10602.
        const std::string failed = "process " + std::to_string(processNumber) + " to ";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!delivery->called && !pv::Log::Contains(failed) && std::chrono::steady_clock::now() < deadline)
        {
            m_harness.StepFrames(1);
            // The server answers on its own threads in real time. The short sleep gives them that
            // time instead of rushing through thousands of frames before a reply can arrive.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return *delivery;
    }

    /// A field of the last record of a section in a reply ("" when none).
    static std::string FieldOf(const std::string& text, const std::string& section, const char* field)
    {
        std::string value;
        const auto reply = ReplyReader::Parse(text);
        // A text that does not parse skips the loops and leaves the value empty. Later matches
        // overwrite earlier ones, which is what makes the last record win.
        for (std::size_t m = 0; reply && m < reply->Count(); ++m)
            for (std::size_t r = 0; r < reply->At(m).Count(); ++r)
                if (reply->At(m).At(r).Section() == section)
                    value = reply->At(m).At(r).Text(field);
        return value;
    }

    /// The commands that act for the account, in the wire format of the game (fields in order), with the
    /// process number each is sent with.
    static std::vector<std::pair<WebForm, std::int32_t>>
    AccountCommands(std::int64_t userSeq, const char* nick, std::int64_t weekKey = 0)
    {
        WebForm userInfo;
        userInfo.AddField("cmd", "userinfo").AddField("userseq", userSeq).AddField("country", "KR");
        userInfo.AddField("deviceid", "secret-device").AddField("version", std::int64_t{1});
        userInfo.AddField("storetype", std::int64_t{0}).AddField("count", std::int64_t{0});
        WebForm logger;
        logger.AddField("cmd", "logger2").AddField("userseq", userSeq).AddField("version", std::int64_t{1});
        logger.AddField("count", std::int64_t{0}).AddField("storetype", std::int64_t{0});
        logger.AddField("type", std::int64_t{1});
        WebForm nickname;
        nickname.AddField("cmd", "nickname").AddField("userseq", userSeq).AddField("nick", nick);
        WebForm inputRank;
        inputRank.AddField("cmd", "inputrank")
            .AddField("userseq", userSeq)
            .AddField("score", std::int64_t{4200});
        inputRank.AddField("timer", std::int64_t{300}).AddField("unscaledtimer", std::int64_t{310});
        // The times agree with one another: 00:05:10 is 5 × 60 + 10 = 310 seconds, the same as the
        // unscaled timer.
        inputRank.AddField("servertimer", "00:05:10").AddField("platform", std::int64_t{11});
        inputRank.AddField("version", std::int64_t{1}).AddField("count", std::int64_t{0});
        // The first submission goes out with 0. The reply names the current week key, which a test
        // passes in for the next one.
        inputRank.AddField("storetype", std::int64_t{0}).AddField("weekkey", weekKey);
        inputRank.AddField("modetype", std::int64_t{0});
        // Tests pick commands by position, nickname at 2 and inputrank at 3, and one keeps a table
        // of expected answers in this same order. A new command must not shift them.
        return {{userInfo, 23500}, {logger, 10602}, {nickname, 32002}, {inputRank, 90006}};
    }

    std::int64_t Login()
    {
        WebForm login;
        login.AddField("cmd", "login").AddField("id", "secret-device").AddField("storetype", std::int64_t{0});
        login.AddField("country", "KR").AddField("language", "ko");
        const Delivery reply = Exchange(login, 10700);
        // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value. A
        // reply that cannot be parsed gives 0 instead, and the callers stop on that with their own
        // ASSERT_GT.
        EXPECT_TRUE(reply.called);
        // The form was posted directly, so its reply has to be handed over here for the secret to
        // reach the settings store. Without this step AddTo would have nothing to add.
        EXPECT_TRUE(AccountSecret::TakeFromLoginReply(reply.text)) << reply.text;
        const auto parsed = ReplyReader::Parse(reply.text);
        return parsed ? parsed->At(0).At(0).Int64("lUserSeq") : 0;
    }

    pv::testing::TestHarness m_harness;
    std::shared_ptr<ScriptedPlugin> m_plugin;
    CWebManager* m_web = nullptr;
    // Declared before the server that is built with it, so it also outlives the server.
    pv::server::SystemClock m_clock;
    std::unique_ptr<pv::server::ServerApp> m_server;
    std::string m_savedUrl;
};

TEST_F(AccountSecretTest, TheLoginSecretSignsEveryAccountCommand)
{
    // Shows that the store starts without a secret, so the one read below must come from this
    // login.
    EXPECT_FALSE(AccountSecret::Has());
    const std::int64_t userSeq = Login();
    ASSERT_GT(userSeq, 0);
    const std::string secret = AccountSecret::Get();
    EXPECT_EQ(secret.size(), 64u);
    EXPECT_EQ(CDefine::GetSettingText(CDefine::KEY_ACCOUNT_SECRET), secret) << "kept in the settings store";
    EXPECT_NE(CDefine::FindSettingKey("r_strSecret"), nullptr);

    // One entry for each command, in the order of AccountCommands: the section and field to read
    // from its reply. The last reads the week key instead of a result code, because the next
    // submission needs it.
    const std::pair<const char*, const char*> answers[] = {{"RESULT", "iResultCode"},
                                                           {"LOGGER", "iResultCode"},
                                                           {"NICKNAME", "iResultCode"},
                                                           {"USERRANKDATA", "Weekly"}};
    std::vector<std::string> values;
    auto commands = AccountCommands(userSeq, "Signed");
    for (std::size_t i = 0; i < commands.size(); ++i)
    {
        auto& [form, processNumber] = commands[i];
        const Delivery reply = Exchange(AccountSecret::AddTo(form), processNumber);
        ASSERT_TRUE(reply.called) << form.Fields().front().second;
        values.push_back(FieldOf(reply.text, answers[i].first, answers[i].second));
    }
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0], "1");
    EXPECT_EQ(values[1], "1");
    EXPECT_EQ(values[2], "1");
    const std::string weekKey = values[3];
    // Fatal because std::stoll throws on empty text.
    ASSERT_FALSE(weekKey.empty());
    // With the week key of the reply, as the game sends it next, the submission counts; the name taken
    // above shows beside it.
    auto check = AccountCommands(userSeq, "Other", std::stoll(weekKey));
    const Delivery ranks = Exchange(AccountSecret::AddTo(check[3].first), 90006);
    ASSERT_TRUE(ranks.called);
    EXPECT_NE(ranks.text.find("\"ThisWeekPoint\":\"4200\""), std::string::npos) << ranks.text;
    EXPECT_NE(ranks.text.find("\"strNick\":\"Signed\""), std::string::npos) << ranks.text;
    EXPECT_FALSE(pv::Log::Contains(secret)) << "the secret is never logged";
}

TEST_F(AccountSecretTest, CommandsWithoutTheSecretAreRefusedAndNotResent)
{
    const std::int64_t userSeq = Login();
    ASSERT_GT(userSeq, 0);
    for (auto& [form, processNumber] : AccountCommands(userSeq, "Unsigned"))
    {
        const Delivery reply = Exchange(form, processNumber); // no AddTo: the field is missing
        EXPECT_FALSE(reply.called) << form.Fields().front().second;
        // Exchange clears the log when it starts, so this line belongs to the command just sent
        // and not to the one before it.
        EXPECT_TRUE(pv::Log::Contains("failed: HTTP status 403")) << form.Fields().front().second;
    }
    // A wrong secret is refused the same way; the game then signs the command once with the secret it keeps.
    auto commands = AccountCommands(userSeq, "Wrong");
    WebForm& nickname = commands[2].first;
    nickname.AddField(AccountSecret::kFormField, std::string(64, '0'));
    EXPECT_FALSE(Exchange(nickname, 32002).called);
    EXPECT_TRUE(pv::Log::Contains("failed: HTTP status 403"));
    // Exchange has already returned at the failure line, but the renewed attempt is still running
    // as a sequence. It must finish before the log is read and before the next command goes out.
    // The limit of 2000 frames keeps a stuck sequence from hanging the test.
    for (int frame = 0; frame < 2000 && m_harness.GetEngine().GetSequences().GetRunningCount() > 0; ++frame)
    {
        m_harness.StepFrames(1);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_TRUE(pv::Log::Contains("process 32002 goes once more, signed anew"));
    // The owner's own signed command goes through.
    auto signedCommands = AccountCommands(userSeq, "Owner");
    const Delivery named = Exchange(AccountSecret::AddTo(signedCommands[2].first), 32002);
    ASSERT_TRUE(named.called);
    EXPECT_EQ(FieldOf(named.text, "NICKNAME", "iResultCode"), "1");
    // A few more frames give a leftover resend the chance to open a request, which the count below
    // would show.
    m_harness.StepFrames(10);
    EXPECT_EQ(m_web->GetOpenRequestCount(), 0u) << "no refused command is resent";
}

TEST_F(AccountSecretTest, OnlyASuccessfulLoginOfAnAccountThatIsNotBlockedIsKept)
{
    struct Case
    {
        const char* reply;
        bool kept;
    };
    // The first reply meets every condition, and each of the others breaks one: a failed result, a
    // blocked account, another section, no secret, a secret with a space in it, or text that is
    // not JSON.
    const Case cases[] = {
        {R"([[{"strSection":"ACCOUNT","iResultCode":"1","bUserBlock":"0","strSecret":"abc123"}]])", true},
        {R"([[{"strSection":"ACCOUNT","iResultCode":"0","strSecret":"failed0"}]])", false},
        {R"([[{"strSection":"ACCOUNT","iResultCode":"1","bUserBlock":"1","strSecret":"blocked0"}]])", false},
        {R"([[{"strSection":"OTHER","iResultCode":"1","strSecret":"other00"}]])", false},
        {R"([[{"strSection":"ACCOUNT","iResultCode":"1","bUserBlock":"0"}]])", false},
        {R"([[{"strSection":"ACCOUNT","iResultCode":"1","bUserBlock":"0","strSecret":"has space"}]])", false},
        {"not json", false},
    };
    for (const Case& c : cases)
    {
        // Stored anew in each round so that a rejected reply can be seen to leave the present
        // secret untouched, neither replacing nor clearing it.
        CDefine::SetSettingText(CDefine::KEY_ACCOUNT_SECRET, "before");
        EXPECT_EQ(AccountSecret::TakeFromLoginReply(c.reply), c.kept) << c.reply;
        EXPECT_EQ(AccountSecret::Get(), c.kept ? "abc123" : "before") << c.reply;
    }
    CDefine::SetSettingText(CDefine::KEY_ACCOUNT_SECRET, "");
    WebForm form;
    form.AddField("cmd", "nickname");
    // The one field left is cmd. AddTo leaves the secret field out entirely and does not send it
    // empty.
    EXPECT_EQ(AccountSecret::AddTo(form).Fields().size(), 1u) << "no field without a secret";
}
} // namespace
