#pragma once
// The one object through which the game talks to its account server and its time sources. Every exchange
// is a timed sequence on this object (Send); failures run a second sequence (FailProcess) that applies the
// retry policy of the exchange's process number. The same object keeps the game's clocks taken from the
// server and from public time sources. It survives scene loads, so exchanges in flight outlive the screen
// that started them. Main thread only: the HTTP client is polled once per frame and never blocks a frame,
// and a reply that inflates to more than a few kilobytes is decompressed, parsed ahead of its handler and
// later freed on a worker thread (ReplyDecoder), so no frame waits for a large reply.
//
// Every exchange keeps to the configured TransportLimits: a time-out fails it like any transport error; a
// reply past a size limit is refused (a log line; no handler, no retry, the failure count untouched). A
// reply whose envelope reports a fault is resent a few times (the first at once, then 2 s apart) before
// the failure sequence takes over. A command whose account secret the server refuses (403) asks for one
// new login, shared by every command refused meanwhile and at most one per kReloginPause, and goes once
// more signed with the new secret.

#include "client/online/DateTime.h"
#include "client/online/IHttpClient.h"
#include "client/online/WebForm.h"
#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "engine/core/SequenceHandle.h"
#include "engine/render/SdlHandles.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Receives the reply text of an exchange. It may throw (ReplyFormatError or any std::exception) when it
/// meets a field it cannot use: the transport catches that at the handler boundary, logs it and stops.
/// A handler that belongs to a scene object must hold it by weak reference: replies can arrive after the
/// object is gone, and the handler runs all the same.
using ReplyHandler = std::function<void(const std::string&)>;

class PendingRankSubmissions;

class CWebManager : public pv::Component
{
public:
    CWebManager();
    ~CWebManager() override;

    /// What the failure sequence does after a failed exchange.
    enum class ERetryPolicy
    {
        StopAndReset, ///< stop and set the count to 0
        ResendNow,    ///< resend with the same parameters at once
        ResendLater,  ///< resend with the same parameters after 10 s
        StopKeep,     ///< stop, count kept
    };

    // ---- process numbers ---------------------------------------------------------------------------
    static constexpr std::int32_t kProcessTimeFirst = 50000;       ///< first account-server time request
    static constexpr std::int32_t kProcessTimePeriodic = 60000;    ///< periodic account-server time request
    static constexpr std::int32_t kProcessPublicFirst = 550000;    ///< first public time request
    static constexpr std::int32_t kProcessPublicPeriodic = 560000; ///< periodic public time request

    /// The exactly two request headers every exchange carries besides its content type.
    static constexpr const char* kAcceptHeader = "Accept: application/json;q=0.9;*/*;q=0.8;";
    static constexpr const char* kAcceptEncodingHeader = "Accept-Encoding: gzip";

    /// Seconds a resend of the "resend later" policy waits.
    static constexpr float kResendLaterDelay = 10.0f;
    /// Seconds the failure sequence waits after a transport error.
    static constexpr float kTransportErrorDelay = 2.0f;
    /// Resends of a reply whose envelope reports a fault ("PDO-ERRORCODE" other than "00000" or
    /// "PDO-DATAROWS" "0"); once they are used up the failure sequence runs, after kTransportErrorDelay.
    static constexpr int kEnvelopeResendLimit = 3;
    /// Seconds of game time between those resends after the first, which goes at once.
    static constexpr float kEnvelopeResendDelay = 2.0f;

    /// The retry policy of a process number.
    static ERetryPolicy GetRetryPolicy(std::int32_t iProcessNum);
    /// The public time source tried after `url`: 11 -> 12 -> 13, anything else -> 11.
    static const std::string& NextPublicTimeSource(std::string_view url);

    // ---- transport -------------------------------------------------------------------------------
    /// The sequence of one exchange; start it on this manager: `m.StartSequence(m.Send(...))`.
    /// `form` none posts an empty body; `fDelay` seconds of game time pass first (at least one frame).
    pv::Sequence Send(std::string url, std::optional<WebForm> form, ReplyHandler callback, bool bDecode,
                      std::int32_t iProcessNum, float fDelay);
    /// The failure sequence of one failed exchange (started by Send only).
    pv::Sequence FailProcess(float fDelay, std::string url, std::optional<WebForm> form,
                             ReplyHandler callback, bool bDecode, std::int32_t iProcessNum);
    /// Starts an exchange on this manager (a shorthand for StartSequence(Send(...))).
    void StartSend(std::string url, std::optional<WebForm> form, ReplyHandler callback, bool bDecode,
                   std::int32_t iProcessNum, float fDelay);

    /// Failures counted per process number.
    std::map<std::int32_t, std::int32_t> m_dicRetryCount;

    /// Failures counted for a process number (0 when it has none).
    std::int32_t GetRetryCount(std::int32_t iProcessNum) const;
    /// Exchanges whose HTTP request is in flight or finished and not yet released.
    std::size_t GetOpenRequestCount() const { return m_http->Count(); }
    /// Exchanges of a process number that have not ended yet: waiting to be sent, in flight, or waiting
    /// for a new account secret. A failure sequence that follows one is not counted.
    int GetExchangesInFlight(std::int32_t iProcessNum) const;
    /// The ranking submissions kept until the server has them (PendingRankSubmissions).
    PendingRankSubmissions& PendingRanks();

    // ---- server time -----------------------------------------------------------------------------
    /// Starts over: not ready until the next public reply; asks the account server and the first public site.
    void ResetServerTime();
    /// Account-server time request, retried endlessly.
    void TimeServer();
    /// Periodic account-server time request, not retried.
    void ReTimeServer();
    /// First public time request; the next sites are tried on failure, three in all.
    void TimeServer2();
    /// Periodic public time request, not retried.
    void ReTimeServer2();
    /// Handler of the account server's time reply (one date and time as text).
    void ResponseTimeServer(const std::string& text);
    /// Handler of a public reply (the value of its Date header).
    void ResponseTimeServer2(const std::string& text);

    /// The account server's time plus 4 hours, advancing with the real-time clock.
    DateTime GetServerTime() const;
    /// The server time that the clock's present base gives for an earlier (or later) reading of the
    /// real-time clock.
    DateTime GetServerTimeAt(float realClock) const;
    /// True once an account-server time reply has given the server clock a base (before it, the server
    /// time counts from the least date).
    bool HasServerTime() const { return m_bServerTimeKnown; }
    /// The account server's time plus 1 hour (the clock of the weekly reset).
    DateTime GetRealTime() const;
    /// The account server's time as received, advancing.
    DateTime GetRealServerTime() const;
    /// The public time, advancing.
    DateTime GetServerTime2() const;
    /// date plus (GetRealServerTime() - GetServerTime2()); seconds field zeroed when bRemoveSecond.
    DateTime ClientToServerTime(DateTime date, bool bRemoveSecond) const;
    /// date plus (GetServerTime2() - GetRealServerTime()); seconds field zeroed when bRemoveSecond.
    DateTime ServerToClientTime(DateTime date, bool bRemoveSecond) const;
    /// True once a public reply arrived since the last reset.
    bool CompleteLoad() const { return bReadyServerTime; }

    DateTime dtRealServerTime; ///< account server's time as received
    DateTime dtServerTime;     ///< account server's time plus 4 hours
    DateTime dtRealTime;       ///< account server's time plus 1 hour
    float fClientTime = 0.0f;  ///< real-time clock at the account reply (base of the two above)
    float fRealTime = 0.0f;    ///< real-time clock at the account reply (base of dtRealTime)
    DateTime dtServerTime2;    ///< the public time
    float fClientTime2 = 0.0f; ///< real-time clock belonging to dtServerTime2
    DateTime m_dtBefore;       ///< device local time when the last public request was sent
    bool m_bCalcDiffTime = false;
    Ticks m_tsDiffTime{0}; ///< dtServerTime - dtServerTime2 at the first account reply after readiness
    bool bReadyServerTime = false;
    bool m_bServerTimeKnown = false;   ///< an account-server time reply has arrived
    float m_fReTimeUpdateTime = 60.0f; ///< real-time clock of the next periodic refresh
    float m_fReTimeDelayTime = 60.0f;  ///< refresh period

    /// Source of the device's local time (replaceable by tests).
    std::function<DateTime()> m_localClock = [] { return DateTime::LocalNow(); };

    // ---- account, version and logger commands (CWebManagerAccount.cpp) ---------------------------
    static constexpr std::int32_t kProcessLoggerBase = 10601; ///< "logger2" sends this plus its type (1-3)
    static constexpr std::int32_t kProcessLogin = 10700;      ///< "login"
    static constexpr std::int32_t kProcessVersion = 10900;    ///< "version"
    static constexpr std::int32_t kProcessUserInfo = 23500;   ///< "userinfo"
    /// Real seconds between two periodic logger reports.
    static constexpr float kLoggerPeriod = 60.0f;
    /// Times in a row a "userinfo" reply without success sends the request again.
    static constexpr int kUserInfoResendLimit = 5;
    /// Game seconds before such a resend.
    static constexpr float kUserInfoResendDelay = 3.0f;
    /// HTTP status of a command whose account secret the server refused.
    static constexpr long kStatusRefusedSecret = 403;
    /// Real seconds after a login for a refused secret before a refusal may ask for another one.
    static constexpr float kReloginPause = 10.0f;

    /// The device check: language, package, version, country, logger count and device id from the
    /// platform plug-in. Synchronous; runs before CheckLogin, whose login request carries what it stores.
    void CheckDevice();
    /// The language part of the device check alone: loads the language table and makes the device's
    /// language current. Runs that open another scene than the lobby take it first.
    static void ApplyDeviceLanguage();
    /// Restores the account from the settings store and asks for what is missing: "login" without a user
    /// number, "userinfo" without a stored nickname, and "version" always.
    void CheckLogin();
    void RequestLogin();
    void RequestUserInfo();
    void RequestVersion();
    /// "logger2" of report type btType: 1 after a login, 2 after the user info, 3 periodically.
    void RequestLogger(std::uint8_t btType);
    void ResponseLogin(const std::string& data);
    void ResponseUserInfo(const std::string& data);
    void ResponseVersion(const std::string& data);
    void ResponseLogger(const std::string& data);
    /// A random non-negative integer below 2^24: the last six hexadecimal digits of a fresh random GUID.
    static std::int32_t guidToInt();

    /// True once a version reply arrived.
    bool m_bVersionInfo = false;
    /// The newest version code the server announced.
    std::int32_t m_iVersionCode = 0;
    /// Called when the server announces a version newer than the running one; the lobby sets it to open
    /// its update popup while it exists.
    std::function<void()> m_onNewerVersion;
    /// "userinfo" resends since the last successful user-info reply.
    int m_iUserInfoResends = 0;
    /// Real-time clock of the last periodic logger firing (none before the first frame).
    std::optional<float> m_fLoggerFired;

    // ---- screenshots and sharing (CWebManagerScreenshot.cpp) --------------------------------------
    /// Real seconds CaptureS waits for the engine to write its capture before it gives up.
    static constexpr float kCaptureFileWait = 5.0f;

    /// Captures the finished frame at the end of this frame into the data folder, then shares it. The
    /// argument is not used.
    void Screenshot(float fDelay);
    /// The same through the engine's capture to a file: the file is read back once written, then shared.
    void CaptureS();
    /// Opens the platform's share sheet with the last picture (none when there is no picture).
    void PopupShare();
    /// Deletes the game's own screenshots ("s" + digits + ".png") directly in the data folder.
    void ClearScreenshot();
    /// The last picture written, or none.
    std::optional<std::string> GetScreenshotPath() const;
    /// True while no picture has been written.
    bool EmptyScreenshot() const { return m_lstScreenshot.empty(); }
    /// The last captured picture, or null.
    SDL_Surface* GetScreenshot() const { return m_texCapture.get(); }
    /// The full paths of the pictures written, oldest first.
    const std::vector<std::string>& lstScreenshot() const { return m_lstScreenshot; }
    void lstScreenshot(std::vector<std::string> paths) { m_lstScreenshot = std::move(paths); }

    /// "s" + year, month, hour, minute and second of a local time, each without leading zeros, + ".png".
    static std::string ScreenshotFileName(const DateTime& local);
    /// True for a name ScreenshotFileName can give: "s", one or more digits, ".png".
    static bool IsScreenshotFileName(std::string_view name);
    /// The store page of the game, sent with every share.
    static std::string StoreLink();
    /// The page of the configured rankings address (`rankings_page`) for a game of `mode` ("Challenge" or
    /// "Time Attack"; any other mode links the page of both) in the ranking week `weekKey` (0: none
    /// known), with the player's row highlighted (userSeq 0: nobody).
    static std::string RankingsLink(std::string_view mode, std::int32_t weekKey, std::int64_t userSeq);
    /// The text of a share: the game's subtitle, then the rankings page of the game just played (its mode
    /// from the scene parameter "mode", the stored week and the player) and the store page.
    static std::string ShareText();

    /// The last captured picture, owned by the manager.
    pv::SurfacePtr m_texCapture;
    /// Full paths of the pictures written, oldest first.
    std::vector<std::string> m_lstScreenshot;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    /// What an exchange has been through before: resends after envelope faults, and whether it was already
    /// signed again after a new login.
    struct ExchangeHistory
    {
        int envelopeResends = 0;
        bool resigned = false;
    };
    /// The exchange itself.
    pv::Sequence Exchange(std::string url, std::optional<WebForm> form, ReplyHandler callback, bool bDecode,
                          std::int32_t iProcessNum, float fDelay, ExchangeHistory history);
    /// Resend after an envelope fault, or the failure sequence once the resends are used up.
    void ResendAfterEnvelopeFault(std::string url, std::optional<WebForm> form, ReplyHandler callback,
                                  bool bDecode, std::int32_t iProcessNum, ExchangeHistory history);
    /// A command whose account secret the server refused (403): once a new login has brought another
    /// secret (one login serves every command refused meanwhile), the command goes once more, signed
    /// with it; without a new secret the failure sequence takes over.
    pv::Sequence ResendWithNewSecret(std::string url, WebForm form, ReplyHandler callback, bool bDecode,
                                     std::int32_t iProcessNum);
    /// The login that a refused secret asks for.
    pv::Sequence Relogin();
    /// The "login" form of this device.
    WebForm LoginForm() const;

    // ---- account commands ------------------------------------------------------------------------
    /// Sends "userinfo" after fDelay game seconds.
    void SendUserInfo(float fDelay);
    /// The periodic logger report: at the first frame, then every kLoggerPeriod real seconds, sent only
    /// while the server time is ready.
    void UpdatePeriodicLogger(float now);

    // ---- screenshots -----------------------------------------------------------------------------
    pv::Sequence CaptureSequence();
    pv::Sequence CaptureFileSequence();
    /// Writes a surface as the next screenshot; true when the file was written (its path is then listed).
    bool WriteScreenshot(SDL_Surface& surface, const std::string& path);

    /// Real-time clock now, as the 32-bit reading the clocks keep.
    float RealClock() const;
    /// Asks the platform bridge whether a network connection is there now.
    bool IsNetworkAvailable() const;
    /// Runs the handler; false when it threw (logged).
    static bool CallHandler(const ReplyHandler& callback, const std::string& text, std::int32_t iProcessNum);

    std::unique_ptr<IHttpClient> m_http = IHttpClient::Create();
    /// Exchanges not ended yet, per process number; shared with the exchanges that count themselves in it.
    std::shared_ptr<std::map<std::int32_t, int>> m_exchangesInFlight =
        std::make_shared<std::map<std::int32_t, int>>();
    std::unique_ptr<PendingRankSubmissions> m_pendingRanks;
    /// The login for a refused secret, while it runs.
    pv::SequenceHandle m_relogin;
    /// Real-time clock at the end of the last such login.
    std::optional<float> m_fReloginEnded;
};
