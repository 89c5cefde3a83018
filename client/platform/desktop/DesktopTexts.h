#pragma once
// What the desktop stand-ins of the phone's services write on the screen (the game service's toasts and
// overlay), in the player's language. The platform layer knows no language table: the game hands in its
// lookups when it starts, and until then, or where they have no text, the stand-ins write English.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

/// The texts the stand-ins show.
enum class DesktopText : std::uint8_t
{
    SignedIn,            ///< toast after a sign-in; "{0}" stands for the player's name
    SignInFailed,        ///< toast after a failed sign-in
    AchievementUnlocked, ///< toast heading over an unlocked achievement's name
    AchievementsTitle,   ///< title of the achievements overlay
    NoAchievements,      ///< the achievements overlay without any achievement
    LeaderboardsTitle,   ///< title of the leaderboards overlay
    NoScores,            ///< the leaderboards overlay without any score
    Close,               ///< the overlay's close button
};

class DesktopTexts
{
public:
    /// A text in the player's language ("" when the game has none).
    using Lookup = std::function<std::string(DesktopText text)>;
    /// An achievement's name in the player's language by its kind (the table's "type") and its step, 1 for
    /// the first of that kind in the table ("" when the game has none).
    using NameLookup = std::function<std::string(int type, int step)>;

    /// Sets the lookups (empty ones: English again).
    static void SetLookups(Lookup texts, NameLookup names);

    /// The text in the player's language, or english; "{0}" in it is replaced by value.
    static std::string Get(DesktopText text, std::string_view english, std::string_view value = {});
    /// An achievement's name in the player's language, or english.
    static std::string AchievementName(int type, int step, std::string_view english);
};
