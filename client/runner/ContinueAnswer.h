#pragma once
// The headless runner's answer to the continue offer (--continue decline|video), given through the continue
// screen's own buttons: "decline" presses "No, thanks" (the result popup shows and the game ends); "video"
// presses the video button once per offer, as soon as a video can be shown, and lets the placeholder video
// play to its reward. An offer the video cannot answer (no video within kWaitSeconds of real time, or a video
// that ended without its reward) is given up, so the run can end there.

#include <string>

class GameOverChecker;

namespace pv
{
class Engine;
}

class ContinueAnswer
{
public:
    /// Real seconds an offer waits for a video to be ready before it is given up.
    static constexpr double kWaitSeconds = 20.0;
    /// Frames an offer may still show after its video has closed, while the reward comes through.
    static constexpr int kRewardFrames = 10;

    /// answer: "decline", "video", or empty (the offer is not answered).
    explicit ContinueAnswer(std::string answer) : m_answer(std::move(answer)) {}

    /// Looks at the offer of the scene's game-over checker (null: none) after a frame and presses the button
    /// the answer names.
    void AfterFrame(pv::Engine& engine, const GameOverChecker* checker);
    /// True while the offer shows and this answer cannot take it further.
    bool GaveUp() const { return m_gaveUp; }
    /// True when no answer was asked for.
    bool IsEmpty() const { return m_answer.empty(); }

private:
    std::string m_answer;
    bool m_offered = false;   // an offer is showing
    double m_offeredAt = 0.0; // its real time
    bool m_pressed = false;   // the video button was pressed for it
    int m_closedFrames = 0;   // frames since its video stopped covering the game
    bool m_gaveUp = false;
};
