#pragma once
// The ranking submissions that have not reached the server yet, one per mode, kept by the server manager
// (which lives through every scene) and in the settings store (so a restart keeps them).
//
// A submission made at the end of a game is kept from the moment it is sent until an answer to it, or to
// any submission of the same best, has come back. While one is kept, the manager's frame looks after it:
// once the account server has answered anything since the last attempt (a time request, a command of any
// screen), the kept submissions go once more, each with the handler of the game that made it (after a
// restart, the week rule alone). While nothing answers, the account server's time endpoint is asked every
// kProbeSeconds of real time, so a server that is back is noticed whatever screen shows, the demo and the
// result screen included. Nothing goes while no account is known (its number and secret) or while another
// submission is in flight, and a submission goes at most kMaxResends times a run; it stays kept for the
// next start after that.

#include "client/online/RankSubmission.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CWebManager;

class PendingRankSubmissions
{
public:
    using Handler = std::function<void(const std::string&)>;

    /// Real seconds between two questions to the account server while a submission is kept and nothing
    /// answers.
    static constexpr float kProbeSeconds = 10.0f;
    /// Resends of one kept submission in one run.
    static constexpr int kMaxResends = 5;

    explicit PendingRankSubmissions(CWebManager& web) : m_web(web) {}

    /// Keeps the mode's stored best as a submission and sends it; `handler` gets its answer, also the
    /// answer of a later resend in this run.
    void Submit(std::int32_t iModeType, Handler handler);
    /// An answer to a submission of the mode: a kept submission of the same best is let go.
    void Answered(std::int32_t iModeType, const RankSubmission& submission);
    /// The account server has answered an exchange.
    void ServerAnswered() { m_bServerAnswered = true; }
    /// One frame: resends or asks the server when it is time (see the file comment).
    void Update(float realNow);

    /// The kept submission of a mode, or none.
    const std::optional<RankSubmission>& Kept(std::int32_t iModeType);

private:
    struct Mode
    {
        std::optional<RankSubmission> kept;
        Handler handler;
        int resends = 0;
    };

    /// Reads the kept submissions from the settings store, once.
    void Load();
    Mode& ModeState(std::int32_t iModeType);
    void Keep(std::int32_t mode, const RankSubmission& submission);
    void Forget(std::int32_t mode);
    void Send(std::int32_t mode, const RankSubmission& submission);
    void ResendKept();
    /// True when a kept submission has resends left in this run.
    bool AnyToResend() const;
    bool MaySend() const;

    CWebManager& m_web;
    std::array<Mode, 2> m_modes;
    bool m_bLoaded = false;
    bool m_bServerAnswered = false;
    std::optional<float> m_fLastTry;
};
