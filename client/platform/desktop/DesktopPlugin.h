#pragma once
// The platform plug-in of the desktop: answers every method the game calls, by name, like the phone's
// plug-in would, from this machine: the locale, device facts kept in the data folder, the network state,
// a local game service, vibration through the engine's haptics, shares into the data folder, alarms kept in
// the data folder. Methods the game never calls answer sensibly and are logged. Wrong argument types raise
// PluginError.

#include "client/platform/IPlatformPlugin.h"
#include "client/platform/PluginMessenger.h"
#include "client/platform/desktop/DesktopAlarmStore.h"
#include "client/platform/desktop/DesktopDeviceIdentity.h"
#include "client/platform/desktop/DesktopFileOpener.h"
#include "client/platform/desktop/DesktopGameService.h"
#include "client/platform/desktop/DesktopLocale.h"
#include "client/platform/desktop/DesktopShare.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pv
{
class Haptics;
}

struct DesktopPluginSettings
{
    std::filesystem::path dataDir;          ///< the data folder (device facts, alarms, game service, shares)
    std::filesystem::path achievementTable; ///< the achievement table file, listed by the game service
    std::string accountUrl;                 ///< the configured account server address
    std::string packageName = "com.mallowcreek.prismvolley";
    std::string versionName;         ///< empty: the build's version name
    std::int32_t versionCode = 0;    ///< 0: the build's version code
    bool failSignIn = false;         ///< every game-service sign-in fails
    bool noNetwork = false;          ///< the network check always answers false
    float signInDelaySeconds = 0.8f; ///< real seconds a sign-in takes
    bool launchOpener = true;        ///< start the desktop's opener for shares (off: record only)
    bool headlessHaptics = false;    ///< record vibrations without touching a device
    DesktopLocale::EnvLookup env = DesktopLocale::ProcessEnv;
    std::function<std::int64_t()> unixNow; ///< wall clock (system clock when empty)
};

class DesktopPlugin : public IPlatformPlugin
{
public:
    explicit DesktopPlugin(DesktopPluginSettings settings,
                           PluginMessenger& messenger = PluginMessenger::Main());
    ~DesktopPlugin() override;

    /// Settings over the running engine's data and assets folders and the configured account server.
    static DesktopPluginSettings DefaultSettings();

    PluginValue Call(std::string_view method, std::span<const PluginValue> args,
                     PluginResultKind result) override;

    /// The device facts text: "package|version name|version code|country|logger count|device id".
    std::string DeviceFacts();

    DesktopGameService& GameService() { return *m_gameService; }
    DesktopAlarmStore& Alarms() { return m_alarms; }
    DesktopFileOpener& Opener() { return m_opener; }
    pv::Haptics& Haptics();
    const DesktopPluginSettings& Settings() const { return m_settings; }
    /// Methods called that this plug-in does not know, in order.
    const std::vector<std::string>& UnknownCalls() const { return m_unknownCalls; }

private:
    using Args = std::span<const PluginValue>;
    using Handler = std::function<PluginValue(Args)>;
    /// Whether each call of a method is logged with its arguments (the methods the game itself never calls).
    enum class CallLog
    {
        Quiet,
        EveryCall
    };
    struct Method
    {
        Handler handler;
        CallLog log = CallLog::Quiet;
    };
    /// Answers `method` with `handler` once its arguments match `pattern`, a letter per argument: T text,
    /// I int, L long, B bool (PluginError otherwise).
    void Add(std::string_view method, std::string_view pattern, Handler handler,
             CallLog log = CallLog::Quiet);
    /// Add() for a method that answers nothing.
    void AddAction(std::string_view method, std::string_view pattern, std::function<void(Args)> action,
                   CallLog log = CallLog::Quiet);
    void Register();
    void RegisterDevice();
    void RegisterGameService();
    void RegisterShare();
    void RegisterAlarms();
    void RegisterPermissions();
    void RegisterAntiCheat();
    bool NetworkUsable() const;
    void Post(const std::string& callback, const std::string& text);
    std::int64_t Now() const;

    DesktopPluginSettings m_settings;
    PluginMessenger& m_messenger;
    DesktopDeviceIdentity m_identity;
    DesktopAlarmStore m_alarms;
    DesktopFileOpener m_opener;
    DesktopShare m_share;
    std::shared_ptr<DesktopGameService> m_gameService;
    std::unique_ptr<pv::Haptics> m_haptics;
    std::set<std::string> m_blockPackages;
    std::vector<std::string> m_unknownCalls;
    std::map<std::string, Method, std::less<>> m_handlers;
};
