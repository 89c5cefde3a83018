// Screenshots and sharing: the capture of a drawn frame into the data folder, the share request to the
// platform plug-in, and the clean-up that deletes only the game's own pictures.
#include "client/core/CDefine.h"
#include "client/core/CScene.h"
#include "client/core/CSingleton.h"
#include "client/core/CSingletonScene.h"
#include "client/core/ClientConfig.h"
#include "client/online/CWebManager.h"
#include "client/platform/AndroidManager.h"
#include "client/platform/ScriptedPlugin.h"
#include "client/tables/CLanguageControl.h"
#include "client/tables/TextCodes.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestHarness.h"

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace
{
// Unwraps one recorded plug-in argument. std::get throws when the value holds another type, so an
// argument sent as a number or flag fails the test instead of being compared as text.
std::string Text(const PluginValue& value)
{
    return std::get<std::string>(value);
}

// Each test draws into its own 450 x 800 headless device and talks to a scripted plug-in that
// records calls. Share requests are therefore checked from the recorded arguments, and pictures
// from the files left in the harness's data folder.
class ScreenshotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The answer is scripted before the plug-in becomes the activity, so no network check can
        // reach it without one.
        m_plugin->Answer("requestDirectCheckNetworkState", PluginValue(true));
        AndroidManager::SetActivity(m_plugin);
        m_render = &m_harness->GetEngine().AddSystem<pv::RenderSystem>(*m_device);
        m_harness->RegisterScene("Shot", [](pv::Scene& scene)
                                 { scene.CreateObject("Main Camera").AddComponent<pv::Camera>(); });
        // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs.
        ASSERT_TRUE(m_harness->LoadScene("Shot"));
        CLanguageControl& language = CSingleton<CLanguageControl>::Instance();
        // The texts are loaded and the language fixed here because the share tests compare the
        // plug-in's arguments with this same singleton.
        language.LoadFromFile();
        language.SetDefaultLang(LANG_ENG, "en");
    }
    void TearDown() override
    {
        // The harness goes first, while the plug-in is still the activity, so a call made as the
        // scene is torn down still finds it.
        m_harness.reset();
        AndroidManager::SetActivity(nullptr);
        // Scene parameters and the player number are static and outlive the test. Left alone, they
        // would show up in the next test's rankings link.
        CScene::Clear();
        CDefine::lUserSeq = 0;
    }

    // Gives the scene's manager a clock that stands still at 9:05:03 on 17 January 2020. Every
    // capture is then named s20201953.png, which is what lets the tests name the file in advance.
    CWebManager& Web()
    {
        CWebManager& web = *CSingletonScene<CWebManager>::newInstance();
        web.m_localClock = [] { return DateTime::FromFields(2020, 1, 17, 9, 5, 3); };
        return web;
    }
    const fs::path& DataDir() const { return m_harness->GetDataDir(); }

    // Declared before the harness and so destroyed after it, because the render system inside the
    // harness was built on a reference to this device.
    std::unique_ptr<pv::RenderDevice> m_device =
        pv::RenderDevice::Create({.width = 450, .height = 800, .headless = true});
    std::unique_ptr<pv::testing::TestHarness> m_harness = std::make_unique<pv::testing::TestHarness>();
    pv::RenderSystem* m_render = nullptr;
    std::shared_ptr<ScriptedPlugin> m_plugin = std::make_shared<ScriptedPlugin>();
};

TEST(ScreenshotNameTest, NamesLeaveOutTheDayAndLeadingZeros)
{
    // The parts are joined without padding: 2020, 1, 9, 5 and 3 give 20201953. The day, 30, does
    // not appear.
    EXPECT_EQ(CWebManager::ScreenshotFileName(DateTime::FromFields(2020, 1, 30, 9, 5, 3)), "s20201953.png");
    EXPECT_EQ(CWebManager::ScreenshotFileName(DateTime::FromFields(2019, 3, 2, 12, 34, 5)),
              "s2019312345.png");
    // The check looks at the pattern only: a small s, digits and .png. "s1.png" passes although it
    // is too short to hold a whole time.
    for (const char* own : {"s20201953.png", "s1.png"})
        EXPECT_TRUE(CWebManager::IsScreenshotFileName(own)) << own;
    // Each name breaks the pattern in one place: no digits, a capital, a letter or sign among the
    // digits, another first letter, or something after the extension.
    for (const char* other :
         {"s.png", "S1.png", "s1.PNG", "s1a.png", "x1.png", "s1.png.bak", "s-1.png", "settings.dat"})
        EXPECT_FALSE(CWebManager::IsScreenshotFileName(other)) << other;
    EXPECT_EQ(CWebManager::StoreLink(),
              "https://play.google.com/store/apps/details?id=com.mallowcreek.prismvolley");
}

TEST(ShareLinkTest, TheRankingsPageOfTheModeWeekAndPlayer)
{
    struct Case
    {
        std::string base;
        std::string mode;
        std::int32_t week;
        std::int64_t userSeq;
        std::string link;
    };
    // A recognised mode becomes a path part, so "Time Attack" gives time-attack. A week or player
    // of 0 is left out. A mode that is empty or spelled "challenge" in small letters is not
    // recognised, and its link drops the week even when one is given. The last row also shows that
    // a base ending in a slash does not produce two.
    const Case cases[] = {
        {"", "Challenge", 202652, 1234, "http://127.0.0.1:8080/rankings/challenge?week=202652&me=1234"},
        {"", "Time Attack", 202701, 0, "http://127.0.0.1:8080/rankings/time-attack?week=202701"},
        {"", "Challenge", 0, 5, "http://127.0.0.1:8080/rankings/challenge?me=5"},
        {"", "", 202652, 7, "http://127.0.0.1:8080/rankings?me=7"}, // a stage: the page of both modes
        {"", "challenge", 202652, 0, "http://127.0.0.1:8080/rankings"},
        {"https://play.example/rankings/", "Time Attack", 202652, 9,
         "https://play.example/rankings/time-attack?week=202652&me=9"},
    };
    for (const Case& c : cases)
    {
        ClientConfig config;
        // An empty base leaves the setting untouched, so those rows check the built-in address.
        if (!c.base.empty())
        {
            ASSERT_TRUE(config.Set("rankings_page", c.base));
        }
        // Applied for every row, including those without a base, so that no row inherits the
        // address of the one before.
        CDefine::ApplyConfig(config);
        EXPECT_EQ(CWebManager::RankingsLink(c.mode, c.week, c.userSeq), c.link) << c.mode << " " << c.base;
    }
    ClientConfig config;
    // Set refuses a scheme such as ftp and an address with a space in it, and reports this through
    // its return value.
    EXPECT_FALSE(config.Set("rankings_page", "ftp://play.example/rankings"));
    EXPECT_FALSE(config.Set("rankings_page", "https://play.example/a b"));
    // The applied configuration is static, so the defaults are put back for the tests that follow.
    CDefine::ApplyConfig(ClientConfig());
}

TEST_F(ScreenshotTest, CaptureWritesTheFrameAndSharesItWithTheRankingsAndStoreLinks)
{
    // Mode, week and player number are the three inputs of the rankings link, expected below as
    // time-attack?week=202652&me=42.
    CScene::SetParam("mode", "Time Attack");
    CDefine::SetSettingInt(CDefine::KEY_WEEK, 202652);
    CDefine::lUserSeq = 42;
    CWebManager& web = Web();
    web.Screenshot(3.0f);
    EXPECT_TRUE(web.EmptyScreenshot()) << "the capture waits for the end of the frame";
    m_harness->StepFrames(1);

    const std::string path = (DataDir() / "s20201953.png").string();
    ASSERT_EQ(web.lstScreenshot(), std::vector<std::string>{path});
    EXPECT_EQ(web.GetScreenshotPath(), path);
    ASSERT_NE(web.GetScreenshot(), nullptr);
    // Loading the file again proves that a complete picture of the device's size was written, not
    // merely that a path was listed.
    const pv::SurfacePtr written(IMG_Load(path.c_str()));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->w, 450);
    EXPECT_EQ(written->h, 800);

    const auto shares = m_plugin->CallsOf("requestShare");
    ASSERT_EQ(shares.size(), 1u);
    const CLanguageControl& language = CSingleton<CLanguageControl>::Instance();
    // If the texts had not loaded, both sides of the comparisons below would be empty and would
    // match, so this is checked first.
    ASSERT_FALSE(language.GetReadingText(TextCode::kGameTitle).empty());
    EXPECT_EQ(Text(shares[0].args[0]), language.GetReadingText(TextCode::kGameTitle));
    EXPECT_EQ(Text(shares[0].args[1]), language.GetReadingText(TextCode::kGameTitle));
    // The message is the subtitle, a blank line, the rankings link and, on the next line, the
    // store link.
    EXPECT_EQ(Text(shares[0].args[2]),
              language.GetReadingText(TextCode::kGameSubtitle) +
                  "\n\nhttp://127.0.0.1:8080/rankings/time-attack?week=202652&me=42\n" +
                  CWebManager::StoreLink());
    EXPECT_EQ(Text(shares[0].args[3]), path);
    EXPECT_EQ(Text(shares[0].args[4]), language.GetReadingText(TextCode::kShareChooserTitle));

    // Two captures in the same second: the later file replaces the earlier one, both paths stay listed.
    web.Screenshot(0.0f);
    m_harness->StepFrames(1);
    EXPECT_EQ(web.lstScreenshot(), (std::vector<std::string>{path, path}));
}

TEST_F(ScreenshotTest, ShareWithoutAPictureAndAFailedWriteListNoPath)
{
    CWebManager& web = Web();
    // Sharing directly needs no frame step: the request is already recorded when PopupShare
    // returns.
    web.PopupShare();
    ASSERT_EQ(m_plugin->CallsOf("requestShare").size(), 1u);
    EXPECT_EQ(Text(m_plugin->CallsOf("requestShare")[0].args[3]), "") << "no file when none was written";

    // A folder where the picture should go: the write fails, nothing is listed or shared.
    fs::create_directories(DataDir() / "s20201953.png");
    web.Screenshot(0.0f);
    m_harness->StepFrames(2);
    EXPECT_TRUE(web.EmptyScreenshot());
    // The one request is still the one from PopupShare; the failed capture added none.
    EXPECT_EQ(m_plugin->CallsOf("requestShare").size(), 1u);
}

TEST_F(ScreenshotTest, FileCaptureIsReadBackThenShared)
{
    CWebManager& web = Web();
    web.CaptureS();
    // The file capture takes an unstated number of frames, so the test waits for the share, which
    // comes after the picture has been read back.
    ASSERT_TRUE(m_harness->StepUntil([&] { return !m_plugin->CallsOf("requestShare").empty(); }, 30));
    const std::string path = (DataDir() / "s20201953.png").string();
    EXPECT_EQ(web.lstScreenshot(), std::vector<std::string>{path});
    ASSERT_NE(web.GetScreenshot(), nullptr);
    EXPECT_EQ(web.GetScreenshot()->w, 450);
    EXPECT_EQ(Text(m_plugin->CallsOf("requestShare")[0].args[3]), path);
}

TEST_F(ScreenshotTest, CleanUpDeletesOnlyTheGamesOwnPictures)
{
    const std::vector<std::string> own = {"s20201953.png", "s1.png"};
    const std::vector<std::string> others = {"photo.png", "s1a.png", "S2.png", "s3.png.keep", "settings.dat"};
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before the manager exists.
    for (const auto& name : own)
        std::ofstream(DataDir() / name) << "x";
    for (const auto& name : others)
        std::ofstream(DataDir() / name) << "x";
    fs::create_directories(DataDir() / "shared");
    std::ofstream(DataDir() / "shared" / "s5.png") << "x";

    CWebManager& web = Web();
    // Creating the manager deletes nothing yet; the clean-up belongs to its first frame.
    EXPECT_TRUE(fs::exists(DataDir() / "s1.png"));
    m_harness->StepFrames(1); // the manager's first frame
    for (const auto& name : own)
        EXPECT_FALSE(fs::exists(DataDir() / name)) << name;
    for (const auto& name : others)
        EXPECT_TRUE(fs::exists(DataDir() / name)) << name;
    EXPECT_TRUE(fs::exists(DataDir() / "shared" / "s5.png")) << "only files directly in the data folder";

    web.Screenshot(0.0f);
    m_harness->StepFrames(1);
    // A picture taken after the first clean-up stays on disk as long as the manager lives.
    ASSERT_TRUE(fs::exists(DataDir() / "s20201953.png"));
    web.GetObject().Destroy();
    m_harness->StepFrames(1);
    EXPECT_FALSE(fs::exists(DataDir() / "s20201953.png")) << "and again when the manager goes";
}

} // namespace
