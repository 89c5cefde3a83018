#pragma once
// The game service of the desktop: a local stand-in for the phone's game service. Sign-in completes a
// moment later (a timed sequence of DesktopGameServiceView) and answers ResultSetGoogleApiClientLogin
// through the plug-in messenger; unlocked achievements and leaderboard scores are kept in the data folder;
// an unlock shows a toast; the achievements screen is an overlay listing every achievement of the table
// with its state. It can be told to fail every sign-in.

#include "client/platform/PluginMessenger.h"
#include "client/platform/desktop/DesktopGameServiceStore.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// One achievement as the service lists it.
struct DesktopAchievementEntry
{
    std::string id;
    std::string name; ///< the table's "name" attribute, else the identifier
    int type = 0;
    std::int64_t count = 0;
    bool unlocked = false;
    int step = 0; ///< 1 for the first achievement of its type in the table, 2 for the next, ...
};

/// A toast shown for a while.
struct DesktopToast
{
    std::string text;
    double shownAtRealTime = 0.0; ///< engine real-time clock when it appeared
};

/// The overlay of the service's own screens (achievements, leaderboards).
struct DesktopOverlay
{
    std::string title;
    std::vector<std::string> lines;
};

struct DesktopGameServiceSettings
{
    std::filesystem::path dataDir;          ///< where the unlocked achievements and scores are kept
    std::filesystem::path achievementTable; ///< the achievement table file, for the overlay's list
    bool failSignIn = false;                ///< every sign-in answers "failed"
    float signInDelaySeconds = 0.8f;        ///< real seconds from the sign-in request to its answer
    std::string playerName = "Desktop Player";
    std::function<std::int64_t()> unixNow; ///< wall clock for unlock times (system clock when empty)
};

/// Owned by a shared_ptr: the view keeps a weak one.
class DesktopGameService : public std::enable_shared_from_this<DesktopGameService>
{
public:
    DesktopGameService(DesktopGameServiceSettings settings, PluginMessenger& messenger);

    /// Starts a sign-in (ignored while one is running or when signed in already, then it answers at once).
    /// It completes after the delay through a DesktopGameServiceView of the running engine, or at the next
    /// delivery when no engine runs.
    void BeginSignIn();
    /// Ends the running sign-in: signs in (or fails) and posts ResultSetGoogleApiClientLogin.
    void CompleteSignIn();
    bool IsSignedIn() const { return m_signedIn; }
    bool IsSigningIn() const { return m_signingIn; }
    void SignOut();

    /// Unlocks an achievement while signed in; a new unlock is stored and shown as a toast. Returns whether
    /// it was new.
    bool Unlock(const std::string& achievementId);
    /// Records a leaderboard score while signed in (the best is kept). Returns whether it was a new best.
    bool Submit(const std::string& leaderboardId, std::int64_t score);

    /// Opens the achievements overlay; throws PluginError when not signed in.
    void ShowAchievements();
    /// Opens the leaderboards overlay; throws PluginError when not signed in.
    void ShowLeaderboards();
    /// Closes the overlay.
    void CloseOverlay() { m_overlay.reset(); }
    const std::optional<DesktopOverlay>& Overlay() const { return m_overlay; }

    /// Toasts not yet expired (the view drops them after a while), oldest first.
    std::vector<DesktopToast>& Toasts() { return m_toasts; }

    /// Every achievement of the table with its state, in table order (unlocked ones missing from the table
    /// follow).
    std::vector<DesktopAchievementEntry> Achievements() const;
    const DesktopGameServiceStore& Store() const { return m_store; }
    const DesktopGameServiceSettings& Settings() const { return m_settings; }

private:
    std::vector<DesktopAchievementEntry> ReadTable() const;
    /// An achievement's name in the player's language (the table's name when the game has none).
    static std::string NameOf(const DesktopAchievementEntry& entry);
    void RequireSignedIn(const char* what) const;
    std::int64_t Now() const;

    DesktopGameServiceSettings m_settings;
    PluginMessenger& m_messenger;
    DesktopGameServiceStore m_store;
    bool m_signedIn = false;
    bool m_signingIn = false;
    std::optional<DesktopOverlay> m_overlay;
    std::vector<DesktopToast> m_toasts;
};
