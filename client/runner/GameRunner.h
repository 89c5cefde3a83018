#pragma once
// The game executable's runner: opens the window (or the offscreen target with --headless), registers the
// game's scenes, hands the scene parameters over, opens the first scene and runs frames. A headless run (or a
// watched one with --fixed-step) ends after --seconds of game time, when the game is over, when the continue
// offer shows and --continue gives no answer to it, or at a frame cap (so a clock frozen at time scale 0
// never holds it), then writes the capture and the report. With --continue the runner answers the offer as
// the continue screen's buttons do. Tests drive the same runner frame by frame.
//
// A game that ends with its ranking submission in flight goes on running frames (without recording them,
// and a little apart, so no processor time is burnt) until the submission is answered or has failed, at
// most kAnswerWait of wall time. The report's game facts are those of the frame in which the run reached
// its end, so what the network takes never changes them; only "inputrank_answered", "inputrank_rank" and
// the screens' "weekly_rank" tell the answer.

#include "client/runner/ContinueAnswer.h"
#include "client/runner/PlayStateProbe.h"
#include "client/runner/ReplayFile.h"
#include "client/runner/RunOptions.h"
#include "client/runner/RunReport.h"

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace pv
{
class App;
class Engine;
} // namespace pv

class GameRunner
{
public:
    explicit GameRunner(RunOptions options);
    ~GameRunner();
    GameRunner(const GameRunner&) = delete;
    GameRunner& operator=(const GameRunner&) = delete;

    /// Opens the target, registers the scenes and opens the first one; false (logged) on failure. For bad
    /// input (a replay that cannot be played, a scene there is not) GetError() says why; it stays empty
    /// when the machine failed (no target could be opened).
    bool Init();
    /// Why Init() failed, for a person.
    const std::string& GetError() const { return m_error; }
    /// Runs until the end (see the file comment), then writes the capture and the report. Returns the exit
    /// code.
    int Run();
    /// Runs one frame (tests). False, without running it, once the run has reached its end.
    bool StepFrame();
    /// True when a headless run has reached its end.
    bool IsFinished() const;
    /// Writes the capture and the report asked for; false when one could not be written.
    bool Finish();

    pv::Engine& GetEngine() const;
    pv::App& GetApp() const { return *m_app; }
    const RunReport& GetReport() const { return m_report; }
    const RunOptions& GetOptions() const { return m_options; }

    /// Wall time a run that has ended waits for its ranking submission's answer at most.
    static constexpr std::chrono::seconds kAnswerWait{40};

private:
    bool AfterFrame();
    /// True when the run has reached its end (see the file comment), its wait for an answer aside.
    bool ReachedEnd() const;
    /// True while an ended run waits for its ranking submission's answer.
    bool WaitingForAnswer() const;
    /// The report as written: the one taken at the end, with the answer as it stands now.
    nlohmann::ordered_json FinalReport() const;
    /// Answers a continue offer that shows with the --continue answer.
    void AnswerContinue();
    bool WriteCapture() const;
    bool WriteReport() const;
    bool WriteReplay();
    bool LoadReplay();
    void StartRecording();
    double NextReplayFrame();

    RunOptions m_options;
    std::unique_ptr<pv::App> m_app;
    RunReport m_report;
    PlayStateProbe* m_probe = nullptr; // a system of the engine
    std::string m_error;
    std::optional<ReplayFile> m_recording;
    std::vector<ReplayFrame::Event> m_recordedEvents;
    std::optional<ReplayFile> m_replay;
    std::size_t m_replayFrame = 0;
    /// Frames the game has been over or the continue offer has shown, and how many a run lets its popup
    /// open before it ends.
    int m_endFrames = 0;
    static constexpr int kPopupOpenFrames = 20;
    /// The notice that progress is not being saved has been made (it tells the player once).
    bool m_savingNoticeMade = false;
    /// Presses the continue screen's buttons for --continue.
    ContinueAnswer m_continue{m_options.continueAnswer};
    /// The report taken in the frame in which the run reached its end, and when that was.
    std::optional<nlohmann::ordered_json> m_endReport;
    std::chrono::steady_clock::time_point m_endedAt;
};
