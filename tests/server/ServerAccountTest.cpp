// Accounts that only their owner can use: the secret a login issues signs every command that acts for the
// account, it is stored only as a hash, and the per-account rate limit cannot be spent by anyone else.
#include "server/app/AccountSecrets.h"
#include "server/app/ServerConfig.h"
#include "tests/server/TestServer.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace pv::server::test
{
namespace
{
// The test server is started with this time, and the week key below must name the same week: 23
// December 2026 lies in ISO week 52. Change the two together.
const Clock::TimePoint kWednesday = Utc(2026, 12, 23, 6, 0, 0);
constexpr std::int32_t kThisWeek = 202652;

/// The forms of the commands that act for an account, as the game sends them.
std::vector<Fields> AccountCommands(std::int64_t userSeq)
{
    // The order matters to the tests: index 0 is userinfo and index 2 inputrank, and each form
    // begins with "cmd", which is read through front().
    const std::string seq = std::to_string(userSeq);
    return {
        {{"cmd", "userinfo"},
         {"userseq", seq},
         {"country", "KR"},
         {"deviceid", "d"},
         {"version", "1"},
         {"storetype", "0"},
         {"count", "0"}},
        {{"cmd", "logger2"},
         {"userseq", seq},
         {"version", "1"},
         {"count", "0"},
         {"storetype", "0"},
         {"type", "3"}},
        {{"cmd", "inputrank"},
         {"userseq", seq},
         {"score", "700"},
         {"timer", "600"},
         {"unscaledtimer", "605"},
         {"servertimer", "00:10:05"},
         {"platform", "11"},
         {"version", "1"},
         {"count", "0"},
         {"storetype", "0"},
         {"weekkey", std::to_string(kThisWeek)},
         {"modetype", "0"}},
        {{"cmd", "nickname"}, {"userseq", seq}, {"nick", "Owner"}},
    };
}

Fields With(Fields fields, const std::string& secret)
{
    // Appended to a copy, so the caller's form stays unsigned and "cmd" stays first.
    fields.emplace_back("secret", secret);
    return fields;
}

class ServerAccountTest : public ::testing::TestWithParam<std::string>
{
protected:
    void Start(ServerConfig config = TestServer::Defaults())
    {
        // The old server must be gone before the new one is built; the assignment alone would
        // construct the new one first and have both alive at once.
        m_server.reset();
        m_server = std::make_unique<TestServer>(GetParam(), kWednesday, config);
    }
    void SetUp() override
    {
        PV_SKIP_WITHOUT_BACKEND(GetParam());
        Start();
    }
    TestServer& Server() { return *m_server; }

    std::unique_ptr<TestServer> m_server;
};

TEST_P(ServerAccountTest, CommandsForAnAccountNeedItsSecret)
{
    const std::int64_t owner = Server().Login("owner-device");
    const std::int64_t other = Server().Login("other-device");
    for (const Fields& form : AccountCommands(owner))
    {
        const std::string& command = form.front().second;
        const Exchange unsigned_ = Server().PostUnsigned(form);
        EXPECT_EQ(unsigned_.status, 403) << command;
        EXPECT_EQ(unsigned_.errorCode, "") << command << ": no envelope, so the client does not resend";
        EXPECT_EQ(Server().PostUnsigned(With(form, Server().Secret(other))).status, 403) << command;
        // 64 hex digits have the form of a real secret, so this tests the comparison rather than a
        // check of the format.
        EXPECT_EQ(Server().PostUnsigned(With(form, std::string(64, 'f'))).status, 403) << command;
        EXPECT_EQ(Server().PostUnsigned(With(form, Server().Secret(owner))).status, 200) << command;
    }
    // Nothing the refused commands carried took effect: the name was still free and the score came once.
    const Exchange info = Server().Post({{"cmd", "userinfo"}, {"userseq", std::to_string(owner)}});
    EXPECT_EQ(Field(info.One("USER_INFO"), "strNick"), "Owner");
    const Exchange ranks = Server().InputRank(other, 0, 0, kThisWeek);
    // The other account reads with a score of 0 and is not listed itself, so the one row is the
    // owner's.
    ASSERT_EQ(ranks.Section("THISWEEK").size(), 1u);
    EXPECT_EQ(Field(ranks.Section("THISWEEK")[0], "lUserSeq"), std::to_string(owner));
    // A player without an account still reads the lists, and an unknown number is 404 whatever it carries.
    EXPECT_EQ(Server().InputRank(0, 0, 0, kThisWeek).status, 200);
    // Form 2 is inputrank. The secret is a valid one of the owner, yet the unknown account decides
    // the answer: 404, not 403.
    EXPECT_EQ(Server().PostUnsigned(With(AccountCommands(999999)[2], Server().Secret(owner))).status, 404);
}

TEST_P(ServerAccountTest, EachLoginIssuesASecretAndTheLastFewStayValid)
{
    std::vector<std::string> secrets;
    std::int64_t userSeq = 0;
    // Two logins more than are kept push out exactly the two oldest secrets.
    for (int i = 0; i < kSecretsKept + 2; ++i)
    {
        userSeq = Server().Login("many-logins");
        secrets.push_back(Server().Secret(userSeq));
        ASSERT_EQ(secrets.back().size(), 64u);
        EXPECT_EQ(secrets.back().find_first_not_of("0123456789abcdef"), std::string::npos);
    }
    const Fields userInfo = AccountCommands(userSeq)[0];
    for (std::size_t i = 0; i < secrets.size(); ++i)
    {
        // Adding on the left avoids an unsigned subtraction. If 3 were kept, there would be 5
        // logins: 0 + 3 and 1 + 3 stay below 5 and expect 403, while 2 + 3 reaches it and expects
        // 200.
        const bool kept = i + kSecretsKept >= secrets.size();
        EXPECT_EQ(Server().PostUnsigned(With(userInfo, secrets[i])).status, kept ? 200 : 403)
            << "login " << i;
    }
}

TEST_P(ServerAccountTest, TheStoreKeepsOnlyTheHash)
{
    const std::int64_t userSeq = Server().Login("hashed");
    const std::string secret = Server().Secret(userSeq);
    Storage& store = Server().App().Store();
    // The store is asked with the hash, so the caller has to hash first; handing over the secret
    // itself must not match.
    EXPECT_TRUE(store.CheckAccount(userSeq, AccountSecrets::Hash(secret)).secretMatches);
    EXPECT_FALSE(store.CheckAccount(userSeq, secret).secretMatches)
        << "the secret itself is not what is stored";
    // Pins the hash to a fixed result: a changed function would no longer match the hashes already
    // stored.
    EXPECT_EQ(AccountSecrets::Hash("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    if (GetParam() != "sqlite")
        return;
    // Nowhere in the database files, the write-ahead log included.
    const std::string database = Server().Database().substr(7);
    // SQLite's write-ahead log can hold recent commits that have not reached the main file yet, so
    // both are searched.
    for (const std::string& file : {database, database + "-wal"})
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        EXPECT_EQ(bytes.str().find(secret), std::string::npos) << file;
    }
}

TEST_P(ServerAccountTest, NobodyCanSpendAnotherAccountsRateLimit)
{
    for (const bool allowUnsigned : {false, true})
    {
        ServerConfig config = TestServer::Defaults();
        config.commands.userRate = 0.0001; // no refill within the test
        config.commands.userBurst = 3;
        config.commands.allowUnsigned = allowUnsigned;
        Start(config);
        const std::int64_t victim = Server().Login("victim");
        const std::int64_t attacker = Server().Login("attacker");
        const Fields victimInfo = AccountCommands(victim)[0];
        std::vector<int> attacks;
        for (int i = 0; i < 10; ++i)
        {
            attacks.push_back(Server().PostUnsigned(victimInfo).status);
            attacks.push_back(Server().PostUnsigned(With(victimInfo, Server().Secret(attacker))).status);
        }
        const int unsignedStatus = allowUnsigned ? 200 : 403;
        for (std::size_t i = 0; i < attacks.size(); ++i)
        {
            // Even places are unsigned requests, odd ones carry another account's secret. With a
            // burst of 3, the unsigned ones at 0, 2 and 4 pass and those from 6 on get 429. If
            // wrong secrets counted in that limit too, places 0 to 2 would spend it and 4 would
            // already fail.
            if (i % 2 == 1)
                EXPECT_EQ(attacks[i], 403) << "a wrong secret is refused, also when unsigned ones pass";
            else if (!allowUnsigned || i < 6)
                EXPECT_EQ(attacks[i], unsignedStatus) << allowUnsigned << " " << i;
            else
                EXPECT_EQ(attacks[i], 429) << "unsigned commands have a limit of their own";
        }
        std::vector<int> own;
        // Four requests against a burst of 3: three passes show that the 20 before cost the owner
        // nothing, and the 429 shows that the limit is in force.
        for (int i = 0; i < 4; ++i)
            own.push_back(Server().Post(victimInfo).status);
        EXPECT_EQ(own, (std::vector<int>{200, 200, 200, 429})) << "the owner's whole limit is left";
    }
}

TEST(ServerConfigTest, UnsignedCommandsAreRefusedUnlessAllowed)
{
    EXPECT_FALSE(ServerConfig::Parse({}).commands.allowUnsigned);
    // The switch takes no value, so the option after it must still be read as its own.
    EXPECT_TRUE(ServerConfig::Parse({"--allow-unsigned", "--top", "5"}).commands.allowUnsigned);
    EXPECT_EQ(ServerConfig::Parse({"--allow-unsigned", "--top", "5"}).ranking.topN, 5u);
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerAccountTest, ::testing::ValuesIn(TestServer::Backends()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace pv::server::test
