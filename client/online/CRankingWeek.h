#pragma once
// The week-key rule of the ranking replies, the one implementation that every reader of an "inputrank"
// reply applies to its "USERRANKDATA" record: the lobby's weekly panels, the ranking popup and the score
// keeper. The stored bests belong to the week stored under "weekkey"; a reply naming another week stores the
// new key and clears both modes' bests and times.
//
// Two guards keep a new week's best safe: "Weekly" must be a plain decimal 32-bit integer (anything else is
// logged and changes nothing), and a reply that names a week this run has already replaced is stale (it was
// answered before the boundary and arrived late) and is ignored, so replies that cross near a week boundary
// never flip the key back and wipe what the new week stored.

#include "client/online/ReplyReader.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string_view>

class CRankingWeek
{
public:
    /// What the rule did with one reply.
    enum class EWeekCheck
    {
        Same,       ///< the reply names the stored week: nothing changed
        NewWeek,    ///< another week: the key was stored and both modes' bests cleared
        Stale,      ///< a week this run has already replaced: ignored
        Unreadable, ///< "Weekly" is not a decimal 32-bit integer: ignored (logged)
    };

    /// Applies the rule to the "Weekly" text of a "USERRANKDATA" record.
    static EWeekCheck Apply(std::string_view weekly);
    /// Applies the rule to a "USERRANKDATA" record.
    static EWeekCheck Apply(const ReplyReader::Record& record) { return Apply(record.Text("Weekly")); }

    /// "Weekly" read strictly: an optional minus sign and decimal digits only, fitting 32 bits.
    static std::optional<std::int32_t> ReadWeekly(std::string_view weekly);
    /// True when a reply naming this key is stale: the key was the stored one when this run replaced it.
    static bool IsReplaced(std::int32_t key) { return s_replaced.contains(key); }
    /// Sets both modes' stored bests and times back: the three numbers to 0, the server timer to "".
    static void ClearStoredBests();
    /// Forgets the weeks replaced so far (as at the start of a run).
    static void ResetRun() { s_replaced.clear(); }

private:
    static inline std::set<std::int32_t> s_replaced;
};
