#pragma once

#include "server/storage/Storage.h"

namespace pv::server
{

/// The rows both stores read the same way: an account and a submission, column by column. Row is a row of
/// either engine (an SQLite statement on its row, a PostgreSQL result's row): Int(column), Text(column).
class StoredRows
{
public:
    /// The columns ReadAccount expects, in order.
    static constexpr const char* kAccountColumns =
        "user_seq, device_id, store_type, country, language, COALESCE(nick, ''), blocked, admin";
    /// The columns ReadSubmission expects, in order (flagged ones: the flag is not read).
    static constexpr const char* kSubmissionColumns =
        "id, user_seq, mode, week_key, score, timer, unscaled_timer, server_timer, platform, version, count, "
        "store_type, created_at";

    template <class Row>
    static Account ReadAccount(const Row& row)
    {
        Account a;
        a.userSeq = row.Int(0);
        a.deviceId = row.Text(1);
        a.storeType = static_cast<int>(row.Int(2));
        a.country = row.Text(3);
        a.language = row.Text(4);
        a.nick = row.Text(5);
        a.blocked = row.Int(6) != 0;
        a.admin = row.Int(7) != 0;
        return a;
    }

    template <class Row>
    static StoredSubmission ReadFlaggedSubmission(const Row& row)
    {
        StoredSubmission stored;
        stored.id = row.Int(0);
        Submission& s = stored.submission;
        s.userSeq = row.Int(1);
        s.mode = static_cast<int>(row.Int(2));
        s.weekKey = static_cast<std::int32_t>(row.Int(3));
        s.score = static_cast<std::int32_t>(row.Int(4));
        s.timer = static_cast<std::int32_t>(row.Int(5));
        s.unscaledTimer = static_cast<std::int32_t>(row.Int(6));
        s.serverTimer = row.Text(7);
        s.platform = static_cast<int>(row.Int(8));
        s.version = static_cast<int>(row.Int(9));
        s.count = row.Int(10);
        s.storeType = static_cast<int>(row.Int(11));
        s.flagged = true;
        s.atUnix = row.Int(12);
        return stored;
    }

    /// The entry of a row (user_seq, score, achieved).
    template <class Row>
    static BoardEntry ReadBoardEntry(const Row& row)
    {
        return {row.Int(0), static_cast<std::int32_t>(row.Int(1)), row.Int(2)};
    }
};

} // namespace pv::server
