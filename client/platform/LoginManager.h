#pragma once
// Signs the player in to the game service (Google Play Games on a phone, the local game service on the
// desktop) through the platform bridge: at every lobby start and before the achievements list is shown. It
// remembers why the sign-in was asked for, so that the achievements list opens by itself once a sign-in
// started for it succeeds. A scene-object singleton (CSingletonScene<LoginManager>::newInstance()) kept
// across scene loads.

#include "engine/core/Component.h"

#include <cstdint>

/// Why a sign-in was asked for. The game uses patch (lobby start) and showAchievement.
enum class e_GoogleLogin : std::int32_t
{
    patch = 0,
    showGoogleMenu = 1,
    showAchievement = 2,
    showLeaderboard = 3,
    showCloudMenu = 4,
    showCloudSave = 5,
    showCloudLoad = 6,
    option = 7,
    cloudMigrate = 8,
};

class LoginManager : public pv::Component
{
public:
    enum class e_CloudType : std::int32_t
    {
        save = 0,
        load = 1,
    };

    /// Purpose of the last sign-in request.
    e_GoogleLogin m_eGoogleLogin = e_GoogleLogin::patch;
    // Saved-game state, not driven by the game.
    bool m_bIOSBugFixFlag = false;
    std::int32_t m_iCloudSelectSlot = 0;
    bool m_bCloudLoadOK = false;
    e_CloudType m_eCloudType = e_CloudType::save;

    /// Remembers the purpose; without network answers false at once; when signed out starts the sign-in.
    /// Returns whether the player is signed in now (a sign-in just started has not finished yet).
    bool EH_btn_Login_GooglePlay(e_GoogleLogin eGoogleLogin);
    /// A sign-in attempt ended (from the bridge's ResultSetGoogleApiClientLogin): after a success for the
    /// achievements list, the lobby (the AchievementsScreen of the loaded scenes) opens it.
    void onInitGooglePlayComplete(bool bResult);
    /// Does nothing; callers get or create the manager.
    void Init() {}

    /// Keeps the manager across scene loads and has the bridge's sign-in outcomes delivered to the
    /// manager of the loaded scenes.
    void OnCreate() override;
};
