/*
 * Checks which values the client configuration takes from text, environment and single settings,
 * which it refuses and how it words the refusal. Most cases feed a fresh ClientConfig, then read
 * both Get and Problems, because a refused value has to leave the old one in place and add one
 * problem. One test reads the client.conf of the assets folder, so editing that file can break it.
 * The last two tests cover the regular expression wrapper and the singleton that is created on
 * first use.
 */
#include "client/core/ClientConfig.h"
#include "client/core/CSingleton.h"
#include "client/core/Regex.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace
{
TEST(ClientConfig, LaterSourcesWinFileThenEnvironmentThenFlags)
{
    ClientConfig config;
    EXPECT_EQ(config.AccountServer(), "http://127.0.0.1:8080");
    // Covers a comment, a blank line, an equals sign with and without spaces, and a CRLF line end;
    // none of them may count as a problem.
    config.ParseText("# comment\n\naccount_server = http://file.example:1\r\nad_app_id=file-app\n");
    // Variable names are PV_ plus the key in upper case. account_server is given by all three
    // sources, ad_app_id by the file alone and ad_banner_unit by the environment alone, so each
    // final value tells which source it came from.
    const std::map<std::string, std::string> env = {{"PV_ACCOUNT_SERVER", "http://env.example:2"},
                                                    {"PV_AD_BANNER_UNIT", "env-banner"}};
    config.ApplyEnvironment(
        [&](const char* name) -> const char*
        {
            const auto it = env.find(name);
            // nullptr stands for an unset variable, as with getenv, and must leave the file's
            // value alone.
            return it == env.end() ? nullptr : it->second.c_str();
        });
    EXPECT_TRUE(config.Set("account_server", "http://flag.example:3/")); // a flag, applied last
    EXPECT_EQ(config.AccountServer(), "http://flag.example:3") << "trailing slash removed";
    EXPECT_EQ(config.Get("ad_app_id"), "file-app");
    EXPECT_EQ(config.Get("ad_banner_unit"), "env-banner");
    EXPECT_TRUE(config.Problems().empty());
}

TEST(ClientConfig, RefusesUnknownKeysAndUnusableAddresses)
{
    ClientConfig config;
    // Five lines, five problems: a misspelt key, a line without an equals sign, an ftp address, an
    // address with a space, and https for the account server.
    config.ParseText("acount_server = http://typo\nno equals sign\naccount_server = ftp://x\n"
                     "time_url11 = http://a b\naccount_server = https://tls.example\n");
    EXPECT_EQ(config.Problems().size(), 5u);
    EXPECT_EQ(config.AccountServer(), "http://127.0.0.1:8080") << "the server speaks plain HTTP only";
    // https is refused for the account server only, not for a link such as this one.
    EXPECT_TRUE(config.Set("music_credit_url", "https://credits.example/page"));
}

TEST(ClientConfig, TransportLimitsArePositiveNumbers)
{
    ClientConfig config;
    EXPECT_EQ(config.Get("http_total_timeout"), "30");
    EXPECT_TRUE(config.Set("http_connect_timeout", "2.5"));
    EXPECT_TRUE(config.Set("reply_max_bytes", "65536"));
    for (const auto& [key, value] :
         std::vector<std::pair<const char*, const char*>>{{"http_total_timeout", "0"},
                                                          {"http_total_timeout", "-1"},
                                                          {"http_low_speed_time", "ten"},
                                                          {"reply_max_bytes", "1.5"},
                                                          {"reply_max_inflated_bytes", ""},
                                                          {"http_low_speed_limit", "1e300"}})
    {
        // A fraction is fine for a time in seconds (2.5 above) but not for a count of bytes (1.5).
        EXPECT_FALSE(config.Set(key, value)) << key << " = " << value;
    }
    EXPECT_EQ(config.Get("http_connect_timeout"), "2.5");
    EXPECT_EQ(config.Get("http_total_timeout"), "30") << "a refused value leaves the default";
    // One problem for each of the six refused pairs, none for the two values taken before them.
    EXPECT_EQ(config.Problems().size(), 6u);
}

TEST(ClientConfig, ANumberOutOfRangeIsNamedSo)
{
    struct Case
    {
        const char* key;
        const char* value;
        const char* problem; ///< nullptr: taken
    };
    // The limits are tried from both sides: 3600 seconds is taken, 3601 refused. Text that parses
    // but does not fit, such as 1e300, is called out of range, while ten, inf and 0x10 are called
    // not a number.
    const Case cases[] = {
        {"http_total_timeout", "1e300", "\"1e300\" is out of range (seconds above 0 and at most 3600)"},
        {"http_total_timeout", "3601", "out of range"},
        {"http_total_timeout", "0", "out of range"},
        {"http_total_timeout", "3600", nullptr},
        {"http_connect_timeout", "0.25", nullptr},
        {"reply_max_bytes", "1e300", "out of range (a whole number of bytes from 1 to 1073741824)"},
        {"reply_max_bytes", "2.5", "out of range"},
        {"reply_max_bytes", "1073741824", nullptr},
        {"http_low_speed_limit", "99999999999", "out of range (a whole number from 1 to 1000000000)"},
        {"http_low_speed_limit", "ten", "not a number \"ten\""},
        {"http_low_speed_limit", "inf", "not a number"},
        {"http_low_speed_limit", "0x10", "not a number"},
    };
    for (const Case& c : cases)
    {
        // A new config for each case, so Problems()[0] can only come from this value.
        ClientConfig config;
        EXPECT_EQ(config.Set(c.key, c.value), c.problem == nullptr) << c.key << " = " << c.value;
        if (c.problem != nullptr)
        {
            ASSERT_EQ(config.Problems().size(), 1u);
            EXPECT_NE(config.Problems()[0].find(c.problem), std::string::npos) << config.Problems()[0];
        }
    }
}

TEST(ClientConfig, AnAddressNeedsAHostAndAPortThatExists)
{
    struct Case
    {
        const char* value;
        bool taken;
    };
    // Ports run from 1 to 65535, so 0 and 99999 are refused. A port may be left out with its
    // colon, but a colon with nothing after it is refused. The colons of an IPv6 host need closed
    // brackets around them, and a:1:2 has none.
    for (const Case& c :
         {Case{"http://127.0.0.1:8080", true}, Case{"http://game.example", true},
          Case{"http://[::1]:65535/path", true}, Case{"http://host:1", true},
          Case{"http://127.0.0.1:99999", false}, Case{"http://127.0.0.1:0", false},
          Case{"http://127.0.0.1:", false}, Case{"http://host:80x", false}, Case{"http://:8080", false},
          Case{"http://[::1", false}, Case{"http://[::1]x", false}, Case{"http://a:1:2", false}})
    {
        ClientConfig config;
        EXPECT_EQ(config.Set("account_server", c.value), c.taken) << c.value;
        EXPECT_EQ(config.Problems().size(), c.taken ? 0u : 1u) << c.value;
    }
}

TEST(ClientConfig, ShippedFileIsCompleteAndClean)
{
    std::ifstream in(std::string(PV_ASSETS_DIR) + "/client.conf");
    ASSERT_TRUE(in) << "assets/client.conf is missing";
    std::stringstream text;
    text << in.rdbuf();
    ClientConfig config;
    config.ParseText(text.str());
    // The streamed front() is evaluated only when the check fails, so it is never called on an
    // empty list.
    EXPECT_TRUE(config.Problems().empty()) << config.Problems().front();
    // A plain text search for the key, one space and the equals sign; a line that is commented out
    // counts too.
    for (const ClientConfig::Entry& e : ClientConfig::Entries())
        EXPECT_NE(text.str().find(std::string(e.key) + " ="), std::string::npos)
            << e.key << " not in the file";
    EXPECT_EQ(config.AdKeywords().size(), 8u);
}

TEST(Regex, SplitReplaceAndMatch)
{
    const Regex comma(",");
    EXPECT_EQ(comma.Split("a,,b"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(comma.Split(""), (std::vector<std::string>{""}));
    // Inside the brackets the bar is an ordinary character, and \!-\+ is a range from ! to +,
    // which holds both quotes. The comma and the hyphen come right after + in ASCII, so they stay
    // in the result below.
    const Regex filter(R"([\!-\+|"|'|\\])", Regex::Options{.dotAll = true});
    ASSERT_TRUE(filter.IsValid()) << filter.Error();
    EXPECT_EQ(filter.Replace("a+b|c\\d'e\"f,g-h", ""), "abcdef,g-h");
    EXPECT_TRUE(Regex("\xEA\xB0\x80").IsMatch("x\xEA\xB0\x80y")) << "UTF-8 patterns";
    // A bad pattern is reported through IsValid and Error, and Split then returns the whole input
    // as one piece.
    const Regex broken("(");
    EXPECT_FALSE(broken.IsValid());
    EXPECT_FALSE(broken.Error().empty());
    EXPECT_EQ(broken.Split("a(b"), (std::vector<std::string>{"a(b"}));
}

// Counts its constructions for the whole process, so another use of it in this program would upset
// the count of 1 below.
struct Counted
{
    Counted() { ++made; }
    static inline int made = 0;
};

TEST(CSingleton, CreatesOnFirstUseOnly)
{
    EXPECT_FALSE(CSingleton<Counted>::HasInstance());
    Counted& a = CSingleton<Counted>::Instance();
    Counted& b = CSingleton<Counted>::Instance();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(Counted::made, 1);
}
} // namespace
