/*
 * Links the game and a process-wide platform plug-in in both directions. Requests go out by method
 * name through Call, which returns direct answers at once. Later answers wait in the
 * PluginMessenger queue until OnUpdate of the kept manager drains it, finds the addressed scene
 * object and hands the text to its receivers; this class then picks the member function from a
 * name table. The stack of back-key actions is separate state, checked in the same OnUpdate after
 * the messages, so a message can still change what the back key does in that frame.
 */
#include "client/platform/AndroidManager.h"

#include "client/core/CDefine.h"
#include "client/core/CSingletonScene.h"
#include "client/platform/PluginMessenger.h"
#include "client/platform/desktop/DesktopPlugin.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace
{
// The plug-in of this run: the phone's "current activity", fetched once and kept.
std::shared_ptr<IPlatformPlugin>& Activity()
{
    // Belongs to the process, not to a manager, so a plug-in chosen before any manager exists is
    // the one used later.
    static std::shared_ptr<IPlatformPlugin> activity;
    return activity;
}

using Callback = void (AndroidManager::*)(const std::string&);

// Maps the callback names sent by the plug-in to member functions. The strings must match exactly,
// and a handler without a row here cannot be reached by a message.
const std::map<std::string, Callback, std::less<>>& Callbacks()
{
    static const std::map<std::string, Callback, std::less<>> table = {
        {"onDefaultLanguage", &AndroidManager::onDefaultLanguage},
        {"onCheckNetworkStatePatch", &AndroidManager::onCheckNetworkStatePatch},
        {"onCheckNetworkStateMain", &AndroidManager::onCheckNetworkStateMain},
        {"onCheckNetworkStateFile", &AndroidManager::onCheckNetworkStateFile},
        {"onCheckNetworkStateLoadScene", &AndroidManager::onCheckNetworkStateLoadScene},
        {"onCheckVersion", &AndroidManager::onCheckVersion},
        {"onLaunchForPackage", &AndroidManager::onLaunchForPackage},
        {"onRequestScreenShot", &AndroidManager::onRequestScreenShot},
        {"onTelephoneState", &AndroidManager::onTelephoneState},
        {"onCheckTime", &AndroidManager::onCheckTime},
        {"onCheckEarphoneOn", &AndroidManager::onCheckEarphoneOn},
        {"onCheckRingerModeOn", &AndroidManager::onCheckRingerModeOn},
        {"onCheckPermissionAll", &AndroidManager::onCheckPermissionAll},
        {"onCheckPermissionMovie", &AndroidManager::onCheckPermissionMovie},
        {"onCheckPermissionAccount", &AndroidManager::onCheckPermissionAccount},
        {"onCheckPermissionCloud", &AndroidManager::onCheckPermissionCloud},
        {"onCheckPermissionStorage", &AndroidManager::onCheckPermissionStorage},
        {"onCheckApp", &AndroidManager::onCheckApp},
        {"onAndroidLog", &AndroidManager::onAndroidLog},
        {"ResultSetGoogleApiClientLogin", &AndroidManager::ResultSetGoogleApiClientLogin},
        {"ResultSetGoogleApiClientLoadSuccess", &AndroidManager::ResultSetGoogleApiClientLoadSuccess},
        {"ResultSetGoogleApiClientLoadFailed", &AndroidManager::ResultSetGoogleApiClientLoadFailed},
        {"ResultSetGoogleApiClientSave", &AndroidManager::ResultSetGoogleApiClientSave},
        {"ResponseCloudSave", &AndroidManager::ResponseCloudSave},
    };
    return table;
}
} // namespace

// ---- instance and plug-in ---------------------------------------------------------------------------

AndroidManager& AndroidManager::Instance()
{
    // A manager that is being destroyed is passed over, so callers do not get an object that is
    // about to go.
    if (AndroidManager* kept = _Instance.Get(); kept && !kept->IsDestroying())
        return *kept;
    AndroidManager* found = CSingletonScene<AndroidManager>::newInstance();
    if (!found)
        throw std::logic_error("AndroidManager::Instance needs a running engine");
    // OnCreate fills _Instance only when it is empty, and the manager found may be an existing
    // one, so the reference is set here as well.
    _Instance = found;
    return *found;
}

void AndroidManager::SetActivity(std::shared_ptr<IPlatformPlugin> plugin)
{
    // This drops the bridge's hold on the previous plug-in, so a reference taken earlier from
    // GetActivity must not be kept across the change.
    Activity() = std::move(plugin);
}

IPlatformPlugin& AndroidManager::GetActivity()
{
    std::shared_ptr<IPlatformPlugin>& activity = Activity();
    if (!activity)
        activity = std::make_shared<DesktopPlugin>(DesktopPlugin::DefaultSettings());
    return *activity;
}

// ---- calls into the plug-in ---------------------------------------------------------------------------

PluginValue AndroidManager::Call(std::string_view method, std::initializer_list<PluginValue> args,
                                 PluginResultKind result)
{
    // A call from another thread is reported but still made. Before OnCreate has run, m_mainThread
    // matches no running thread, so a call then gives the warning too.
    if (std::this_thread::get_id() != m_mainThread)
        pv::Log::Warning("AndroidManager: " + std::string(method) + " called off the main thread");
    // The span only views the caller's temporary argument list, which ends with the calling
    // statement; a plug-in that needs the values later must copy them.
    return GetActivity().Call(method, std::span<const PluginValue>(args.begin(), args.size()), result);
}

void AndroidManager::CallVoid(std::string_view method, std::initializer_list<PluginValue> args)
{
    Call(method, args, PluginResultKind::None);
}

std::string AndroidManager::CallText(std::string_view method)
{
    // The kind requested and the type read must agree: std::get throws std::bad_variant_access
    // when the answer holds another type, and that error reaches the caller.
    return std::get<std::string>(Call(method, {}, PluginResultKind::Text));
}

bool AndroidManager::CallBool(std::string_view method)
{
    return std::get<bool>(Call(method, {}, PluginResultKind::Bool));
}

std::string AndroidManager::requestDefaultLanguage()
{
    return CallText("requestDefaultLanguage");
}
std::string AndroidManager::requestCheckVersion()
{
    return CallText("requestCheckVersion");
}
bool AndroidManager::requestDirectCheckNetworkState()
{
    return CallBool("requestDirectCheckNetworkState");
}
bool AndroidManager::IsConnectedGoogleApiClient()
{
    return CallBool("IsConnectedGoogleApiClient");
}
void AndroidManager::SetGoogleApiClientLogin()
{
    CallVoid("SetGoogleApiClientLogin");
}
void AndroidManager::SetGoogleApiClientLogout()
{
    CallVoid("SetGoogleApiClientLogout");
}

void AndroidManager::SetGoogleApiClientAchievements(const std::string& strAchievementsID)
{
    CallVoid("SetGoogleApiClientAchievements", {strAchievementsID});
}

void AndroidManager::SetGoogleApiClientLeaderboards(const std::string& strLeaderboardID, std::int64_t lScore)
{
    // Arguments travel by position without names, so their order and C++ types are the contract
    // with the plug-in: here a text, then a 64-bit number.
    CallVoid("SetGoogleApiClientLeaderboards", {strLeaderboardID, lScore});
}

void AndroidManager::SetGoogleApiClientShowAchievements()
{
    CallVoid("SetGoogleApiClientShowAchievements");
}
void AndroidManager::SetGoogleApiClientShowLeaderboards()
{
    CallVoid("SetGoogleApiClientShowLeaderboards");
}
void AndroidManager::SetGoogleApiClientLoad(std::int32_t iSlot)
{
    CallVoid("savedGamesLoad", {iSlot});
}

void AndroidManager::SetGoogleApiClientSave(std::int32_t iSlot, const std::string& strData)
{
    CallVoid("savedGamesUpdate", {iSlot, strData});
}

void AndroidManager::requestVibrate(std::int64_t lTime)
{
    CallVoid("requestVibrate", {lTime});
}

void AndroidManager::requestShare(const std::string& strSubject, const std::string& strTitle,
                                  const std::string& strText, const std::string& strFile,
                                  const std::string& strBarName)
{
    // All five arguments are texts, so the compiler cannot notice two that are swapped.
    CallVoid("requestShare", {strSubject, strTitle, strText, strFile, strBarName});
}

void AndroidManager::requestScreenShot(const std::string& strSubject, const std::string& strTitle,
                                       const std::string& strText, const std::string& strFile,
                                       const std::string& strPackage)
{
    // The fifth text is a package here, where requestShare passes a bar name.
    CallVoid("requestScreenShot", {strSubject, strTitle, strText, strFile, strPackage});
}

void AndroidManager::requestLinkEvent(const std::string& strSubject, const std::string& strTitle,
                                      const std::string& strText, const std::string& strBarName)
{
    CallVoid("requestLinkEvent", {strSubject, strTitle, strText, strBarName});
}

std::string AndroidManager::getLinkEventParentUID()
{
    return CallText("getLinkEventParentUID");
}

void AndroidManager::requestLaunchForPackage(const std::string& strPackage, const std::string& strRun)
{
    CallVoid("requestLaunchForPackage", {strPackage, strRun});
}

std::string AndroidManager::requestRunningApp()
{
    return CallText("requestRunningApp");
}
void AndroidManager::requestSetFX(const std::string& strValue)
{
    CallVoid("requestSetFX", {strValue});
}

void AndroidManager::requestCheckNetworkState(const std::string& strOption)
{
    CallVoid("requestCheckNetworkState", {strOption});
}

void AndroidManager::requestAlarm(const std::string& strTitle, const std::string& strMessage,
                                  std::int64_t lTime, std::int32_t iRequestCode)
{
    // Other codes are passed on without a cancel, so what happens to a pending alarm with the same
    // code is up to the plug-in.
    if (iRequestCode == 0)
        requestAlarmCancel(0);
    CallVoid("requestAlarm", {strTitle, strMessage, lTime, iRequestCode});
}

void AndroidManager::requestAlarmCancel(std::int32_t iRequestCode)
{
    CallVoid("requestAlarmCancel", {iRequestCode});
}

void AndroidManager::ClearAlarm()
{
    // The bound is inclusive: a limit of 3 would cancel codes 0, 1, 2 and 3, four calls in all.
    // Codes are cancelled whether or not an alarm is pending.
    for (std::int32_t code = 0; code <= CDefine::MAX_LOCAL_NOTIFICATION; ++code)
        requestAlarmCancel(code);
}

void AndroidManager::requestCheckPermission()
{
    CallVoid("checkPermission");
}
void AndroidManager::requestCheckPermissionMovie()
{
    CallVoid("checkPermissionMovie");
}
void AndroidManager::requestCheckPermissionAccount()
{
    CallVoid("checkPermissionAccount");
}
void AndroidManager::requestCheckPermissionCloud()
{
    CallVoid("checkPermissionCloud");
}
void AndroidManager::requestCheckPermissionStorage()
{
    CallVoid("checkPermissionStorage");
}
std::string AndroidManager::IsPermissionStorage()
{
    // The answer is a text, not a bool, so the caller has to interpret it.
    return CallText("IsPermissionStorage");
}
void AndroidManager::requestGotoSetting()
{
    CallVoid("requestGotoSetting");
}
void AndroidManager::AddBlockPackage(const std::string& strPackage)
{
    CallVoid("AddBlockPackage", {strPackage});
}
void AndroidManager::requestCheckApp()
{
    CallVoid("requestCheckApp");
}

void AndroidManager::QuitApplication()
{
    pv::Log::Info("QuitApplication");
    // std::_Exit runs no destructors or exit handlers and may leave buffered output unwritten, so
    // the open C streams are flushed first. Anything else that must survive has to be stored
    // before this method is called.
    std::fflush(nullptr);
    std::_Exit(0);
}

// ---- callbacks -------------------------------------------------------------------------------------------

void AndroidManager::ReceivePluginMessage(const std::string& callback, const std::string& text)
{
    const auto& table = Callbacks();
    const auto found = table.find(callback);
    if (found == table.end())
    {
        pv::Log::Warning("AndroidManager: unknown callback " + callback + " ignored");
        return;
    }
    (this->*(found->second))(text);
}

void AndroidManager::Raise(const TextEvent& event, const std::string& text)
{
    // Calling an empty std::function would throw, so an answer without a listener is dropped; it
    // is not held for a handler set later.
    if (event)
        event(text);
}

void AndroidManager::ResultSetGoogleApiClientLogin(const std::string& strParam)
{
    // The comparison is exact: "failed" gives false, while "Failed" or "failed|1" would count as a
    // success.
    const bool bResult = strParam != "failed";
    // Stored before the handler runs, so the handler already sees this outcome in LastLoginResult.
    m_lastLoginResult = bResult;
    pv::Log::Info(std::string("ResultSetGoogleApiClientLogin ") + (bResult ? "success" : "failure"));
    if (onInitGooglePlayComplete)
        onInitGooglePlayComplete(bResult);
}

void AndroidManager::DeliverPluginMessages(pv::Engine& engine)
{
    PluginMessenger::Main().DeliverPending(
        [&engine](const PluginMessage& message)
        {
            // The name is resolved at delivery, not when the message was queued, so an object that
            // has gone by then leads to the warning below.
            pv::SceneObject* target = engine.Find(message.objectName);
            // The receivers are collected before the first one runs, so one added by a callback
            // does not get the current message.
            std::vector<PluginReceiver*> receivers;
            if (target)
                target->GetComponents<PluginReceiver>(receivers);
            // Covers both cases: no object of that name, and an object without a receiver
            // component.
            if (receivers.empty())
            {
                pv::Log::Warning("plug-in callback " + message.callback + " has no receiver named " +
                                 message.objectName);
                return;
            }
            for (PluginReceiver* receiver : receivers)
                receiver->ReceivePluginMessage(message.callback, message.text);
        });
}

// ---- escape actions
// ----------------------------------------------------------------------------------------

void AndroidManager::PushEscapeAction(Action callback)
{
    // The size is logged before the change, so the first push on an empty stack logs 0.
    pv::Log::Info("PushEscapeAction " + std::to_string(m_escapeAction.size()));
    m_escapeAction.push_back(std::move(callback));
    // Pushing also re-enables a back key that DoEscapeAction has switched off, so a screen opened
    // by an action can be closed with the next press.
    m_escapeEnable = true;
}

void AndroidManager::PopEscapeAction()
{
    pv::Log::Info("PopEscapeAction " + std::to_string(m_escapeAction.size()));
    // Popping an empty stack changes nothing; m_prevAction keeps the action of the last successful
    // pop.
    if (m_escapeAction.empty())
        return;
    m_prevAction = std::move(m_escapeAction.back());
    m_escapeAction.pop_back();
}

// Needed when an action has run but its screen stays open. With A on the stack, the first press
// runs A and disables the key, and a second press is ignored; after this call the next press runs
// A again.
void AndroidManager::CancelEscapeAction()
{
    pv::Log::Info("CancelEscapeAction " + std::to_string(m_escapeAction.size()));
    m_escapeEnable = true;
}

void AndroidManager::ClearEscapeAction()
{
    // An action may clear the stack while it runs, because DoEscapeAction calls its own copy.
    // Afterwards the key stays off until a push, CancelEscapeAction or EscapeEnable turns it on.
    m_escapeAction.clear();
    m_escapeEnable = false;
    m_prevAction = nullptr;
}

void AndroidManager::DoEscapeAction()
{
    pv::Log::Info("DoEscapeAction " + std::to_string(m_escapeAction.size()) + ", " +
                  (m_escapeEnable ? "do" : "ignore"));
    if (!m_escapeEnable)
        return;
    // Switched off before the action runs, so that a push or cancel inside the action can switch
    // it on again; doing it afterwards would undo that. A press on an empty stack also disables
    // the key.
    m_escapeEnable = false;
    if (m_escapeAction.empty())
        return;
    // A copy: the action may push or pop.
    const Action top = m_escapeAction.back();
    // An empty action can be on the stack; it uses up the press and does nothing.
    if (top)
        top();
}

// ---- engine hooks
// ------------------------------------------------------------------------------------------

void AndroidManager::OnCreate()
{
    // The thread that creates the component is taken as the main thread for the check in Call.
    m_mainThread = std::this_thread::get_id();
    GetObject().SurviveSceneLoads();
    // The first manager keeps the place; a further one leaves it alone and so does not deliver
    // messages.
    if (!_Instance)
        _Instance = this;
}

void AndroidManager::OnUpdate()
{
    // The queue is shared, so only the kept manager drains it. The escape check below runs for
    // each manager with its own stack.
    if (_Instance.Get() == this)
        DeliverPluginMessages(GetEngine());
    if (m_escapeEnable && BackPressedThisFrame())
        DoEscapeAction();
}

void AndroidManager::OnDestroy()
{
    // A manager that is not the kept one must leave the reference alone, or its end would cut off
    // the one in use.
    if (_Instance.Get() == this)
        _Instance.Reset();
}

bool AndroidManager::BackPressedThisFrame() const
{
    const pv::InputSystem* input = GetEngine().GetSystem<pv::InputSystem>();
    // Without an input system the back key counts as not pressed.
    return input && input->GetInput().BackPressedThisFrame();
}
