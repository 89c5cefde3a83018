#pragma once
// What one ranking submission carries for its mode: the stored best, its three play times and the week key
// it belongs to. The rest of an "inputrank" form (the account, the version, the platform) is the running
// game's; this part is what must reach the server unchanged, also after a restart, so it has a stored form
// of its own: "score|timer|unscaledtimer|weekkey|servertimer".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class WebForm;

class RankSubmission
{
public:
    /// Longest server-time text a submission carries (the game writes 19 characters).
    static constexpr std::size_t kMaxServerTimer = 32;

    std::int32_t score = 0;
    std::int32_t timer = 0;
    std::int32_t unscaledtimer = 0;
    std::string servertimer;
    std::int32_t weekkey = 0;

    /// The submission of a mode (0 Challenge, anything else Time Attack) from the settings store.
    static RankSubmission FromStore(std::int32_t iModeType);
    /// The stored form.
    std::string ToText() const;
    /// Reads a stored form; none when it is not one.
    static std::optional<RankSubmission> Parse(std::string_view text);
    /// Adds "score", "timer", "unscaledtimer" and "servertimer" to a form, in that order.
    void AddBestTo(WebForm& form) const;

    bool operator==(const RankSubmission&) const = default;
};
