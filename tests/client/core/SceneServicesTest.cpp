// CScene, the scene singletons, the settings registry reads and CDefine::Log, on a headless engine.
#include "client/core/CDefine.h"
#include "client/core/CScene.h"
#include "client/core/CSingletonScene.h"
#include "client/core/Singleton.h"
#include "engine/core/Log.h"
#include "engine/testing/TempDir.h"
#include "engine/testing/TestHarness.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{
// Empty on purpose: the tests need only a component type of their own, whose name newInstance
// gives to the object it creates.
class Manager : public pv::Component
{
};

// Passes itself to the template, so its instance and its quitting flag belong to this type alone.
class Grid : public GameCore::Singleton<Grid>
{
};

// Names of the loaded scenes without the persistent ones, which are not the result of a load under
// test.
std::vector<std::string> LoadedSceneNames(pv::Engine& engine)
{
    std::vector<pv::Scene*> scenes;
    engine.GetLoadedScenes(scenes);
    std::vector<std::string> names;
    for (const pv::Scene* scene : scenes)
        if (!scene->IsPersistent())
            names.push_back(scene->GetName());
    return names;
}

TEST(CScene, ParametersBeforeAnyLoadAndAfterEachForm)
{
    // The parameters are static and outlive a harness, so the test clears them here and again at
    // its end.
    CScene::Clear();
    EXPECT_EQ(CScene::getSceneParameters(), nullptr);
    EXPECT_EQ(CScene::GetParam("mode"), "");

    pv::testing::TestHarness harness;
    harness.RegisterScene("ChallengeMode", [](pv::Scene& scene) { scene.CreateObject("Loader"); });
    harness.RegisterScene("GamePlayScene", [](pv::Scene& scene) { scene.CreateObject("Field"); });

    CScene::Load("ChallengeMode", "mode", "Challenge");
    // The scene list is read after a frame has run, to give the load time to take effect.
    harness.StepFrames(1);
    EXPECT_EQ(LoadedSceneNames(harness.GetEngine()), std::vector<std::string>{"ChallengeMode"});
    EXPECT_EQ(CScene::GetParam("mode"), "Challenge");
    EXPECT_EQ(CScene::GetParam("missing"), "") << "a key missing from an existing set";

    // A later load by other means keeps the set.
    harness.GetEngine().LoadScene("GamePlayScene");
    harness.StepFrames(1);
    EXPECT_EQ(CScene::GetParam("mode"), "Challenge");

    auto dictionary = std::make_shared<CScene::Parameters>(CScene::Parameters{{"mode", "Time Attack"}});
    CScene::Load("GamePlayScene", dictionary);
    (*dictionary)["mode"] = "Stage";
    EXPECT_EQ(CScene::GetParam("mode"), "Stage") << "the same dictionary, not a copy";
    EXPECT_EQ(CScene::getSceneParameters(), dictionary);

    CScene::SetParam("mode", "Challenge");
    EXPECT_EQ(CScene::GetParam("mode"), "Challenge") << "SetParam replaces a present key";
    CScene::Clear();
    // No set exists after Clear, so SetParam has to make one before it can store the key.
    CScene::SetParam("level", "3");
    EXPECT_EQ(CScene::GetParam("level"), "3");
    CScene::Clear();
}

TEST(CSingletonScene, FindsNeverCreatesAndRefreshesAfterADestroy)
{
    pv::testing::TestHarness harness;
    harness.RegisterScene("A",
                          [](pv::Scene& scene) { scene.CreateObject("Holder").AddComponent<Manager>(); });
    harness.RegisterScene("Empty", [](pv::Scene&) {});
    ASSERT_TRUE(harness.LoadScene("Empty"));

    EXPECT_EQ(CSingletonScene<Manager>::Instance(), nullptr);
    EXPECT_EQ(harness.GetEngine().GetObjectCount(), 0u) << "Instance never creates";

    Manager* made = CSingletonScene<Manager>::newInstance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetObject().GetName(), "Manager");
    // Unlike Instance, newInstance may create, but only while no Manager exists.
    EXPECT_EQ(CSingletonScene<Manager>::newInstance(), made) << "a second call creates nothing";
    EXPECT_EQ(harness.GetEngine().GetObjectCount(), 1u);

    harness.GetEngine().LoadScene("A"); // the created object does not survive this
    harness.StepFrames(1);
    Manager* found = CSingletonScene<Manager>::Instance();
    ASSERT_NE(found, nullptr);
    // The name tells the two apart: "Holder" comes from the recipe of scene A, "Manager" would be
    // the object created earlier.
    EXPECT_EQ(found->GetObject().GetName(), "Holder");

    harness.GetEngine().LoadScene("Empty");
    harness.StepFrames(1);
    // The Manager found before went away with scene A, so a remembered pointer must not be handed
    // out.
    EXPECT_EQ(CSingletonScene<Manager>::Instance(), nullptr);
}

TEST(GameCoreSingleton, CreatesOnceAndNothingWhileQuitting)
{
    pv::testing::TestHarness harness;
    // True before the first use as well, not only after a destroy.
    EXPECT_TRUE(Grid::IsDestroyed());
    Grid* grid = Grid::Instance();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetObject().GetName(), "Grid");
    EXPECT_EQ(Grid::Instance(), grid);
    EXPECT_TRUE(Grid::HasInstance());
    EXPECT_FALSE(Grid::IsDestroyed());

    grid->GetObject().Destroy();
    // The object is looked for after a frame has run, which completes the destroy.
    harness.StepFrames(1);
    EXPECT_FALSE(Grid::HasInstance());
    harness.GetEngine().RequestQuit();
    // No Grid exists at this point, so Instance would normally create one; the quit request makes
    // it return nullptr, and the object count stays 0.
    EXPECT_EQ(Grid::Instance(), nullptr);
    EXPECT_TRUE(Grid::applicationIsQuitting);
    EXPECT_EQ(harness.GetEngine().GetObjectCount(), 0u);
    // The flag is static and would outlive this engine, leaving Grid without an instance for later
    // users in the process.
    Grid::applicationIsQuitting = false;
}

TEST(CDefineSettings, NeverWrittenKeysReadTheRegistryDefault)
{
    pv::testing::TestHarness harness;
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_VIBRATION), 1);
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_BEST), 0);
    EXPECT_EQ(CDefine::GetSettingText(CDefine::KEY_USER_SEQ), "");
    CDefine::SetSettingInt(CDefine::KEY_VIBRATION, 0);
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_VIBRATION), 0);
    // The fallback of 7 differs from the stored 0, so reading 0 proves that the key "Vibration"
    // exists.
    EXPECT_EQ(harness.GetEngine().GetSettings().GetInt("Vibration", 7), 0) << "stored under the exact key";
    CDefine::SetSettingText(CDefine::KEY_NAME, "Nova");
    EXPECT_EQ(harness.GetEngine().GetSettings().GetString("r_strName"), "Nova");

    // Emptied first, so the line found below can only come from the refused write.
    pv::Log::ClearRecentLines();
    CDefine::SetSettingText(CDefine::KEY_BEST, "12");
    EXPECT_FALSE(harness.GetEngine().GetSettings().HasKey("Best : "))
        << "a text is never stored under an integer key";
    EXPECT_TRUE(pv::Log::Contains("Best : "));
}

TEST(CDefineLog, AppendsLinesWithCrLfToTextTxtInTheDataFolder)
{
    pv::testing::TestHarness harness;
    ASSERT_TRUE(CDefine::Log("first"));
    ASSERT_TRUE(CDefine::Log("zweite \xC3\xA9"));
    EXPECT_EQ(CDefine::LogFilePath(), harness.GetDataDir() / "text.txt");
    // Binary mode keeps the CR LF pairs as they are in the file; a text stream may fold them on
    // some platforms.
    std::ifstream in(harness.GetDataDir() / "text.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "first\r\nzweite \xC3\xA9\r\n");
}
} // namespace

namespace
{
// Hides the PV_<KEY> variables of the configuration for the life of the guard (a run script may set them).
class ConfigEnvironmentHidden
{
public:
    // Saves and removes the variable of each known key: account_server becomes PV_ACCOUNT_SERVER.
    ConfigEnvironmentHidden()
    {
        for (const ClientConfig::Entry& e : ClientConfig::Entries())
        {
            std::string name = "PV_";
            // toupper is undefined for negative values, which a plain char may hold, hence the
            // cast.
            for (const char c : e.key)
                name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
            // The value is copied before unsetenv, after which the pointer from getenv may no
            // longer hold.
            if (const char* value = std::getenv(name.c_str()))
                m_saved.emplace_back(name, value);
            unsetenv(name.c_str());
        }
    }
    // Puts back only what was set before; a variable that was unset has no entry and stays as it
    // is.
    ~ConfigEnvironmentHidden()
    {
        for (const auto& [name, value] : m_saved)
            setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::vector<std::pair<std::string, std::string>> m_saved;
};

TEST(CDefineConfig, RunConfigurationReadsTheFileThenTheFlags)
{
    const ConfigEnvironmentHidden hidden;
    pv::testing::TestHarness harness;
    const auto file = harness.GetDataDir() / "my.conf";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read. time_url11 stands here and in the flags below, to show that the flag wins.
    std::ofstream(file)
        << "account_server = http://10.1.2.3:9000\ntime_url11 = http://time-a.example/\nbogus = 1\n";
    pv::Log::ClearRecentLines();
    CDefine::ConfigureFromRun({.file = file, .values = {{"time_url11", "http://time-b.example/"}}});
    EXPECT_EQ(CDefine::ACCOUNT_URL, "http://10.1.2.3:9000/prism_volley/index.php");
    EXPECT_EQ(CDefine::TIME_URL11, "http://time-b.example/");
    EXPECT_TRUE(pv::Log::Contains("bogus")) << "unknown keys are reported";

    // The configuration is class-wide, so the defaults are put back for the tests that follow.
    CDefine::ApplyConfig(ClientConfig());
}

TEST(CDefineConfig, WithoutAFlagTheAssetsFolderFileIsRead)
{
    const ConfigEnvironmentHidden hidden;
    pv::testing::TempDir assets;
    // This value is in the temporary folder's file only, so reading it back proves which folder
    // was used.
    std::ofstream(assets.GetPath() / "client.conf") << "ad_banner_unit = from-file\n";
    {
        // The inner block ends the harness, as the next part needs a time without an engine.
        pv::testing::HarnessConfig config;
        config.assetsDir = assets.GetPath();
        pv::testing::TestHarness harness(config);
        CDefine::ConfigureFromRun({});
        EXPECT_EQ(CDefine::Config().Get("ad_banner_unit"), "from-file") << "the engine's assets folder";
    }
    CDefine::ApplyConfig(ClientConfig());
    const char* previous = std::getenv("PV_ASSETS_DIR");
    // A copy, since setenv may invalidate the pointer; previous is only compared with null
    // afterwards.
    const std::string saved = previous ? previous : "";
    setenv("PV_ASSETS_DIR", assets.GetPath().c_str(), 1);
    CDefine::ConfigureFromRun({});
    EXPECT_EQ(CDefine::Config().Get("ad_banner_unit"), "from-file") << "before an engine exists";
    // An unset variable is removed again rather than left behind as an empty one.
    if (previous)
        setenv("PV_ASSETS_DIR", saved.c_str(), 1);
    else
        unsetenv("PV_ASSETS_DIR");
    // Back to the defaults, so the next check cannot pass on the value read before. PV_ASSETS_DIR
    // is restored too, which leaves the folder argument as the way to the file.
    CDefine::ApplyConfig(ClientConfig());
    CDefine::ConfigureFromRun({}, assets.GetPath());
    EXPECT_EQ(CDefine::Config().Get("ad_banner_unit"), "from-file") << "the --assets-dir folder";
    CDefine::ApplyConfig(ClientConfig());
}
} // namespace
