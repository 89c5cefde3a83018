// CWebManager: the account, version and logger commands. The transport lives in CWebManager.cpp.
//
// What the replies may change is checked before it is kept: a user number must be above 0, a country two
// letters, a version code and a logger count decimal integers. A value that does not read keeps the old one
// with a log line; a reply without any record changes nothing.

#include "client/core/CDefine.h"
#include "client/core/CSingleton.h"
#include "client/online/AccountSecret.h"
#include "client/online/CWebManager.h"
#include "client/online/NameBound.h"
#include "client/online/ReplyReader.h"
#include "client/platform/AndroidManager.h"
#include "client/tables/CLanguageControl.h"
#include "engine/core/Log.h"

#include <exception>
#include <random>
#include <string_view>
#include <vector>

namespace
{
/// Splits the device-facts text at every '|'.
std::vector<std::string> SplitFacts(const std::string& text)
{
    // A text with n bars gives n + 1 fields, empty ones included: "a||c" gives "a", "" and "c". An
    // empty text gives one empty field, so the result is not an empty list.
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t bar = text.find('|', start);
        // Without a further bar, find returns npos and the count npos - start is larger than what
        // is left; substr stops at the end of the text, so the last field is taken whole.
        fields.push_back(text.substr(start, bar - start));
        if (bar == std::string::npos)
        {
            return fields;
        }
        start = bar + 1;
    }
}

bool IsCountryCode(std::string_view code)
{
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    // The size is tested first, which makes the reads of code[0] and code[1] valid for an empty or
    // one-letter text. Both cases pass, and TakeCountry stores the code as it came, so "de" is not
    // turned into "DE".
    return code.size() == 2 && letter(code[0]) && letter(code[1]);
}

/// Keeps a country code from outside when it is two letters; logs and keeps the old one otherwise.
void TakeCountry(const std::string& code, std::string_view source)
{
    if (IsCountryCode(code))
    {
        CDefine::m_strCountry = code;
        return;
    }
    // Only the first 16 characters are quoted, so a long field from outside cannot flood the log.
    pv::Log::Warning(std::string(source) + ": country \"" + code.substr(0, 16) +
                     "\" is not a two-letter code; " + CDefine::m_strCountry + " is kept");
}

/// A 0/1 flag field: true when it reads as the integer 1.
bool IsSet(const ReplyReader::Record& record, std::string_view field)
{
    // Text that does not parse gives an empty optional, which compares unequal to 1. An unreadable
    // flag therefore counts as not set, as does any number other than 1.
    return ReplyReader::ParseInt32(record.Text(field)) == 1;
}

/// Counts the records of a reply.
std::size_t RecordCount(const ReplyReader& reply)
{
    std::size_t count = 0;
    for (std::size_t m = 0; m < reply.Count(); ++m)
    {
        // A reply is a list of members, each with its own records. Members that are all empty add
        // up to 0, which ParseRecords treats as no answer.
        count += reply.At(m).Count();
    }
    return count;
}

/// Parses a reply that should hold records; none (logged) when it is not JSON or holds none.
std::optional<ReplyReader> ParseRecords(const std::string& data, std::string_view command)
{
    std::optional<ReplyReader> reply = ReplyReader::Parse(data);
    if (!reply)
    {
        pv::Log::Warning(std::string(command) + " reply is not JSON; ignored");
        return std::nullopt;
    }
    if (RecordCount(*reply) == 0)
    {
        pv::Log::Info(std::string(command) + " reply holds no record; ignored");
        return std::nullopt;
    }
    return reply;
}

/// Calls fn(record) for every record of the reply, in order.
template <class Fn>
void ForEachRecord(const ReplyReader& reply, Fn&& fn)
{
    for (std::size_t m = 0; m < reply.Count(); ++m)
    {
        const ReplyReader::Member member = reply.At(m);
        for (std::size_t r = 0; r < member.Count(); ++r)
        {
            // Records arrive member by member, in reply order. A callback that assigns to the same
            // variable each time therefore ends up with the value of the last matching record.
            fn(member.At(r));
        }
    }
}

std::int64_t StoreTypeNumber()
{
    return static_cast<std::int32_t>(CDefine::STORETYPE);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Device and login checks
// ---------------------------------------------------------------------------------------------------------

void CWebManager::ApplyDeviceLanguage()
{
    CLanguageControl& language = CSingleton<CLanguageControl>::Instance();
    // The file is loaded before the platform is asked, so a code from the device wins over what
    // was loaded. When the plug-in throws or returns an empty code, the language members are left
    // as they are after the load.
    language.LoadFromFile();
    std::string code;
    try
    {
        code = AndroidManager::Instance().requestDefaultLanguage();
    }
    catch (const std::exception& error)
    {
        pv::Log::Warning(std::string("device check: the platform plug-in failed: ") + error.what());
    }
    if (!code.empty())
    {
        language.m_eLang = language.GetLanguageCode(code);
        language.m_strLanguageCode = code;
    }
}

// Takes the device's own values into CDefine. The facts are one text of up to six fields split at
// '|', in this order: package name, version name, version code, country, logger count, device id.
void CWebManager::CheckDevice()
{
    // The language is settled first and on its own, so a failing or empty facts text below does
    // not affect it.
    ApplyDeviceLanguage();
    std::string facts;
    try
    {
        facts = AndroidManager::Instance().requestCheckVersion();
    }
    catch (const std::exception& error)
    {
        pv::Log::Warning(std::string("device check: the platform plug-in failed: ") + error.what());
    }
    if (facts.empty())
    {
        return;
    }
    const std::vector<std::string> fields = SplitFacts(facts);
    // Gives null for a field the text does not have. A shorter facts text then updates its leading
    // values and leaves the rest alone: "a|1.2|12" sets the package and both versions but not the
    // country, logger count or device id.
    const auto field = [&fields](std::size_t i) -> const std::string*
    { return i < fields.size() ? &fields[i] : nullptr; };
    if (const std::string* package = field(0))
    {
        CDefine::SetPackageName(*package);
    }
    if (const std::string* name = field(1))
    {
        CDefine::SetCurrentVersionName(*name);
    }
    if (const std::string* versionCode = field(2))
    {
        if (const auto value = ReplyReader::ParseInt32(*versionCode))
            CDefine::SetCurrentVersionCode(*value);
        else
            pv::Log::Warning("device facts: version code \"" + *versionCode + "\" is not an integer; kept " +
                             std::to_string(CDefine::CURRENT_VERSION_CODE));
    }
    if (const std::string* country = field(3))
    {
        TakeCountry(*country, "device facts");
    }
    if (const std::string* logger = field(4))
    {
        if (const auto value = ReplyReader::ParseInt64(*logger))
            CDefine::lLogger = *value;
        else
            pv::Log::Warning("device facts: logger count \"" + *logger + "\" is not an integer; kept");
    }
    if (const std::string* deviceId = field(5))
    {
        // LoginForm sends the device id as the account's "id", so an empty one must not replace an
        // id that is already known.
        if (!deviceId->empty())
            CDefine::m_strDeviceID = *deviceId;
        else
            pv::Log::Warning("device facts: empty device id; kept");
    }
}

// Restores the stored user number and nickname, then sends the requests that are still needed. The
// login and user info tests are independent, so a start with neither number nor nickname sends
// both, followed by the version request.
void CWebManager::CheckLogin()
{
    const std::string storedSeq = CDefine::GetSettingText(CDefine::KEY_USER_SEQ);
    if (!storedSeq.empty())
    {
        const auto seq = ReplyReader::ParseInt64(storedSeq);
        // An unreadable text and a number of 0 or below end in the same branch. The number in
        // memory stays, and if that is 0 the login below is requested.
        if (seq && *seq > 0)
            CDefine::lUserSeq = *seq;
        else
            pv::Log::Warning("stored user number \"" + storedSeq.substr(0, 32) +
                             "\" is not a user number; kept " + std::to_string(CDefine::lUserSeq));
    }
    const std::string storedName =
        NameBound::Cut(CDefine::GetSettingText(CDefine::KEY_NAME), "stored nickname");
    if (!storedName.empty())
    {
        CDefine::strName = storedName;
    }
    // Commands for an account carry its secret: without one kept, the account logs in again for a new one.
    if (CDefine::lUserSeq == 0 || !AccountSecret::Has())
    {
        RequestLogin();
    }
    if (storedName.empty())
    {
        RequestUserInfo();
    }
    RequestVersion();
}

// ---------------------------------------------------------------------------------------------------------
// Requests
// ---------------------------------------------------------------------------------------------------------

WebForm CWebManager::LoginForm() const
{
    WebForm form;
    // No user number goes into this form; the device id stands for the account. The id, country
    // and language code are filled by CheckDevice, so it has to run before the login for the
    // device's values to be sent.
    form.AddField("cmd", "login")
        .AddField("id", CDefine::m_strDeviceID)
        .AddField("storetype", StoreTypeNumber())
        .AddField("country", CDefine::m_strCountry)
        .AddField("language", CSingleton<CLanguageControl>::Instance().m_strLanguageCode);
    return form;
}

void CWebManager::RequestLogin()
{
    StartSend(
        CDefine::ACCOUNT_URL, LoginForm(), [this](const std::string& data) { ResponseLogin(data); }, false,
        kProcessLogin, 0.0f);
}

void CWebManager::RequestUserInfo()
{
    SendUserInfo(0.0f);
}

// Shared by the first request, which has no delay, and by the resends from ResponseUserInfo, which
// wait kUserInfoResendDelay.
void CWebManager::SendUserInfo(float fDelay)
{
    WebForm form;
    // The fields are read here, when the request is queued. A delayed resend carries the values of
    // this moment, not those at the time it goes out.
    form.AddField("cmd", "userinfo")
        .AddField("userseq", CDefine::lUserSeq)
        .AddField("country", CDefine::m_strCountry)
        .AddField("deviceid", CDefine::m_strDeviceID)
        .AddField("version", std::int64_t{CDefine::CURRENT_VERSION_CODE})
        .AddField("storetype", StoreTypeNumber())
        .AddField("count", CDefine::lLogger.Get());
    AccountSecret::AddTo(form);
    StartSend(
        CDefine::ACCOUNT_URL, std::move(form), [this](const std::string& data) { ResponseUserInfo(data); },
        false, kProcessUserInfo, fDelay);
}

void CWebManager::RequestVersion()
{
    WebForm form;
    form.AddField("cmd", "version")
        .AddField("storetype", StoreTypeNumber())
        .AddField("version", std::int64_t{CDefine::CURRENT_VERSION_CODE});
    StartSend(
        CDefine::ACCOUNT_URL, std::move(form), [this](const std::string& data) { ResponseVersion(data); },
        false, kProcessVersion, 0.0f);
}

// Reports the logger count with the occasion in btType: 1 follows a successful login, 2 a
// successful user info reply, and 3 comes from UpdatePeriodicLogger.
void CWebManager::RequestLogger(std::uint8_t btType)
{
    WebForm form;
    form.AddField("cmd", "logger2")
        .AddField("userseq", CDefine::lUserSeq)
        .AddField("version", std::int64_t{CDefine::CURRENT_VERSION_CODE})
        .AddField("count", CDefine::lLogger.Get())
        .AddField("storetype", StoreTypeNumber())
        .AddField("type", std::int64_t{btType});
    AccountSecret::AddTo(form);
    // The type is added to the process number, so type 1 runs as kProcessLoggerBase + 1 and type 3
    // as kProcessLoggerBase + 3. Each type thus has a process number of its own.
    StartSend(
        CDefine::ACCOUNT_URL, std::move(form), [this](const std::string& data) { ResponseLogger(data); },
        false, kProcessLoggerBase + btType, 0.0f);
}

// ---------------------------------------------------------------------------------------------------------
// Replies
// ---------------------------------------------------------------------------------------------------------

void CWebManager::ResponseLogin(const std::string& data)
{
    const std::optional<ReplyReader> reply = ParseRecords(data, "login");
    if (!reply)
    {
        return;
    }
    // The reply is first collected in locals, and CDefine is changed after every check has passed.
    // The result starts at 0, so a reply without an ACCOUNT record takes the same path as a
    // refused login.
    std::int32_t result = 0;
    std::int64_t userSeq = 0;
    bool blocked = false;
    bool created = false;
    bool admin = false;
    std::optional<ReplyReader::Record> account;
    ForEachRecord(*reply,
                  [&](const ReplyReader::Record& record)
                  {
                      if (record.Section() != "ACCOUNT")
                          return;
                      account = record;
                      result = record.Int("iResultCode");
                      // The remaining fields are read from a successful record only; the account
                      // copy is already set here, whatever the result.
                      if (result != 1)
                          return;
                      userSeq = record.Int64("lUserSeq");
                      blocked = IsSet(record, "bUserBlock");
                      created = IsSet(record, "bNewAccount");
                      admin = IsSet(record, "iAdmin");
                  });
    if (result != 1)
    {
        RequestUserInfo();
        return;
    }
    // Leaves before anything is stored: a blocked account gets no user number or secret here, and
    // no follow-up request is sent.
    if (blocked)
    {
        pv::Log::Info("login: the account is blocked");
        return;
    }
    // Thrown ahead of the first assignment, so a number such as 0 leaves the old account intact.
    // The code that runs this reply handler has to deal with the exception.
    if (userSeq <= 0)
    {
        throw ReplyFormatError("login: user number " + std::to_string(userSeq) + " is not above 0");
    }
    CDefine::lUserSeq = userSeq;
    CDefine::bUserBlock = false;
    CDefine::bNewAccount = created;
    CDefine::bAdmin = admin;
    // Written to the settings as text, where CheckLogin reads it back on a later start.
    CDefine::SetSettingText(CDefine::KEY_USER_SEQ, std::to_string(userSeq));
    // The dereference is valid because the result can only be 1 after the account was assigned.
    // The secret must be taken before the two requests below, since both put the new user number
    // and the secret into their forms.
    AccountSecret::TakeFromAccountRecord(*account);
    RequestLogger(1);
    RequestUserInfo();
}

void CWebManager::ResponseUserInfo(const std::string& data)
{
    const std::optional<ReplyReader> reply = ParseRecords(data, "userinfo");
    if (!reply)
    {
        return;
    }
    std::int32_t result = 0;
    std::string nick;
    // Starts from the current country, so a reply without a USER_INFO record leads to no change.
    std::string country = CDefine::m_strCountry;
    bool blocked = false;
    ForEachRecord(*reply,
                  [&](const ReplyReader::Record& record)
                  {
                      // A record with a result code is read for that code alone, whatever its
                      // section. The account data must come in a separate USER_INFO record without
                      // that field.
                      if (record.Has("iResultCode"))
                      {
                          result = record.Int("iResultCode");
                      }
                      else if (record.Section() == "USER_INFO")
                      {
                          nick = NameBound::Cut(record.Text("strNick"), "userinfo reply");
                          country = record.Text("strCountry");
                          blocked = IsSet(record, "bUserBlock");
                      }
                  });
    // Tested ahead of the result, so a blocked account does not enter the resend loop.
    if (blocked)
    {
        pv::Log::Info("userinfo: the account is blocked");
        return;
    }
    if (result != 1)
    {
        // The counter holds the resends made so far. With a limit of 3, the first request and
        // three resends may fail; the fourth failing reply finds 3 and stops. Resetting to 0 gives
        // the next request its full number of resends.
        if (m_iUserInfoResends >= kUserInfoResendLimit)
        {
            pv::Log::Warning("userinfo: no success after " + std::to_string(m_iUserInfoResends) +
                             " resends; the next lobby asks again");
            m_iUserInfoResends = 0;
            return;
        }
        ++m_iUserInfoResends;
        SendUserInfo(kUserInfoResendDelay);
        return;
    }
    m_iUserInfoResends = 0;
    if (!nick.empty())
    {
        CDefine::strName = nick;
    }
    if (!country.empty())
    {
        TakeCountry(country, "userinfo");
    }
    // Saves the name in memory, which is the old one when the reply had no nickname. Once a name
    // is stored, CheckLogin no longer asks for user info on account of a missing name.
    CDefine::SetSettingText(CDefine::KEY_NAME, CDefine::strName);
    RequestLogger(2);
    AndroidManager::Instance().requestCheckApp();
}

void CWebManager::ResponseVersion(const std::string& data)
{
    const std::optional<ReplyReader> reply = ParseRecords(data, "version");
    if (!reply)
    {
        return;
    }
    std::string name;
    std::int32_t code = 0;
    ForEachRecord(*reply,
                  [&](const ReplyReader::Record& record)
                  {
                      // With several records the last one decides, for the name and the code
                      // alike.
                      name = record.Text("strVersionName");
                      code = record.Int("iVersionCode");
                  });
    CDefine::SetServerVersionName(name);
    m_iVersionCode = code;
    m_bVersionInfo = true;
    // Only a strictly higher server code counts: with 12 installed, 12 does nothing and 13 calls
    // the handler. The code and the flag are stored first, so the handler can already rely on
    // them. An unset handler is skipped.
    if (CDefine::GetCurrentVersionCode() < code && m_onNewerVersion)
    {
        m_onNewerVersion();
    }
}

void CWebManager::ResponseLogger(const std::string& data)
{
    const std::optional<ReplyReader> reply = ReplyReader::Parse(data);
    // Looks at the first record of the first member only, so both counts must be above 0 before
    // At(0).At(0) is used.
    if (!reply || reply->Count() == 0 || reply->At(0).Count() == 0)
    {
        pv::Log::Info("logger2 reply holds no record; ignored");
        return;
    }
    const std::int32_t result = reply->At(0).At(0).Int("iResultCode");
    // The value 2 is final: replies of 1, 2, 1 leave 2 in place, while before the first 2 each
    // reply replaces the last.
    if (CDefine::m_iLoggerResultCode != 2)
    {
        CDefine::m_iLoggerResultCode = result;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Periodic logger and identifiers
// ---------------------------------------------------------------------------------------------------------

void CWebManager::UpdatePeriodicLogger(float now)
{
    // The time is empty until the first call, which therefore passes at once. With a period of 60,
    // a call at 10 passes and the next one to pass is at 70 or later.
    if (m_fLoggerFired && now - *m_fLoggerFired < kLoggerPeriod)
    {
        return;
    }
    // The period starts anew even when the server time is not ready and nothing is sent; the next
    // attempt then comes one full period later.
    m_fLoggerFired = now;
    if (bReadyServerTime)
    {
        RequestLogger(3);
    }
}

std::int32_t CWebManager::guidToInt()
{
    // The last six hexadecimal digits of a random GUID are 24 random bits.
    static std::mt19937_64 generator(std::random_device{}());
    // The mask keeps the low 24 bits, giving 0 to 16777215, which fits a signed 32-bit integer
    // without becoming negative. The generator is static, so it is seeded once and successive
    // calls continue one series.
    return static_cast<std::int32_t>(generator() & 0xFFFFFFu);
}
