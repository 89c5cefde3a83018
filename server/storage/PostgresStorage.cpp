/*
 * Keeps accounts, nicknames, logs, submissions and best scores in PostgreSQL, for servers that may
 * share one database. The constructor fills the pool and migrates the schema; after that, methods
 * borrow a connection through Lend, run their statements and turn the rows into plain structures.
 * Where several statements belong together they run in a transaction, and leaving before Commit
 * stores nothing. Races between servers are settled in the database, by row locks, unique indexes
 * and ON CONFLICT. Storing a nickname or a block also appends to account_events, which a reader
 * can follow by id.
 */
#include "server/storage/PostgresStorage.h"

#include "server/storage/PostgresConnection.h"
#include "server/storage/StoredRows.h"

#include <algorithm>
#include <chrono>

namespace pv::server
{
namespace
{
/// Schema steps; step i brings the schema from version i to i + 1. Never edit a released step: append.
constexpr const char* kMigrations[] = {
    R"sql(
CREATE TABLE accounts(
    user_seq BIGSERIAL PRIMARY KEY,
    device_id TEXT NOT NULL UNIQUE,
    store_type INTEGER NOT NULL DEFAULT 0,
    country TEXT NOT NULL DEFAULT '',
    language TEXT NOT NULL DEFAULT '',
    nick TEXT,
    nick_key TEXT UNIQUE,
    blocked SMALLINT NOT NULL DEFAULT 0,
    admin SMALLINT NOT NULL DEFAULT 0,
    created_at BIGINT NOT NULL DEFAULT 0);
CREATE TABLE account_events(
    id BIGSERIAL PRIMARY KEY,
    user_seq BIGINT NOT NULL,
    created_at BIGINT NOT NULL);
CREATE TABLE logs(
    id BIGSERIAL PRIMARY KEY,
    user_seq BIGINT NOT NULL,
    type INTEGER NOT NULL,
    version INTEGER NOT NULL,
    count BIGINT NOT NULL,
    store_type INTEGER NOT NULL,
    remote TEXT NOT NULL,
    created_at BIGINT NOT NULL);
CREATE TABLE submissions(
    id BIGSERIAL PRIMARY KEY,
    user_seq BIGINT NOT NULL,
    mode INTEGER NOT NULL,
    week_key INTEGER NOT NULL,
    score INTEGER NOT NULL,
    timer INTEGER NOT NULL,
    unscaled_timer INTEGER NOT NULL,
    server_timer TEXT NOT NULL,
    platform INTEGER NOT NULL,
    version INTEGER NOT NULL,
    count BIGINT NOT NULL,
    store_type INTEGER NOT NULL,
    flagged SMALLINT NOT NULL,
    created_at BIGINT NOT NULL);
CREATE INDEX submissions_flagged ON submissions(flagged, id);
CREATE TABLE bests(
    mode INTEGER NOT NULL,
    board INTEGER NOT NULL,
    user_seq BIGINT NOT NULL,
    score INTEGER NOT NULL,
    achieved BIGINT NOT NULL,
    PRIMARY KEY(mode, board, user_seq));
)sql",
    R"sql(
CREATE TABLE account_secrets(
    id BIGSERIAL PRIMARY KEY,
    user_seq BIGINT NOT NULL,
    secret_hash TEXT NOT NULL,
    created_at BIGINT NOT NULL);
CREATE INDEX account_secrets_user ON account_secrets(user_seq, secret_hash);
)sql",
    R"sql(
CREATE TABLE name_keys(version INTEGER NOT NULL);
INSERT INTO name_keys(version) VALUES(1);
)sql",
    R"sql(
ALTER TABLE accounts ADD COLUMN nick_skeleton TEXT;
CREATE UNIQUE INDEX accounts_nick_skeleton ON accounts(nick_skeleton) WHERE nick_skeleton <> '';
CREATE INDEX bests_rank ON bests(mode, board, score DESC, achieved, user_seq);
CREATE TABLE user_numbers(last BIGINT NOT NULL);
INSERT INTO user_numbers(last) SELECT COALESCE(MAX(user_seq), 0) FROM accounts;
)sql",
};

// Servers exclude each other only when they ask for the same number, so it must not differ between
// releases.
constexpr std::int64_t kMigrationLock = 0x50565356; // advisory lock held while the schema is migrated

std::string Str(std::int64_t v)
{
    return std::to_string(v);
}

/// A PostgreSQL array literal of integers: {1,2,3}.
template <class Integers>
std::string ArrayLiteral(const Integers& values)
{
    std::string list = "{";
    // The brace makes the list one character long, so a comma goes only before the second and
    // later values: 4 and 7 give "{4,7}". No values give "{}", an empty array.
    for (const auto value : values)
        list += (list.size() > 1 ? "," : "") + Str(value);
    return list + "}";
}

std::int64_t NowUnix()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::optional<Account> SelectAccount(PostgresConnection& c, std::int64_t userSeq)
{
    static const std::string sql =
        std::string("SELECT ") + StoredRows::kAccountColumns + " FROM accounts WHERE user_seq = $1";
    const auto r = c.Exec(sql.c_str(), {userSeq});
    if (r.Rows() == 0)
        return std::nullopt;
    return StoredRows::ReadAccount(r.At(0));
}

/// Adds a secret to an account and forgets all but the newest kSecretsKept.
void AddSecret(PostgresConnection& c, std::int64_t userSeq, const std::string& secretHash)
{
    c.Exec("INSERT INTO account_secrets(user_seq, secret_hash, created_at) VALUES($1, $2, $3)",
           {userSeq, secretHash, NowUnix()});
    // Runs after the insert, so the new secret counts among those kept. Ordering by id rather than
    // created_at separates secrets added within the same second.
    c.Exec("DELETE FROM account_secrets WHERE user_seq = $1 AND id NOT IN "
           "(SELECT id FROM account_secrets WHERE user_seq = $1 ORDER BY id DESC LIMIT $2)",
           {userSeq, kSecretsKept});
}

// Called inside the caller's transaction, so that the event becomes visible together with the
// change it reports, or not at all.
void InsertEvent(PostgresConnection& c, std::int64_t userSeq)
{
    c.Exec("INSERT INTO account_events(user_seq, created_at) VALUES($1, $2)", {userSeq, NowUnix()});
}
} // namespace

PostgresStorage::PostgresStorage(const std::string& uri, int connections) : m_uri(uri)
{
    // An unreachable database makes this throw, so no storage object exists without its
    // connections. Migrate borrows from the pool and therefore comes second.
    m_pool.Fill(connections, [&uri] { return std::make_unique<PostgresConnection>(uri); });
    Migrate();
}

PostgresStorage::~PostgresStorage() = default;

PostgresStorage::Lease PostgresStorage::Lend()
{
    // EnsureOpen looks at libpq's local status and costs no round trip. A break that libpq has not
    // noticed yet shows up at the first statement instead, as a transient StorageError.
    Lease lease = m_pool.Lend();
    if (!lease->EnsureOpen())
        throw StorageError("PostgreSQL connection lost", true); // the lease gives it back, to try again later
    return lease;
}

void PostgresStorage::Migrate()
{
    auto c = Lend();
    PostgresTransaction tx(*c);
    // Taken before anything is read or created, so a second server waits here and then sees the
    // version the first one committed. PostgreSQL releases the lock when the transaction ends, so
    // there is no unlock.
    c->Exec("SELECT pg_advisory_xact_lock($1)", {kMigrationLock});
    c->Exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
    std::int64_t version = 0;
    if (const auto r = c->Exec("SELECT version FROM schema_version"); r.Rows() > 0)
        version = r.Int(0, 0);
    else
        c->Exec("INSERT INTO schema_version(version) VALUES(0)");
    const auto target = static_cast<std::int64_t>(std::size(kMigrations));
    // A schema from a later release may have changed in ways this code does not know. The error is
    // marked as not worth a retry.
    if (version > target)
        throw StorageError("database schema " + Str(version) + " is newer than this server", false);
    // The version doubles as the index of the next step: a database at version 2 with four steps
    // runs kMigrations[2] and kMigrations[3]. Schema changes are transactional in PostgreSQL, so a
    // failing step leaves both the old tables and the old version number.
    for (; version < target; ++version)
        c->ExecScript(kMigrations[version]);
    c->Exec("UPDATE schema_version SET version = $1", {target});
    tx.Commit();
}

std::optional<LoginOutcome> PostgresStorage::TryLogin(PostgresConnection& c, const std::string& deviceId,
                                                      int storeType, const std::string& country,
                                                      const std::string& language,
                                                      const std::string& secretHash)
{
    PostgresTransaction tx(c);
    LoginOutcome outcome;
    std::int64_t userSeq = 0;
    // Finds the account, refreshes it and locks its row in one statement. An empty country or
    // language keeps the stored value, and store_type is written only when the account is created.
    const auto updated = c.Exec(
        "UPDATE accounts SET country = CASE WHEN $2 = '' THEN country ELSE $2 END, "
        "language = CASE WHEN $3 = '' THEN language ELSE $3 END WHERE device_id = $1 RETURNING user_seq",
        {deviceId, country, language});
    if (updated.Rows() > 0)
        userSeq = updated.Int(0, 0);
    else
    {
        // A new account takes the next number from a counter row, not from a sequence: the row lock makes
        // creators wait for each other and a rolled-back creation gives its number back, so numbers stay
        // consecutive (a sequence loses one to every login that finds its account already there).
        const auto number = c.Exec("UPDATE user_numbers SET last = last + 1 RETURNING last");
        userSeq = number.Int(0, 0);
        const auto inserted =
            c.Exec("INSERT INTO accounts(user_seq, device_id, store_type, country, language, created_at) "
                   "VALUES($1, $2, $3, $4, $5, $6) ON CONFLICT (device_id) DO NOTHING RETURNING user_seq",
                   {userSeq, deviceId, storeType, country, language, NowUnix()});
        if (inserted.Rows() == 0)
            return std::nullopt; // created by another server meanwhile: roll back (the number too), look
                                 // again
        outcome.created = true;
    }
    if (!secretHash.empty())
        AddSecret(c, userSeq, secretHash);
    // The row was updated or inserted in this same transaction, so the lookup finds it and the
    // optional can be dereferenced. Reading it back also returns stored values that an empty
    // country or language left in place.
    outcome.account = *SelectAccount(c, userSeq);
    tx.Commit();
    return outcome;
}

LoginOutcome PostgresStorage::Login(const std::string& deviceId, int storeType, const std::string& country,
                                    const std::string& language, const std::string& secretHash)
{
    auto c = Lend();
    // Each attempt is a new transaction. Suppose the counter is at 41 and two servers create the
    // same device: the first takes 42 and commits, the second gets 43, its insert hits the
    // conflict, and its rollback leaves the counter at 42. Its next attempt then finds the account
    // with the UPDATE.
    for (int attempt = 0; attempt < 3; ++attempt)
        if (auto outcome = TryLogin(*c, deviceId, storeType, country, language, secretHash))
            return *outcome;
    throw StorageError("account of device vanished during login", true);
}

std::optional<Account> PostgresStorage::FindAccount(std::int64_t userSeq)
{
    auto c = Lend();
    return SelectAccount(*c, userSeq);
}

AccountCheck PostgresStorage::CheckAccount(std::int64_t userSeq, const std::string& secretHash)
{
    auto c = Lend();
    // The EXISTS result is cast to int because PostgreSQL sends a boolean as "t" or "f", which Int
    // cannot parse. It follows the account columns and is read below as column 8, so that index
    // must move when kAccountColumns gains or loses a column.
    static const std::string sql =
        std::string("SELECT ") + StoredRows::kAccountColumns +
        ", EXISTS(SELECT 1 FROM account_secrets s WHERE s.user_seq = accounts.user_seq "
        "AND s.secret_hash = $2)::int FROM accounts WHERE user_seq = $1";
    const auto r = c->Exec(sql.c_str(), {userSeq, secretHash});
    AccountCheck check;
    if (r.Rows() > 0)
    {
        check.account = StoredRows::ReadAccount(r.At(0));
        check.secretMatches = r.Int(0, 8) != 0;
    }
    return check;
}

std::vector<Account> PostgresStorage::FindAccounts(std::span<const std::int64_t> userSeqs)
{
    std::vector<Account> accounts;
    // Returns before Lend, so an empty request does not wait for a connection.
    if (userSeqs.empty())
        return accounts;
    auto c = Lend();
    static const std::string sql = std::string("SELECT ") + StoredRows::kAccountColumns +
                                   " FROM accounts WHERE user_seq = ANY($1::bigint[])";
    // The numbers travel as one array parameter, so the SQL text is the same for any count. Rows
    // come back in no fixed order, a repeated number yields one row and an unknown one yields
    // none; callers must match the results by account number.
    const auto r = c->Exec(sql.c_str(), {ArrayLiteral(userSeqs)});
    for (int i = 0; i < r.Rows(); ++i)
        accounts.push_back(StoredRows::ReadAccount(r.At(i)));
    return accounts;
}

NicknameOutcome PostgresStorage::SetNickname(std::int64_t userSeq, const std::string& nick,
                                             const std::string& nickKey, const std::string& nickSkeleton)
{
    auto c = Lend();
    PostgresTransaction tx(*c);
    // FOR UPDATE makes a second request for the same account wait until this one ends, after which
    // it sees the stored name and returns AlreadyNamed. A NULL nick and an empty one both count as
    // unnamed.
    const auto r =
        c->Exec("SELECT COALESCE(nick, '') FROM accounts WHERE user_seq = $1 FOR UPDATE", {userSeq});
    if (r.Rows() == 0)
        return NicknameOutcome::NoAccount;
    if (!r.Text(0, 0).empty())
        return NicknameOutcome::AlreadyNamed;
    // These lookups give the exact reason in the ordinary case. They do not lock out other
    // accounts, so the unique indexes still decide when two names are stored at the same moment.
    if (c->Exec("SELECT 1 FROM accounts WHERE nick_key = $1", {nickKey}).Rows() > 0)
        return NicknameOutcome::Taken;
    if (!nickSkeleton.empty() &&
        c->Exec("SELECT 1 FROM accounts WHERE nick_skeleton = $1", {nickSkeleton}).Rows() > 0)
        return NicknameOutcome::LookAlike;
    try
    {
        // An empty skeleton becomes NULL, which FillSkeletons treats as still to be worked out; ''
        // would mean that the name holds none.
        c->Exec("UPDATE accounts SET nick = $1, nick_key = $2, nick_skeleton = NULLIF($3, '') WHERE user_seq "
                "= $4",
                {nick, nickKey, nickSkeleton, userSeq});
    }
    catch (const StorageError&)
    {
        // LastState is read while the transaction is still open, because a later successful
        // statement clears it. The index on nick_skeleton raises the same state, so a look-alike
        // stored at the same moment is also answered with Taken.
        if (c->LastState() == "23505") // unique_violation: another server stored the same name just now
            return NicknameOutcome::Taken;
        throw;
    }
    InsertEvent(*c, userSeq);
    tx.Commit();
    return NicknameOutcome::Stored;
}

std::size_t PostgresStorage::FillSkeletons(const std::function<std::string(const std::string&)>& skeletonOf)
{
    auto c = Lend();
    PostgresTransaction tx(*c);
    // The name-key row lock makes servers that start together wait for the first one.
    c->Exec("SELECT version FROM name_keys FOR UPDATE");
    // Only NULL skeletons are picked, so names handled by an earlier run, including those marked
    // '', are left alone. Going by user_seq lets the lower account number claim a shared skeleton.
    const auto r = c->Exec("SELECT user_seq, nick FROM accounts WHERE COALESCE(nick, '') <> '' "
                           "AND nick_skeleton IS NULL ORDER BY user_seq");
    std::size_t filled = 0;
    for (int i = 0; i < r.Rows(); ++i)
    {
        // The lookup sees updates made earlier in this loop. If accounts 3 and 9 look alike, 3
        // stores the skeleton first, then 9 finds it and is marked ''.
        std::string skeleton = skeletonOf(r.Text(i, 1));
        if (c->Exec("SELECT 1 FROM accounts WHERE nick_skeleton = $1", {skeleton}).Rows() > 0)
            skeleton.clear(); // an older name looks the same: this one holds none ('' is not unique)
        c->Exec("UPDATE accounts SET nick_skeleton = $1 WHERE user_seq = $2", {skeleton, r.Int(i, 0)});
        filled += skeleton.empty() ? 0 : 1;
    }
    tx.Commit();
    return filled;
}

int PostgresStorage::NameKeyVersion()
{
    auto c = Lend();
    const auto r = c->Exec("SELECT version FROM name_keys");
    // The schema step inserts version 1, so 0 stands for an empty table and ranks below it.
    return r.Rows() > 0 ? static_cast<int>(r.Int(0, 0)) : 0;
}

std::size_t PostgresStorage::RekeyNames(int version, const NameKeyPlan::KeyFunction& keyOf)
{
    auto c = Lend();
    PostgresTransaction tx(*c);
    // The row lock makes servers that start together wait for the first one's keys.
    if (const auto r = c->Exec("SELECT version FROM name_keys FOR UPDATE");
        r.Rows() > 0 && r.Int(0, 0) >= version)
        return 0;
    std::vector<NamedAccount> accounts;
    // Whether the key is NULL is selected as its own column, since Text gives an empty string for
    // NULL as well. The order by user_seq meets the oldest-first order that Plan expects.
    const auto r =
        c->Exec("SELECT user_seq, nick, COALESCE(nick_key, ''), (nick_key IS NULL)::int FROM accounts "
                "WHERE COALESCE(nick, '') <> '' ORDER BY user_seq");
    for (int i = 0; i < r.Rows(); ++i)
        accounts.push_back({r.Int(i, 0), r.Text(i, 1),
                            r.Int(i, 3) != 0 ? std::optional<std::string>() : std::optional(r.Text(i, 2))});
    std::size_t collisions = 0;
    // An example of why the updates below take two passes: account 5 changes from key "a" to "b"
    // while account 8 changes from "b" to "c". Writing 5 first would break the unique constraint,
    // as 8 still holds "b"; with both cleared, the order no longer matters.
    const std::vector<KeyChange> changes = NameKeyPlan::Plan(accounts, keyOf, collisions);
    // Clear first, so that no new key meets an old one that is about to go.
    for (const KeyChange& change : changes)
        c->Exec("UPDATE accounts SET nick_key = NULL WHERE user_seq = $1", {change.userSeq});
    for (const KeyChange& change : changes)
        if (change.key)
            c->Exec("UPDATE accounts SET nick_key = $1 WHERE user_seq = $2", {*change.key, change.userSeq});
    // Stored in the same transaction as the keys, so a failure leaves the old version beside the
    // old keys and the next start does the work again.
    c->Exec("UPDATE name_keys SET version = $1", {version});
    tx.Commit();
    return collisions;
}

bool PostgresStorage::SetBlocked(std::int64_t userSeq, bool blocked)
{
    auto c = Lend();
    PostgresTransaction tx(*c);
    const auto r = c->Exec("UPDATE accounts SET blocked = $1 WHERE user_seq = $2", {blocked, userSeq});
    // PostgreSQL counts matched rows, not altered values. Zero therefore means that there is no
    // such account, while blocking an account that is already blocked still returns true and adds
    // an event.
    if (r.Changed() == 0)
        return false;
    InsertEvent(*c, userSeq);
    tx.Commit();
    return true;
}

std::vector<AccountEvent> PostgresStorage::AccountEventsAfter(std::int64_t eventId)
{
    auto c = Lend();
    // The comparison is strict and the order ascending, so the id of the last event returned can
    // be passed as the next eventId.
    const auto r = c->Exec("SELECT id, user_seq FROM account_events WHERE id > $1 ORDER BY id", {eventId});
    std::vector<AccountEvent> events;
    for (int i = 0; i < r.Rows(); ++i)
        events.push_back({r.Int(i, 0), r.Int(i, 1)});
    return events;
}

std::int64_t PostgresStorage::LastAccountEvent()
{
    auto c = Lend();
    // Ids start at 1, so the 0 of an empty table is a valid starting point for AccountEventsAfter.
    const auto r = c->Exec("SELECT COALESCE(MAX(id), 0) FROM account_events");
    return r.Int(0, 0);
}

void PostgresStorage::AddLog(const LogEntry& e)
{
    auto c = Lend();
    // A single insert commits by itself, so no transaction is opened. The time is the entry's own,
    // not the moment of storing.
    c->Exec("INSERT INTO logs(user_seq, type, version, count, store_type, remote, created_at) "
            "VALUES($1, $2, $3, $4, $5, $6, $7)",
            {e.userSeq, e.type, e.version, e.count, e.storeType, e.remote, e.atUnix});
}

std::int64_t PostgresStorage::AddSubmission(const Submission& s, std::span<const std::int32_t> boards)
{
    // One statement, so one round trip and one transaction: the submission and the bests it raises.
    auto c = Lend();
    // The new submission's id becomes achieved, so a smaller value means an earlier score. Only a
    // strictly higher score replaces a best: with 900 from submission 17 stored, submission 40
    // changes nothing at 900 but makes the row 950 and 40 at 950. PostgreSQL runs the insert in b
    // although the final SELECT does not read it. An empty boards list stores just the submission;
    // a board must not appear twice, because ON CONFLICT DO UPDATE refuses to touch one row twice
    // in a statement.
    const auto r =
        c->Exec("WITH s AS (INSERT INTO submissions(user_seq, mode, week_key, score, timer, "
                "unscaled_timer, server_timer, "
                "platform, version, count, store_type, flagged, created_at) "
                "VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13) RETURNING id), "
                "b AS (INSERT INTO bests(mode, board, user_seq, score, achieved) "
                "SELECT $2, board, $1, $4, s.id FROM s, unnest($14::int[]) AS board "
                "ON CONFLICT (mode, board, user_seq) DO UPDATE SET score = EXCLUDED.score, "
                "achieved = EXCLUDED.achieved "
                "WHERE EXCLUDED.score > bests.score) "
                "SELECT id FROM s",
                {s.userSeq, s.mode, s.weekKey, s.score, s.timer, s.unscaledTimer, s.serverTimer, s.platform,
                 s.version, s.count, s.storeType, s.flagged, s.atUnix, ArrayLiteral(boards)});
    return r.Int(0, 0);
}

void PostgresStorage::LoadBoard(int mode, std::int32_t board,
                                const std::function<void(const BoardEntry&)>& visit)
{
    auto c = Lend();
    const auto r = c->Exec("SELECT b.user_seq, b.score, b.achieved FROM bests b JOIN accounts a "
                           "ON a.user_seq = b.user_seq WHERE b.mode = $1 AND b.board = $2 AND a.blocked = 0",
                           {mode, board});
    // visit runs while the connection is still on loan, so it must not call back into this
    // storage: with a pool of one, it would wait for itself. Entries arrive unsorted.
    for (int i = 0; i < r.Rows(); ++i)
        visit(StoredRows::ReadBoardEntry(r.At(i)));
}

std::vector<std::pair<std::int32_t, BoardEntry>> PostgresStorage::LoadUserBests(std::int64_t userSeq,
                                                                                int mode)
{
    auto c = Lend();
    // There is no join with accounts here, so a blocked account's bests are returned too, unlike
    // in the board queries.
    const auto r = c->Exec("SELECT board, score, achieved FROM bests WHERE user_seq = $1 AND mode = $2",
                           {userSeq, mode});
    std::vector<std::pair<std::int32_t, BoardEntry>> bests;
    for (int i = 0; i < r.Rows(); ++i)
        bests.push_back({static_cast<std::int32_t>(r.Int(i, 0)),
                         {userSeq, static_cast<std::int32_t>(r.Int(i, 1)), r.Int(i, 2)}});
    return bests;
}

std::optional<BoardPlace> PostgresStorage::PlaceOnBoard(int mode, std::int32_t board, std::int64_t userSeq)
{
    auto c = Lend();
    const auto best =
        c->Exec("SELECT b.score, b.achieved FROM bests b JOIN accounts a ON a.user_seq = b.user_seq "
                "WHERE b.mode = $1 AND b.board = $2 AND b.user_seq = $3 AND a.blocked = 0",
                {mode, board, userSeq});
    // Covers an account without a score on this board as well as a blocked one.
    if (best.Rows() == 0)
        return std::nullopt;
    // Counts the entries that sort before this one; the place is that count plus one. With 900
    // achieved at 5, 900 at 9 and 700 at 2, the entry at 9 has one ahead and is second. The
    // tie-breaks must stay the same as the ORDER BY in TopOfBoard, or a player's place would
    // disagree with the list.
    const auto ahead = c->Exec(
        "SELECT COUNT(*) FROM bests b JOIN accounts a ON a.user_seq = b.user_seq WHERE b.mode = $1 AND "
        "b.board = $2 AND a.blocked = 0 AND (b.score > $3 OR (b.score = $3 AND (b.achieved < $4 OR "
        "(b.achieved = $4 AND b.user_seq < $5))))",
        {mode, board, best.Text(0, 0), best.Text(0, 1), userSeq});
    return BoardPlace{ahead.Int(0, 0) + 1, static_cast<std::int32_t>(best.Int(0, 0))};
}

std::vector<BoardEntry> PostgresStorage::TopOfBoard(int mode, std::int32_t board, std::size_t n)
{
    auto c = Lend();
    // Blocked accounts are left out before the limit applies, so they take no places. The sort
    // order is that of the bests_rank index.
    const auto r = c->Exec("SELECT b.user_seq, b.score, b.achieved FROM bests b JOIN accounts a "
                           "ON a.user_seq = b.user_seq WHERE b.mode = $1 AND b.board = $2 AND a.blocked = 0 "
                           "ORDER BY b.score DESC, b.achieved ASC, b.user_seq ASC LIMIT $3",
                           {mode, board, n});
    std::vector<BoardEntry> rows;
    for (int i = 0; i < r.Rows(); ++i)
        rows.push_back(StoredRows::ReadBoardEntry(r.At(i)));
    return rows;
}

std::vector<StoredSubmission> PostgresStorage::FlaggedSubmissions(std::size_t limit)
{
    // Newest first, since ids grow with each insert; the submissions_flagged index covers both the
    // filter and the order.
    static const std::string sql = std::string("SELECT ") + StoredRows::kSubmissionColumns +
                                   " FROM submissions WHERE flagged = 1 ORDER BY id DESC LIMIT $1";
    auto c = Lend();
    const auto r = c->Exec(sql.c_str(), {limit});
    std::vector<StoredSubmission> rows;
    for (int i = 0; i < r.Rows(); ++i)
        rows.push_back(StoredRows::ReadFlaggedSubmission(r.At(i)));
    return rows;
}

void PostgresStorage::SeedPlayers(std::int64_t players, int mode, std::span<const std::int32_t> boards,
                                  const std::function<std::int32_t(std::int64_t)>& scoreOf,
                                  const std::string& secretHash)
{
    constexpr std::int64_t kChunk = 50000; // rows per statement
    auto c = Lend();
    // One transaction spans all the chunks, so a failure leaves no partial seed. It also keeps the
    // counter row locked until the commit, and logins that create an account wait that long.
    PostgresTransaction tx(*c);
    const std::int64_t now = NowUnix();
    // Reserves the whole block of numbers at once. RETURNING sees the new value: with last at 120
    // and 50 players, last becomes 170 and first is 170 - 50 + 1 = 121.
    const std::int64_t first =
        c->Exec("UPDATE user_numbers SET last = last + $1 RETURNING last - $1 + 1", {players}).Int(0, 0);
    for (std::int64_t from = 0; from < players; from += kChunk)
    {
        // The last chunk takes what remains: 120000 players give chunks of 50000, 50000 and 20000.
        const std::int64_t count = std::min(kChunk, players - from);
        std::string scores = "{";
        // scoreOf gets the player's index over the whole seed, starting at 0, not the index within
        // the chunk and not the account number.
        for (std::int64_t i = 0; i < count; ++i)
            scores += (i ? "," : "") + Str(scoreOf(from + i));
        scores += "}";
        const std::int64_t firstSeq = first + from;
        // generate_series includes its end, hence count - 1. The names are numbered from 0 in
        // every call, so a second call on the same database fails on the unique device_id and
        // stores nothing. The skeleton is '' rather than NULL: the unique index leaves it out and
        // FillSkeletons passes over it.
        c->Exec(
            "INSERT INTO accounts(user_seq, device_id, store_type, country, language, nick, nick_key, "
            "nick_skeleton, created_at) SELECT $1::bigint + i, 'load-' || ($2::bigint + i), 0, 'KR', 'ko', "
            "'load' || ($2::bigint + i), 'load' || ($2::bigint + i), '', $4 "
            "FROM generate_series(0, $3::bigint - 1) i",
            {firstSeq, from, count, now});
        if (!secretHash.empty())
            c->Exec("INSERT INTO account_secrets(user_seq, secret_hash, created_at) "
                    "SELECT $1::bigint + i, $2, $3 FROM generate_series(0, $4::bigint - 1) i",
                    {firstSeq, secretHash, now, count});
        // WITH ORDINALITY counts from 1, so subtracting 1 gives the first score to firstSeq. The
        // same scores go to every board. As achieved is 0 and submission ids start at 1, a seeded
        // best ranks ahead of a submitted one with an equal score, and equal seeded ones rank by
        // account number.
        for (const std::int32_t board : boards)
            c->Exec("INSERT INTO bests(mode, board, user_seq, score, achieved) "
                    "SELECT $1, $2, $3::bigint + t.i - 1, t.s, 0 FROM unnest($4::int[]) WITH ORDINALITY AS "
                    "t(s, i) "
                    "ON CONFLICT (mode, board, user_seq) DO UPDATE SET score = EXCLUDED.score "
                    "WHERE EXCLUDED.score > bests.score",
                    {mode, board, firstSeq, scores});
    }
    tx.Commit();
}

} // namespace pv::server
