#pragma once

#include "server/app/Clock.h"
#include "server/http/CommandReply.h"
#include "server/http/Form.h"
#include "server/http/RateLimiter.h"
#include "server/ranking/RankingService.h"
#include "server/rules/NicknamePolicy.h"
#include "server/storage/Storage.h"

#include <string>
#include <string_view>

namespace pv::server
{

/// Settings of the commands.
struct CommandSettings
{
    std::string versionName = "1.0.0"; ///< newest client version name ("version" reply)
    int versionCode = 1;               ///< newest client version code
    double userRate = 2.0;             ///< requests per second per user number (0 = no limit)
    double userBurst = 20.0;           ///< requests a user may make at once
};

/// Runs the commands of the command endpoint: parses and checks the form, talks to storage and the
/// rankings, and builds the reply. Thread-safe.
class CommandHandler
{
public:
    CommandHandler(Storage& storage, RankingService& ranking, const ForbiddenNames& forbidden,
                   const Clock& clock, CommandSettings settings);

    /// Answers one posted form body; remote is the peer address (stored with reports).
    CommandReply Handle(std::string_view body, const std::string& remote);
    /// Answers the time endpoint: the server's wall clock as text.
    CommandReply ServerTime() const;

private:
    CommandReply Login(const Form& form);
    CommandReply UserInfo(const Form& form);
    CommandReply Version(const Form& form);
    CommandReply Logger(const Form& form, const std::string& remote);
    CommandReply Nickname(const Form& form);
    CommandReply InputRank(const Form& form);
    CommandReply Dispatch(const std::string& command, const Form& form, const std::string& remote);

    Storage& m_storage;
    RankingService& m_ranking;
    NicknamePolicy m_nicknames;
    const Clock& m_clock;
    CommandSettings m_settings;
    RateLimiter m_userLimiter;
};

} // namespace pv::server
