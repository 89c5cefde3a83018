#pragma once

#include "server/app/Clock.h"
#include "server/app/Metrics.h"
#include "server/http/CommandReply.h"
#include "server/http/Form.h"
#include "server/http/RateLimit.h"
#include "server/ranking/RankingService.h"
#include "server/rules/NicknamePolicy.h"
#include "server/storage/Storage.h"

#include <string>
#include <string_view>
#include <variant>

namespace pv::server
{

/// Settings of the commands.
struct CommandSettings
{
    std::string versionName = "1.0.0"; ///< newest client version name ("version" reply)
    int versionCode = 1;               ///< newest client version code
    double userRate = 2.0;             ///< requests per second per account (0 = no limit)
    double userBurst = 20.0;           ///< requests an account may make at once
    bool allowUnsigned = false;        ///< accept commands for an account that carry no secret
};

/// Runs the commands of the command endpoint: parses and checks the form, checks that a command acting for
/// an account carries that account's secret, talks to storage and the rankings, and builds the reply.
/// Thread-safe.
class CommandHandler
{
public:
    /// Form field of the account secret in every command that acts for an account.
    static constexpr const char* kSecretField = "secret";
    /// Field of the "ACCOUNT" login record that carries a fresh secret.
    static constexpr const char* kSecretReplyField = "strSecret";

    /// userLimit counts commands per account (CommandSettings' rate is what it was made with); metrics
    /// receives the latency of storage writes. All must outlive the handler.
    CommandHandler(Storage& storage, RankingService& ranking, const ForbiddenNames& forbidden,
                   const Clock& clock, CommandSettings settings, RateLimit& userLimit, Metrics& metrics);

    /// Answers one posted form body; remote is the peer address (stored with reports).
    CommandReply Handle(std::string_view body, const std::string& remote);
    /// Answers the time endpoint: the server's wall clock as text.
    CommandReply ServerTime() const;

private:
    CommandReply Login(const Form& form);
    CommandReply UserInfo(const Form& form, const std::string& remote);
    CommandReply Version(const Form& form);
    CommandReply Logger(const Form& form, const std::string& remote);
    CommandReply Nickname(const Form& form, const std::string& remote);
    CommandReply InputRank(const Form& form, const std::string& remote);
    CommandReply Dispatch(const std::string& command, const Form& form, const std::string& remote);
    /// The account a command acts for once its secret and its rate limit were checked, or the refusal:
    /// 403 without the right secret, 404 without the account, 429 over the account's limit. Unsigned
    /// commands (when allowed) are limited per account and address, so they cannot spend the owner's limit.
    std::variant<Account, CommandReply> Authenticate(const Form& form, std::int64_t userSeq,
                                                     const std::string& remote);

    Storage& m_storage;
    RankingService& m_ranking;
    NicknamePolicy m_nicknames;
    const Clock& m_clock;
    CommandSettings m_settings;
    RateLimit& m_userLimiter;
    Metrics& m_metrics;
};

} // namespace pv::server
