/*
 * Keeps accounts, submissions and board bests in one SQLite file in WAL mode. Writes go through a
 * single writer connection under m_writerMutex, each in a transaction, while lookups borrow
 * read-only connections from a pool and need not wait for the writer. Submissions take a longer
 * path: concurrent callers queue up and one of them commits the whole batch. A background thread
 * moves the WAL into the database file, so commits do not have to. Changes to a nickname or the
 * blocked flag also add a row to account_events, which readers can follow by id.
 */
#include "server/storage/SqliteStorage.h"

#include "server/storage/SqliteConnection.h"
#include "server/storage/StoredRows.h"

#include <chrono>
#include <string>

namespace pv::server
{
namespace
{
/// Schema steps; step i brings the schema from version i to i + 1. Never edit a released step: append.
constexpr const char* kMigrations[] = {
    R"sql(
CREATE TABLE accounts(
    user_seq INTEGER PRIMARY KEY AUTOINCREMENT,
    device_id TEXT NOT NULL UNIQUE,
    store_type INTEGER NOT NULL DEFAULT 0,
    country TEXT NOT NULL DEFAULT '',
    language TEXT NOT NULL DEFAULT '',
    nick TEXT,
    nick_key TEXT UNIQUE,
    blocked INTEGER NOT NULL DEFAULT 0,
    admin INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL DEFAULT 0);
CREATE TABLE account_events(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_seq INTEGER NOT NULL,
    created_at INTEGER NOT NULL);
CREATE TABLE logs(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_seq INTEGER NOT NULL,
    type INTEGER NOT NULL,
    version INTEGER NOT NULL,
    count INTEGER NOT NULL,
    store_type INTEGER NOT NULL,
    remote TEXT NOT NULL,
    created_at INTEGER NOT NULL);
CREATE TABLE submissions(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_seq INTEGER NOT NULL,
    mode INTEGER NOT NULL,
    week_key INTEGER NOT NULL,
    score INTEGER NOT NULL,
    timer INTEGER NOT NULL,
    unscaled_timer INTEGER NOT NULL,
    server_timer TEXT NOT NULL,
    platform INTEGER NOT NULL,
    version INTEGER NOT NULL,
    count INTEGER NOT NULL,
    store_type INTEGER NOT NULL,
    flagged INTEGER NOT NULL,
    created_at INTEGER NOT NULL);
CREATE INDEX submissions_flagged ON submissions(flagged, id);
CREATE TABLE bests(
    mode INTEGER NOT NULL,
    board INTEGER NOT NULL,
    user_seq INTEGER NOT NULL,
    score INTEGER NOT NULL,
    achieved INTEGER NOT NULL,
    PRIMARY KEY(mode, board, user_seq)) WITHOUT ROWID;
)sql",
    R"sql(
CREATE TABLE account_secrets(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_seq INTEGER NOT NULL,
    secret_hash TEXT NOT NULL,
    created_at INTEGER NOT NULL);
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
)sql",
};

std::int64_t NowUnix()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

const std::string kSelectAccount =
    std::string("SELECT ") + StoredRows::kAccountColumns + " FROM accounts WHERE user_seq = ?";

// Reads through the connection it is given, so inside a write transaction it sees that
// transaction's own uncommitted changes.
std::optional<Account> SelectAccount(SqliteConnection& c, std::int64_t userSeq)
{
    auto s = c.Query(kSelectAccount, {userSeq});
    if (!s.Step())
        return std::nullopt;
    return StoredRows::ReadAccount(s);
}

/// True when the statement gives at least one row.
bool AnyRow(SqliteConnection& c, const std::string& sql, SqlParameters params)
{
    // The temporary statement is reset at the end of this line, so the same SQL can be used again
    // at once.
    return c.Query(sql, params).Step();
}

/// Adds a secret to an account and forgets all but the newest kSecretsKept.
void AddSecret(SqliteConnection& c, std::int64_t userSeq, const std::string& secretHash, std::int64_t now)
{
    c.Exec("INSERT INTO account_secrets(user_seq, secret_hash, created_at) VALUES(?, ?, ?)",
           {userSeq, secretHash, now});
    // Newest is decided by id, not created_at, because several logins can fall in the same second.
    // The row just inserted has the highest id, so it survives as long as kSecretsKept is at least
    // 1.
    c.Exec("DELETE FROM account_secrets WHERE user_seq = ?1 AND id NOT IN "
           "(SELECT id FROM account_secrets WHERE user_seq = ?1 ORDER BY id DESC LIMIT ?2)",
           {userSeq, kSecretsKept});
}

// Call it inside the transaction that changes the account, so that the change and its event are
// committed together.
void InsertEvent(SqliteConnection& c, std::int64_t userSeq)
{
    c.Exec("INSERT INTO account_events(user_seq, created_at) VALUES(?, ?)", {userSeq, NowUnix()});
}

// Only a strictly higher score replaces the stored one. With 500 stored at order 7, another 500 at
// order 12 changes nothing, so the player keeps the earlier place among ties; 501 at order 12
// replaces both values.
void UpsertBest(SqliteConnection& c, int mode, std::int32_t board, std::int64_t userSeq, std::int32_t score,
                std::int64_t order)
{
    c.Exec("INSERT INTO bests(mode, board, user_seq, score, achieved) VALUES(?, ?, ?, ?, ?) "
           "ON CONFLICT(mode, board, user_seq) DO UPDATE SET score = excluded.score, "
           "achieved = excluded.achieved WHERE excluded.score > bests.score",
           {mode, board, userSeq, score, order});
}
} // namespace

// The order matters. The writer creates the file, switches it to WAL and migrates it before the
// readers open, since a read-only connection can do none of this. The thread starts last, when
// everything it uses exists.
SqliteStorage::SqliteStorage(const std::string& path, int readers, bool fullSync) : m_path(path)
{
    m_writer = std::make_unique<SqliteConnection>(path, false, fullSync);
    Migrate();
    m_readers.Fill(readers, [&] { return std::make_unique<SqliteConnection>(path, true, fullSync); });
    m_writer->ExecScript("PRAGMA wal_autocheckpoint = 0"); // the checkpoint thread takes over
    m_checkpointer = std::thread([this] { CheckpointLoop(); });
}

SqliteStorage::~SqliteStorage()
{
    {
        // Set under the mutex, so the flag cannot change between the loop's check and its wait,
        // which would lose the wake-up. The join then ends the thread before the members it uses
        // are destroyed.
        std::lock_guard lock(m_checkpointMutex);
        m_stopping = true;
    }
    m_checkpointWake.notify_all();
    if (m_checkpointer.joinable())
        m_checkpointer.join();
}

// Runs a checkpoint about once a second until the destructor sets m_stopping. It has a connection
// of its own, so it does not take m_writerMutex, and a PASSIVE checkpoint does as much as it can
// without waiting for readers or the writer.
void SqliteStorage::CheckpointLoop()
{
    std::unique_ptr<SqliteConnection> connection;
    std::unique_lock lock(m_checkpointMutex);
    while (!m_checkpointWake.wait_for(lock, std::chrono::seconds(1), [this] { return m_stopping; }))
    {
        // Not held during the checkpoint, so the destructor can set m_stopping meanwhile. After
        // relocking, wait_for tests the flag before it sleeps, so the stop is noticed without
        // another second's wait.
        lock.unlock();
        try
        {
            // Opened inside the try, so a failed open is retried on the next round just like a
            // failed checkpoint.
            if (!connection)
                connection = std::make_unique<SqliteConnection>(m_path, false, false);
            connection->ExecScript("PRAGMA wal_checkpoint(PASSIVE)");
        }
        catch (const StorageError&)
        {
            connection.reset(); // tried again a second later
        }
        lock.lock();
    }
}

// Brings the schema up to date in one transaction, so the steps and the stored version are
// committed together. A new file starts at version 0 and runs every step.
void SqliteStorage::Migrate()
{
    std::lock_guard lock(m_writerMutex);
    SqliteTransaction tx(*m_writer);
    m_writer->ExecScript("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
    std::int64_t version = 0;
    {
        // The block ends the SELECT before the schema steps run.
        auto s = m_writer->Query("SELECT version FROM schema_version");
        if (s.Step())
            version = s.Int(0);
        else
            m_writer->Exec("INSERT INTO schema_version(version) VALUES(0)");
    }
    const auto target = static_cast<std::int64_t>(std::size(kMigrations));
    // An older server must not write to a schema it does not know. The error is not marked busy,
    // as trying again would not help.
    if (version > target)
        throw StorageError("database schema " + std::to_string(version) + " is newer than this server",
                           false);
    // With four steps and a database at version 2, this runs kMigrations[2] and kMigrations[3];
    // version 4 is stored afterwards. At version 4 it runs nothing.
    for (; version < target; ++version)
        m_writer->ExecScript(kMigrations[version]);
    m_writer->Exec("UPDATE schema_version SET version = ?", {target});
    tx.Commit();
}

// Finds the account by device or creates it. Lookup and insert happen under the writer lock, so
// two first logins from one device cannot both find nothing and insert. For an existing account
// storeType is ignored.
LoginOutcome SqliteStorage::Login(const std::string& deviceId, int storeType, const std::string& country,
                                  const std::string& language, const std::string& secretHash)
{
    std::lock_guard lock(m_writerMutex);
    SqliteTransaction tx(*m_writer);
    LoginOutcome outcome;
    std::optional<std::int64_t> userSeq;
    {
        auto s = m_writer->Query("SELECT user_seq FROM accounts WHERE device_id = ?", {deviceId});
        if (s.Step())
            userSeq = s.Int(0);
    }
    // An empty country or language keeps the stored value: with 'KR' stored, '' leaves 'KR' and
    // 'JP' replaces it.
    if (userSeq)
        m_writer->Exec("UPDATE accounts SET country = CASE WHEN ?1 = '' THEN country ELSE ?1 END, "
                       "language = CASE WHEN ?2 = '' THEN language ELSE ?2 END WHERE user_seq = ?3",
                       {country, language, *userSeq});
    else
    {
        m_writer->Exec("INSERT INTO accounts(device_id, store_type, country, language, created_at) "
                       "VALUES(?, ?, ?, ?, ?)",
                       {deviceId, storeType, country, language, NowUnix()});
        userSeq = m_writer->LastInsertId();
        outcome.created = true;
    }
    if (!secretHash.empty())
        AddSecret(*m_writer, *userSeq, secretHash, NowUnix());
    // Read back rather than assembled from the arguments, so the outcome has the values that were
    // kept and the column defaults. The row exists in this transaction, so the optional is never
    // empty here.
    outcome.account = *SelectAccount(*m_writer, *userSeq);
    tx.Commit();
    return outcome;
}

std::optional<Account> SqliteStorage::FindAccount(std::int64_t userSeq)
{
    const auto reader = m_readers.Lend();
    return SelectAccount(*reader, userSeq);
}

// Fetches the account and compares the secret in a single statement, so both answers come from the
// same state of the database. For an unknown user the result stays as constructed.
AccountCheck SqliteStorage::CheckAccount(std::int64_t userSeq, const std::string& secretHash)
{
    static const std::string sql =
        std::string("SELECT ") + StoredRows::kAccountColumns +
        ", EXISTS(SELECT 1 FROM account_secrets s WHERE s.user_seq = accounts.user_seq "
        "AND s.secret_hash = ?) FROM accounts WHERE user_seq = ?";
    // Declared before the statement, so it is destroyed after it: the statement is reset before
    // the connection goes back to the pool. The other readers rely on the same order.
    const auto reader = m_readers.Lend();
    // The hash comes first because its placeholder, inside EXISTS, comes before the one for
    // user_seq in the text.
    auto s = reader->Query(sql, {secretHash, userSeq});
    AccountCheck check;
    if (s.Step())
    {
        check.account = StoredRows::ReadAccount(s);
        // Columns count from 0, so 8 is the EXISTS value right after eight account columns. A
        // change to the number of columns in kAccountColumns must change this index too.
        check.secretMatches = s.Int(8) != 0;
    }
    return check;
}

// Results follow the order of userSeqs, but unknown ones are left out, so positions need not match
// the input. Each lookup is a read of its own; a write may land between two of them.
std::vector<Account> SqliteStorage::FindAccounts(std::span<const std::int64_t> userSeqs)
{
    const auto reader = m_readers.Lend();
    std::vector<Account> accounts;
    accounts.reserve(userSeqs.size());
    for (const std::int64_t seq : userSeqs)
        if (auto a = SelectAccount(*reader, seq))
            accounts.push_back(std::move(*a));
    return accounts;
}

// The first check that fails decides the outcome: a name that clashes in both key and skeleton is
// Taken, not LookAlike. The checks and the update share the writer lock, so no other call on this
// object can claim the name in between.
NicknameOutcome SqliteStorage::SetNickname(std::int64_t userSeq, const std::string& nick,
                                           const std::string& nickKey, const std::string& nickSkeleton)
{
    std::lock_guard lock(m_writerMutex);
    SqliteTransaction tx(*m_writer);
    const auto account = SelectAccount(*m_writer, userSeq);
    if (!account)
        return NicknameOutcome::NoAccount;
    if (!account->nick.empty())
        return NicknameOutcome::AlreadyNamed;
    if (AnyRow(*m_writer, "SELECT 1 FROM accounts WHERE nick_key = ?", {nickKey}))
        return NicknameOutcome::Taken;
    if (!nickSkeleton.empty() &&
        AnyRow(*m_writer, "SELECT 1 FROM accounts WHERE nick_skeleton = ?", {nickSkeleton}))
        return NicknameOutcome::LookAlike;
    // NULLIF stores a missing skeleton as NULL, which means not computed yet and lets
    // FillSkeletons pick it up. An empty string would mean computed but given up to an older name.
    m_writer->Exec(
        "UPDATE accounts SET nick = ?, nick_key = ?, nick_skeleton = NULLIF(?, '') WHERE user_seq = ?",
        {nick, nickKey, nickSkeleton, userSeq});
    InsertEvent(*m_writer, userSeq);
    tx.Commit();
    return NicknameOutcome::Stored;
}

// Gives a skeleton to the named accounts that have none yet and returns how many got one. Rows
// given '' are no longer NULL, so a second run skips them. skeletonOf runs with the writer lock
// held, so a slow one delays other writes.
std::size_t SqliteStorage::FillSkeletons(const std::function<std::string(const std::string&)>& skeletonOf)
{
    std::lock_guard lock(m_writerMutex);
    SqliteTransaction tx(*m_writer);
    // Collected before updating, because the updates change the very column the SELECT filters on.
    std::vector<std::pair<std::int64_t, std::string>> names;
    {
        auto s = m_writer->Query("SELECT user_seq, nick FROM accounts WHERE COALESCE(nick, '') <> '' "
                                 "AND nick_skeleton IS NULL ORDER BY user_seq");
        while (s.Step())
            names.emplace_back(s.Int(0), s.Text(1));
    }
    std::size_t filled = 0;
    for (const auto& [userSeq, nick] : names)
    {
        std::string skeleton = skeletonOf(nick);
        // Going by ascending user_seq lets the lower number win: if accounts 3 and 8 share a
        // skeleton, 3 stores it and 8 finds it taken.
        if (AnyRow(*m_writer, "SELECT 1 FROM accounts WHERE nick_skeleton = ?", {skeleton}))
            skeleton.clear(); // an older name looks the same: this one holds none ('' is not unique)
        m_writer->Exec("UPDATE accounts SET nick_skeleton = ? WHERE user_seq = ?", {skeleton, userSeq});
        filled += skeleton.empty() ? 0 : 1;
    }
    tx.Commit();
    return filled;
}

int SqliteStorage::NameKeyVersion()
{
    const auto reader = m_readers.Lend();
    auto s = reader->Query("SELECT version FROM name_keys");
    return s.Step() ? static_cast<int>(s.Int(0)) : 0;
}

// Recomputes the name keys for a newer key version and returns the number of collisions that
// NameKeyPlan reports. Keys and version are committed together, so an interrupted run starts again
// from the old version.
std::size_t SqliteStorage::RekeyNames(int version, const NameKeyPlan::KeyFunction& keyOf)
{
    std::lock_guard lock(m_writerMutex);
    SqliteTransaction tx(*m_writer);
    {
        auto s = m_writer->Query("SELECT version FROM name_keys");
        // Makes repeated calls harmless: with version 3 stored, asking for 3 or 2 changes nothing
        // and returns 0.
        if (s.Step() && s.Int(0) >= version)
            return 0;
    }
    std::vector<NamedAccount> accounts;
    {
        auto s = m_writer->Query(
            "SELECT user_seq, nick, nick_key FROM accounts WHERE COALESCE(nick, '') <> '' ORDER BY user_seq");
        // Text gives an empty string for NULL, so IsNull is needed to tell an account without a
        // key from one with an empty key.
        while (s.Step())
            accounts.push_back(
                {s.Int(0), s.Text(1), s.IsNull(2) ? std::optional<std::string>() : std::optional(s.Text(2))});
    }
    std::size_t collisions = 0;
    // Changes may swap keys: if account 1 goes from a to b and account 2 from b to a, updating
    // either one directly would break the UNIQUE constraint.
    const std::vector<KeyChange> changes = NameKeyPlan::Plan(accounts, keyOf, collisions);
    // Clear first, so that no new key meets an old one that is about to go.
    for (const KeyChange& change : changes)
        m_writer->Exec("UPDATE accounts SET nick_key = NULL WHERE user_seq = ?", {change.userSeq});
    // A change without a key leaves the account at NULL; UNIQUE allows many NULLs, so several
    // accounts can be in that state.
    for (const KeyChange& change : changes)
        if (change.key)
            m_writer->Exec("UPDATE accounts SET nick_key = ? WHERE user_seq = ?",
                           {*change.key, change.userSeq});
    m_writer->Exec("UPDATE name_keys SET version = ?", {version});
    tx.Commit();
    return collisions;
}

bool SqliteStorage::SetBlocked(std::int64_t userSeq, bool blocked)
{
    std::lock_guard lock(m_writerMutex);
    SqliteTransaction tx(*m_writer);
    m_writer->Exec("UPDATE accounts SET blocked = ? WHERE user_seq = ?", {blocked, userSeq});
    // Must be read before InsertEvent replaces the count. SQLite counts matched rows even if the
    // value stays the same, so 0 means there is no such account, and blocking a blocked account
    // again still adds an event.
    if (m_writer->Changes() == 0)
        return false;
    InsertEvent(*m_writer, userSeq);
    tx.Commit();
    return true;
}

// Pass the last id already handled: after 7, the next rows are 8 and up. AUTOINCREMENT never
// reuses an id and starts at 1, so 0 gives every event.
std::vector<AccountEvent> SqliteStorage::AccountEventsAfter(std::int64_t eventId)
{
    const auto reader = m_readers.Lend();
    auto s = reader->Query("SELECT id, user_seq FROM account_events WHERE id > ? ORDER BY id", {eventId});
    std::vector<AccountEvent> events;
    while (s.Step())
        events.push_back({s.Int(0), s.Int(1)});
    return events;
}

// Gives 0 when there are no events, which AccountEventsAfter accepts as a starting point.
std::int64_t SqliteStorage::LastAccountEvent()
{
    const auto reader = m_readers.Lend();
    auto s = reader->Query("SELECT COALESCE(MAX(id), 0) FROM account_events");
    return s.Step() ? s.Int(0) : 0;
}

void SqliteStorage::AddLog(const LogEntry& e)
{
    std::lock_guard lock(m_writerMutex);
    SqliteTransaction tx(*m_writer);
    m_writer->Exec("INSERT INTO logs(user_seq, type, version, count, store_type, remote, created_at) "
                   "VALUES(?, ?, ?, ?, ?, ?, ?)",
                   {e.userSeq, e.type, e.version, e.count, e.storeType, e.remote, e.atUnix});
    tx.Commit();
}

// Shares one commit among concurrent callers. Say A finds no batch running and writes its own
// entry; B and C queue up meanwhile. When A finishes, whichever of them gets the lock first writes
// both, and the other returns with its result.
std::int64_t SqliteStorage::AddSubmission(const Submission& s, std::span<const std::int32_t> boards)
{
    // Lives on this thread's stack while the queue and the leader hold pointers to it, so the
    // method must not return before done is set.
    PendingSubmission mine{&s, boards, 0, nullptr, false};
    std::unique_lock lock(m_queueMutex);
    m_queue.push_back(&mine);
    while (!mine.done)
    {
        if (!m_batchRunning)
        {
            // Lead: write everything queued so far in one transaction.
            m_batchRunning = true;
            std::vector<PendingSubmission*> batch;
            batch.swap(m_queue);
            // Released while writing, so other callers can queue up for the next batch.
            lock.unlock();
            WriteBatch(batch);
            lock.lock();
            // Set with the lock held again, so an owner that sees done also sees its id or error.
            // Once the lock is released the owner may return, and p must not be used any more.
            for (PendingSubmission* p : batch)
                p->done = true;
            m_batchRunning = false;
            // Wakes all waiters: those in this batch have to return, and one of those queued since
            // has to lead the next.
            m_batchDone.notify_all();
        }
        else
        {
            m_batchDone.wait(lock);
        }
    }
    if (mine.error)
        std::rethrow_exception(mine.error);
    return mine.id;
}

// Tries the batch in one transaction and falls back to one transaction per entry. If the second of
// three fails, the first and third are written in the second pass and only the second gets an
// error. Failures are stored in the entries, since each belongs to a different waiting thread.
void SqliteStorage::WriteBatch(std::vector<PendingSubmission*>& batch)
{
    std::lock_guard lock(m_writerMutex);
    try
    {
        SqliteTransaction tx(*m_writer);
        for (PendingSubmission* p : batch)
            p->id = WriteSubmission(*p->submission, p->boards);
        tx.Commit();
        return;
    }
    catch (const StorageError&)
    {
        // A lone entry has already been tried on its own, so a second attempt is skipped.
        if (batch.size() == 1)
        {
            batch.front()->error = std::current_exception();
            return;
        }
    }
    // One of them failed: write each on its own so only the faulty one reports the failure.
    for (PendingSubmission* p : batch)
    {
        try
        {
            SqliteTransaction tx(*m_writer);
            // Overwrites an id left from the failed first pass. If this attempt fails too, the old
            // id does no harm, as AddSubmission looks at error first.
            p->id = WriteSubmission(*p->submission, p->boards);
            tx.Commit();
        }
        catch (const StorageError&)
        {
            p->error = std::current_exception();
        }
    }
}

// Needs m_writerMutex and an open transaction from the caller. With no boards, the submission is
// recorded but no best changes.
std::int64_t SqliteStorage::WriteSubmission(const Submission& s, std::span<const std::int32_t> boards)
{
    m_writer->Exec(
        "INSERT INTO submissions(user_seq, mode, week_key, score, timer, unscaled_timer, server_timer, "
        "platform, version, count, store_type, flagged, created_at) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {s.userSeq, s.mode, s.weekKey, s.score, s.timer, s.unscaledTimer, s.serverTimer, s.platform,
         s.version, s.count, s.storeType, s.flagged, s.atUnix});
    const std::int64_t id = m_writer->LastInsertId();
    // The submission id serves as the order of achievement, so among equal scores the one
    // submitted earlier ranks higher.
    for (const std::int32_t board : boards)
        UpsertBest(*m_writer, s.mode, board, s.userSeq, s.score, id);
    return id;
}

// Passes on the rows in no set order, leaving out blocked accounts. visit runs while the statement
// is open and the reader is on loan, so a slow visitor keeps that connection from others.
void SqliteStorage::LoadBoard(int mode, std::int32_t board,
                              const std::function<void(const BoardEntry&)>& visit)
{
    const auto reader = m_readers.Lend();
    auto s = reader->Query("SELECT b.user_seq, b.score, b.achieved FROM bests b JOIN accounts a "
                           "ON a.user_seq = b.user_seq WHERE b.mode = ? AND b.board = ? AND a.blocked = 0",
                           {mode, board});
    while (s.Step())
        visit(StoredRows::ReadBoardEntry(s));
}

// Unlike the board queries, this does not look at the blocked flag, so a blocked user's bests are
// returned too.
std::vector<std::pair<std::int32_t, BoardEntry>> SqliteStorage::LoadUserBests(std::int64_t userSeq, int mode)
{
    const auto reader = m_readers.Lend();
    auto s = reader->Query("SELECT board, score, achieved FROM bests WHERE user_seq = ? AND mode = ?",
                           {userSeq, mode});
    std::vector<std::pair<std::int32_t, BoardEntry>> bests;
    while (s.Step())
        bests.push_back(
            {static_cast<std::int32_t>(s.Int(0)), {userSeq, static_cast<std::int32_t>(s.Int(1)), s.Int(2)}});
    return bests;
}

// The place is one more than the number of entries ahead. For a score of 500 achieved at 7,
// against 600, 500 at 5, 500 at 9 and 400, two are ahead and the place is 3. A blocked user, or
// one without a best, has no place.
std::optional<BoardPlace> SqliteStorage::PlaceOnBoard(int mode, std::int32_t board, std::int64_t userSeq)
{
    const auto reader = m_readers.Lend();
    auto best =
        reader->Query("SELECT b.score, b.achieved FROM bests b JOIN accounts a ON a.user_seq = b.user_seq "
                      "WHERE b.mode = ? AND b.board = ? AND b.user_seq = ? AND a.blocked = 0",
                      {mode, board, userSeq});
    if (!best.Step())
        return std::nullopt;
    const std::int64_t score = best.Int(0);
    const std::int64_t achieved = best.Int(1);
    // best is still open at its row, which keeps its read transaction going, so the count sees the
    // same state the score came from. The comparison must follow the ORDER BY in TopOfBoard, or
    // places and listed rows would disagree.
    auto ahead = reader->Query(
        "SELECT COUNT(*) FROM bests b JOIN accounts a ON a.user_seq = b.user_seq WHERE b.mode = ?1 AND "
        "b.board = ?2 AND a.blocked = 0 AND (b.score > ?3 OR (b.score = ?3 AND (b.achieved < ?4 OR "
        "(b.achieved = ?4 AND b.user_seq < ?5))))",
        {mode, board, score, achieved, userSeq});
    // COUNT(*) without GROUP BY gives exactly one row, so the result needs no check.
    ahead.Step();
    return BoardPlace{ahead.Int(0) + 1, static_cast<std::int32_t>(score)};
}

// The index bests_rank has its columns in this same order, so SQLite can walk the board from the
// top instead of sorting it.
std::vector<BoardEntry> SqliteStorage::TopOfBoard(int mode, std::int32_t board, std::size_t n)
{
    const auto reader = m_readers.Lend();
    auto s = reader->Query("SELECT b.user_seq, b.score, b.achieved FROM bests b JOIN accounts a "
                           "ON a.user_seq = b.user_seq WHERE b.mode = ? AND b.board = ? AND a.blocked = 0 "
                           "ORDER BY b.score DESC, b.achieved ASC, b.user_seq ASC LIMIT ?",
                           {mode, board, n});
    std::vector<BoardEntry> rows;
    while (s.Step())
        rows.push_back(StoredRows::ReadBoardEntry(s));
    return rows;
}

// Newest first by id; the index on (flagged, id) serves both the filter and the order.
std::vector<StoredSubmission> SqliteStorage::FlaggedSubmissions(std::size_t limit)
{
    static const std::string sql = std::string("SELECT ") + StoredRows::kSubmissionColumns +
                                   " FROM submissions WHERE flagged = 1 ORDER BY id DESC LIMIT ?";
    const auto reader = m_readers.Lend();
    auto s = reader->Query(sql, {limit});
    std::vector<StoredSubmission> rows;
    while (s.Step())
        rows.push_back(StoredRows::ReadFlaggedSubmission(s));
    return rows;
}

// Fills the database with generated players in one transaction. The device ids are fixed, load-0
// onwards, so a second run on the same database fails on the UNIQUE column. No account events are
// written.
void SqliteStorage::SeedPlayers(std::int64_t players, int mode, std::span<const std::int32_t> boards,
                                const std::function<std::int32_t(std::int64_t)>& scoreOf,
                                const std::string& secretHash)
{
    std::lock_guard lock(m_writerMutex);
    m_writer->ExecScript(
        "PRAGMA cache_size = -1048576"); // a bulk load: keep the pages in memory until commit
    SqliteTransaction tx(*m_writer);
    const std::int64_t now = NowUnix();
    for (std::int64_t i = 0; i < players; ++i)
    {
        const std::string name = "load" + std::to_string(i);
        // The empty skeleton marks the row as done, so FillSkeletons passes over it, and the
        // partial unique index ignores it.
        m_writer->Exec("INSERT INTO accounts(device_id, store_type, country, language, nick, nick_key, "
                       "nick_skeleton, created_at) VALUES(?, 0, 'KR', 'ko', ?, ?, '', ?)",
                       {"load-" + std::to_string(i), name, name, now});
        const std::int64_t userSeq = m_writer->LastInsertId();
        if (!secretHash.empty())
            m_writer->Exec("INSERT INTO account_secrets(user_seq, secret_hash, created_at) VALUES(?, ?, ?)",
                           {userSeq, secretHash, now});
        // Gets the index, counted from 0, not the user_seq the database assigned.
        const std::int32_t score = scoreOf(i);
        for (const std::int32_t board : boards)
            UpsertBest(*m_writer, mode, board, userSeq, score, 0);
    }
    tx.Commit();
    // Back to the size SqliteConnection sets for a writable connection. Negative sizes are in KiB:
    // 131072 KiB is 128 MiB, against 1 GiB during the load.
    m_writer->ExecScript("PRAGMA cache_size = -131072");
}

} // namespace pv::server
