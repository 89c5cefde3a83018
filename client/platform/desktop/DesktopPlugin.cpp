/*
 * Answers the game's platform calls by name from one table of handlers, filled while the plug-in
 * is constructed. A call is looked up, logged if its entry asks for it, checked against the
 * entry's argument pattern and run; the value that comes back must then fit the kind the caller
 * asked for. Handlers that report through a callback instead of a return value post a message to
 * the "AndroidManager" object. They read the shared settings when they are called, not when they
 * are registered.
 */
#include "client/platform/desktop/DesktopPlugin.h"

#include "client/core/CDefine.h"
#include "client/platform/PluginError.h"
#include "client/platform/desktop/DataFolderFiles.h"
#include "client/platform/desktop/DesktopNetwork.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/input/Haptics.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string_view>

#ifndef PV_VERSION_NAME
// Used when the build defines no version name, and then only for settings that leave theirs empty.
#define PV_VERSION_NAME "0.0.0"
#endif
#ifndef PV_VERSION_CODE
#define PV_VERSION_CODE 1
#endif

namespace
{
// Upper limit for requestVibrate, in milliseconds. It also keeps the 64-bit length within an int
// for the cast there: 60000 becomes 5000.
constexpr std::int64_t kLongestVibrationMs = 5000;

// Works on the position of the alternative inside PluginValue, so the order of the variant's types
// and these cases must change together. A value without a letter gives '-', which no registered
// pattern contains, so it is always refused.
char KindLetter(const PluginValue& value)
{
    switch (value.index())
    {
    case 1:
        return 'B';
    case 2:
        return 'I';
    case 3:
        return 'L';
    case 4:
        return 'T';
    default:
        return '-';
    }
}

// Checks the argument types against a pattern of letters: T text, I int, L long, B bool.
void Expect(std::string_view method, std::span<const PluginValue> args, std::string_view pattern)
{
    // One string comparison checks both count and types, and an empty pattern demands no
    // arguments. Nothing is converted: a text and an int sent to a "TL" method give "TI" and
    // throw.
    std::string got;
    for (const PluginValue& a : args)
        got += KindLetter(a);
    if (got != pattern)
        throw PluginError(std::string(method) + " takes (" + std::string(pattern) + "), got (" + got + ")");
}

// The index is not checked here. Handlers may call this only for positions their pattern marks T,
// which Expect has verified before they run.
const std::string& Text(std::span<const PluginValue> args, std::size_t i)
{
    return std::get<std::string>(args[i]);
}

bool Fits(const PluginValue& value, PluginResultKind kind)
{
    switch (kind)
    {
    // A caller that wants nothing accepts whatever the handler returned; Call drops the value.
    case PluginResultKind::None:
        return true;
    case PluginResultKind::Text:
        return std::holds_alternative<std::string>(value);
    case PluginResultKind::Bool:
        return std::holds_alternative<bool>(value);
    }
    // A kind without a case above fits no value, so Call throws for it.
    return false;
}

std::string Describe(std::string_view method, std::span<const PluginValue> args)
{
    std::string text = std::string(method) + "(";
    // The separator goes before every argument but the first, giving "name(a, b)", or "name()"
    // without arguments.
    for (std::size_t i = 0; i < args.size(); ++i)
        text += (i ? ", " : "") + PluginValueToString(args[i]);
    return text + ")";
}

// The result goes to the caller without passing Fits, so each kind's empty value has to be of the
// type Fits accepts for it.
PluginValue EmptyOf(PluginResultKind kind)
{
    if (kind == PluginResultKind::Text)
        return std::string();
    if (kind == PluginResultKind::Bool)
        return false;
    return std::monostate{};
}
} // namespace

// Members are initialised in the order the class declares them: m_settings must stay first because
// the stores read its data folder, and m_opener must precede m_share, which keeps a reference to
// it. The parameter has been moved from by then, so the body reads m_settings only.
DesktopPlugin::DesktopPlugin(DesktopPluginSettings settings, PluginMessenger& messenger)
    : m_settings(std::move(settings)), m_messenger(messenger), m_identity(m_settings.dataDir),
      m_alarms(m_settings.dataDir), m_opener({"xdg-open"}, m_settings.launchOpener),
      m_share(m_settings.dataDir, m_opener)
{
    // Resolved once here, so DeviceFacts can use both fields without checking for "unset" again.
    if (m_settings.versionName.empty())
        m_settings.versionName = PV_VERSION_NAME;
    if (m_settings.versionCode == 0)
        m_settings.versionCode = PV_VERSION_CODE;
    DesktopGameServiceSettings service;
    service.dataDir = m_settings.dataDir;
    service.achievementTable = m_settings.achievementTable;
    service.failSignIn = m_settings.failSignIn;
    service.signInDelaySeconds = m_settings.signInDelaySeconds;
    service.unixNow = m_settings.unixNow;
    // Shared ownership lets the on-screen view hold a weak pointer to the service and notice when
    // the plug-in has gone.
    m_gameService = std::make_shared<DesktopGameService>(std::move(service), m_messenger);
    Register();
}

// Defined here because the header only forward-declares pv::Haptics, and destroying the unique_ptr
// needs the complete type.
DesktopPlugin::~DesktopPlugin() = default;

DesktopPluginSettings DesktopPlugin::DefaultSettings()
{
    DesktopPluginSettings settings;
    // Without a running engine both folders fall back to the default paths, so settings can be
    // made before the engine starts.
    pv::Engine* engine = pv::Engine::Current();
    settings.dataDir = engine ? engine->GetDataDir() : pv::Paths::DefaultDataDir();
    const std::filesystem::path assets =
        engine ? engine->GetTexts().GetAssetsDir() : pv::Paths::DefaultAssetsDir();
    settings.achievementTable = assets / "K5_achieve_table.xml";
    settings.accountUrl = CDefine::ACCOUNT_URL;
    settings.packageName = CDefine::APP_PACKAGE_NAME;
    return settings;
}

PluginValue DesktopPlugin::Call(std::string_view method, std::span<const PluginValue> args,
                                PluginResultKind result)
{
    // The map's transparent comparison finds a string_view directly, without building a
    // std::string for each call.
    const auto handler = m_handlers.find(method);
    if (handler == m_handlers.end())
    {
        // An unknown name is no error: its arguments go unchecked, the name is recorded on each
        // call, repeats included, and the caller gets an empty value of the kind it asked for.
        pv::Log::Warning("desktop plug-in: unknown method " + std::string(method) + ", answered empty");
        m_unknownCalls.emplace_back(method);
        return EmptyOf(result);
    }
    // Logged before the handler runs, so a call refused for its argument types still shows up in
    // the log.
    if (handler->second.log == CallLog::EveryCall)
        pv::Log::Info("desktop plug-in: " + Describe(method, args));
    PluginValue value = handler->second.handler(args);
    if (result == PluginResultKind::None)
        return std::monostate{};
    // The handler has already run at this point, so its effects stay even when this throws. Asking
    // requestVibrate for text, for example, vibrates first and then raises the error.
    if (!Fits(value, result))
        throw PluginError(std::string(method) + " does not return the asked type");
    return value;
}

std::string DesktopPlugin::DeviceFacts()
{
    // The locale is looked up on every call. The fields are told apart by position only: version
    // 1.2.0 with code 7, locale ko_KR and logger count 3 gives "package|1.2.0|7|KR|3|device id".
    const std::string locale = DesktopLocale::LocaleName(m_settings.env);
    return m_settings.packageName + "|" + m_settings.versionName + "|" +
           std::to_string(m_settings.versionCode) + "|" + DesktopLocale::CountryCode(locale) + "|" +
           std::to_string(m_identity.LoggerCount()) + "|" + m_identity.DeviceId();
}

pv::Haptics& DesktopPlugin::Haptics()
{
    // Created on first use and kept from then on, so a session that never vibrates never sets up
    // haptics.
    if (!m_haptics)
        m_haptics =
            std::make_unique<pv::Haptics>(pv::HapticsSettings{.headless = m_settings.headlessHaptics});
    return *m_haptics;
}

void DesktopPlugin::Post(const std::string& callback, const std::string& text)
{
    m_messenger.Post("AndroidManager", callback, text);
}

std::int64_t DesktopPlugin::Now() const
{
    // Whole seconds since the Unix epoch. A clock given in the settings replaces the system clock
    // for both alarms and shares.
    if (m_settings.unixNow)
        return m_settings.unixNow();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void DesktopPlugin::Add(std::string_view method, std::string_view pattern, Handler handler, CallLog log)
{
    // The lambda outlives this call, so it owns copies of the name and pattern instead of the
    // views passed in.
    Handler checked = [method = std::string(method), pattern = std::string(pattern),
                       handler = std::move(handler)](Args args) -> PluginValue
    {
        // Has to come before the handler, which indexes and unpacks its arguments without checking
        // them again.
        Expect(method, args, pattern);
        return handler(args);
    };
    // Registering a name a second time replaces the earlier handler.
    m_handlers[std::string(method)] = {std::move(checked), log};
}

void DesktopPlugin::AddAction(std::string_view method, std::string_view pattern,
                              std::function<void(Args)> action, CallLog log)
{
    Add(
        method, pattern,
        [action = std::move(action)](Args args) -> PluginValue
        {
            action(args);
            // The empty value satisfies only callers asking for None; a request for text or a bool
            // makes Call throw.
            return std::monostate{};
        },
        log);
}

bool DesktopPlugin::NetworkUsable() const
{
    // The noNetwork setting short-circuits, so the interfaces are not even listed. Otherwise they
    // are listed anew on each call, and a connection that comes or goes is seen by the next check.
    return !m_settings.noNetwork &&
           DesktopNetwork::IsUsable(m_settings.accountUrl, DesktopNetwork::ListInterfaces(),
                                    DesktopNetwork::LocalHostName());
}

void DesktopPlugin::Register()
{
    // The groups use distinct method names, so their order does not matter.
    RegisterDevice();
    RegisterGameService();
    RegisterShare();
    RegisterAlarms();
    RegisterPermissions();
    RegisterAntiCheat();
}

void DesktopPlugin::RegisterDevice()
{
    Add("requestDefaultLanguage", "",
        [this](Args) -> PluginValue
        { return DesktopLocale::LanguageCode(DesktopLocale::LocaleName(m_settings.env)); });
    Add("requestCheckVersion", "", [this](Args) -> PluginValue { return DeviceFacts(); });
    Add("requestDirectCheckNetworkState", "", [this](Args) -> PluginValue { return NetworkUsable(); });
    AddAction(
        "requestCheckNetworkState", "T",
        [this](Args a)
        {
            std::string option = Text(a, 0);
            // Taking unsigned char matters: std::tolower is undefined for negative values, which a
            // plain char can hold for non-ASCII text.
            std::transform(option.begin(), option.end(), option.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            // The option picks which callback gets the answer: "Patch" and "PATCH" both go to
            // onCheckNetworkStatePatch, and a text that matches none of the three goes to
            // onCheckNetworkStateMain.
            const char* callback = option == "patch"       ? "onCheckNetworkStatePatch"
                                   : option == "file"      ? "onCheckNetworkStateFile"
                                   : option == "loadscene" ? "onCheckNetworkStateLoadScene"
                                                           : "onCheckNetworkStateMain";
            Post(callback, NetworkUsable() ? "true" : "false");
        },
        CallLog::EveryCall);
    AddAction("requestVibrate", "L",
              [this](Args a)
              {
                  const std::int64_t ms = std::get<std::int64_t>(a[0]);
                  // Zero and negative lengths give a light tick instead of a timed vibration; 200
                  // vibrates for 200 ms.
                  if (ms <= 0)
                      Haptics().LightTick();
                  else
                      Haptics().Vibrate(static_cast<int>(std::min(ms, kLongestVibrationMs)));
              });
    Add(
        "requestRunningApp", "", [this](Args) -> PluginValue { return m_settings.packageName; },
        CallLog::EveryCall);
    AddAction(
        "requestSetFX", "T",
        [](Args a)
        { pv::Log::Info("desktop plug-in: requestSetFX " + Text(a, 0) + " (no effect on the desktop)"); },
        CallLog::EveryCall);
    AddAction(
        "requestGotoSetting", "",
        [this](Args)
        {
            pv::Log::Info("desktop plug-in: no system settings page; the game's files are in " +
                          m_settings.dataDir.string());
        },
        CallLog::EveryCall);
}

void DesktopPlugin::RegisterGameService()
{
    Add("IsConnectedGoogleApiClient", "",
        [this](Args) -> PluginValue { return m_gameService->IsSignedIn(); });
    AddAction("SetGoogleApiClientLogin", "", [this](Args) { m_gameService->BeginSignIn(); });
    AddAction(
        "SetGoogleApiClientLogout", "", [this](Args) { m_gameService->SignOut(); }, CallLog::EveryCall);
    AddAction("SetGoogleApiClientAchievements", "T", [this](Args a) { m_gameService->Unlock(Text(a, 0)); });
    AddAction("SetGoogleApiClientLeaderboards", "TL",
              [this](Args a) { m_gameService->Submit(Text(a, 0), std::get<std::int64_t>(a[1])); });
    AddAction("SetGoogleApiClientShowAchievements", "", [this](Args) { m_gameService->ShowAchievements(); });
    AddAction(
        "SetGoogleApiClientShowLeaderboards", "", [this](Args) { m_gameService->ShowLeaderboards(); },
        CallLog::EveryCall);
    AddAction(
        "savedGamesLoad", "I",
        [this](Args a)
        {
            const std::int32_t slot = std::get<std::int32_t>(a[0]);
            // Signed out counts as having no data, so it takes the same failure callback as a file
            // that cannot be read. Slot 2 is read from saved_games/slot2.txt, the path
            // savedGamesUpdate writes, so both must change together.
            const auto data = m_gameService->IsSignedIn()
                                  ? DataFolderFiles::Read(m_settings.dataDir / "saved_games" /
                                                          ("slot" + std::to_string(slot) + ".txt"))
                                  : std::nullopt;
            if (data)
                Post("ResultSetGoogleApiClientLoadSuccess", *data);
            else
                Post("ResultSetGoogleApiClientLoadFailed", "no saved game in slot " + std::to_string(slot));
        },
        CallLog::EveryCall);
    AddAction(
        "savedGamesUpdate", "IT",
        [this](Args a)
        {
            const std::int32_t slot = std::get<std::int32_t>(a[0]);
            // While signed out the && stops before the write and an existing save stays as it is.
            // Either way exactly one callback follows, with "ok" or "failed".
            const bool saved = m_gameService->IsSignedIn() &&
                               DataFolderFiles::WriteAtomically(m_settings.dataDir / "saved_games" /
                                                                    ("slot" + std::to_string(slot) + ".txt"),
                                                                Text(a, 1));
            Post("ResultSetGoogleApiClientSave", saved ? "ok" : "failed");
        },
        CallLog::EveryCall);
}

void DesktopPlugin::RegisterShare()
{
    // Unlike requestScreenShot below, this drops the share's result and posts no callback.
    AddAction("requestShare", "TTTTT",
              [this](Args a)
              { m_share.Share(Text(a, 0), Text(a, 1), Text(a, 2), Text(a, 3), Text(a, 4), Now()); });
    AddAction(
        "requestScreenShot", "TTTTT",
        [this](Args a)
        {
            const auto shared =
                m_share.Share(Text(a, 0), Text(a, 1), Text(a, 2), Text(a, 3), Text(a, 4), Now());
            // Success is reported as the path of the written text file, not that of the picture.
            Post("onRequestScreenShot", shared ? shared->text.string() : "failed");
        },
        CallLog::EveryCall);
    AddAction(
        "requestLinkEvent", "TTTT",
        [](Args a) {
            pv::Log::Info("desktop plug-in: requestLinkEvent " + Text(a, 1) +
                          " (no link service on the desktop)");
        },
        CallLog::EveryCall);
    Add(
        "getLinkEventParentUID", "", [](Args) -> PluginValue { return std::string(); }, CallLog::EveryCall);
    AddAction(
        "requestLaunchForPackage", "TT",
        [this](Args a)
        {
            pv::Log::Info("desktop plug-in: no package " + Text(a, 0) + " to launch on the desktop");
            // The caller still gets its callback, so it is not left waiting for a launch that
            // cannot happen.
            Post("onLaunchForPackage", "false");
        },
        CallLog::EveryCall);
}

void DesktopPlugin::RegisterAlarms()
{
    AddAction(
        "requestAlarm", "TTLI",
        [this](Args a)
        {
            const std::int64_t delay = std::get<std::int64_t>(a[2]);
            // The id arrives as the last argument but goes first here. The delay is added to
            // Now(), so it counts in seconds: 3600 requested at time 1000 falls due at 4600, and
            // the store gets both the delay and that absolute time.
            m_alarms.Schedule({std::get<std::int32_t>(a[3]), Text(a, 0), Text(a, 1), delay, Now() + delay});
        },
        CallLog::EveryCall);
    AddAction(
        "requestAlarmCancel", "I", [this](Args a) { m_alarms.Cancel(std::get<std::int32_t>(a[0])); },
        CallLog::EveryCall);
}

// Everything is granted on the desktop.
void DesktopPlugin::RegisterPermissions()
{
    // Each check method is paired with the callback its caller waits for; a further permission
    // needs only a row here.
    const std::pair<const char*, const char*> permissions[] = {
        {"checkPermission", "onCheckPermissionAll"},
        {"checkPermissionMovie", "onCheckPermissionMovie"},
        {"checkPermissionAccount", "onCheckPermissionAccount"},
        {"checkPermissionCloud", "onCheckPermissionCloud"},
        {"checkPermissionStorage", "onCheckPermissionStorage"},
    };
    // The callback pointer is copied into the lambda because the array is gone once this function
    // returns; the string literal it points to stays valid.
    for (const auto& [method, callback] : permissions)
        AddAction(
            method, "", [this, callback = callback](Args) { Post(callback, "true"); }, CallLog::EveryCall);
    // Answers with the text "true", not a bool, so Call throws if the caller asks for a Bool.
    Add(
        "IsPermissionStorage", "", [](Args) -> PluginValue { return std::string("true"); },
        CallLog::EveryCall);
}

// No phone packages are installed on the desktop.
void DesktopPlugin::RegisterAntiCheat()
{
    // Kept in a set, so adding the same name twice stores it once.
    AddAction("AddBlockPackage", "T", [this](Args a) { m_blockPackages.insert(Text(a, 0)); });
    // The reply does not depend on the names added above, so the two methods can be called in
    // either order.
    AddAction("requestCheckApp", "", [this](Args) { Post("onCheckApp", ""); });
}
