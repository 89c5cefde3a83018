// The desktop plug-in's building blocks: locale codes, network rule, stored device identity, alarms,
// game-service records and the data-folder path check.

#include "client/platform/desktop/DataFolderFiles.h"
#include "client/platform/desktop/DesktopAlarmStore.h"
#include "client/platform/desktop/DesktopDeviceIdentity.h"
#include "client/platform/desktop/DesktopGameServiceStore.h"
#include "client/platform/desktop/DesktopLocale.h"
#include "client/platform/desktop/DesktopNetwork.h"
#include "client/platform/desktop/DesktopPluginFlags.h"
#include "engine/app/CommandLine.h"
#include "tests/client/platform/TempDataDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace fs = std::filesystem;

// Calls each building block directly, without the bridge or a scene. The locale and network rules
// are checked against tables of inputs, and a failing row prints its input. The stores, the device
// identity and the path check work on a fresh temporary folder made in each test. Where data must
// outlast a run, one object is destroyed and a second is opened over the same folder, so whatever
// the second reports has to come from disk.
TEST(DesktopLocale, LanguageAndCountryCodes)
{
    struct Case
    {
        const char* locale;
        const char* language;
        const char* country;
    };
    // Chinese keeps its region in the language code (zh_TW gives zh-TW), while a bare zh stays zh
    // and takes the fallback country US. C, POSIX and an empty name all mean en and US. The last
    // row has a bar in its country, which must fall back to US: the device facts are split at
    // bars, so a bar let through would add a field and shift those after it.
    const Case cases[] = {
        {"ko_KR.UTF-8", "ko", "KR"},
        {"zh_TW.UTF-8", "zh-TW", "TW"},
        {"zh_CN", "zh-CN", "CN"},
        {"zh", "zh", "US"},
        {"en_GB.UTF-8@euro", "en", "GB"},
        {"de_DE@euro", "de", "DE"},
        {"C", "en", "US"},
        {"C.UTF-8", "en", "US"},
        {"POSIX", "en", "US"},
        {"", "en", "US"},
        {"pt_BR", "pt", "BR"},
        {"fil_PH.UTF-8", "fil", "PH"},
        {"xx_|Y", "xx", "US"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(DesktopLocale::LanguageCode(c.locale), c.language) << c.locale;
        EXPECT_EQ(DesktopLocale::CountryCode(c.locale), c.country) << c.locale;
    }
}

TEST(DesktopLocale, LcAllWinsOverLcMessagesOverLang)
{
    std::map<std::string, std::string> env = {{"LANG", "ko_KR.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}};
    // Answers an unset name with an empty string, and tests with count first because env[name]
    // alone would insert the key. The map is captured by reference, so the later changes to env
    // are seen by the next LocaleName call.
    const auto lookup = [&](const char* name) { return env.count(name) ? env[name] : std::string(); };
    EXPECT_EQ(DesktopLocale::LocaleName(lookup), "ja_JP.UTF-8");
    env["LC_ALL"] = "th_TH.UTF-8";
    EXPECT_EQ(DesktopLocale::LocaleName(lookup), "th_TH.UTF-8");
    env.clear();
    EXPECT_EQ(DesktopLocale::LocaleName(lookup), "C");
}

TEST(DesktopNetwork, HostOfUrl)
{
    EXPECT_EQ(DesktopNetwork::HostOfUrl("http://127.0.0.1:8080/prism_volley/index.php"), "127.0.0.1");
    // The brackets go and the colons inside them stay: cutting this host at its first colon, as
    // for a port, would leave only "[".
    EXPECT_EQ(DesktopNetwork::HostOfUrl("https://[::1]:9/x"), "::1");
    EXPECT_EQ(DesktopNetwork::HostOfUrl("http://user@game.example.org/p"), "game.example.org");
    EXPECT_EQ(DesktopNetwork::HostOfUrl("localhost:80"), "localhost");
    EXPECT_EQ(DesktopNetwork::HostOfUrl(""), "");
}

TEST(DesktopNetwork, UsableWhenServerIsHereOrAnInterfaceIsUp)
{
    using DesktopNetwork::InterfaceAddress;
    const std::vector<InterfaceAddress> loopbackOnly = {{"lo", "127.0.0.1", true, true},
                                                        {"lo", "::1", true, true}};
    // Both lists start as copies of the loopback entries and differ only in the third field of
    // eth0, whether the interface is up. The fourth field marks loopback.
    std::vector<InterfaceAddress> withLanDown = loopbackOnly;
    withLanDown.push_back({"eth0", "192.168.1.20", false, false});
    std::vector<InterfaceAddress> withLanUp = loopbackOnly;
    withLanUp.push_back({"eth0", "192.168.1.20", true, false});

    struct Case
    {
        const char* url;
        // Points at one of the lists above instead of copying it, so those lists must be declared
        // before the table and outlive the loop over it.
        const std::vector<InterfaceAddress>* interfaces;
        bool usable;
    };
    // Two ways to be usable. A server on this machine needs no network: localhost in any letter
    // case, any 127.x.x.x address, ::1, the machine's own name, or one of its addresses even while
    // that interface is down. Any other host needs a non-loopback interface that is up, so
    // game.example.org fails with withLanDown and passes with withLanUp. An empty URL names no
    // server and is refused.
    const Case cases[] = {
        {"http://127.0.0.1:8080/prism_volley/index.php", &loopbackOnly, true},
        {"http://localhost/prism_volley/index.php", &loopbackOnly, true},
        {"http://LocalHost/x", &loopbackOnly, true},
        {"http://[::1]:8080/x", &loopbackOnly, true},
        {"http://127.8.9.10/x", &loopbackOnly, true},
        {"http://game-box/x", &loopbackOnly, true},    // this machine's own name
        {"http://192.168.1.20/x", &withLanDown, true}, // one of its addresses
        {"http://game.example.org/x", &loopbackOnly, false},
        {"http://game.example.org/x", &withLanDown, false},
        {"http://10.0.0.1/x", &withLanDown, false},
        {"http://game.example.org/x", &withLanUp, true},
        {"", &loopbackOnly, false},
    };
    // The host name is passed in as "game-box", so the result does not depend on what the machine
    // running the test is called.
    for (const Case& c : cases)
        EXPECT_EQ(DesktopNetwork::IsUsable(c.url, *c.interfaces, "game-box"), c.usable) << c.url;
}

TEST(DesktopNetwork, ListsThisMachinesLoopback)
{
    const auto interfaces = DesktopNetwork::ListInterfaces();
    bool loopback = false;
    for (const auto& a : interfaces)
        loopback = loopback || (a.loopback && a.address == "127.0.0.1");
    EXPECT_TRUE(loopback);
}

TEST(DesktopDeviceIdentity, IdIsMadeOnceAndKeptLoggerCountsRuns)
{
    const TempDataDir dir;
    std::string first;
    {
        // Each object stands for one run of the program. The inner scope ends the first before the
        // second opens the same folder, and the id is copied out to compare afterwards.
        DesktopDeviceIdentity run1(dir.Path());
        first = run1.DeviceId();
        EXPECT_TRUE(DesktopDeviceIdentity::IsUuid(first)) << first;
        EXPECT_EQ(run1.LoggerCount(), 1);
        EXPECT_EQ(run1.LoggerCount(), 1); // once per run
    }
    DesktopDeviceIdentity run2(dir.Path());
    EXPECT_EQ(run2.DeviceId(), first);
    // The count goes up by one for each run and not for each call: run1 asked twice and got 1 both
    // times, so run2 gets 2.
    EXPECT_EQ(run2.LoggerCount(), 2);
    // The temporary folder lives until the end of the full expression, so it still exists while
    // the id is made. A different folder must give a different id.
    EXPECT_NE(DesktopDeviceIdentity(TempDataDir().Path()).DeviceId(), first);
}

TEST(DesktopDeviceIdentity, UnreadableFileIsKeptAsideAndReplaced)
{
    const TempDataDir dir;
    // The unnamed stream is closed at the end of this statement, so the broken text is on disk
    // before the identity reads it.
    std::ofstream(dir.Path() / "device.json") << "{ not json";
    DesktopDeviceIdentity identity(dir.Path());
    EXPECT_TRUE(DesktopDeviceIdentity::IsUuid(identity.DeviceId()));
    EXPECT_TRUE(fs::exists(dir.Path() / "device.json.bad"));
    // A second object over the folder must find the same id, which shows that the replacement was
    // written back and not just held in memory.
    EXPECT_EQ(DesktopDeviceIdentity(dir.Path()).DeviceId(), identity.DeviceId());
}

TEST(DesktopDeviceIdentity, UuidForm)
{
    const std::string id = DesktopDeviceIdentity::MakeUuid();
    ASSERT_TRUE(DesktopDeviceIdentity::IsUuid(id));
    // In the 8-4-4-4-12 layout, index 14 (8+1+4+1) opens the third group and holds the version, 4
    // for random ids. Index 19 opens the fourth group, where the variant bits allow only 8, 9, a
    // or b.
    EXPECT_EQ(id[14], '4');
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
    EXPECT_FALSE(DesktopDeviceIdentity::IsUuid("not-a-uuid"));
    // This has the right length, 36 characters, and only hex digits, but no dashes, so a check of
    // length and digits alone would wrongly accept it.
    EXPECT_FALSE(DesktopDeviceIdentity::IsUuid("0123456789abcdef0123456789abcdef0123"));
}

TEST(DesktopAlarmStore, ReplacesByCodeCancelsAndPersists)
{
    const TempDataDir dir;
    {
        DesktopAlarmStore store(dir.Path());
        EXPECT_TRUE(store.Schedule({5, "Bombs", "Your bomb is ready", 60, 1060}));
        EXPECT_TRUE(store.Schedule({0, "Come back", "Rows are waiting", 3600, 4600}));
        // Reusing code 5 replaces the first alarm, so two remain of the three scheduled.
        EXPECT_TRUE(store.Schedule({5, "Bombs", "Two bombs", 120, 1120}));
    }
    DesktopAlarmStore store(dir.Path());
    auto alarms = store.List();
    ASSERT_EQ(alarms.size(), 2u);
    // Code 0 comes first although it falls due at 4600, later than code 5 at 1120, so the list is
    // not in order of due time.
    EXPECT_EQ(alarms[0].requestCode, 0);
    EXPECT_EQ(alarms[1].message, "Two bombs");
    EXPECT_EQ(alarms[1].dueUnixTime, 1120);
    EXPECT_TRUE(store.Cancel(0));
    // Cancel reports whether it removed something, so cancelling the same code again gives false.
    EXPECT_FALSE(store.Cancel(0));
    ASSERT_EQ(store.List().size(), 1u);
    // The time passed as now equals the due time, and the alarm already counts as due. 1120
    // seconds are 18 minutes 40 seconds, printed in UTC so that the text does not change with the
    // local time zone.
    const std::string listing = DesktopAlarmStore::Format(store.List(), 1120);
    EXPECT_EQ(listing, "alarm 5  1970-01-01 00:18:40 UTC  due  Bombs: Two bombs\n");
    EXPECT_EQ(DesktopAlarmStore::Format({}, 0), "no alarms\n");
}

TEST(DesktopAlarmStore, EntriesWithWrongTypesAreSkippedNotThrown)
{
    const TempDataDir dir;
    {
        std::ofstream out(dir.Path() / "alarms.json");
        // Only code 3 is well formed. Code 1 has a number as its title, code 2 has text as its
        // delay, and 4294967296 is 2^32, which does not fit in 32 bits and would turn into code 0
        // if it were cut down.
        out << R"([{"code": 1, "title": 7, "message": "m", "delay": 1, "due": 2},
                   {"code": 2, "title": "t", "message": "m", "delay": "soon", "due": 2},
                   {"code": 3, "title": "ok", "message": "m", "delay": 1, "due": 2},
                   {"code": 4294967296, "title": "t", "message": "m", "delay": 1, "due": 2}])";
    }
    DesktopAlarmStore store(dir.Path());
    // Declared outside the macro because ASSERT_NO_THROW runs its statement in a block of its own,
    // and the result is needed after it.
    std::vector<DesktopAlarm> alarms;
    ASSERT_NO_THROW(alarms = store.List());
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_EQ(alarms[0].requestCode, 3);
    EXPECT_NO_THROW(store.Cancel(3));
    EXPECT_TRUE(store.List().empty());
}

TEST(DesktopGameServiceStore, UnlocksOnceKeepsBestScoreAcrossRuns)
{
    const TempDataDir dir;
    {
        DesktopGameServiceStore store(dir.Path());
        EXPECT_TRUE(store.Unlock("achievement_laser_10", 100));
        // A second unlock is refused and must not touch the stored time, which is why 100 and not
        // 200 is read back below. Scores work the other way round: a higher one replaces the old,
        // a lower one is refused.
        EXPECT_FALSE(store.Unlock("achievement_laser_10", 200));
        EXPECT_TRUE(store.Submit("leaderboard_challenge", 500));
        EXPECT_FALSE(store.Submit("leaderboard_challenge", 400));
        EXPECT_TRUE(store.Submit("leaderboard_challenge", 900));
    }
    const DesktopGameServiceStore store(dir.Path());
    EXPECT_TRUE(store.IsUnlocked("achievement_laser_10"));
    EXPECT_EQ(store.Unlocked().at("achievement_laser_10"), 100);
    // The unlocked id is a prefix of this one, so ids must be matched whole.
    EXPECT_FALSE(store.IsUnlocked("achievement_laser_100"));
    EXPECT_EQ(store.BestScores().at("leaderboard_challenge"), 900);
}

TEST(DataFolderFiles, ResolveInsideKeepsPathsInTheFolder)
{
    const TempDataDir dir;
    fs::create_directories(dir.Path() / "shots");
    std::ofstream(dir.Path() / "shots" / "s1.png") << "x";
    // Gives the folder an entry that lies inside by name but leads outside once the link is
    // followed.
    fs::create_symlink("/etc", dir.Path() / "link");
    EXPECT_TRUE(DataFolderFiles::ResolveInside(dir.Path(), dir.Path() / "shots" / "s1.png"));
    EXPECT_TRUE(DataFolderFiles::ResolveInside(dir.Path(), "shots/s1.png"));
    // The dots are worked out before judging, so a path that stays inside passes. The file need
    // not exist yet, which lets new files be checked before they are written.
    EXPECT_TRUE(DataFolderFiles::ResolveInside(dir.Path(), "shots/../shots/new.png"));
    EXPECT_FALSE(DataFolderFiles::ResolveInside(dir.Path(), "../outside.png"));
    EXPECT_FALSE(DataFolderFiles::ResolveInside(dir.Path(), "/etc/passwd"));
    EXPECT_FALSE(DataFolderFiles::ResolveInside(dir.Path(), "link/passwd"));
    // The sibling folder's name starts with the full text of this folder's path, so comparing
    // plain string prefixes would let it through. Whole path components have to match.
    EXPECT_FALSE(DataFolderFiles::ResolveInside(dir.Path(), dir.Path().string() + "-other/x.png"));
}

TEST(DataFolderFiles, AtomicWriteReplacesWholeFile)
{
    const TempDataDir dir;
    // The "sub" folder does not exist yet, so the first write has to create it.
    const fs::path file = dir.Path() / "sub" / "a.json";
    ASSERT_TRUE(DataFolderFiles::WriteAtomically(file, "first"));
    ASSERT_TRUE(DataFolderFiles::WriteAtomically(file, "second"));
    EXPECT_EQ(DataFolderFiles::Read(file).value_or(""), "second");
    // Exactly one entry may remain, so no helper file from either write is left beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() / "sub"), fs::directory_iterator()), 1);
    EXPECT_FALSE(DataFolderFiles::Read(dir.Path() / "missing"));
}

TEST(DesktopPluginFlags, FlagsSetTheSettingsAndABadDelayIsRefused)
{
    // Builds a fresh command line holding just the plug-in's flags and fills the caller's
    // settings. It returns the problem text, or nothing when the arguments were accepted, so
    // EXPECT_FALSE on it means success.
    const auto parse = [](const std::vector<std::string>& args, DesktopPluginSettings& settings)
    {
        pv::CommandLine line("test", {"[options]"});
        DesktopPluginFlags::AddTo(line.App(), settings);
        return line.Parse(args);
    };
    DesktopPluginSettings settings;
    EXPECT_FALSE(parse({"--fail-sign-in", "--no-network", "--sign-in-delay=0.25", "--no-opener"}, settings));
    EXPECT_TRUE(settings.failSignIn);
    EXPECT_TRUE(settings.noNetwork);
    EXPECT_FALSE(settings.launchOpener);
    EXPECT_FLOAT_EQ(settings.signInDelaySeconds, 0.25f);

    DesktopPluginSettings defaults;
    EXPECT_FALSE(parse({}, defaults));
    EXPECT_FALSE(defaults.failSignIn);
    EXPECT_FALSE(defaults.noNetwork);
    EXPECT_TRUE(defaults.launchOpener);

    // A delay that is not a finite number would keep the sign-in waiting for ever.
    for (const char* bad : {"soon", "nan", "inf", "-0.5", ""})
    {
        DesktopPluginSettings refused;
        // The value is a separate argument here, so "-0.5" has to be read as the delay although it
        // starts with a dash. An empty value gets this same message, unlike a missing one, which
        // has its own below.
        const std::optional<std::string> problem = parse({"--sign-in-delay", bad}, refused);
        EXPECT_EQ(problem.value_or(""), "--sign-in-delay takes seconds, not \"" + std::string(bad) + "\"")
            << bad;
        // A refused value leaves the default of 0.8 seconds in place.
        EXPECT_FLOAT_EQ(refused.signInDelaySeconds, 0.8f) << bad;
    }
    DesktopPluginSettings missing;
    EXPECT_EQ(parse({"--sign-in-delay"}, missing).value_or(""), "--sign-in-delay needs a value");
}
