/*
 * Carries each exchange as a coroutine: wait, check the network, post, wait for the result, judge
 * the reply in a fixed order, then hand its text to a handler or start a follow-up sequence.
 * Follow-ups either repeat the exchange with its history (envelope fault, new account secret) or
 * run FailProcess, which picks the next step from the process number. The time handlers at the end
 * are ordinary reply handlers that store a base time with a clock reading, and the getters add the
 * seconds passed since. OnUpdate drives it all from the main thread, polling the HTTP client
 * before the sequences look at their requests.
 */
#include "client/online/CWebManager.h"

#include "client/core/CDefine.h"
#include "client/online/AccountSecret.h"
#include "client/online/DateTimeParser.h"
#include "client/online/PendingRankSubmissions.h"
#include "client/online/ReplyDecoder.h"
#include "client/online/ReplyReader.h"
#include "client/online/TransportLimits.h"
#include "client/platform/AndroidManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

namespace
{
/// Releases an exchange's HTTP request at every end of the exchange, also when the sequence is stopped.
class RequestRelease
{
public:
    // Keeps a reference to the client, so the client has to outlive the sequence that holds this
    // object. The id must be one the client has just given out, since the destructor releases it
    // exactly once; copying is deleted for that reason.
    RequestRelease(IHttpClient& client, IHttpClient::RequestId id) : m_client(client), m_id(id) {}
    ~RequestRelease() { m_client.Release(m_id); }
    RequestRelease(const RequestRelease&) = delete;
    RequestRelease& operator=(const RequestRelease&) = delete;

private:
    IHttpClient& m_client;
    IHttpClient::RequestId m_id;
};

/// Counts an exchange of a process number as not ended while it lives. A process number's entry stays at 0
/// once its exchanges end: the game has a few process numbers, and an exchange retried every frame while the
/// network is away then allocates nothing.
class InFlight
{
public:
    // Shares ownership of the map, so the decrement in the destructor still has a live map even if
    // a sequence is destroyed after the manager's own pointer is gone.
    InFlight(std::shared_ptr<std::map<std::int32_t, int>> counts, std::int32_t iProcessNum)
        : m_counts(std::move(counts)), m_iProcessNum(iProcessNum)
    {
        ++(*m_counts)[m_iProcessNum];
    }
    ~InFlight() { --(*m_counts)[m_iProcessNum]; }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;

private:
    std::shared_ptr<std::map<std::int32_t, int>> m_counts;
    std::int32_t m_iProcessNum;
};

/// The account server's own addresses: an answer from either tells that the server is there.
bool IsAccountServer(const std::string& url)
{
    return url == CDefine::ACCOUNT_URL || url == CDefine::TIME_URL1;
}

bool InRange(std::int32_t value, std::int32_t low, std::int32_t high)
{
    // Both ends belong to the range: InRange(p, 10601, 10605) accepts 10601 and 10605.
    return value >= low && value <= high;
}

/// The reply's envelope reports a failed query or no data rows (read from the reply's headers only).
bool EnvelopeFault(const HttpResponse& response)
{
    // A missing header is not a fault, so replies from servers that send neither pass. With
    // "00000" and a row count of "0" the second test alone makes it a fault.
    const std::string* errorCode = response.Header("PDO-ERRORCODE");
    const std::string* dataRows = response.Header("PDO-DATAROWS");
    return (errorCode != nullptr && *errorCode != "00000") || (dataRows != nullptr && *dataRows == "0");
}

/// A command signed with the account secret that the server refused for it.
bool IsRefusedSecret(const HttpResponse& response, const std::optional<WebForm>& form,
                     std::int32_t iProcessNum)
{
    // The form is tested before it is dereferenced, because an exchange may have none. The login's
    // own process number is left out, so a refused login cannot ask for yet another login.
    return response.status == CWebManager::kStatusRefusedSecret && form &&
           form->Find(AccountSecret::kFormField) != nullptr && iProcessNum != CWebManager::kProcessLogin;
}

std::string Describe(std::int32_t iProcessNum, const std::string& url)
{
    return "process " + std::to_string(iProcessNum) + " from " + url;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Policy
// ---------------------------------------------------------------------------------------------------------

CWebManager::ERetryPolicy CWebManager::GetRetryPolicy(std::int32_t p)
{
    // The closing 0 is an end mark and not a process number: the loop below stops one element
    // short of it. New numbers go before it; a number put in its place would not be compared.
    static constexpr std::array<std::int32_t, 24> kStopAndReset = {
        12000, 21801, 23400, 23401, 30000,  30001,  30004,  30009,  31001,  31801,  31812,  32001,
        35001, 60000, 80006, 81004, 110000, 110001, 318121, 330001, 330002, 560000, 800101, 0};
    // The first range takes in the logger reports, whose numbers are kProcessLoggerBase plus a
    // type of 1 to 3, that is 10602 to 10604. They stop on failure, as the periodic time requests
    // (60000 and 560000 in the table) do.
    if (InRange(p, 10601, 10605) || InRange(p, 90006, 90008))
    {
        return ERetryPolicy::StopAndReset;
    }
    for (std::size_t i = 0; i + 1 < kStopAndReset.size(); ++i)
    {
        if (kStopAndReset[i] == p)
        {
            return ERetryPolicy::StopAndReset;
        }
    }
    if (p == 21900 || InRange(p, 30005, 30008) || p == 30015 || p == 32000)
    {
        // FailProcess resends these without a delay of its own, so the pace comes from the wait
        // before it: 2 s after a transport error, none when the network is away.
        return ERetryPolicy::ResendNow;
    }
    if (p == 30002 || p == 30003 || p == 32005)
    {
        return ERetryPolicy::ResendLater;
    }
    // Numbers listed nowhere end here, the login among them, so a failed login is not repeated by
    // the failure sequence.
    return ERetryPolicy::StopKeep;
}

const std::string& CWebManager::NextPublicTimeSource(std::string_view url)
{
    // The sites form a ring. The first request starts at 11, so two steps reach 13; FailProcess
    // counts the failures to keep the ring from turning forever.
    if (url == CDefine::TIME_URL11)
    {
        return CDefine::TIME_URL12;
    }
    if (url == CDefine::TIME_URL12)
    {
        return CDefine::TIME_URL13;
    }
    return CDefine::TIME_URL11;
}

int CWebManager::GetExchangesInFlight(std::int32_t iProcessNum) const
{
    // Looks up with find, because operator[] would add an entry and cannot be used in a const
    // method.
    const auto it = m_exchangesInFlight->find(iProcessNum);
    return it == m_exchangesInFlight->end() ? 0 : it->second;
}

PendingRankSubmissions& CWebManager::PendingRanks()
{
    return *m_pendingRanks;
}

std::int32_t CWebManager::GetRetryCount(std::int32_t iProcessNum) const
{
    const auto it = m_dicRetryCount.find(iProcessNum);
    return it == m_dicRetryCount.end() ? 0 : it->second;
}

// ---------------------------------------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------------------------------------

CWebManager::CWebManager() : m_pendingRanks(std::make_unique<PendingRankSubmissions>(*this)) {}

// Defined here, where PendingRankSubmissions is a complete type; the header only declares it, and
// the unique_ptr needs the full type to destroy it.
CWebManager::~CWebManager() = default;

void CWebManager::OnCreate()
{
    GetObject().SurviveSceneLoads();
}

void CWebManager::OnUpdate()
{
    // Moves every transfer forward before this frame's sequences look at them.
    m_http->Poll();

    const float now = RealClock();
    if (now > m_fReTimeUpdateTime)
    {
        // The next refresh is set from the present time, not from the missed due time, so a long
        // pause leads to one refresh and not to a burst of overdue ones.
        m_fReTimeUpdateTime = now + m_fReTimeDelayTime;
        ReTimeServer();
        ReTimeServer2();
    }
    UpdatePeriodicLogger(now);
    m_pendingRanks->Update(now);
}

float CWebManager::RealClock() const
{
    // Bases and later readings all pass through this same 32-bit rounding. Its step grows with the
    // clock: past 131072 s, about 36 hours, neighbouring values lie 1/64 s apart.
    return static_cast<float>(GetEngine().GetClock().GetRealTime());
}

bool CWebManager::IsNetworkAvailable() const
{
    return AndroidManager::Instance().requestDirectCheckNetworkState();
}

// ---------------------------------------------------------------------------------------------------------
// Transport
// ---------------------------------------------------------------------------------------------------------

void CWebManager::StartSend(std::string url, std::optional<WebForm> form, ReplyHandler callback, bool bDecode,
                            std::int32_t iProcessNum, float fDelay)
{
    StartSequence(Send(std::move(url), std::move(form), std::move(callback), bDecode, iProcessNum, fDelay));
}

pv::Sequence CWebManager::Send(std::string url, std::optional<WebForm> form, ReplyHandler callback,
                               bool bDecode, std::int32_t iProcessNum, float fDelay)
{
    // Starts with an empty history. A resend that FailProcess makes through StartSend therefore
    // has its three envelope resends and its one new signature available again.
    return Exchange(std::move(url), std::move(form), std::move(callback), bDecode, iProcessNum, fDelay, {});
}

pv::Sequence CWebManager::Exchange(std::string url, std::optional<WebForm> form, ReplyHandler callback,
                                   bool bDecode, std::int32_t iProcessNum, float fDelay,
                                   ExchangeHistory history)
{
    const InFlight inFlight(m_exchangesInFlight, iProcessNum);
    // The delay comes before the network check, so the check tells the state at the moment of
    // sending.
    co_await pv::WaitSeconds(fDelay);

    if (!IsNetworkAvailable())
    {
        StartSequence(
            FailProcess(0.0f, std::move(url), std::move(form), std::move(callback), bDecode, iProcessNum));
        co_return;
    }

    // The limits are read from the configuration for each exchange, and the same values bound both
    // the transfer and the later inflation.
    const TransportLimits limits = TransportLimits::FromConfig(CDefine::Config());
    // `url` and `form` are passed without being moved, because every follow-up below needs them to
    // send the same request again.
    const IHttpClient::RequestId id =
        m_http->Post(url, form ? form->Encode() : std::string(), {kAcceptHeader, kAcceptEncodingHeader},
                     form ? WebForm::kContentType : "", limits);
    const RequestRelease release(*m_http, id);
    co_await pv::WaitUntil([this, id] { return m_http->IsDone(id); });
    // The reference points into the client's result, which `release` keeps until this sequence
    // ends. Nothing may release the id earlier while `response` or one of its headers is in use.
    const HttpResponse& response = *m_http->Result(id);

    if (!response.errorText.empty())
    {
        pv::Log::Info("CWebManager: process " + std::to_string(iProcessNum) + " to " + url +
                      " failed: " + response.errorText);
        // Must come before the general failure, which would resend with the same refused secret or
        // give up. The `resigned` flag lets one command take this way once; a second refusal goes
        // to FailProcess.
        if (!history.resigned && IsRefusedSecret(response, form, iProcessNum))
        {
            StartSequence(ResendWithNewSecret(std::move(url), std::move(*form), std::move(callback), bDecode,
                                              iProcessNum));
            co_return;
        }
        StartSequence(FailProcess(kTransportErrorDelay, std::move(url), std::move(form), std::move(callback),
                                  bDecode, iProcessNum));
        co_return;
    }
    // Stands before the size and envelope checks on purpose: even a reply that is refused or
    // reports a fault shows that the server answered.
    if (IsAccountServer(url))
    {
        m_pendingRanks->ServerAnswered();
    }
    if (!response.limitError.empty())
    {
        pv::Log::Error("CWebManager: reply of " + Describe(iProcessNum, url) +
                       " refused: " + response.limitError);
        co_return;
    }
    // Comes before the test for an empty body, so an empty reply with a fault in its headers is
    // resent, while one without a fault ends quietly with no handler call and the failure count
    // unchanged.
    if (EnvelopeFault(response))
    {
        ResendAfterEnvelopeFault(std::move(url), std::move(form), std::move(callback), bDecode, iProcessNum,
                                 history);
        co_return;
    }
    if (response.body.empty())
    {
        co_return;
    }
    // For public sites the time is taken from the Date header and the body is ignored. Without
    // that header the body goes on to the handler, which throws if it holds no date, and
    // CallHandler logs it.
    if (iProcessNum == kProcessPublicFirst || iProcessNum == kProcessPublicPeriodic)
    {
        const std::string* date = response.Header("DATE");
        if (date != nullptr && callback)
        {
            CallHandler(callback, *date, iProcessNum);
            co_return;
        }
    }
    // A browser has undone the gzip already; the bound on the inflated size holds all the same. A reply that
    // inflates past 64 KiB is decoded (and later freed) on the background worker, so no frame waits for it.
    const std::size_t bodyBytes = response.body.size();
    // `bodyBytes` is read beforehand because the body is handed over to the decoder here, and the
    // log line for invalid data still needs its size.
    ReplyDecoder decoder(m_http->TakeBody(id), !response.inflated, limits.maxInflatedBytes, bDecode);
    // A reply already decoded in the constructor skips the wait and reaches its handler in this
    // same frame. The lambda may refer to `decoder`, since it lives in this sequence's frame.
    if (decoder.GetState() == ReplyDecoder::EState::Running)
    {
        co_await pv::WaitUntil([&decoder] { return decoder.GetState() != ReplyDecoder::EState::Running; });
    }
    switch (decoder.GetState())
    {
    case ReplyDecoder::EState::TooLarge:
        pv::Log::Error("CWebManager: reply of " + Describe(iProcessNum, url) + " inflates to more than " +
                       std::to_string(limits.maxInflatedBytes) + " bytes; refused");
        co_return;
    case ReplyDecoder::EState::Invalid:
        pv::Log::Error("CWebManager: reply of " + Describe(iProcessNum, url) + " is not valid gzip data (" +
                       std::to_string(bodyBytes) + " bytes)");
        co_return;
    default:
        break;
    }
    if (!callback)
    {
        m_dicRetryCount[iProcessNum] = 0;
        co_return;
    }
    bool handled = false;
    {
        // The handler's own ReplyReader::Parse of the text takes a document parsed ahead.
        std::optional<ReplyReader::Prepared> prepared;
        // The enclosing block ends `prepared` before decoder.Release() gives up the text and
        // document it was made from.
        if (decoder.GetDocument())
        {
            prepared.emplace(decoder.GetText(), *decoder.GetDocument());
        }
        handled = CallHandler(callback, decoder.GetText(), iProcessNum);
    }
    // A handler that threw leaves the failure count as it was, and no resend follows: the reply
    // did arrive, and the same text would be likely to fail again.
    if (handled)
    {
        m_dicRetryCount[iProcessNum] = 0;
    }
    decoder.Release();
}

// Spends one resend from the history, which travels by value from exchange to exchange. A reply
// that keeps reporting a fault is posted four times: the original, one resend at once, and two
// more after 2 s each. The fourth fault finds envelopeResends at 3 and goes to FailProcess. The
// `resigned` flag is carried along, so a resend cannot gain a second new signature.
void CWebManager::ResendAfterEnvelopeFault(std::string url, std::optional<WebForm> form,
                                           ReplyHandler callback, bool bDecode, std::int32_t iProcessNum,
                                           ExchangeHistory history)
{
    if (history.envelopeResends >= kEnvelopeResendLimit)
    {
        pv::Log::Info("CWebManager: reply of " + Describe(iProcessNum, url) +
                      " still reports a fault after " + std::to_string(history.envelopeResends) + " resends");
        StartSequence(FailProcess(kTransportErrorDelay, std::move(url), std::move(form), std::move(callback),
                                  bDecode, iProcessNum));
        return;
    }
    // Computed before the counter is raised; after it, the first resend would wait as well.
    const float delay = history.envelopeResends == 0 ? 0.0f : kEnvelopeResendDelay;
    ++history.envelopeResends;
    StartSequence(
        Exchange(std::move(url), std::move(form), std::move(callback), bDecode, iProcessNum, delay, history));
}

pv::Sequence CWebManager::ResendWithNewSecret(std::string url, WebForm form, ReplyHandler callback,
                                              bool bDecode, std::int32_t iProcessNum)
{
    const InFlight inFlight(m_exchangesInFlight, iProcessNum);
    // A copy, because the field is overwritten further down while the old value is still needed to
    // tell whether the secret has changed.
    const std::string refused = *form.Find(AccountSecret::kFormField);
    const bool mayLogIn = !m_fReloginEnded || RealClock() - *m_fReloginEnded >= kReloginPause;
    // If the stored secret already differs, an earlier login has replaced it and the command goes
    // on at once. If a login is running, this command just waits for it. Two commands refused
    // together thus share one login: the first starts it, the second finds it running. With the
    // last login ended at 100 s, a refusal at 105 s starts none, and one at 110 s may.
    if (AccountSecret::Get() == refused && !m_relogin.IsRunning() && mayLogIn)
    {
        m_relogin = StartSequence(Relogin());
    }
    co_await pv::WaitUntil([this] { return !m_relogin.IsRunning(); });

    // Read again after the wait. The secret itself decides whether the login helped: an empty or
    // unchanged one means it brought nothing new.
    const std::string secret = AccountSecret::Get();
    if (secret.empty() || secret == refused)
    {
        pv::Log::Info("CWebManager: " + Describe(iProcessNum, url) +
                      " has no new account secret to go again with");
        StartSequence(
            FailProcess(0.0f, std::move(url), std::move(form), std::move(callback), bDecode, iProcessNum));
        co_return;
    }
    // The secret and the user number are both written afresh, so the command carries the pair that
    // holds after the login and not the one from when it was built.
    form.Replace(AccountSecret::kFormField, secret);
    form.Replace("userseq", std::to_string(CDefine::lUserSeq));
    pv::Log::Info("CWebManager: process " + std::to_string(iProcessNum) + " goes once more, signed anew");
    ExchangeHistory history;
    history.resigned = true;
    StartSequence(
        Exchange(std::move(url), std::move(form), std::move(callback), bDecode, iProcessNum, 0.0f, history));
}

pv::Sequence CWebManager::Relogin()
{
    pv::Log::Info("CWebManager: the server refused the account secret; logging in again");
    // Waiting for the login inside this sequence keeps m_relogin running until the reply has been
    // handled, which is what the refused commands wait for.
    co_await Send(
        CDefine::ACCOUNT_URL, LoginForm(), [this](const std::string& data) { ResponseLogin(data); }, false,
        kProcessLogin, 0.0f);
    // Set whether the login succeeded or not, so the pause also holds back repeated logins that
    // fail.
    m_fReloginEnded = RealClock();
}

pv::Sequence CWebManager::FailProcess(float fDelay, std::string url, std::optional<WebForm> form,
                                      ReplyHandler callback, bool bDecode, std::int32_t iProcessNum)
{
    co_await pv::WaitSeconds(fDelay);

    // Leaves before the counter is touched: the first account-server time request is repeated
    // without end, and its failures are not counted.
    if (iProcessNum == kProcessTimeFirst)
    {
        StartSend(std::move(url), std::move(form), std::move(callback), bDecode, iProcessNum, 0.0f);
        co_return;
    }
    std::int32_t& count = m_dicRetryCount[iProcessNum];
    ++count;
    if (iProcessNum == kProcessPublicFirst)
    {
        // From a count of 0, site 11 failing gives 1 and tries 12, 12 failing gives 2 and tries
        // 13, and 13 failing gives 3, which clears the count. The policy for this number is then
        // StopKeep, so the round ends.
        if (count <= 2)
        {
            StartSend(
                NextPublicTimeSource(url), std::nullopt,
                [this](const std::string& text) { ResponseTimeServer2(text); }, false, kProcessPublicFirst,
                0.0f);
            co_return;
        }
        count = 0;
    }
    switch (GetRetryPolicy(iProcessNum))
    {
    case ERetryPolicy::StopAndReset:
        count = 0;
        break;
    case ERetryPolicy::ResendNow:
        StartSend(std::move(url), std::move(form), std::move(callback), bDecode, iProcessNum, 0.0f);
        break;
    // This delay adds to the one already waited above: after a transport error the resend goes out
    // 2 + 10 = 12 s later, without a network after 10 s.
    case ERetryPolicy::ResendLater:
        StartSend(std::move(url), std::move(form), std::move(callback), bDecode, iProcessNum,
                  kResendLaterDelay);
        break;
    case ERetryPolicy::StopKeep:
        break;
    }
}

bool CWebManager::CallHandler(const ReplyHandler& callback, const std::string& text, std::int32_t iProcessNum)
{
    // Keeps a handler's exception from leaving the exchange's sequence, which still has its count
    // to settle and its decoder to release.
    try
    {
        callback(text);
        return true;
    }
    catch (const std::exception& error)
    {
        pv::Log::Error("CWebManager: handler of process " + std::to_string(iProcessNum) +
                       " stopped: " + error.what());
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Server time
// ---------------------------------------------------------------------------------------------------------

void CWebManager::ResetServerTime()
{
    // Clears the flags before asking, so that replies set them anew. The stored times and
    // m_bServerTimeKnown stay, and the clocks run on from their old bases until new replies come.
    m_bCalcDiffTime = false;
    bReadyServerTime = false;
    TimeServer();
    TimeServer2();
}

void CWebManager::TimeServer()
{
    StartSend(
        CDefine::TIME_URL1, std::nullopt, [this](const std::string& text) { ResponseTimeServer(text); },
        false, kProcessTimeFirst, 0.0f);
}

void CWebManager::ReTimeServer()
{
    StartSend(
        CDefine::TIME_URL1, std::nullopt, [this](const std::string& text) { ResponseTimeServer(text); },
        false, kProcessTimePeriodic, 0.0f);
}

void CWebManager::TimeServer2()
{
    // Must be taken before the request starts, since ResponseTimeServer2 measures the elapsed time
    // from it. Both public requests share this one field.
    m_dtBefore = m_localClock();
    StartSend(
        CDefine::TIME_URL11, std::nullopt, [this](const std::string& text) { ResponseTimeServer2(text); },
        false, kProcessPublicFirst, 0.0f);
}

void CWebManager::ReTimeServer2()
{
    m_dtBefore = m_localClock();
    StartSend(
        CDefine::TIME_URL13, std::nullopt, [this](const std::string& text) { ResponseTimeServer2(text); },
        false, kProcessPublicPeriodic, 0.0f);
}

void CWebManager::ResponseTimeServer(const std::string& text)
{
    // The server's clock as it writes it: a zone in the text is checked but not applied.
    const std::optional<DateTime> t = DateTimeParser::ParseWallClock(text);
    // Thrown before any field is written, so an unreadable reply leaves the previous clock base
    // whole. The quoted text is cut to 64 characters to bound the log line.
    if (!t)
    {
        throw ReplyFormatError("server time is not a date and time: \"" + text.substr(0, 64) + "\"");
    }
    // One reply sets three clocks: 10:00:00 gives 10:00:00, 11:00:00 for dtRealTime and 14:00:00
    // for dtServerTime. The times and their clock readings belong together, so neither may be
    // changed alone.
    dtRealServerTime = *t;
    dtRealTime = t->AddSeconds(3600.0);
    dtServerTime = t->AddSeconds(4 * 3600.0);
    fClientTime = RealClock();
    fRealTime = fClientTime;
    m_bServerTimeKnown = true;
    // Until a public reply has come, dtServerTime2 has no base to take a difference from.
    if (!bReadyServerTime)
    {
        return;
    }
    // The difference is fixed once and stays until ResetServerTime clears the flag. Later account
    // replies then set the public base: with a difference of 9 h, a dtServerTime of 14:01:00 gives
    // 05:01:00.
    if (!m_bCalcDiffTime)
    {
        m_bCalcDiffTime = true;
        m_tsDiffTime = dtServerTime - dtServerTime2;
    }
    dtServerTime2 = dtServerTime - m_tsDiffTime;
    fClientTime2 = RealClock();
}

void CWebManager::ResponseTimeServer2(const std::string& text)
{
    const std::optional<DateTime> d = DateTimeParser::Parse(text);
    if (!d)
    {
        throw ReplyFormatError("Date header is not a date and time: \"" + text.substr(0, 64) + "\"");
    }
    // Both device readings come from the same local clock and only their difference is used, so a
    // device set to the wrong hour does not shift the result.
    dtServerTime2 = *d + (m_localClock() - m_dtBefore);
    fClientTime2 = RealClock();
    bReadyServerTime = true;
}

DateTime CWebManager::GetServerTime() const
{
    return GetServerTimeAt(RealClock());
}

DateTime CWebManager::GetServerTimeAt(float realClock) const
{
    // A reading before the base gives a negative difference and an earlier time: with base 100 s
    // at 14:00:00, a reading of 95 s gives 13:59:55.
    return dtServerTime.AddSeconds(realClock - fClientTime);
}

DateTime CWebManager::GetRealTime() const
{
    return dtRealTime.AddSeconds(RealClock() - fRealTime);
}

DateTime CWebManager::GetRealServerTime() const
{
    return dtRealServerTime.AddSeconds(RealClock() - fClientTime);
}

DateTime CWebManager::GetServerTime2() const
{
    return dtServerTime2.AddSeconds(RealClock() - fClientTime2);
}

DateTime CWebManager::ClientToServerTime(DateTime date, bool bRemoveSecond) const
{
    // With the account server at 10:00 and the public time at 01:00 the shift is +9 h, so 03:30
    // becomes 12:30. The seconds are cleared after the shift, because the shift can bring in
    // seconds of its own.
    const DateTime shifted = date + (GetRealServerTime() - GetServerTime2());
    return bRemoveSecond ? shifted.WithSecondsZeroed() : shifted;
}

DateTime CWebManager::ServerToClientTime(DateTime date, bool bRemoveSecond) const
{
    // The opposite shift: in the same example 12:30 becomes 03:30 again. Going there and back with
    // bRemoveSecond set does not restore the seconds.
    const DateTime shifted = date + (GetServerTime2() - GetRealServerTime());
    return bRemoveSecond ? shifted.WithSecondsZeroed() : shifted;
}
