#pragma once
// The one place where the game talks to the platform plug-in. Operations call the plug-in by method name
// with fixed argument orders and types; later answers arrive as named callbacks with one text, delivered on
// the main thread to the scene object named "AndroidManager" (this component's object). The bridge also
// keeps a stack of back-key actions.
//
// Which plug-in answers is chosen at start-up with SetActivity (the desktop plug-in when none is set; tests
// set a ScriptedPlugin). The bridge does not guard its calls: an error raised by a plug-in method reaches
// the caller.

#include "client/platform/IPlatformPlugin.h"
#include "client/platform/PluginReceiver.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class AndroidManager : public pv::Component, public PluginReceiver
{
public:
    /// A handler of a plug-in answer; takes its one text.
    using TextEvent = std::function<void(const std::string&)>;
    /// An escape action.
    using Action = std::function<void()>;

    /// Name of the scene object that receives the plug-in's callbacks.
    static constexpr std::string_view kObjectName = "AndroidManager";

    /// The AndroidManager of the loaded scenes; when there is none, a new scene object "AndroidManager"
    /// holding one, kept across scene loads. Needs a running engine (throws std::logic_error otherwise).
    static AndroidManager& Instance();
    /// The kept instance, or none.
    static inline pv::Ref<AndroidManager> _Instance;

    /// Chooses the plug-in for the rest of the run (or until changed); pass nullptr to fall back to the
    /// desktop plug-in. Main thread.
    static void SetActivity(std::shared_ptr<IPlatformPlugin> plugin);
    /// The plug-in: the one set with SetActivity, else a desktop plug-in over the engine's data folder,
    /// made on first use and kept.
    static IPlatformPlugin& GetActivity();

    /// Called with the sign-in outcome of every ResultSetGoogleApiClientLogin (the login manager's
    /// onInitGooglePlayComplete); none: the outcome is only logged.
    static inline std::function<void(bool)> onInitGooglePlayComplete;

    // ---- answers of the plug-in: handlers set by screens that listen (none by default) ---------------
    TextEvent onDefaultLanguageEvent;
    TextEvent onCheckNetworkStatePatchEvent;
    TextEvent onCheckNetworkStateMainEvent;
    TextEvent onCheckNetworkStateFileEvent;
    TextEvent onCheckNetworkStateLoadSceneEvent;
    TextEvent onCheckVersionEvent;
    TextEvent onLaunchForPackageEvent;
    TextEvent onRequestScreenShotEvent;
    TextEvent onTelephoneStateEvent;
    TextEvent onCheckTimeEvent;
    TextEvent onCheckEarphoneOnEvent;
    TextEvent onCheckRingerModeOnEvent;
    TextEvent onCheckPermissionAllEvent;
    TextEvent onCheckPermissionMovieEvent;
    TextEvent onCheckPermissionAccountEvent;
    TextEvent onCheckPermissionCloudEvent;
    TextEvent onCheckPermissionStorageEvent;
    TextEvent onCheckAppEvent;

    // ---- calls into the plug-in --------------------------------------------------------------------
    /// The device's language code ("ko", "zh-TW", ...).
    std::string requestDefaultLanguage();
    /// Six device facts "package|version name|version code|country|logger count|device id".
    std::string requestCheckVersion();
    /// True when a network connection is usable now.
    bool requestDirectCheckNetworkState();
    /// True while signed in to the game service.
    bool IsConnectedGoogleApiClient();
    /// Starts the game-service sign-in; the outcome comes back as ResultSetGoogleApiClientLogin.
    void SetGoogleApiClientLogin();
    /// Signs out of the game service.
    void SetGoogleApiClientLogout();
    /// Unlocks an achievement.
    void SetGoogleApiClientAchievements(const std::string& strAchievementsID);
    /// Submits a score to a leaderboard.
    void SetGoogleApiClientLeaderboards(const std::string& strLeaderboardID, std::int64_t lScore);
    /// Shows the game service's achievements screen; a PluginError reaches the caller.
    void SetGoogleApiClientShowAchievements();
    /// Shows the leaderboards screen.
    void SetGoogleApiClientShowLeaderboards();
    /// Loads a saved game (plug-in method "savedGamesLoad").
    void SetGoogleApiClientLoad(std::int32_t iSlot);
    /// Writes a saved game (plug-in method "savedGamesUpdate").
    void SetGoogleApiClientSave(std::int32_t iSlot, const std::string& strData);
    /// Vibrates for lTime milliseconds (0: a short tick).
    void requestVibrate(std::int64_t lTime);
    /// Opens the share sheet with the file attached.
    void requestShare(const std::string& strSubject, const std::string& strTitle, const std::string& strText,
                      const std::string& strFile, const std::string& strBarName);
    /// Asks for a screenshot share; answered by onRequestScreenShot.
    void requestScreenShot(const std::string& strSubject, const std::string& strTitle,
                           const std::string& strText, const std::string& strFile,
                           const std::string& strPackage);
    void requestLinkEvent(const std::string& strSubject, const std::string& strTitle,
                          const std::string& strText, const std::string& strBarName);
    std::string getLinkEventParentUID();
    /// Launches another package; answered by onLaunchForPackage.
    void requestLaunchForPackage(const std::string& strPackage, const std::string& strRun);
    std::string requestRunningApp();
    void requestSetFX(const std::string& strValue);
    /// Network check answered by one of the four network callbacks.
    void requestCheckNetworkState(const std::string& strOption);
    /// Schedules a local notification lTime seconds from now; request code 0 cancels code 0 first.
    void requestAlarm(const std::string& strTitle, const std::string& strMessage, std::int64_t lTime,
                      std::int32_t iRequestCode);
    /// Cancels a local notification.
    void requestAlarmCancel(std::int32_t iRequestCode);
    /// Cancels every notification code from 0 to CDefine::MAX_LOCAL_NOTIFICATION.
    void ClearAlarm();
    void requestCheckPermission();
    void requestCheckPermissionMovie();
    void requestCheckPermissionAccount();
    void requestCheckPermissionCloud();
    void requestCheckPermissionStorage();
    std::string IsPermissionStorage();
    void requestGotoSetting();
    /// Anti-cheat: adds a package to the block list.
    void AddBlockPackage(const std::string& strPackage);
    /// Anti-cheat: looks for installed packages of the block list; answered by onCheckApp.
    void requestCheckApp();
    /// These do nothing.
    void requestAd() {}
    void requestAd2() {}
    void requestAd3() {}
    /// Ends the application's own process at once.
    [[noreturn]] static void QuitApplication();

    // ---- callbacks from the plug-in ------------------------------------------------------------------
    /// Runs the callback of that name with its text; unknown names are logged and ignored. Main thread.
    void ReceivePluginMessage(const std::string& callback, const std::string& text) override;

    void onDefaultLanguage(const std::string& message) { Raise(onDefaultLanguageEvent, message); }
    void onCheckNetworkStatePatch(const std::string& message)
    {
        Raise(onCheckNetworkStatePatchEvent, message);
    }
    void onCheckNetworkStateMain(const std::string& message) { Raise(onCheckNetworkStateMainEvent, message); }
    void onCheckNetworkStateFile(const std::string& message) { Raise(onCheckNetworkStateFileEvent, message); }
    void onCheckNetworkStateLoadScene(const std::string& message)
    {
        Raise(onCheckNetworkStateLoadSceneEvent, message);
    }
    void onCheckVersion(const std::string& message) { Raise(onCheckVersionEvent, message); }
    void onLaunchForPackage(const std::string& message) { Raise(onLaunchForPackageEvent, message); }
    void onRequestScreenShot(const std::string& message) { Raise(onRequestScreenShotEvent, message); }
    void onTelephoneState(const std::string& message) { Raise(onTelephoneStateEvent, message); }
    void onCheckTime(const std::string& message) { Raise(onCheckTimeEvent, message); }
    void onCheckEarphoneOn(const std::string& message) { Raise(onCheckEarphoneOnEvent, message); }
    void onCheckRingerModeOn(const std::string& message) { Raise(onCheckRingerModeOnEvent, message); }
    void onCheckPermissionAll(const std::string& message) { Raise(onCheckPermissionAllEvent, message); }
    void onCheckPermissionMovie(const std::string& message) { Raise(onCheckPermissionMovieEvent, message); }
    void onCheckPermissionAccount(const std::string& message)
    {
        Raise(onCheckPermissionAccountEvent, message);
    }
    void onCheckPermissionCloud(const std::string& message) { Raise(onCheckPermissionCloudEvent, message); }
    void onCheckPermissionStorage(const std::string& message)
    {
        Raise(onCheckPermissionStorageEvent, message);
    }
    void onCheckApp(const std::string& message) { Raise(onCheckAppEvent, message); }
    void onAndroidLog(const std::string&) {}
    /// Sign-in outcome: "failed" is a failure, any other text (empty or with '|' fields) a success.
    void ResultSetGoogleApiClientLogin(const std::string& strParam);
    void ResultSetGoogleApiClientLoadSuccess(const std::string&) {}
    void ResultSetGoogleApiClientLoadFailed(const std::string&) {}
    void ResultSetGoogleApiClientSave(const std::string&) {}
    void ResponseCloudSave(const std::string&) {}

    /// The outcome of the latest ResultSetGoogleApiClientLogin, none before the first.
    std::optional<bool> LastLoginResult() const { return m_lastLoginResult; }

    // ---- escape actions ------------------------------------------------------------------------------
    /// Pushes an action and enables the back key.
    void PushEscapeAction(Action callback);
    /// Removes the top action into m_prevAction; the back key stays as it is.
    void PopEscapeAction();
    /// Enables the back key again; the top action stays.
    void CancelEscapeAction();
    /// Empties the stack, disables the back key, forgets m_prevAction.
    void ClearEscapeAction();
    /// When enabled: disables the back key and runs the top action without removing it.
    void DoEscapeAction();
    bool EscapeEnable() const { return m_escapeEnable; }
    void EscapeEnable(bool enable) { m_escapeEnable = enable; }
    /// Number of escape actions on the stack.
    std::size_t EscapeActionCount() const { return m_escapeAction.size(); }
    /// The action last removed by PopEscapeAction, or none.
    const Action& PrevAction() const { return m_prevAction; }

    // ---- engine hooks --------------------------------------------------------------------------------
    void OnCreate() override;
    /// Delivers the plug-in's callbacks queued since the last frame, then runs the escape action when the
    /// back key went down this frame and it is enabled.
    void OnUpdate() override;
    void OnDestroy() override;

private:
    PluginValue Call(std::string_view method, std::initializer_list<PluginValue> args,
                     PluginResultKind result);
    void CallVoid(std::string_view method, std::initializer_list<PluginValue> args = {});
    std::string CallText(std::string_view method);
    bool CallBool(std::string_view method);
    static void Raise(const TextEvent& event, const std::string& text);
    static void DeliverPluginMessages(pv::Engine& engine);
    bool BackPressedThisFrame() const;

    bool m_escapeEnable = false;
    std::vector<Action> m_escapeAction;
    Action m_prevAction;
    std::optional<bool> m_lastLoginResult;
    std::thread::id m_mainThread;
};
