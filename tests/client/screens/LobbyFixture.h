#pragma once
// The lobby scene headless, over scripted advertising and analytics services and a scripted platform
// plug-in, pointed at an address of the test's choice (nobody listens by default). Every run of the
// class-wide state of a run (account, lobby openings, scene parameters, sound switches, the week rule) starts
// afresh.

#include "client/platform/IAnalyticsService.h"
#include "client/platform/IVideoAdService.h"
#include "client/screens/MenuController.h"
#include "tests/client/platform/ScriptedAdService.h"
#include "tests/client/screens/ScreenFixture.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace pv::test
{

/// The second advertising service for tests: a video is ready when the test says so; Show hands the result
/// the test chose to the handler at once.
class ScriptedVideoService : public IVideoAdService
{
public:
    void Initialize(const std::string& id, bool test) override { gameId = id, testMode = test; }
    bool IsReady(const std::string& placement) const override
    {
        return ready && placement == "rewardedVideo";
    }
    void Show(const std::string& placement, std::function<void(VideoShowResult)> onResult) override;
    bool IsCoveringScreen() const override { return false; }

    std::string gameId;
    bool testMode = true;
    bool ready = false;
    VideoShowResult result = VideoShowResult::Finished;
    int shows = 0;
};

/// Records every analytics event as "name|parameter|value".
class RecordingAnalytics : public IAnalyticsService
{
public:
    void CheckAndFixDependencies(std::function<void(int)> done) override { done(kAvailable); }
    void LogEvent(std::string_view name, std::string_view parameter, const AnalyticsValue& value) override;
    void LogShare(std::string_view, std::string_view) override {}
    void LogLogin() override {}
    std::vector<std::string> Events() const;
    bool Logged(const std::string& event) const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
};

class LobbyFixture : public ScreenFixture
{
public:
    explicit LobbyFixture(E_LANG language = LANG_ENG);
    ~LobbyFixture();

    /// Back to the start of a run: no account, no lobby opened yet, no scene parameters, sounds on.
    static void ResetRun();
    /// Commands and time requests go to base (fixed paths appended).
    static void PointAt(const std::string& base);

    /// Loads the lobby now and runs its first frame.
    GameCore::MenuController& OpenLobby();
    /// The lobby's controller (null when none is loaded).
    GameCore::MenuController* Lobby() const;
    /// The text of the first active label with that name ("<none>" when there is none).
    std::string Text(const std::string& name) const;
    /// True when an active object of that name exists.
    bool Exists(const std::string& name) const;
    /// Clicks the active button of that name, then runs a frame.
    void Click(const std::string& name);
    /// Presses the back key, then runs a frame.
    void Back();
    /// Runs frames, giving the loopback peers a moment each, until the condition holds (false after 10 s).
    bool StepUntil(const std::function<bool()>& condition);
    /// Runs frames until every timed sequence of the engine has ended (peers answered).
    bool SettleRequests();
    /// Clicks played so far.
    int Clicks() const;

    std::shared_ptr<ScriptedAdService> ads = std::make_shared<ScriptedAdService>();
    std::shared_ptr<ScriptedVideoService> videos = std::make_shared<ScriptedVideoService>();
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    /// Scenes the lobby loaded, in order (the loading scenes, the stage list, the lobby again).
    std::vector<std::string> loadedScenes;
};

} // namespace pv::test
