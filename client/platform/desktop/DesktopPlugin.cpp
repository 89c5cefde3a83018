/*
 * Answers the game's plug-in calls from a table of handlers keyed by method name, which the
 * constructor fills through Register. Call finds the handler, the handler checks its arguments
 * with Expect and does the work, and Call then checks that the value has the type the caller asked
 * for. Some methods answer with that return value; others return nothing and post their answer to
 * a named callback through the messenger. The game service, alarms and sharing sit in member
 * objects that the handlers reach through the captured plug-in, so the table is usable only while
 * the plug-in lives.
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
// Used only when the build defines no version of its own.
#define PV_VERSION_NAME "0.0.0"
#endif
#ifndef PV_VERSION_CODE
#define PV_VERSION_CODE 1
#endif

namespace
{
// Longest vibration passed on, in milliseconds. The cap also keeps the 64-bit argument within the
// int that Vibrate is given.
constexpr std::int64_t kLongestVibrationMs = 5000;

// The case numbers are positions in the PluginValue variant, so a change to the order of its types
// has to be repeated here. An empty value falls to '-', which none of the patterns in Register
// contains.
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
    // The match is exact in count, order and type, with no widening of int to long. A text and an
    // int against "TL" give "TI", and the error names both patterns.
    std::string got;
    for (const PluginValue& a : args)
        got += KindLetter(a);
    if (got != pattern)
        throw PluginError(std::string(method) + " takes (" + std::string(pattern) + "), got (" + got + ")");
}

const std::string& Text(std::span<const PluginValue> args, std::size_t i)
{
    // Neither the index nor the count is checked here, and std::get throws on another type, so
    // each handler calls Expect first.
    return std::get<std::string>(args[i]);
}

bool Fits(const PluginValue& value, PluginResultKind kind)
{
    switch (kind)
    {
    case PluginResultKind::None:
        return true;
    case PluginResultKind::Text:
        return std::holds_alternative<std::string>(value);
    case PluginResultKind::Bool:
        return std::holds_alternative<bool>(value);
    }
    return false;
}

// Methods the game itself never calls: each call is logged with its arguments.
bool IsRarelyCalled(std::string_view method)
{
    // Being in this list affects logging alone; a method still needs its handler in Register to be
    // answered.
    static constexpr std::string_view kRare[] = {
        "SetGoogleApiClientLogout", "SetGoogleApiClientShowLeaderboards",
        "savedGamesLoad",           "savedGamesUpdate",
        "requestScreenShot",        "requestLinkEvent",
        "getLinkEventParentUID",    "requestLaunchForPackage",
        "requestRunningApp",        "requestSetFX",
        "requestCheckNetworkState", "requestAlarm",
        "requestAlarmCancel",       "checkPermission",
        "checkPermissionMovie",     "checkPermissionAccount",
        "checkPermissionCloud",     "checkPermissionStorage",
        "IsPermissionStorage",      "requestGotoSetting"};
    return std::find(std::begin(kRare), std::end(kRare), method) != std::end(kRare);
}

// Builds the log form of a call, such as "name(first, second)"; without arguments the parentheses
// stay empty.
std::string Describe(std::string_view method, std::span<const PluginValue> args)
{
    std::string text = std::string(method) + "(";
    for (std::size_t i = 0; i < args.size(); ++i)
        text += (i ? ", " : "") + PluginValueToString(args[i]);
    return text + ")";
}

// Gives an unknown method an answer of the type asked for, so the caller can unpack it as usual.
PluginValue EmptyOf(PluginResultKind kind)
{
    if (kind == PluginResultKind::Text)
        return std::string();
    if (kind == PluginResultKind::Bool)
        return false;
    return std::monostate{};
}
} // namespace

// The initialisers read m_settings, because the parameter has been moved from by then. Members are
// built in the order of their declaration, so m_settings has to be declared ahead of those that
// take its values, and m_opener ahead of m_share.
DesktopPlugin::DesktopPlugin(DesktopPluginSettings settings, PluginMessenger& messenger)
    : m_settings(std::move(settings)), m_messenger(messenger), m_identity(m_settings.dataDir),
      m_alarms(m_settings.dataDir), m_opener({"xdg-open"}, m_settings.launchOpener),
      m_share(m_settings.dataDir, m_opener)
{
    // An empty name and a zero code count as not given and take the build's values. DeviceFacts
    // reads both later, so they have to be settled in m_settings itself.
    if (m_settings.versionName.empty())
        m_settings.versionName = PV_VERSION_NAME;
    if (m_settings.versionCode == 0)
        m_settings.versionCode = PV_VERSION_CODE;
    // The service shares the plug-in's data folder and clock, so its unlock times follow the same
    // clock as alarms and shares. Fields not set here, such as the player name, keep their
    // defaults.
    DesktopGameServiceSettings service;
    service.dataDir = m_settings.dataDir;
    service.achievementTable = m_settings.achievementTable;
    service.failSignIn = m_settings.failSignIn;
    service.signInDelaySeconds = m_settings.signInDelaySeconds;
    service.unixNow = m_settings.unixNow;
    // Has to be a shared_ptr: the service hands out weak references to itself, and its view holds
    // one.
    m_gameService = std::make_shared<DesktopGameService>(std::move(service), m_messenger);
    Register();
}

DesktopPlugin::~DesktopPlugin() = default;

DesktopPluginSettings DesktopPlugin::DefaultSettings()
{
    DesktopPluginSettings settings;
    // Works without a running engine too, in which case both folders come from the default paths.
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
    const auto handler = m_handlers.find(method);
    // An unknown method is no error: it is logged, remembered in m_unknownCalls and answered with
    // an empty value, so the game carries on. Wrong arguments to a known method do throw.
    if (handler == m_handlers.end())
    {
        pv::Log::Warning("desktop plug-in: unknown method " + std::string(method) + ", answered empty");
        m_unknownCalls.emplace_back(method);
        return EmptyOf(result);
    }
    if (IsRarelyCalled(method))
        pv::Log::Info("desktop plug-in: " + Describe(method, args));
    // The handler runs before its result is checked. When the type does not fit, the exception
    // comes after the work is done, including any callback already posted.
    PluginValue value = handler->second(args);
    // A caller that wants no result may call a method that has one; the value is dropped
    // unchecked.
    if (result == PluginResultKind::None)
        return std::monostate{};
    if (!Fits(value, result))
        throw PluginError(std::string(method) + " does not return the asked type");
    return value;
}

// Six fields parted by '|', whose order is what gives them meaning: package, version name, version
// code, country, logger count, device identifier. With the fallback version and the locale
// "ko_KR.UTF-8", fields two to four read "0.0.0|1|KR".
std::string DesktopPlugin::DeviceFacts()
{
    const std::string locale = DesktopLocale::LocaleName(m_settings.env);
    return m_settings.packageName + "|" + m_settings.versionName + "|" +
           std::to_string(m_settings.versionCode) + "|" + DesktopLocale::CountryCode(locale) + "|" +
           std::to_string(m_identity.LoggerCount()) + "|" + m_identity.DeviceId();
}

pv::Haptics& DesktopPlugin::Haptics()
{
    // Created at the first vibration and kept, so a run that never vibrates does not set haptics
    // up.
    if (!m_haptics)
        m_haptics =
            std::make_unique<pv::Haptics>(pv::HapticsSettings{.headless = m_settings.headlessHaptics});
    return *m_haptics;
}

void DesktopPlugin::Post(const std::string& callback, const std::string& text)
{
    // The receiver's name is the same for every callback posted from this class; only the callback
    // and its text differ.
    m_messenger.Post("AndroidManager", callback, text);
}

// Whole seconds since 1970. A clock given in the settings takes the place of the system's, which
// lets alarm and share times be controlled from outside.
std::int64_t DesktopPlugin::Now() const
{
    if (m_settings.unixNow)
        return m_settings.unixNow();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Fills the handler table. Each handler begins with Expect, whose pattern is the method's
// signature, and only then reads its arguments. Methods whose answer goes to a callback return an
// empty value, so asking them for text or a bool makes Call throw.
void DesktopPlugin::Register()
{
    using Args = std::span<const PluginValue>;
    // Evaluated afresh on each call, so a change of network shows at the next question. The
    // noNetwork setting decides first and skips the interface query. Handlers copy this lambda, as
    // the local one is gone once Register returns.
    const auto networkUsable = [this]
    {
        return !m_settings.noNetwork &&
               DesktopNetwork::IsUsable(m_settings.accountUrl, DesktopNetwork::ListInterfaces(),
                                        DesktopNetwork::LocalHostName());
    };
    auto& h = m_handlers;

    // ---- device ------------------------------------------------------------------------------------
    h["requestDefaultLanguage"] = [this](Args a) -> PluginValue
    {
        Expect("requestDefaultLanguage", a, "");
        return DesktopLocale::LanguageCode(DesktopLocale::LocaleName(m_settings.env));
    };
    h["requestCheckVersion"] = [this](Args a) -> PluginValue
    {
        Expect("requestCheckVersion", a, "");
        return DeviceFacts();
    };
    // The direct form returns the state as a bool; requestCheckNetworkState below gives the same
    // state as text through a callback.
    h["requestDirectCheckNetworkState"] = [networkUsable](Args a) -> PluginValue
    {
        Expect("requestDirectCheckNetworkState", a, "");
        return networkUsable();
    };
    h["requestCheckNetworkState"] = [this, networkUsable](Args a) -> PluginValue
    {
        Expect("requestCheckNetworkState", a, "T");
        std::string option = Text(a, 0);
        std::transform(option.begin(), option.end(), option.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        // The option picks the callback that gets the answer, whatever its letter case: "Patch"
        // goes to onCheckNetworkStatePatch. An option not listed, even an empty one, goes to
        // onCheckNetworkStateMain, so an answer is posted in every case.
        const char* callback = option == "patch"       ? "onCheckNetworkStatePatch"
                               : option == "file"      ? "onCheckNetworkStateFile"
                               : option == "loadscene" ? "onCheckNetworkStateLoadScene"
                                                       : "onCheckNetworkStateMain";
        Post(callback, networkUsable() ? "true" : "false");
        return std::monostate{};
    };
    h["requestVibrate"] = [this](Args a) -> PluginValue
    {
        Expect("requestVibrate", a, "L");
        const std::int64_t ms = std::get<std::int64_t>(a[0]);
        // Zero or a negative length asks for a light tick. Longer requests are capped before the
        // cast to int: 9000 becomes 5000.
        if (ms <= 0)
            Haptics().LightTick();
        else
            Haptics().Vibrate(static_cast<int>(std::min(ms, kLongestVibrationMs)));
        return std::monostate{};
    };
    h["requestRunningApp"] = [this](Args a) -> PluginValue
    {
        Expect("requestRunningApp", a, "");
        return m_settings.packageName;
    };
    h["requestSetFX"] = [](Args a) -> PluginValue
    {
        Expect("requestSetFX", a, "T");
        pv::Log::Info("desktop plug-in: requestSetFX " + Text(a, 0) + " (no effect on the desktop)");
        return std::monostate{};
    };
    h["requestGotoSetting"] = [this](Args a) -> PluginValue
    {
        Expect("requestGotoSetting", a, "");
        pv::Log::Info("desktop plug-in: no system settings page; the game's files are in " +
                      m_settings.dataDir.string());
        return std::monostate{};
    };

    // ---- game service --------------------------------------------------------------------------------
    h["IsConnectedGoogleApiClient"] = [this](Args a) -> PluginValue
    {
        Expect("IsConnectedGoogleApiClient", a, "");
        return m_gameService->IsSignedIn();
    };
    h["SetGoogleApiClientLogin"] = [this](Args a) -> PluginValue
    {
        Expect("SetGoogleApiClientLogin", a, "");
        // Only starts the sign-in; the outcome comes through the service's own callback, and
        // IsConnectedGoogleApiClient tells the state in the meantime.
        m_gameService->BeginSignIn();
        return std::monostate{};
    };
    h["SetGoogleApiClientLogout"] = [this](Args a) -> PluginValue
    {
        Expect("SetGoogleApiClientLogout", a, "");
        m_gameService->SignOut();
        return std::monostate{};
    };
    h["SetGoogleApiClientAchievements"] = [this](Args a) -> PluginValue
    {
        Expect("SetGoogleApiClientAchievements", a, "T");
        // Whether the unlock was new is not passed on. While signed out the call has no effect,
        // and the game gets no sign of it.
        m_gameService->Unlock(Text(a, 0));
        return std::monostate{};
    };
    h["SetGoogleApiClientLeaderboards"] = [this](Args a) -> PluginValue
    {
        // The score has to arrive as a long; an int is refused even when its value would fit.
        Expect("SetGoogleApiClientLeaderboards", a, "TL");
        m_gameService->Submit(Text(a, 0), std::get<std::int64_t>(a[1]));
        return std::monostate{};
    };
    h["SetGoogleApiClientShowAchievements"] = [this](Args a) -> PluginValue
    {
        Expect("SetGoogleApiClientShowAchievements", a, "");
        // Throws PluginError while signed out. Call does not catch it, so the exception reaches
        // the game's code, unlike the silent unlock above.
        m_gameService->ShowAchievements();
        return std::monostate{};
    };
    h["SetGoogleApiClientShowLeaderboards"] = [this](Args a) -> PluginValue
    {
        Expect("SetGoogleApiClientShowLeaderboards", a, "");
        m_gameService->ShowLeaderboards();
        return std::monostate{};
    };
    h["savedGamesLoad"] = [this](Args a) -> PluginValue
    {
        Expect("savedGamesLoad", a, "I");
        const std::int32_t slot = std::get<std::int32_t>(a[0]);
        // Being signed out is treated like a missing file: the folder is not read and the failure
        // callback follows. Slot 3 is the file "slot3.txt" in "saved_games", the same path that
        // savedGamesUpdate writes.
        const auto data = m_gameService->IsSignedIn()
                              ? DataFolderFiles::Read(m_settings.dataDir / "saved_games" /
                                                      ("slot" + std::to_string(slot) + ".txt"))
                              : std::nullopt;
        if (data)
            Post("ResultSetGoogleApiClientLoadSuccess", *data);
        else
            Post("ResultSetGoogleApiClientLoadFailed", "no saved game in slot " + std::to_string(slot));
        return std::monostate{};
    };
    h["savedGamesUpdate"] = [this](Args a) -> PluginValue
    {
        Expect("savedGamesUpdate", a, "IT");
        const std::int32_t slot = std::get<std::int32_t>(a[0]);
        // The sign-in test comes first, so nothing is written while signed out. Both that case and
        // a failed write post "failed" to the one callback, where loading has separate callbacks
        // for success and failure.
        const bool saved =
            m_gameService->IsSignedIn() &&
            DataFolderFiles::WriteAtomically(
                m_settings.dataDir / "saved_games" / ("slot" + std::to_string(slot) + ".txt"), Text(a, 1));
        Post("ResultSetGoogleApiClientSave", saved ? "ok" : "failed");
        return std::monostate{};
    };

    // ---- share ----------------------------------------------------------------------------------------
    h["requestShare"] = [this](Args a) -> PluginValue
    {
        Expect("requestShare", a, "TTTTT");
        // The result of the share is dropped here; requestScreenShot makes the same call and
        // reports it.
        m_share.Share(Text(a, 0), Text(a, 1), Text(a, 2), Text(a, 3), Text(a, 4), Now());
        return std::monostate{};
    };
    h["requestScreenShot"] = [this](Args a) -> PluginValue
    {
        Expect("requestScreenShot", a, "TTTTT");
        const auto shared = m_share.Share(Text(a, 0), Text(a, 1), Text(a, 2), Text(a, 3), Text(a, 4), Now());
        // Posts the path of the shared text, or "failed" when Share gives no result.
        Post("onRequestScreenShot", shared ? shared->text.string() : "failed");
        return std::monostate{};
    };
    h["requestLinkEvent"] = [](Args a) -> PluginValue
    {
        Expect("requestLinkEvent", a, "TTTT");
        // Only the second of the four texts is logged, and no callback is posted.
        pv::Log::Info("desktop plug-in: requestLinkEvent " + Text(a, 1) +
                      " (no link service on the desktop)");
        return std::monostate{};
    };
    h["getLinkEventParentUID"] = [](Args a) -> PluginValue
    {
        Expect("getLinkEventParentUID", a, "");
        return std::string();
    };
    h["requestLaunchForPackage"] = [this](Args a) -> PluginValue
    {
        Expect("requestLaunchForPackage", a, "TT");
        pv::Log::Info("desktop plug-in: no package " + Text(a, 0) + " to launch on the desktop");
        // Nothing can be launched, but the refusal is still posted so that a caller waiting for
        // the callback gets its answer.
        Post("onLaunchForPackage", "false");
        return std::monostate{};
    };

    // ---- alarms ---------------------------------------------------------------------------------------
    h["requestAlarm"] = [this](Args a) -> PluginValue
    {
        Expect("requestAlarm", a, "TTLI");
        const std::int64_t delay = std::get<std::int64_t>(a[2]);
        // The integer that comes last in the call goes first in the alarm; requestAlarmCancel
        // passes the same kind of number to Cancel. Both the delay and the due time are handed
        // over: at time 1000 a delay of 60 gives 1060, so the delay is in seconds like Now.
        m_alarms.Schedule({std::get<std::int32_t>(a[3]), Text(a, 0), Text(a, 1), delay, Now() + delay});
        return std::monostate{};
    };
    h["requestAlarmCancel"] = [this](Args a) -> PluginValue
    {
        Expect("requestAlarmCancel", a, "I");
        m_alarms.Cancel(std::get<std::int32_t>(a[0]));
        return std::monostate{};
    };

    // ---- permissions: everything is granted on the desktop ----------------------------------------------
    const std::pair<const char*, const char*> permissions[] = {
        {"checkPermission", "onCheckPermissionAll"},
        {"checkPermissionMovie", "onCheckPermissionMovie"},
        {"checkPermissionAccount", "onCheckPermissionAccount"},
        {"checkPermissionCloud", "onCheckPermissionCloud"},
        {"checkPermissionStorage", "onCheckPermissionStorage"},
    };
    // Makes one handler for each pair. The two pointers are copied into the lambda because the
    // array is local to Register; the literals they point to last for the whole program.
    for (const auto& permission : permissions)
        h[permission.first] = [this, method = permission.first,
                               callback = permission.second](Args a) -> PluginValue
        {
            Expect(method, a, "");
            Post(callback, "true");
            return std::monostate{};
        };
    // Answers with the text "true" and not a bool, so the caller has to ask for text; asking for a
    // bool makes Call throw.
    h["IsPermissionStorage"] = [](Args a) -> PluginValue
    {
        Expect("IsPermissionStorage", a, "");
        return std::string("true");
    };

    // ---- anti-cheat: no phone packages are installed on the desktop ------------------------------------
    h["AddBlockPackage"] = [this](Args a) -> PluginValue
    {
        Expect("AddBlockPackage", a, "T");
        // The name is only collected here; requestCheckApp below answers without looking at the
        // collection.
        m_blockPackages.insert(Text(a, 0));
        return std::monostate{};
    };
    h["requestCheckApp"] = [this](Args a) -> PluginValue
    {
        Expect("requestCheckApp", a, "");
        // Posted even though there is nothing to report, so the game's check gets its callback.
        Post("onCheckApp", "");
        return std::monostate{};
    };
}
