/*
 * Runs one operator command against the database and turns its outcome into text and an exit
 * status. Run opens the storage, picks a helper by the first argument and hands it the whole
 * argument list, so index 0 is still the command name there. Each helper checks its own arguments
 * before it touches the storage. Status 0 means done, 1 a missing account or an exception, 2 wrong
 * usage.
 */
#include "server/app/AdminCommand.h"

#include "server/app/Clock.h"
#include "server/ranking/RankingCalendar.h"
#include "server/storage/Storage.h"

#include <charconv>
#include <unordered_map>

namespace pv::server
{
namespace
{
// Accepts the text only if the number uses all of it and fits 64 bits: "12" gives 12, while "",
// "12x" and " 12" give nullopt.
std::optional<std::int64_t> ToInteger(const std::string& text)
{
    std::int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

int Block(Storage& storage, const std::vector<std::string>& args, bool blocked, std::ostream& out,
          std::ostream& err)
{
    const auto userSeq = args.size() == 2 ? ToInteger(args[1]) : std::nullopt;
    if (!userSeq || *userSeq <= 0)
    {
        err << "usage: admin " << args[0] << " USERSEQ\n";
        return 2;
    }
    if (!storage.SetBlocked(*userSeq, blocked))
    {
        err << "no account " << *userSeq << "\n";
        return 1;
    }
    out << (blocked ? "blocked " : "unblocked ") << *userSeq << "\n";
    return 0;
}

int Top(Storage& storage, const ServerConfig& config, const std::vector<std::string>& args, std::ostream& out,
        std::ostream& err)
{
    // -1 stands for a missing or unreadable mode, so both end in the usage text below.
    std::int64_t modeNumber = -1;
    if (args.size() >= 2)
        modeNumber = ToInteger(args[1]).value_or(-1);
    const std::string which = args.size() >= 3 ? args[2] : "this";
    if ((modeNumber != 0 && modeNumber != 1) || args.size() > 3 ||
        (which != "this" && which != "last" && which != "all"))
    {
        err << "usage: admin top MODE [this|last|all]   (MODE 0 Challenge, 1 Time Attack)\n";
        return 2;
    }
    const RankingCalendar calendar(config.clockZone);
    const auto now = SystemClock().Now();
    // One key selects the board: a fixed one for all time, otherwise the week key that the
    // configured time zone gives for this moment.
    const std::int32_t board = which == "all"    ? kAllTimeBoard
                               : which == "last" ? calendar.PreviousWeekKeyAt(now)
                                                 : calendar.WeekKeyAt(now);
    const auto rows = storage.TopOfBoard(static_cast<int>(modeNumber), board, config.ranking.topN);
    std::vector<std::int64_t> ids;
    for (const auto& r : rows)
        ids.push_back(r.userSeq);
    // Indexed by user number because the output follows the order of the rows, not that of the
    // accounts.
    std::unordered_map<std::int64_t, Account> accounts;
    for (auto& a : storage.FindAccounts(ids))
        accounts.emplace(a.userSeq, std::move(a));
    out << "mode " << modeNumber << " board "
        << (board == kAllTimeBoard ? std::string("all-time") : std::to_string(board))
        << "\nrank\tuserseq\tscore\tcountry\tnick\n";
    int rank = 0;
    for (const auto& r : rows)
    {
        // A row whose account is not found is still printed, with country and nick empty. Ranks
        // count rows, so equal scores get different ranks.
        const auto it = accounts.find(r.userSeq);
        out << ++rank << '\t' << r.userSeq << '\t' << r.score << '\t'
            << (it == accounts.end() ? "" : it->second.country) << '\t'
            << (it == accounts.end() ? "" : it->second.nick) << '\n';
    }
    return 0;
}

int Flagged(Storage& storage, const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // The default of 100 applies only when the argument is absent; an unreadable one gives nullopt
    // and the usage text.
    const auto limit = args.size() >= 2 ? ToInteger(args[1]) : std::optional<std::int64_t>(100);
    if (!limit || *limit <= 0 || args.size() > 2)
    {
        err << "usage: admin flagged [LIMIT]\n";
        return 2;
    }
    out << "id\tuserseq\tmode\tweek\tscore\ttimer\tunscaled\tservertimer\tat\n";
    for (const auto& f : storage.FlaggedSubmissions(static_cast<std::size_t>(*limit)))
    {
        const Submission& s = f.submission;
        out << f.id << '\t' << s.userSeq << '\t' << s.mode << '\t' << s.weekKey << '\t' << s.score << '\t'
            << s.timer << '\t' << s.unscaledTimer << '\t' << s.serverTimer << '\t' << s.atUnix << '\n';
    }
    return 0;
}
} // namespace

int AdminCommand::Run(const ServerConfig& config, std::ostream& out, std::ostream& err)
{
    const auto& args = config.adminArgs;
    if (args.empty())
    {
        err << ServerConfig::Usage();
        return 2;
    }
    try
    {
        // Opened before the command name is looked at, so even an unknown command ends with status
        // 1 if the database cannot be opened.
        const auto storage = OpenStorage(config.database, 1);
        if (args[0] == "block" || args[0] == "unblock")
            return Block(*storage, args, args[0] == "block", out, err);
        if (args[0] == "top")
            return Top(*storage, config, args, out, err);
        if (args[0] == "flagged")
            return Flagged(*storage, args, out, err);
        err << "unknown admin command '" << args[0] << "'\n" << ServerConfig::Usage();
        return 2;
    }
    catch (const std::exception& e)
    {
        err << "error: " << e.what() << "\n";
        return 1;
    }
}

} // namespace pv::server
