// The game's command line: each part reads its own options in either spelling, a later value wins, a bad
// argument is refused with a reason, a diagnostic takes only what it uses, and --help lists every option.

#include "client/runner/GameCommandLine.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
using Task = GameCommandLine::Task;

// Feeds argument lists to GameCommandLine and reads back what it understood, without starting the
// game. Parse returns nothing when the arguments are accepted and the reason as text when they are
// not, so an empty result means success throughout. After an accepted parse the chosen task comes
// from GetTask and the values from Run, Plugin and Config. Values stay in the object, so each
// argument list gets an object of its own. The help text is checked by searching it for headings
// and option entries.
TEST(GameCommandLine, EveryPartReadsItsOptions)
{
    GameCommandLine line;
    // Mixes "--name=value" and "--name value" on purpose, since both must work for every part.
    // Comparing the problem text with an empty string prints the reason on failure, and ASSERT
    // stops there because the values below would mean nothing.
    ASSERT_EQ(line.Parse({"--headless",
                          "--seconds=30",
                          "--seed",
                          "7",
                          "--size",
                          "412x915",
                          "--data-dir=/tmp/d",
                          "--scene",
                          "GamePlayScene",
                          "--param",
                          "mode=Time Attack",
                          "--param=stage=3",
                          "--no-draw",
                          "--report",
                          "r.json",
                          "--autoplay",
                          "--continue=video",
                          "--capture",
                          "p.png",
                          "--ads",
                          "slow",
                          "--fail-sign-in",
                          "--no-network",
                          "--sign-in-delay",
                          "0.1",
                          "--no-opener",
                          "--config=/etc/pv.conf",
                          "--account-server=http://a.example:1",
                          "--time_url11",
                          "http://t.example/"})
                  .value_or(""),
              "");
    EXPECT_EQ(line.GetTask(), Task::Play);
    const RunOptions& run = line.Run();
    EXPECT_TRUE(run.app.headless);
    EXPECT_DOUBLE_EQ(run.seconds, 30.0);
    EXPECT_EQ(run.app.seed, 7u);
    EXPECT_EQ(run.app.width, 412);
    EXPECT_EQ(run.app.height, 915);
    // Tells a size asked for from the default 450 by 800, which the width and height alone could
    // not do.
    EXPECT_TRUE(run.app.sizeGiven);
    EXPECT_EQ(run.app.dataDir, "/tmp/d");
    EXPECT_EQ(run.scene, "GamePlayScene");
    // Each parameter is cut into key and value at its equals sign. The value may hold spaces, and
    // "--param=stage=3" loses only the option's own equals sign first, which leaves stage and 3.
    EXPECT_EQ(run.params, (std::map<std::string, std::string>{{"mode", "Time Attack"}, {"stage", "3"}}));
    EXPECT_TRUE(run.noDraw);
    EXPECT_EQ(run.report, "r.json");
    EXPECT_TRUE(run.autoplay);
    EXPECT_EQ(run.continueAnswer, "video");
    EXPECT_EQ(run.capture, "p.png") << "the runner writes the capture";
    EXPECT_TRUE(run.app.capture.empty()) << "not the engine";
    EXPECT_EQ(run.ads.fill, DesktopAdFill::Slow);
    EXPECT_TRUE(line.Plugin().failSignIn);
    EXPECT_TRUE(line.Plugin().noNetwork);
    EXPECT_FLOAT_EQ(line.Plugin().signInDelaySeconds, 0.1f);
    EXPECT_FALSE(line.Plugin().launchOpener);
    EXPECT_EQ(line.Config().file, std::filesystem::path("/etc/pv.conf"));
    // Keys are stored with underscores whichever spelling was typed: "--account-server" becomes
    // account_server, and "--time_url11" stays as it is.
    EXPECT_EQ(line.Config().values,
              (std::vector<std::pair<std::string, std::string>>{{"account_server", "http://a.example:1"},
                                                                {"time_url11", "http://t.example/"}}));
    EXPECT_FALSE(line.HelpAsked());
}

TEST(GameCommandLine, ALaterValueWinsAndParametersCollect)
{
    GameCommandLine line;
    ASSERT_FALSE(
        line.Parse({"--seed", "1", "--seed", "2", "--param", "a=1", "--param", "a=2", "--param", "b=3",
                    "--account-server=http://x.example:1", "--account_server=http://y.example:2"}));
    EXPECT_EQ(line.Run().app.seed, 2u);
    // Parameters are kept by key, so a=2 replaces a=1 while b=3 is added beside it.
    EXPECT_EQ(line.Run().params, (std::map<std::string, std::string>{{"a", "2"}, {"b", "3"}}));
    // The dashed and underscored spellings are one option, so the second replaces the first and a
    // single entry is left.
    EXPECT_EQ(line.Config().values,
              (std::vector<std::pair<std::string, std::string>>{{"account_server", "http://y.example:2"}}));

    // A fresh object with no arguments shows the defaults, which also proves that nothing carries
    // over from the object above.
    GameCommandLine defaults;
    ASSERT_FALSE(defaults.Parse({}));
    EXPECT_FALSE(defaults.Run().app.headless);
    EXPECT_EQ(defaults.Run().app.width, 450);
    EXPECT_EQ(defaults.Run().app.height, 800);
    EXPECT_EQ(defaults.Run().app.seed, 1u);
    EXPECT_EQ(defaults.Run().ads.fill, DesktopAdFill::Fill);
    EXPECT_FLOAT_EQ(defaults.Plugin().signInDelaySeconds, 0.8f);
    // The file is optional, so "none given" can be told from a path.
    EXPECT_FALSE(defaults.Config().file);
    EXPECT_TRUE(defaults.Config().values.empty());
}

TEST(GameCommandLine, BadArgumentsAreRefusedWithAReason)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string problem; ///< the message, or its start
    };
    // Help does not excuse a bad argument beside it. Zero is refused for both seconds and frames,
    // a side of 16384 is over the limit of 8192, and "=x" has no key. A headless run has to say
    // when it ends. The last rows cover options that are fine alone but not together: two
    // diagnostics at once, or a diagnostic with a play option such as --scene.
    const Case cases[] = {
        {{"--what"}, "unknown option: --what"},
        {{"stray"}, "unknown option: stray"},
        {{"--help", "--what"}, "unknown option: --what"},
        {{"--headless", "--seconds"}, "--seconds needs a value"},
        {{"--headless", "--seconds", "soon"}, "--seconds needs a positive number, not \"soon\""},
        {{"--headless", "--seconds", "0"}, "--seconds needs a positive number, not \"0\""},
        {{"--headless", "--frames", "0"}, "--frames: not a valid number: 0"},
        {{"--size", "450x16384"}, "--size: expected WIDTHxHEIGHT with each side 1 to 8192 pixels"},
        {{"--data-dir="}, "--data-dir needs a value"},
        {{"--param", "=x"}, "--param needs KEY=VALUE, not \"=x\""},
        {{"--param", "novalue"}, "--param needs KEY=VALUE, not \"novalue\""},
        {{"--continue", "maybe"}, "--continue needs \"decline\" or \"video\", not \"maybe\""},
        {{"--ads", "sometimes"}, "--ads takes fill, fail, slow or skip, not \"sometimes\""},
        {{"--sign-in-delay=nan"}, "--sign-in-delay takes seconds, not \"nan\""},
        {{"--headless"}, "a headless run needs --seconds or --frames"},
        {{"--print-device-facts", "--list-alarms"}, "--print-device-facts excludes --list-alarms"},
        {{"--list-alarms", "--scene", "LobyScene"},
         "--scene does not go with --print-device-facts or --list-alarms"},
    };
    for (const Case& c : cases)
    {
        GameCommandLine line;
        const std::string problem = line.Parse(c.args).value_or("");
        // Only the start has to match, so a message may go on after the expected text. The test
        // for an empty problem is needed because every string starts with an empty one. Printing
        // args[0] relies on each row having at least one argument.
        EXPECT_TRUE(problem.starts_with(c.problem) && !problem.empty()) << c.args[0] << ": " << problem;
    }
}

TEST(GameCommandLine, ADiagnosticTakesTheDataFolderThePlugInAndTheConfiguration)
{
    struct Case
    {
        std::vector<std::string> args;
        Task task;
    };
    // No arguments at all mean a normal game. The two diagnostics accept the data folder and the
    // configuration options, in either spelling, and the first row of them also takes a plug-in
    // flag.
    const Case cases[] = {
        {{}, Task::Play},
        {{"--print-device-facts", "--data-dir", "/d", "--no-network", "--account_server=http://z.example:3"},
         Task::PrintDeviceFacts},
        {{"--list-alarms", "--data-dir=/d", "--config", "/c.conf"}, Task::ListAlarms},
        {{"--has-game"}, Task::TellItIsTheGame},
    };
    for (const Case& c : cases)
    {
        GameCommandLine line;
        // Prints the whole list instead of args[0], because the first row is empty and has no such
        // element.
        EXPECT_EQ(line.Parse(c.args).value_or(""), "") << ::testing::PrintToString(c.args);
        EXPECT_EQ(line.GetTask(), c.task) << ::testing::PrintToString(c.args);
    }
}

/// How often `text` holds `part`.
int Count(const std::string& text, const std::string& part)
{
    // The search moves on by one character after each hit, so overlapping matches count: "aa" is
    // found twice in "aaa". An empty part would match at every position and at the end, giving the
    // length plus one.
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(GameCommandLine, HelpListsEveryOptionOnceUnderItsHeading)
{
    GameCommandLine line;
    // A headless run without --seconds or --frames is refused elsewhere; asking for help lifts
    // that rule, since nothing is going to run.
    ASSERT_FALSE(line.Parse({"--headless", "--help"})) << "help needs no end of the run";
    ASSERT_TRUE(line.HelpAsked());
    const std::string help = line.Help();
    EXPECT_TRUE(help.starts_with("usage: prismvolley [options]")) << help;
    EXPECT_NE(help.find("\n       prismvolley --print-device-facts | --list-alarms [options]\n"),
              std::string::npos);
    std::size_t previous = 0;
    for (const char* heading : {"\nOptions:\n", "\nGame options:\n", "\nDesktop plug-in:\n",
                                "\nConfiguration:\n", "\nDiagnostics:\n"})
    {
        // The line breaks around each heading make sure that a whole line is found and not the
        // same words inside a description.
        const std::size_t at = help.find(heading);
        // Needed besides the order check: a missing heading gives npos, the largest value there
        // is, which would pass as coming after the one before it.
        EXPECT_NE(at, std::string::npos) << heading;
        EXPECT_GT(at, previous) << heading << " comes after the heading before it";
        previous = at;
    }
    // Each entry is searched with a line break and two spaces in front, so a mention inside
    // another option's description does not count. Where an entry ends in a space, the space stops
    // it from matching a longer name. The count must be exactly 1, which catches an option that is
    // listed twice as well as one left out.
    for (const char* option : {"-h,--help ",
                               "--headless ",
                               "--frames N ",
                               "--capture FILE ",
                               "--data-dir DIR ",
                               "--assets-dir DIR ",
                               "--size WxH ",
                               "--safe-area T,R,B,L ",
                               "--fps N ",
                               "--never-sleep ",
                               "--show-fps ",
                               "--software ",
                               "--gl ",
                               "--time-startup ",
                               "--seed N ",
                               "--scene NAME ",
                               "--param KEY=VALUE ",
                               "--seconds S ",
                               "--no-draw ",
                               "--report FILE ",
                               "--autoplay ",
                               "--record FILE ",
                               "--replay FILE ",
                               "--continue ANSWER ",
                               "--ads MODE ",
                               "--fail-sign-in ",
                               "--no-network ",
                               "--sign-in-delay SEC ",
                               "--no-opener ",
                               "--config PATH ",
                               "--account-server VALUE",
                               "--time-url11 VALUE",
                               "--http-connect-timeout VALUE",
                               "--reply-max-inflated-bytes VALUE",
                               "--print-device-facts ",
                               "--list-alarms "})
        EXPECT_EQ(Count(help, std::string("\n  ") + option), 1) << option;
    // Parse accepts this option, as the table of tasks above shows, but the help keeps it out of
    // the list.
    EXPECT_EQ(Count(help, "--has-game"), 0);
    EXPECT_EQ(Count(help, "--account_server"), 0) << "a second spelling is not listed";
}
} // namespace
