/*
 * Runs the lobby scene in a headless harness with scripted services installed in the client's
 * static slots, and gives tests short ways to open it, read it, press things and wait.
 * Construction clears the class-wide state, sets the addresses and services, then registers the
 * scenes; destruction drops the harness before it clears the slots. A test that wants answers
 * calls PointAt before OpenLobby. Waiting mixes engine frames with short real sleeps, because the
 * peers answer in real time and not on the engine's clock.
 */
#include "tests/client/screens/LobbyFixture.h"

#include "client/core/CDefine.h"
#include "client/core/CScene.h"
#include "client/core/CSingletonScene.h"
#include "client/effects/MusicController.h"
#include "client/online/CRankingWeek.h"
#include "client/online/CWebManager.h"
#include "client/platform/AdServices.h"
#include "client/platform/AnalyticsManager.h"
#include "client/scenes/LobyScene.h"
#include "client/screens/AttractMode.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace pv::test
{

// Readiness is read first and then cleared, so setting ready once pays for one showing. The
// handler runs inside this call and comes last, so it already sees the cleared state. With nothing
// ready, or another placement, it gets Failed whatever result says.
void ScriptedVideoService::Show(const std::string& placement, std::function<void(VideoShowResult)> onResult)
{
    ++shows;
    const bool wasReady = IsReady(placement);
    ready = false;
    onResult(wasReady ? result : VideoShowResult::Failed);
}

void RecordingAnalytics::LogEvent(std::string_view name, std::string_view parameter,
                                  const AnalyticsValue& value)
{
    // A whole number is written plainly, as in "Vibration|On|1", but std::to_string gives a float
    // six decimals, so 0.5 becomes "0.500000". Tests compare the whole text.
    std::string text = std::string(name) + "|" + std::string(parameter) + "|";
    if (const auto* i = std::get_if<std::int32_t>(&value))
        text += std::to_string(*i);
    else if (const auto* f = std::get_if<float>(&value))
        text += std::to_string(*f);
    else
        text += std::get<std::string>(value);
    const std::lock_guard lock(m_mutex);
    m_events.push_back(std::move(text));
}

std::vector<std::string> RecordingAnalytics::Events() const
{
    const std::lock_guard lock(m_mutex);
    return m_events;
}

bool RecordingAnalytics::Logged(const std::string& event) const
{
    // Searches a copy, because Events takes the lock itself and std::mutex must not be locked
    // twice by one thread.
    const std::vector<std::string> events = Events();
    return std::find(events.begin(), events.end(), event) != events.end();
}

// ---------------------------------------------------------------------------------------------------------

LobbyFixture::LobbyFixture(E_LANG language) : ScreenFixture(language)
{
    ResetRun();
    PointAt("http://127.0.0.1:1");
    AdServices::SetMain(ads);
    AdServices::SetVideo(videos);
    AnalyticsManager::SetService(analytics);
    harness->RegisterScene(LobyScene::kName, LobyScene::Build);
    for (const char* name : {"ChallengeMode", "TimeAttackMode", "StageListScene"})
        harness->RegisterScene(name, [this, name](pv::Scene&) { loadedScenes.emplace_back(name); });
}

LobbyFixture::~LobbyFixture()
{
    // The scene's objects go while the services are still installed; clearing the slots afterwards
    // keeps this test's services out of the next one.
    harness.reset();
    AdServices::SetMain(nullptr);
    AdServices::SetVideo(nullptr);
    AnalyticsManager::SetService(nullptr);
    ResetRun();
}

void LobbyFixture::ResetRun()
{
    CDefine::lUserSeq = 0;
    CDefine::strName.clear();
    CDefine::m_strCountry = "KR";
    CDefine::m_strDeviceID.clear();
    CDefine::iEnterMainMenuCount = 0;
    CDefine::SetCurrentVersionCode(1);
    CScene::Clear();
    CRankingWeek::ResetRun();
    MusicController::isSoundMute = false;
    MusicController::isMusicMute = false;
    MusicController::MusicManager.Reset();
    MusicController::instance.Reset();
}

void LobbyFixture::PointAt(const std::string& base)
{
    CDefine::ACCOUNT_URL = base + "/prism_volley/index.php";
    const std::string time = base + "/prism_volley/servertime.php";
    // The four time addresses are the same, so whichever the client picks reaches the same peer.
    CDefine::TIME_URL1 = CDefine::TIME_URL11 = CDefine::TIME_URL12 = CDefine::TIME_URL13 = time;
}

GameCore::MenuController& LobbyFixture::OpenLobby()
{
    harness->LoadScene(LobyScene::kName);
    // These tests step many frames while they wait for the peer (many more under the sanitizers); the
    // attract mode would start its demo game after 30 s of them and take the lobby away mid-test.
    if (AttractMode* attract = harness->GetEngine().FindObjectOfType<AttractMode>())
        attract->SetEnabled(false);
    harness->StepFrames(1);
    return *Lobby();
}

GameCore::MenuController* LobbyFixture::Lobby() const
{
    return CSingletonScene<GameCore::MenuController>::Instance();
}

std::string LobbyFixture::Text(const std::string& name) const
{
    const pv::SceneObject* object = harness->Find(name);
    const pv::UILabel* label = object != nullptr ? object->GetComponent<pv::UILabel>() : nullptr;
    return label != nullptr ? label->GetText() : "<none>";
}

bool LobbyFixture::Exists(const std::string& name) const
{
    return harness->Find(name) != nullptr;
}

void LobbyFixture::Click(const std::string& name)
{
    pv::SceneObject* object = harness->Find(name);
    EXPECT_NE(object, nullptr) << "no active button " << name;
    if (object == nullptr)
        return;
    pv::UIButton* button = object->GetComponent<pv::UIButton>();
    EXPECT_NE(button, nullptr) << name << " is not a button";
    if (button != nullptr)
        button->Click();
    harness->StepFrames(1);
}

void LobbyFixture::Back()
{
    input.Back();
    harness->StepFrames(1);
}

bool LobbyFixture::StepUntil(const std::function<bool()>& condition)
{
    // The limit is in real time, while the frames advance the engine's own clock. A condition that
    // already holds returns true without running a frame.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        harness->StepFrames(1);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

bool LobbyFixture::SettleRequests()
{
    return StepUntil(
        [this]
        {
            const CWebManager* web = CSingletonScene<CWebManager>::Instance();
            // Without a web manager there can be no open request, so that counts as settled.
            return web == nullptr || web->GetOpenRequestCount() == 0;
        });
}

int LobbyFixture::Clicks() const
{
    // A running total since the engine started, so tests compare it with a count taken earlier.
    return AudioSystem::Of(harness->GetEngine()).GetService().PlayCount("click");
}

} // namespace pv::test
