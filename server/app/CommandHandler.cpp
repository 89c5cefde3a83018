/*
 * Turns the body of a command request into a reply. Handle parses the form and passes it to
 * Dispatch, which picks one handler by the "cmd" field; exceptions from a handler end up in Handle
 * as error replies. A handler first reads and checks its fields, then, when it acts for an
 * existing account, calls Authenticate, and only after that writes to the store or submits to the
 * ranking. Keep that order, so that a bad or refused request changes nothing. ServerTime stands
 * apart from this path and needs no form.
 */
#include "server/app/CommandHandler.h"

#include "server/app/AccountSecrets.h"
#include "server/app/Log.h"
#include "server/http/Gzip.h"
#include "server/http/ReplyBuilder.h"
#include "server/rules/Utf8.h"

#include <algorithm>
#include <limits>

namespace pv::server
{
namespace
{
// The 32-bit bounds go to Form::Integer as the accepted range; the later casts to int and
// std::int32_t rely on them to lose nothing.
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
// These limits count bytes, not characters, because they are compared with std::string::size(): 64
// bytes hold 64 ASCII letters but only 21 characters of three bytes each.
constexpr std::size_t kMaxDeviceId = 128;
constexpr std::size_t kMaxNickBytes = 64;
constexpr std::size_t kMaxServerTimer = 64;

std::string Num(std::int64_t v)
{
    return std::to_string(v);
}

/// Short codes (country, language): letters, digits, '-' and '_' only.
bool IsCode(const std::string& text, std::size_t maxLength)
{
    // An empty text passes, so callers that need a value must test for that themselves. Bytes
    // above 0x7F match none of the ranges, which keeps out every non-ASCII character.
    return text.size() <= maxLength && std::all_of(text.begin(), text.end(),
                                                   [](unsigned char c)
                                                   {
                                                       return (c >= 'A' && c <= 'Z') ||
                                                              (c >= 'a' && c <= 'z') ||
                                                              (c >= '0' && c <= '9') || c == '-' || c == '_';
                                                   });
}

/// Free text (device id, server timer): valid UTF-8 without control characters, which PostgreSQL would
/// refuse or (a NUL) cut short, so that both stores keep the same text.
bool IsPlainText(const std::string& text)
{
    // Works on decoded characters; a text that does not decode is refused by the first operand,
    // before the pointer-like access to its characters.
    const auto decoded = Utf8::Decode(text);
    return decoded &&
           std::none_of(decoded->begin(), decoded->end(), [](char32_t c) { return c < 0x20 || c == 0x7F; });
}

CommandReply Result(const char* section, int code)
{
    // One record with a section and a code. Nickname uses it for refusals by rule too, so the
    // client gets a code to act on and not an error reply.
    ReplyBuilder reply;
    reply.Add({{"strSection", section}, {"iResultCode", Num(code)}});
    return CommandReply::Records(reply);
}

CommandReply BadField(const char* name)
{
    // Handlers test their fields one after another and return at the first failure, so a request
    // with several bad fields names only the first one tested.
    return CommandReply::Error(400, std::string("bad field ") + name);
}

std::int64_t UnixNow(const Clock& clock)
{
    // The cast drops the fraction: 1.9 seconds after the epoch gives 1. Reading the injected clock
    // lets a ManualClock decide the time that is stored.
    return std::chrono::duration_cast<std::chrono::seconds>(clock.Now().time_since_epoch()).count();
}
} // namespace

CommandHandler::CommandHandler(Storage& storage, RankingService& ranking, const ForbiddenNames& forbidden,
                               const Clock& clock, CommandSettings settings, RateLimit& userLimit,
                               Metrics& metrics)
    : m_storage(storage), m_ranking(ranking), m_nicknames(forbidden), m_clock(clock), m_settings(settings),
      m_userLimiter(userLimit), m_metrics(metrics)
{
}

CommandReply CommandHandler::Handle(std::string_view body, const std::string& remote)
{
    const auto form = Form::Parse(body);
    if (!form)
        return CommandReply::Error(400, "malformed form");
    // Copied out before the try block, so that both catch blocks can still name the command in the
    // log.
    const std::string command = form->Text("cmd");
    CommandReply reply;
    try
    {
        reply = Dispatch(command, *form, remote);
    }
    catch (const StorageError& e)
    {
        // The detail of the failure goes to the log only; the client gets a fixed text. A busy
        // store answers 503, which tells the client that the trouble is temporary, any other
        // storage failure 500.
        Log::Write("storage error cmd=" + Log::Quote(command) + " error=" + Log::Quote(e.what()));
        reply = CommandReply::Error(e.Busy() ? 503 : 500, e.Busy() ? "storage busy" : "storage failure");
    }
    catch (const std::exception& e)
    {
        Log::Write("internal error cmd=" + Log::Quote(command) + " error=" + Log::Quote(e.what()));
        reply = CommandReply::Error(500, "internal error");
    }
    // Set after the try block so that error replies carry the command as well, an unknown one
    // included.
    reply.command = command;
    return reply;
}

CommandReply CommandHandler::Dispatch(const std::string& command, const Form& form, const std::string& remote)
{
    // Names are compared exactly, so "Login" is an unknown command.
    if (command == "login")
        return Login(form);
    if (command == "userinfo")
        return UserInfo(form, remote);
    if (command == "version")
        return Version(form);
    if (command == "logger2")
        return Logger(form, remote);
    if (command == "nickname")
        return Nickname(form, remote);
    if (command == "inputrank")
        return InputRank(form, remote);
    return CommandReply::Error(400, command.empty() ? "missing cmd" : "unknown command");
}

std::variant<Account, CommandReply> CommandHandler::Authenticate(const Form& form, std::int64_t userSeq,
                                                                 const std::string& remote)
{
    // An empty secret field counts as no secret at all, and then passes only where the settings
    // allow unsigned commands.
    const std::string* secret = form.Find(kSecretField);
    const bool hasSecret = secret && !secret->empty();
    if (!hasSecret && !m_settings.allowUnsigned)
        return CommandReply::Error(403, "account secret missing");
    std::optional<Account> account;
    if (hasSecret)
    {
        // The store is given the hash, never the secret itself. When it finds no account,
        // secretMatches is not looked at and the request falls through to the 404 below.
        AccountCheck check = m_storage.CheckAccount(userSeq, AccountSecrets::Hash(*secret));
        if (check.account && !check.secretMatches)
            return CommandReply::Error(403, "account secret wrong");
        account = std::move(check.account);
    }
    else
    {
        account = m_storage.FindAccount(userSeq);
    }
    if (!account)
        return CommandReply::Error(404, "no such account");
    // Account 42 is counted as "a42" with a secret, and as "u42@" plus the remote address without
    // one. Unsigned requests thus cannot use up the allowance of the caller who holds the secret.
    // The limiter comes last, so that only accounts that exist get a key.
    const std::string key = hasSecret ? "a" + Num(userSeq) : "u" + Num(userSeq) + "@" + remote;
    if (!m_userLimiter.Allow(key))
        return CommandReply::Error(429, "account rate limit");
    return std::move(*account);
}

CommandReply CommandHandler::Login(const Form& form)
{
    const std::string deviceId = form.Text("id");
    const std::string country = form.Text("country");
    const std::string language = form.Text("language");
    const auto storeType = form.Integer("storetype", 0, 255);
    if (deviceId.empty() || deviceId.size() > kMaxDeviceId || !IsPlainText(deviceId))
        return BadField("id");
    if (!storeType)
        return BadField("storetype");
    if (!IsCode(country, 8))
        return BadField("country");
    if (!IsCode(language, 16))
        return BadField("language");
    // Made only once every field has passed. If no random bytes can be had this throws, and Handle
    // answers 500 before the store is touched.
    const std::string secret = AccountSecrets::Generate();
    // The store receives only the hash, so the reply below is the one place the plain secret can
    // be had from; it cannot be looked up again later.
    const LoginOutcome outcome = m_metrics.TimeCommit(
        [&]
        {
            return m_storage.Login(deviceId, static_cast<int>(*storeType), country, language,
                                   AccountSecrets::Hash(secret));
        });
    ReplyBuilder reply;
    // A blocked account still logs in; the block is reported in bUserBlock, not turned into a
    // refusal.
    reply.Add({{"strSection", "ACCOUNT"},
               {"iResultCode", "1"},
               {"lUserSeq", Num(outcome.account.userSeq)},
               {"bUserBlock", outcome.account.blocked ? "1" : "0"},
               {"bNewAccount", outcome.created ? "1" : "0"},
               {"iAdmin", outcome.account.admin ? "1" : "0"},
               {kSecretReplyField, secret}});
    return CommandReply::Records(reply);
}

CommandReply CommandHandler::UserInfo(const Form& form, const std::string& remote)
{
    // Zero is let through as "no account yet"; the handler answers it below without
    // authentication.
    const auto userSeq = form.Integer("userseq", 0, kInt64Max);
    if (!userSeq)
        return BadField("userseq");
    ReplyBuilder reply;
    if (*userSeq == 0)
    {
        // A first start asks before it has an account: succeed with nothing to tell.
        reply.Add({{"strSection", "RESULT"}, {"iResultCode", "1"}});
        // Same second member with the same fields as the reply for a real account, only empty, so
        // the client can read both in one way.
        reply.BeginMember().Add(
            {{"strSection", "USER_INFO"}, {"strNick", ""}, {"strCountry", ""}, {"bUserBlock", "0"}});
        return CommandReply::Records(reply);
    }
    // Not const, because a refusal is moved out of the variant.
    auto caller = Authenticate(form, *userSeq, remote);
    if (auto* refusal = std::get_if<CommandReply>(&caller))
        return std::move(*refusal);
    const Account& account = std::get<Account>(caller);
    reply.Add({{"strSection", "RESULT"}, {"iResultCode", "1"}});
    reply.BeginMember().Add({{"strSection", "USER_INFO"},
                             {"strNick", account.nick},
                             {"strCountry", account.country},
                             {"bUserBlock", account.blocked ? "1" : "0"}});
    return CommandReply::Records(reply);
}

CommandReply CommandHandler::Version(const Form&)
{
    ReplyBuilder reply;
    reply.Add({{"strSection", "VERSION"},
               {"iResultCode", "1"},
               {"strVersionName", m_settings.versionName},
               {"iVersionCode", Num(m_settings.versionCode)}});
    return CommandReply::Records(reply);
}

CommandReply CommandHandler::Logger(const Form& form, const std::string& remote)
{
    // All fields are read first and then tested in a fixed order; nothing is dereferenced before
    // its test.
    const auto userSeq = form.Integer("userseq", 0, kInt64Max);
    const auto type = form.Integer("type", 1, 3);
    const auto version = form.Integer("version", kInt32Min, kInt32Max);
    const auto count = form.Integer("count", kInt64Min, kInt64Max);
    const auto storeType = form.Integer("storetype", 0, 255);
    if (!userSeq)
        return BadField("userseq");
    if (!type)
        return BadField("type");
    if (!version)
        return BadField("version");
    if (!count)
        return BadField("count");
    if (!storeType)
        return BadField("storetype");
    // User number 0 logs without an account, so there is nobody to authenticate.
    if (*userSeq != 0)
    {
        auto caller = Authenticate(form, *userSeq, remote);
        if (auto* refusal = std::get_if<CommandReply>(&caller))
            return std::move(*refusal);
    }
    // The values are positional and several are plain integers: swapping two of them can still
    // compile and would store them in the wrong fields. The casts are needed because braces refuse
    // narrowing.
    const LogEntry entry{*userSeq,        static_cast<int>(*type),      static_cast<int>(*version),
                         *count,          static_cast<int>(*storeType), remote,
                         UnixNow(m_clock)};
    m_metrics.TimeCommit([&] { m_storage.AddLog(entry); });
    return Result("LOGGER", 1);
}

CommandReply CommandHandler::Nickname(const Form& form, const std::string& remote)
{
    // Starts at 1, unlike the other commands, since a name needs an account to belong to.
    const auto userSeq = form.Integer("userseq", 1, kInt64Max);
    // Find tells an absent field, which is a bad request, from an empty name, which goes on to the
    // nickname check and gets its code.
    const std::string* nick = form.Find("nick");
    if (!userSeq)
        return BadField("userseq");
    if (!nick)
        return BadField("nick");
    auto caller = Authenticate(form, *userSeq, remote);
    if (auto* refusal = std::get_if<CommandReply>(&caller))
        return std::move(*refusal);
    const Account& account = std::get<Account>(caller);
    // Tested before the existing name, so a blocked account that has a name is told about the
    // block.
    if (account.blocked)
        return Result("NICKNAME", kNicknameBlocked);
    if (!account.nick.empty())
        return Result("NICKNAME", kNicknameHasName);
    // An overlong name gets the invalid code without being run through the policy.
    const int check = nick->size() > kMaxNickBytes ? int(kNicknameInvalid) : m_nicknames.Check(*nick);
    if (check != kNicknameAccepted)
        return Result("NICKNAME", check);
    // The account read above may be out of date by now, as another request can name it or take the
    // same name in between. The outcome reported by the store is therefore the one that counts.
    const NicknameOutcome outcome = m_metrics.TimeCommit(
        [&]
        {
            return m_storage.SetNickname(*userSeq, *nick, NicknamePolicy::UniqueKey(*nick),
                                         m_nicknames.Skeleton(*nick));
        });
    switch (outcome)
    {
    case NicknameOutcome::Stored:
        // Only a stored name changes the account, so only this case tells the ranking.
        m_ranking.OnAccountChanged(*userSeq);
        return Result("NICKNAME", kNicknameAccepted);
    case NicknameOutcome::Taken:
        return Result("NICKNAME", kNicknameTaken);
    case NicknameOutcome::AlreadyNamed:
        return Result("NICKNAME", kNicknameHasName);
    case NicknameOutcome::LookAlike:
        return Result("NICKNAME", kNicknameLookAlike);
    case NicknameOutcome::NoAccount:
        break;
    }
    // Reached when the account was found by Authenticate but is gone at the time of the write.
    return CommandReply::Error(404, "no such account");
}

CommandReply CommandHandler::InputRank(const Form& form, const std::string& remote)
{
    const auto userSeq = form.Integer("userseq", 0, kInt64Max);
    const auto mode = form.Integer("modetype", 0, 1);
    const auto score = form.Integer("score", kInt32Min, kInt32Max);
    const auto weekKey = form.Integer("weekkey", kInt32Min, kInt32Max);
    if (!userSeq)
        return BadField("userseq");
    if (!mode)
        return BadField("modetype");
    if (!score)
        return BadField("score");
    if (!weekKey)
        return BadField("weekkey");
    // Optional fields: absent reads as 0 or empty, present must be well-formed.
    const auto optional = [&](const char* name, std::int64_t min,
                              std::int64_t max) -> std::optional<std::int64_t>
    {
        // Gives a present 0, not an empty optional, which is kept for malformed values:
        // "platform=" reads as 0, while "platform=300" lies outside 0 to 255 and ends as a bad
        // field.
        if (!form.Find(name) || form.Find(name)->empty())
            return 0;
        return form.Integer(name, min, max);
    };
    const auto timer = optional("timer", kInt32Min, kInt32Max);
    const auto unscaled = optional("unscaledtimer", kInt32Min, kInt32Max);
    const auto platform = optional("platform", 0, 255);
    const auto version = optional("version", kInt32Min, kInt32Max);
    const auto count = optional("count", kInt64Min, kInt64Max);
    const auto storeType = optional("storetype", 0, 255);
    const std::string serverTimer = form.Text("servertimer");
    if (!timer)
        return BadField("timer");
    if (!unscaled)
        return BadField("unscaledtimer");
    if (!platform)
        return BadField("platform");
    if (!version)
        return BadField("version");
    if (!count)
        return BadField("count");
    if (!storeType)
        return BadField("storetype");
    if (serverTimer.size() > kMaxServerTimer || !IsPlainText(serverTimer))
        return BadField("servertimer");

    Submission s;
    s.userSeq = *userSeq;
    s.mode = static_cast<int>(*mode);
    s.weekKey = static_cast<std::int32_t>(*weekKey);
    s.score = static_cast<std::int32_t>(*score);
    s.timer = static_cast<std::int32_t>(*timer);
    s.unscaledTimer = static_cast<std::int32_t>(*unscaled);
    s.serverTimer = serverTimer;
    s.platform = static_cast<int>(*platform);
    s.version = static_cast<int>(*version);
    s.count = *count;
    s.storeType = static_cast<int>(*storeType);
    // The moment comes from the server's clock; the timers sent by the client are only passed
    // along.
    s.atUnix = UnixNow(m_clock);
    bool active = false; // a player without an account (user number 0) only reads the lists
    if (s.userSeq > 0)
    {
        auto caller = Authenticate(form, s.userSeq, remote);
        if (auto* refusal = std::get_if<CommandReply>(&caller))
            return std::move(*refusal);
        // A blocked account is not refused: it goes on with active false, just like a player
        // without an account.
        active = !std::get<Account>(caller).blocked;
    }
    // The fate only chooses the note; for any fate other than these two the reply keeps the note
    // it came with.
    auto [fate, reply] = m_ranking.Submit(s, active);
    if (fate == SubmissionFate::Flagged)
        reply.note = "flagged";
    else if (fate == SubmissionFate::Counted)
        reply.note = "counted";
    return reply;
}

CommandReply CommandHandler::ServerTime() const
{
    // Uses the ranking's own calendar, so the time told to clients and the ranking follow the same
    // one.
    CommandReply reply =
        CommandReply::Compressed(Gzip::Compress(m_ranking.Calendar().WallClockText(m_clock.Now())), 1);
    // Handle is not involved here, so the command name has to be set by hand.
    reply.command = "servertime";
    return reply;
}

} // namespace pv::server
