/*
 * Starts sign-ins through AndroidManager and, when an outcome comes back through its static hook,
 * opens the achievements list if that was the last purpose asked for.
 */
#include "client/platform/LoginManager.h"

#include "client/core/CSingletonScene.h"
#include "client/platform/AchievementsScreen.h"
#include "client/platform/AndroidManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace
{
void DeliverSignInOutcome(bool bResult)
{
    // The manager is looked up when the outcome arrives, so an outcome that finds no manager is
    // dropped.
    if (LoginManager* manager = CSingletonScene<LoginManager>::Instance())
        manager->onInitGooglePlayComplete(bResult);
}
} // namespace

void LoginManager::OnCreate()
{
    GetObject().SurviveSceneLoads();
    AndroidManager::onInitGooglePlayComplete = DeliverSignInOutcome;
}

bool LoginManager::EH_btn_Login_GooglePlay(e_GoogleLogin eGoogleLogin)
{
    // Stored before the network check, so even a refused request replaces the purpose of a sign-in
    // still pending.
    m_eGoogleLogin = eGoogleLogin;
    AndroidManager& bridge = AndroidManager::Instance();
    if (!bridge.requestDirectCheckNetworkState())
    {
        pv::Log::Info("LoginManager: no network, no game-service sign-in");
        return false;
    }
    if (!bridge.IsConnectedGoogleApiClient())
        bridge.SetGoogleApiClientLogin();
    return bridge.IsConnectedGoogleApiClient();
}

void LoginManager::onInitGooglePlayComplete(bool bResult)
{
    if (!bResult || m_eGoogleLogin != e_GoogleLogin::showAchievement)
        return;
    // A reported success is not enough: the bridge must also be connected at this moment.
    if (!AndroidManager::Instance().IsConnectedGoogleApiClient())
        return;
    if (AchievementsScreen* lobby = GetEngine().FindObjectOfType<AchievementsScreen>())
        lobby->ConnectGameAchieve();
}
