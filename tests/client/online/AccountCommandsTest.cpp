// The device check and the account, version and logger commands, against the project's account server
// (through a peer that records what was sent) and, for the replies that server never gives, a scripted one.
#include "client/core/CDefine.h"
#include "client/core/CSingleton.h"
#include "client/online/AccountSecret.h"
#include "client/online/CRankingCommand.h"
#include "client/online/CWebManager.h"
#include "client/online/NameBound.h"
#include "client/tables/CLanguageControl.h"
#include "engine/core/Log.h"
#include "tests/client/online/OnlinePeers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{
using pv::test::FieldNames;
using pv::test::FieldOf;
using pv::test::FormFields;
using pv::test::RecordingPeer;
using pv::test::ScriptedReply;

// The pipe-separated answer the scripted plugin gives for the device facts, in the order package,
// version name, version code, country, logger number and device id. The tests below rely on these
// parts: 10200 becomes the installed version code, JP the country, 7 the logger number and
// device-A the login id.
constexpr const char* kFacts = "com.mallowcreek.prismvolley|1.2.0|10200|JP|7|device-A";

// Each test drives one client frame by frame, lets the device check and the web manager send their
// commands, then compares the recorded forms with what ended up in CDefine and in the settings
// store. Those two places are shared state: CDefine holds the running values and the store holds
// what a later start reads. Tests that loop over cases therefore clear both before each round, or
// one case would start from the account of the case before it.
class AccountCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both answers must be in place before CheckDevice asks for them. A test that wants
        // another device or language calls Answer again under the same name before its next device
        // check.
        m_client.plugin->Answer("requestDefaultLanguage", PluginValue(std::string("ko")));
        m_client.plugin->Answer("requestCheckVersion", PluginValue(std::string(kFacts)));
    }

    /// A lobby opening: the device check, then the login check; waits until every exchange has ended.
    void OpenLobby()
    {
        // The device check has to come first, because the login form carries the device id,
        // country and language that it reads from the plugin.
        m_client.web->CheckDevice();
        m_client.web->CheckLogin();
        // A failed ASSERT returns from this helper alone, not from the test that called it, so the
        // checks after OpenLobby still run and report as well.
        ASSERT_TRUE(m_client.Settle());
    }

    // Commands sent at the same moment can arrive in any order, so tests compare sorted lists. The
    // parameter is a copy, which leaves the caller's list in arrival order.
    static std::vector<std::string> Sorted(std::vector<std::string> items)
    {
        std::sort(items.begin(), items.end());
        return items;
    }

    // The order of these three members matters. The server takes its data directory from the
    // client's harness and the peer takes its base address from the server, so each needs the one
    // above it to exist already; destruction runs the other way round.
    pv::test::OnlineClient m_client;
    pv::test::LocalAccountServer m_server{m_client.harness.GetDataDir()};
    RecordingPeer m_peer{m_server.Base()};
};

TEST_F(AccountCommandsTest, FirstStartCreatesAnAccountAndASecondDeviceGetsAnother)
{
    m_client.PointCommandsAt(m_peer.CommandUrl());
    OpenLobby();

    // The device check took the language and the six facts.
    const CLanguageControl& language = CSingleton<CLanguageControl>::Instance();
    EXPECT_EQ(language.m_eLang, LANG_KOR);
    EXPECT_EQ(language.m_strLanguageCode, "ko");
    EXPECT_EQ(CDefine::PACKAGE_NAME, "com.mallowcreek.prismvolley");
    EXPECT_EQ(CDefine::CURRENT_VERSION_CODE, 10200);
    EXPECT_EQ(CDefine::lLogger.Get(), 7);

    // A first start sends the three at once, then the logger and user info that follow the login.
    const std::vector<std::string> commands = m_peer.Commands();
    // This has to be fatal: the next check takes begin() + 3, which would run past the end of a
    // shorter list. The exact total of seven is checked afterwards.
    ASSERT_GE(commands.size(), 6u);
    // Only these first three are compared as a group, since their order among themselves is open
    // but all of them must come before anything that depends on the login reply.
    EXPECT_EQ(Sorted({commands.begin(), commands.begin() + 3}),
              (std::vector<std::string>{"login", "userinfo", "version"}));
    // Each successful user info reports too: the one sent at once (user 0) and the one after the login.
    EXPECT_EQ(Sorted(commands), (std::vector<std::string>{"logger2", "logger2", "logger2", "login",
                                                          "userinfo", "userinfo", "version"}));

    const FormFields login = m_peer.FormsOf("login").at(0);
    // The comparison covers names, count and order, so an added or moved field fails too. The
    // login itself carries no secret field; it is the command that obtains one.
    EXPECT_EQ(FieldNames(login), (std::vector<std::string>{"cmd", "id", "storetype", "country", "language"}));
    EXPECT_EQ(FieldOf(login, "id"), "device-A");
    EXPECT_EQ(FieldOf(login, "country"), "JP");
    EXPECT_EQ(FieldOf(login, "language"), "ko");
    const auto userInfos = m_peer.FormsOf("userinfo");
    EXPECT_EQ(FieldNames(userInfos.at(0)), (std::vector<std::string>{"cmd", "userseq", "country", "deviceid",
                                                                     "version", "storetype", "count"}));
    EXPECT_EQ(FieldOf(userInfos.at(0), "userseq"), "0")
        << "the first user info goes out before the login answers";
    std::vector<std::string> loggerTypes;
    for (const FormFields& form : m_peer.FormsOf("logger2"))
        loggerTypes.push_back(FieldOf(form, "type"));
    // Type 1 is the report of the login and type 2 that of a user info. One login and two user
    // infos therefore give 1, 2, 2.
    EXPECT_EQ(Sorted(loggerTypes), (std::vector<std::string>{"1", "2", "2"}));

    // Kept in a local because the reset further down clears CDefine, and the second device's
    // number is compared with this one at the end.
    const std::int64_t first = CDefine::lUserSeq;
    EXPECT_GT(first, 0);
    EXPECT_EQ(FieldOf(userInfos.back(), "userseq"), std::to_string(first));
    // The number must be in the store as well as in memory, since a later start reads it from
    // there and can then do without a login.
    EXPECT_EQ(CDefine::GetSettingText(CDefine::KEY_USER_SEQ), std::to_string(first));
    EXPECT_EQ(CDefine::GetSettingText(CDefine::KEY_NAME), "");
    EXPECT_TRUE(m_client.web->m_bVersionInfo);
    EXPECT_EQ(CDefine::m_iLoggerResultCode, 1);
    EXPECT_EQ(m_server.App().Store().FindAccount(first)->deviceId, "device-A");
    const std::string secret = CDefine::GetSettingText(CDefine::KEY_ACCOUNT_SECRET);
    EXPECT_EQ(secret.size(), 64u) << "the login reply's secret is kept";
    EXPECT_EQ(FieldOf(userInfos.back(), "secret"), secret) << "and carried by the account's commands";
    EXPECT_EQ(FieldOf(userInfos.at(0), "secret"), "") << "none before the login answered";

    // Another device on a fresh install: another account.
    pv::test::OnlineClient::ResetAccountState();
    // Clearing the values in memory is not enough for a fresh install. With the number and secret
    // of device-A still stored, CheckLogin would take them up again and device-B would send no
    // login of its own.
    m_client.harness.GetEngine().GetSettings().DeleteAll();
    m_client.plugin->Answer(
        "requestCheckVersion",
        PluginValue(std::string("com.mallowcreek.prismvolley|1.2.0|10200|JP|7|device-B")));
    OpenLobby();
    EXPECT_GT(CDefine::lUserSeq, 0);
    EXPECT_NE(CDefine::lUserSeq, first);
}

TEST_F(AccountCommandsTest, StoredAccountAsksOnlyForWhatIsMissing)
{
    struct Case
    {
        bool seqReads; // the stored user number is the account's; otherwise text that does not read
        const char* storedName;
        bool storedSecret;
        // The list must be written in sorted order because it is compared with Sorted(). Note that
        // logger2 comes before login: they first differ at the fourth letter, and g sorts before
        // i.
        std::vector<std::string> expected; // sorted
        // The account made for each case has no nickname on the server, and an empty nickname in a
        // reply leaves the present one alone, so the stored name is also the one expected at the
        // end.
        const char* nameAfter;
    };
    // With number, name and secret all stored, only the version is asked for. A missing name adds
    // one user info and its report, hence one logger2. A missing secret or number adds a login and
    // its report, and the user info that follows the login brings the second logger2. A first
    // start has both gaps and so sends two user infos, one for the missing name and one after the
    // login.
    const Case cases[] = {
        {true, "Kim", true, {"version"}, "Kim"},
        {true, "", true, {"logger2", "userinfo", "version"}, ""},
        // Without a secret the account's commands would be refused: it logs in again for one.
        {true, "Kim", false, {"logger2", "logger2", "login", "userinfo", "version"}, "Kim"},
        // A stored number that does not read is kept out: a new login, with a log line.
        {false, "Kim", true, {"logger2", "logger2", "login", "userinfo", "version"}, "Kim"},
    };
    for (const Case& c : cases)
    {
        pv::test::OnlineClient::ResetAccountState();
        m_client.harness.GetEngine().GetSettings().DeleteAll();
        // Adding the same device again gives the same account number with a newly issued secret,
        // so every round stores a secret the server has just handed out.
        const pv::test::TestAccount account = m_server.AddAccount("device-A");
        // The whole record is compared below, so the commands of the previous case must be gone
        // before the lobby opens.
        m_peer.ClearRecord();
        m_client.PointCommandsAt(m_peer.CommandUrl());
        // The bad text begins with digits on purpose: a lenient conversion such as std::stoll
        // would stop at the letter and accept 12 as the user number. The whole text has to read as
        // a number.
        CDefine::SetSettingText(CDefine::KEY_USER_SEQ,
                                c.seqReads ? std::to_string(account.userSeq) : "12abc");
        CDefine::SetSettingText(CDefine::KEY_NAME, c.storedName);
        if (c.storedSecret)
            CDefine::SetSettingText(CDefine::KEY_ACCOUNT_SECRET, account.secret);
        // Cleared so that the search for 12abc below can match only a line written during this
        // round.
        pv::Log::ClearRecentLines();
        OpenLobby();
        const std::string what = std::string(c.seqReads ? "seq" : "12abc") + " / " + c.storedName + " / " +
                                 (c.storedSecret ? "secret" : "no secret");
        EXPECT_EQ(Sorted(m_peer.Commands()), c.expected) << what;
        // This holds for the unreadable number too, because the new login is for device-A and the
        // server answers with the account that device already has.
        EXPECT_EQ(CDefine::lUserSeq, account.userSeq) << what;
        EXPECT_EQ(CDefine::strName, c.nameAfter) << what;
        for (const FormFields& form : m_peer.Forms())
        {
            const std::string command = FieldOf(form, "cmd");
            // The secret belongs only on commands that act for the account; login and version must
            // go out without it. In this table each user info is sent when a secret is known,
            // unlike the early one of a first start.
            const bool forAccount = command == "userinfo" || command == "logger2";
            EXPECT_EQ(!FieldOf(form, "secret").empty(), forAccount) << what << ": " << command;
        }
        if (!c.seqReads)
        {
            EXPECT_TRUE(pv::Log::Contains("12abc"));
        }
    }
}

TEST_F(AccountCommandsTest, LoginRepliesThatCreateNoAccount)
{
    RecordingPeer scripted("");
    m_client.PointCommandsAt(scripted.CommandUrl());
    // The replies to version, userinfo and logger2 stay the same for all cases, so any difference
    // in the outcome comes from the login reply, which is set again in each round.
    scripted.Script("version", {{200, R"([[{"strVersionName":"1.0.0","iVersionCode":"1"}]])"}});
    scripted.Script(
        "userinfo",
        {{200,
          R"([[{"iResultCode":"1"}],[{"strSection":"USER_INFO","strNick":"","strCountry":"KR","bUserBlock":"0"}]])"}});
    scripted.Script("logger2", {{200, R"([[{"iResultCode":"1"}]])"}});
    struct Case
    {
        const char* what;
        const char* reply;
        std::size_t userInfosAfterLogin; // userinfo sent because of the login reply
    };
    // The missing name causes one user info in every case, and this table holds what the login
    // reply adds to it. A login answered with a failure or without an account record is followed
    // by one more, making two in total. A blocked account, an empty reply or a user number of 0 is
    // followed by none, so the total stays at one.
    const Case cases[] = {
        {"blocked",
         R"([[{"strSection":"ACCOUNT","iResultCode":"1","lUserSeq":"5","bUserBlock":"1","bNewAccount":"0","iAdmin":"0"}]])",
         0},
        {"refused", R"([[{"strSection":"ACCOUNT","iResultCode":"0"}]])", 1},
        {"no account record", R"([[{"strSection":"OTHER","iResultCode":"1"}]])", 1},
        {"empty", "[]", 0},
        {"user number 0",
         R"([[{"strSection":"ACCOUNT","iResultCode":"1","lUserSeq":"0","bUserBlock":"0","bNewAccount":"1","iAdmin":"0"}]])",
         0},
    };
    for (const Case& c : cases)
    {
        pv::test::OnlineClient::ResetAccountState();
        m_client.harness.GetEngine().GetSettings().DeleteAll();
        scripted.ClearRecord();
        scripted.Script("login", {{200, c.reply}});
        OpenLobby();
        // The blocked reply does carry a number, 5, along with a successful result code. Neither
        // memory nor the store may take it, or the next start would treat the blocked account as
        // signed in.
        EXPECT_EQ(CDefine::lUserSeq, 0) << c.what;
        EXPECT_EQ(CDefine::GetSettingText(CDefine::KEY_USER_SEQ), "") << c.what;
        EXPECT_EQ(scripted.FormsOf("userinfo").size(), 1u + c.userInfosAfterLogin) << c.what;
        // Type 1 would mean that a login was reported. Reports of type 2 are still expected, since
        // the scripted user info succeeds whatever the login did.
        for (const FormFields& report : scripted.FormsOf("logger2"))
            EXPECT_EQ(FieldOf(report, "type"), "2") << c.what << ": no login report";
    }
}

TEST_F(AccountCommandsTest, UserInfoRepliesKeepWhatTheyCannotUse)
{
    RecordingPeer scripted("");
    m_client.PointCommandsAt(scripted.CommandUrl());
    scripted.Script("version", {{200, R"([[{"strVersionName":"1.0.0","iVersionCode":"1"}]])"}});
    scripted.Script("logger2", {{200, R"([[{"iResultCode":"1"}]])"}});
    struct Case
    {
        const char* what;
        const char* reply;
        const char* nickAfter;
        const char* countryAfter;
        const char* storedName; // "-" when nothing is stored
    };
    // The first raw string ends with the quote that opens the nickname and the second starts with
    // the quote that closes it, so the 100,000 letters land inside one JSON string.
    const std::string longNickReply = R"([[{"iResultCode":"1"}],[{"strSection":"USER_INFO","strNick":")" +
                                      std::string(100000, 'n') + R"(","strCountry":"KR","bUserBlock":"0"}]])";
    // The table below keeps bare pointers into this string and into longNickReply, so both must be
    // declared before it and stay alive until the loop ends.
    const std::string cutNick(NameBound::kMaxUnits, 'n');
    const Case cases[] = {
        {"a nickname and a country",
         R"([[{"iResultCode":"1"}],[{"strSection":"USER_INFO","strNick":"\ubbfc\uc218","strCountry":"TH","bUserBlock":"0"}]])",
         "\xeb\xaf\xbc\xec\x88\x98", "TH", "\xeb\xaf\xbc\xec\x88\x98"},
        {"an empty nickname",
         R"([[{"iResultCode":"1"}],[{"strSection":"USER_INFO","strNick":"","strCountry":"","bUserBlock":"0"}]])",
         "Old", "JP", "Old"},
        {"a country that is not two letters",
         R"([[{"iResultCode":"1"}],[{"strSection":"USER_INFO","strNick":"N","strCountry":"../x","bUserBlock":"0"}]])",
         "N", "JP", "N"},
        {"blocked",
         R"([[{"iResultCode":"1"}],[{"strSection":"USER_INFO","strNick":"B","strCountry":"US","bUserBlock":"1"}]])",
         "Old", "JP", "-"},
        {"no record", "[[]]", "Old", "JP", "-"},
        {"a nickname of 100,000 characters", longNickReply.c_str(), cutNick.c_str(), "KR", cutNick.c_str()},
    };
    for (const Case& c : cases)
    {
        pv::test::OnlineClient::ResetAccountState();
        m_client.harness.GetEngine().GetSettings().DeleteAll();
        // Set after the reset, which would otherwise wipe them. The number stands in for a login,
        // so the user info can be requested directly.
        CDefine::lUserSeq = 9;
        CDefine::strName = "Old";
        scripted.Script("userinfo", {{200, c.reply}});
        // Gives the country its starting value, JP, from the device facts.
        m_client.web->CheckDevice();
        m_client.web->RequestUserInfo();
        ASSERT_TRUE(m_client.Settle());
        EXPECT_EQ(CDefine::strName, c.nickAfter) << c.what;
        EXPECT_EQ(CDefine::m_strCountry, c.countryAfter) << c.what;
        // The key is looked up first because reading a missing setting gives empty text, which
        // could not be told from a stored empty name.
        const bool stored = m_client.harness.GetEngine().GetSettings().HasKey("r_strName");
        EXPECT_EQ(stored ? CDefine::GetSettingText(CDefine::KEY_NAME) : "-", c.storedName) << c.what;
    }
}

TEST_F(AccountCommandsTest, AStoredNicknameOfAnyLengthIsCutWhenRead)
{
    RecordingPeer scripted("");
    m_client.PointCommandsAt(scripted.CommandUrl());
    CDefine::SetSettingText(CDefine::KEY_USER_SEQ, "9");
    // One shifted left by 20 is 1,048,576, the byte count in the log line expected below. The
    // letters take one byte each, so the cut leaves exactly kMaxUnits of them.
    CDefine::SetSettingText(CDefine::KEY_NAME, std::string(std::size_t{1} << 20, 'm'));
    m_client.web->CheckLogin();
    // Checked before any frame has run: the name is read and cut inside CheckLogin itself, not
    // when a reply arrives.
    EXPECT_EQ(CDefine::strName, std::string(NameBound::kMaxUnits, 'm'));
    EXPECT_TRUE(pv::Log::Contains("stored nickname: a name of 1048576 bytes is cut to 64 characters"));
    // CheckLogin has started exchanges as well. They must end while the scripted peer exists,
    // since that local is destroyed before the client.
    ASSERT_TRUE(m_client.Settle());
}

TEST_F(AccountCommandsTest, UserInfoWithoutSuccessIsResentABoundedNumberOfTimesWithADelay)
{
    RecordingPeer scripted("");
    m_client.PointCommandsAt(scripted.CommandUrl());
    // Both replies have HTTP status 200; the result code inside tells them apart. The resend
    // tested here is therefore the answer to a refused request, not to a broken connection.
    const ScriptedReply failure{200, R"([[{"strSection":"RESULT","iResultCode":"0"}]])"};
    const ScriptedReply success{200, R"([[{"strSection":"RESULT","iResultCode":"1"}]])"};
    CDefine::lUserSeq = 9;

    // Two failures, then a success: resent twice, each after the delay; the success resets the count.
    scripted.Script("userinfo", {failure, failure, success});
    m_client.web->RequestUserInfo();
    ASSERT_TRUE(m_client.StepUntil([&] { return scripted.FormsOf("userinfo").size() == 2; }));
    // Taken when the second request is seen, so the difference below spans one whole resend delay.
    // Only a lower bound is checked, because frames and the exchange itself add some time.
    const double first = m_client.harness.GetEngine().GetClock().GetFrameTime();
    ASSERT_TRUE(m_client.StepUntil([&] { return scripted.FormsOf("userinfo").size() == 3; }));
    EXPECT_GE(m_client.harness.GetEngine().GetClock().GetFrameTime() - first,
              CWebManager::kUserInfoResendDelay);
    ASSERT_TRUE(m_client.Settle());
    EXPECT_EQ(scripted.FormsOf("userinfo").size(), 3u);
    // Without this reset, the next request would start with two of its resends already used up.
    EXPECT_EQ(m_client.web->m_iUserInfoResends, 0);

    // A server that never succeeds: the request plus the limit of resends, then the exchange ends.
    scripted.ClearRecord();
    // A list with one reply is enough, since the last scripted reply goes on answering all later
    // requests.
    scripted.Script("userinfo", {failure});
    m_client.web->RequestUserInfo();
    // The resends need kUserInfoResendLimit delays. The two extra delays leave room for one resend
    // too many to appear, which the count below would then catch.
    m_client.StepGameSeconds(CWebManager::kUserInfoResendDelay * (CWebManager::kUserInfoResendLimit + 2));
    ASSERT_TRUE(m_client.Settle());
    EXPECT_EQ(scripted.FormsOf("userinfo").size(), 1u + CWebManager::kUserInfoResendLimit);
    EXPECT_TRUE(pv::Log::Contains("no success after"));
}

TEST_F(AccountCommandsTest, DeviceFactsFillOnlyTheFieldsTheyHoldAndKeepWhatDoesNotRead)
{
    struct Case
    {
        const char* facts;
        const char* package;
        std::int32_t versionCode;
        const char* country;
        std::int64_t logger;
        const char* deviceId;
    };
    // A missing or unreadable part leaves the default in place: version code 1, country KR, logger
    // number 0. So 2.0 is no version code, x9 no number and USA no two-letter country, yet the
    // parts after them are still read. A negative logger number is accepted, lower-case th is kept
    // as it is, and a seventh part is ignored.
    const Case cases[] = {
        {"", "", 1, "KR", 0, ""},
        {"pkg|2.0.0|20000", "pkg", 20000, "KR", 0, ""},
        {"pkg|2.0.0|2.0|US|x9|dev", "pkg", 1, "US", 0, "dev"},
        {"pkg|2.0.0|3|USA|-4|", "pkg", 3, "KR", -4, ""},
        {"pkg|2.0.0|3|th|12|dev|extra", "pkg", 3, "th", 12, "dev"},
    };
    for (const Case& c : cases)
    {
        // The device check keeps a field it cannot fill, so without the reset a value from the
        // case before would show up where the default is expected.
        pv::test::OnlineClient::ResetAccountState();
        m_client.plugin->Answer("requestCheckVersion", PluginValue(std::string(c.facts)));
        m_client.web->CheckDevice();
        EXPECT_EQ(CDefine::PACKAGE_NAME, c.package) << c.facts;
        EXPECT_EQ(CDefine::CURRENT_VERSION_CODE, c.versionCode) << c.facts;
        EXPECT_EQ(CDefine::m_strCountry, c.country) << c.facts;
        EXPECT_EQ(CDefine::lLogger.Get(), c.logger) << c.facts;
        EXPECT_EQ(CDefine::m_strDeviceID, c.deviceId) << c.facts;
    }

    // A language code absent from the table gives English; the code text is still sent.
    m_client.plugin->Answer("requestDefaultLanguage", PluginValue(std::string("xx-YY")));
    m_client.web->CheckDevice();
    EXPECT_EQ(CSingleton<CLanguageControl>::Instance().m_eLang, LANG_ENG);
    EXPECT_EQ(CSingleton<CLanguageControl>::Instance().m_strLanguageCode, "xx-YY");
}

TEST_F(AccountCommandsTest, NewerServerVersionOpensTheUpdatePopupOnlyWhileSomeoneListens)
{
    // A second server with its own subdirectory, so that its files stay apart from those of the
    // fixture's server. Its version code, 10300, is what the installed codes below are measured
    // against.
    pv::test::LocalAccountServer newer(m_client.harness.GetDataDir() / "newer",
                                       std::chrono::system_clock::now(), 10300);
    m_client.PointCommandsAt(newer.Base() + "/prism_volley/index.php");
    struct Case
    {
        std::int32_t installed;
        bool listening;
        int popups;
    };
    // Only 10200 is below 10300 and opens the popup; an equal or higher installed code does not.
    // The last case is outdated too, but has no handler to call.
    for (const Case c :
         {Case{10200, true, 1}, Case{10300, true, 0}, Case{10400, true, 0}, Case{10200, false, 0}})
    {
        int popups = 0;
        // The lambda is wrapped in std::function because a conditional expression needs a common
        // type for it and nullptr. The handler refers to this round's counter, so each round
        // replaces it, and the last one leaves none set.
        m_client.web->m_onNewerVersion = c.listening ? std::function<void()>([&] { ++popups; }) : nullptr;
        CDefine::SetCurrentVersionCode(c.installed);
        m_client.web->RequestVersion();
        ASSERT_TRUE(m_client.Settle());
        EXPECT_EQ(popups, c.popups) << c.installed;
        // The server's code is taken over in every case, whether or not a popup follows.
        EXPECT_EQ(m_client.web->m_iVersionCode, 10300);
    }
}

TEST_F(AccountCommandsTest, PeriodicLoggerWaitsForTheServerTimeAndResultTwoSticks)
{
    RecordingPeer scripted("");
    m_client.PointAt(scripted.Url(""));
    // The order is the point of the test: the 2 comes first, so the later 1 has a chance to
    // overwrite it and must not.
    scripted.Script("logger2", {{200, R"([[{"iResultCode":"2"}]])"}, {200, R"([[{"iResultCode":"1"}]])"}});
    // Not ready at the first frame: nothing; the next chance comes 60 s later.
    m_client.harness.StepFrames(2);
    // Set after the first frame has already passed up its chance. Being ready does not trigger a
    // report at once; it is noticed at the next 60 s mark.
    m_client.web->bReadyServerTime = true;
    m_client.harness.StepRealSeconds(30.0);
    EXPECT_TRUE(scripted.FormsOf("logger2").empty());
    // 30 s and 31 s make 61 s, just past the mark, so exactly one report is due.
    m_client.harness.StepRealSeconds(31.0);
    ASSERT_TRUE(m_client.Settle());
    // Fatal because the next lines index the first form.
    ASSERT_EQ(scripted.FormsOf("logger2").size(), 1u);
    EXPECT_EQ(FieldOf(scripted.FormsOf("logger2")[0], "type"), "3");
    EXPECT_EQ(FieldOf(scripted.FormsOf("logger2")[0], "cmd"), "logger2");
    EXPECT_EQ(CDefine::m_iLoggerResultCode, 2);
    m_client.harness.StepRealSeconds(61.0);
    ASSERT_TRUE(m_client.Settle());
    EXPECT_EQ(scripted.FormsOf("logger2").size(), 2u);
    EXPECT_EQ(CDefine::m_iLoggerResultCode, 2) << "once 2, it stays 2";
}

/// The value of the form field "secret" of each form, in order.
std::vector<std::string> SecretsOf(const std::vector<FormFields>& forms)
{
    std::vector<std::string> secrets;
    for (const FormFields& form : forms)
        secrets.push_back(FieldOf(form, AccountSecret::kFormField));
    return secrets;
}

TEST_F(AccountCommandsTest, ARefusedSecretBringsOneNewLoginAndTheRefusedCommandsGoThroughSignedAnew)
{
    m_client.PointCommandsAt(m_peer.CommandUrl());
    OpenLobby();
    // Saved before the server is made to forget it. The checks below need it to tell commands
    // signed with the old secret from those signed with the new one.
    const std::string first = AccountSecret::Get();
    const std::int64_t userSeq = CDefine::lUserSeq;
    ASSERT_FALSE(first.empty());
    // Four logins of the same device elsewhere: the server no longer knows the secret kept here.
    for (int i = 0; i < 4; ++i)
        m_server.AddAccount("device-A");
    m_peer.ClearRecord();

    // Sized in advance because each handler writes to the element of its own mode. The handlers
    // hold a reference to this vector but a copy of the mode, which changes as the loop goes on.
    std::vector<std::string> replies(2);
    for (std::int32_t mode : {0, 1})
        CRankingCommand::Send(*m_client.web, mode,
                              [&replies, mode](const std::string& text) { replies[mode] = text; });
    ASSERT_TRUE(m_client.StepUntil([&] { return !replies[0].empty() && !replies[1].empty(); }));
    ASSERT_TRUE(m_client.Settle());
    for (const std::string& reply : replies)
        EXPECT_NE(reply.find("USERRANKDATA"), std::string::npos) << reply;

    const std::string renewed = AccountSecret::Get();
    EXPECT_NE(renewed, first);
    EXPECT_EQ(CDefine::lUserSeq, userSeq) << "the same account";
    EXPECT_EQ(m_peer.FormsOf("login").size(), 1u) << "one login serves both refused commands";
    // Each of the two modes is sent twice. Both go out with the old secret before either is
    // repeated, so the second refusal must join the login already under way instead of starting
    // another.
    EXPECT_EQ(SecretsOf(m_peer.FormsOf("inputrank")),
              (std::vector<std::string>{first, first, renewed, renewed}));
    EXPECT_FALSE(pv::Log::Contains(first) || pv::Log::Contains(renewed)) << "no secret in the log";
}

TEST_F(AccountCommandsTest, ARefusalThatANewLoginDoesNotCureEndsAfterOneMoreTry)
{
    m_client.PointCommandsAt(m_peer.CommandUrl());
    OpenLobby();
    // Scripted only after the lobby has opened, and only for this command. Logins still reach the
    // real server and succeed, so the refusal lasts even with a new secret.
    m_peer.Script("inputrank", {{403, ""}});
    m_peer.ClearRecord();
    bool answered = false;
    const auto submit = [&]
    { CRankingCommand::Send(*m_client.web, 0, [&](const std::string&) { answered = true; }); };
    submit();
    ASSERT_TRUE(m_client.Settle());
    // A refused command does not reach its handler, so the caller gets no reply text, neither from
    // the first try nor from the second.
    EXPECT_FALSE(answered);
    EXPECT_EQ(m_peer.FormsOf("inputrank").size(), 2u) << "the refused command goes once more, not again";
    EXPECT_EQ(m_peer.FormsOf("login").size(), 1u);

    // Another refusal right after asks for no other login; one after the pause does.
    m_peer.ClearRecord();
    submit();
    ASSERT_TRUE(m_client.Settle());
    // Within the pause there is no new login and so no new secret to sign with; the command is not
    // repeated and the count stays at one.
    EXPECT_EQ(m_peer.FormsOf("inputrank").size(), 1u);
    EXPECT_TRUE(m_peer.FormsOf("login").empty());
    // Once the pause is over, a refusal may ask for a login again, which brings back the earlier
    // pattern of two submissions and one login.
    m_client.harness.StepRealSeconds(CWebManager::kReloginPause);
    m_peer.ClearRecord();
    submit();
    ASSERT_TRUE(m_client.Settle());
    EXPECT_EQ(m_peer.FormsOf("inputrank").size(), 2u);
    EXPECT_EQ(m_peer.FormsOf("login").size(), 1u);
    EXPECT_FALSE(answered);
}

TEST(GuidToIntTest, StaysBelowTwoToTheTwentyFourAndVaries)
{
    std::set<std::int32_t> seen;
    for (int i = 0; i < 64; ++i)
    {
        const std::int32_t value = CWebManager::guidToInt();
        EXPECT_GE(value, 0);
        EXPECT_LT(value, 1 << 24);
        seen.insert(value);
    }
    // At least 61 of the 64 values must differ, which leaves room for three repeats. With 2016
    // pairs among about 16.8 million values, even one repeat would be rare for evenly spread
    // numbers, while a constant or a small range fails.
    EXPECT_GT(seen.size(), 60u);
}

} // namespace
