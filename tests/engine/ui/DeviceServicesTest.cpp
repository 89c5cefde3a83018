/*
 * Checks that vibration requests are logged even without a device, and that only web links reach
 * an external opener program. The haptics test reads back counters and history. The link tests
 * start with the URL check alone, then build openers around small commands and look at what was
 * run and which links were recorded as opened.
 */
#include "engine/input/Haptics.h"
#include "engine/input/LinkOpener.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace pv
{
namespace
{

TEST(HapticsTest, RequestsAreRecordedWithoutADevice)
{
    Haptics haptics(HapticsSettings{.headless = true});
    EXPECT_FALSE(haptics.HasDevice());
    haptics.Vibrate();
    haptics.LightTick();
    // A duration of zero is not dropped: it counts as the second vibration and appears in the
    // history with 0 ms.
    haptics.Vibrate(0);
    EXPECT_EQ(haptics.VibrationCount(), 2);
    EXPECT_EQ(haptics.TickCount(), 1);
    const auto history = haptics.History();
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].kind, HapticKind::Vibration);
    // Vibrate without an argument uses the default duration.
    EXPECT_EQ(history[0].durationMs, Haptics::kDefaultVibrationMs);
    EXPECT_EQ(history[1].kind, HapticKind::LightTick);
    EXPECT_EQ(history[2].durationMs, 0);
    // Recording and delivery are separate: the entry exists although nothing vibrated.
    EXPECT_FALSE(history[0].delivered);
}

TEST(LinkOpenerTest, OnlyPlainWebLinksAreOpenable)
{
    struct Case
    {
        const char* url;
        bool openable;
    };
    // The scheme must be http or https in either letter case and a host must follow. A space, a
    // line break or a leading dash makes the link unusable.
    const Case cases[] = {
        {"https://example.org/credits", true},
        {"HTTP://example.org", true},
        {"http://example.org/a?b=c&d=e#f", true},
        {"market://details?id=com.example", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--help", false},
        {"-https://example.org", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(LinkOpener::IsOpenableUrl(c.url), c.openable) << c.url;
    }
    // 20 + 3000 characters, each allowed on its own, so only the length can be the reason for the
    // refusal.
    EXPECT_FALSE(LinkOpener::IsOpenableUrl("https://example.org/" + std::string(3000, 'a')));
}

TEST(LinkOpenerTest, UrlReachesTheOpenerAsOneArgumentWithoutAShell)
{
    // The process id keeps test runs going on at the same time in separate directories.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pv-link-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path out = dir / "argv.txt";
    const std::filesystem::path canary = dir / "canary";
    // The opener prints its arguments one per line; shell syntax inside the URL must arrive untouched.
    LinkOpener opener(LinkOpenerSettings{
        .command = {"sh", "-c", "printf '%s\\n' \"$@\" > \"$0\"", out.string()}, .launch = true});
    // With `sh -c`, the word after the script becomes $0, here the output path, and the appended
    // URL becomes $1. The URL uses ${IFS} where a command needs a space, since a real space would
    // be refused. Were a shell to evaluate it, the canary file would appear.
    const std::string url =
        "https://example.org/x;touch${IFS}" + canary.string() + "$(touch${IFS}" + canary.string() + ")`id`";
    ASSERT_TRUE(opener.Open(url));
    // Waits for the child to finish, as argv.txt may be incomplete before that; 0 means none is
    // still running.
    EXPECT_EQ(opener.Reap(true), 0u);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    // A URL split into several arguments would have printed several lines.
    EXPECT_EQ(text.str(), url + "\n");
    EXPECT_FALSE(std::filesystem::exists(canary));
    EXPECT_EQ(opener.Opened(), std::vector<std::string>{url});

    // A refused link is not added to the opened ones.
    EXPECT_FALSE(opener.Open("market://details?id=x"));
    EXPECT_EQ(opener.Opened().size(), 1u);
    std::filesystem::remove_all(dir);
}

TEST(LinkOpenerTest, RecordOnlyModeStartsNothingAndMissingProgramFails)
{
    // The program does not exist, so success here shows that no launch was tried.
    LinkOpener recordOnly(LinkOpenerSettings{.command = {"/nonexistent/opener"}, .launch = false});
    EXPECT_TRUE(recordOnly.Open("https://example.org"));
    EXPECT_EQ(recordOnly.Opened().size(), 1u);

    LinkOpener missing(LinkOpenerSettings{.command = {"/nonexistent/opener"}, .launch = true});
    // With launching on, the same command fails, and the link is not recorded.
    EXPECT_FALSE(missing.Open("https://example.org"));
    EXPECT_TRUE(missing.Opened().empty());
}

} // namespace
} // namespace pv
