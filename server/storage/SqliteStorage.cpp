#include "server/storage/SqliteStorage.h"

#include "server/storage/SqliteConnection.h"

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

const std::string kAccountColumns =
    "user_seq, device_id, store_type, country, language, COALESCE(nick, ''), blocked, admin";

Account ReadAccount(const SqliteStatement& s)
{
    Account a;
    a.userSeq = s.Int(0);
    a.deviceId = s.Text(1);
    a.storeType = static_cast<int>(s.Int(2));
    a.country = s.Text(3);
    a.language = s.Text(4);
    a.nick = s.Text(5);
    a.blocked = s.Int(6) != 0;
    a.admin = s.Int(7) != 0;
    return a;
}

std::optional<Account> SelectAccount(SqliteConnection& c, std::int64_t userSeq)
{
    auto s = c.Prepare("SELECT " + kAccountColumns + " FROM accounts WHERE user_seq = ?");
    s.Bind(1, userSeq);
    if (!s.Step())
        return std::nullopt;
    return ReadAccount(s);
}

/// Adds a secret to an account and forgets all but the newest kSecretsKept.
void AddSecret(SqliteConnection& c, std::int64_t userSeq, const std::string& secretHash, std::int64_t now)
{
    c.Prepare("INSERT INTO account_secrets(user_seq, secret_hash, created_at) VALUES(?, ?, ?)")
        .Bind(1, userSeq)
        .Bind(2, secretHash)
        .Bind(3, now)
        .Run();
    c.Prepare("DELETE FROM account_secrets WHERE user_seq = ?1 AND id NOT IN "
              "(SELECT id FROM account_secrets WHERE user_seq = ?1 ORDER BY id DESC LIMIT ?2)")
        .Bind(1, userSeq)
        .Bind(2, static_cast<std::int64_t>(kSecretsKept))
        .Run();
}

void UpsertBest(SqliteConnection& c, int mode, std::int32_t board, std::int64_t userSeq, std::int32_t score,
                std::int64_t order)
{
    auto s = c.Prepare("INSERT INTO bests(mode, board, user_seq, score, achieved) VALUES(?, ?, ?, ?, ?) "
                       "ON CONFLICT(mode, board, user_seq) DO UPDATE SET score = excluded.score, "
                       "achieved = excluded.achieved WHERE excluded.score > bests.score");
    s.Bind(1, mode).Bind(2, board).Bind(3, userSeq).Bind(4, score).Bind(5, order).Run();
}
} // namespace

/// Returns a reader connection to the pool when it goes out of scope.
class SqliteStorage::ReaderLease
{
public:
    explicit ReaderLease(SqliteStorage& owner) : m_owner(owner), m_connection(owner.AcquireReader()) {}
    ~ReaderLease() { m_owner.ReleaseReader(std::move(m_connection)); }
    SqliteConnection& operator*() { return *m_connection; }

private:
    SqliteStorage& m_owner;
    std::unique_ptr<SqliteConnection> m_connection;
};

SqliteStorage::SqliteStorage(const std::string& path, int readers, bool fullSync) : m_path(path)
{
    m_writer = std::make_unique<SqliteConnection>(path, false, fullSync);
    Migrate();
    for (int i = 0; i < std::max(1, readers); ++i)
        m_readers.push_back(std::make_unique<SqliteConnection>(path, true, fullSync));
    m_writer->Exec("PRAGMA wal_autocheckpoint = 0"); // the checkpoint thread takes over
    m_checkpointer = std::thread([this] { CheckpointLoop(); });
}

SqliteStorage::~SqliteStorage()
{
    {
        std::lock_guard lock(m_checkpointMutex);
        m_stopping = true;
    }
    m_checkpointWake.notify_all();
    if (m_checkpointer.joinable())
        m_checkpointer.join();
}

void SqliteStorage::CheckpointLoop()
{
    std::unique_ptr<SqliteConnection> connection;
    std::unique_lock lock(m_checkpointMutex);
    while (!m_checkpointWake.wait_for(lock, std::chrono::seconds(1), [this] { return m_stopping; }))
    {
        lock.unlock();
        try
        {
            if (!connection)
                connection = std::make_unique<SqliteConnection>(m_path, false, false);
            connection->Exec("PRAGMA wal_checkpoint(PASSIVE)");
        }
        catch (const StorageError&)
        {
            connection.reset(); // tried again a second later
        }
        lock.lock();
    }
}

void SqliteStorage::Migrate()
{
    std::lock_guard lock(m_writerMutex);
    SqliteTransaction tx(*m_writer);
    m_writer->Exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
    std::int64_t version = 0;
    {
        auto s = m_writer->Prepare("SELECT version FROM schema_version");
        if (s.Step())
            version = s.Int(0);
        else
            m_writer->Prepare("INSERT INTO schema_version(version) VALUES(0)").Run();
    }
    const auto target = static_cast<std::int64_t>(std::size(kMigrations));
    if (version > target)
        throw StorageError("database schema " + std::to_string(version) + " is newer than this server",
                           false);
    for (; version < target; ++version)
        m_writer->Exec(kMigrations[version]);
    m_writer->Prepare("UPDATE schema_version SET version = ?").Bind(1, target).Run();
    tx.Commit();
}

std::unique_ptr<SqliteConnection> SqliteStorage::AcquireReader()
{
    std::unique_lock lock(m_readersMutex);
    m_readerFree.wait(lock, [this] { return !m_readers.empty(); });
    auto connection = std::move(m_readers.back());
    m_readers.pop_back();
    return connection;
}

void SqliteStorage::ReleaseReader(std::unique_ptr<SqliteConnection> connection)
{
    {
        std::lock_guard lock(m_readersMutex);
        m_readers.push_back(std::move(connection));
    }
    m_readerFree.notify_one();
}

LoginOutcome SqliteStorage::Login(const std::string& deviceId, int storeType, const std::string& country,
                                  const std::string& language, const std::string& secretHash)
{
    std::lock_guard lock(m_writerMutex);
    SqliteTransaction tx(*m_writer);
    LoginOutcome outcome;
    std::optional<std::int64_t> userSeq;
    {
        auto s = m_writer->Prepare("SELECT user_seq FROM accounts WHERE device_id = ?");
        s.Bind(1, deviceId);
        if (s.Step())
            userSeq = s.Int(0);
    }
    if (userSeq)
    {
        auto s =
            m_writer->Prepare("UPDATE accounts SET country = CASE WHEN ?1 = '' THEN country ELSE ?1 END, "
                              "language = CASE WHEN ?2 = '' THEN language ELSE ?2 END WHERE user_seq = ?3");
        s.Bind(1, country).Bind(2, language).Bind(3, *userSeq).Run();
    }
    else
    {
        auto s =
            m_writer->Prepare("INSERT INTO accounts(device_id, store_type, country, language, created_at) "
                              "VALUES(?, ?, ?, ?, ?)");
        s.Bind(1, deviceId).Bind(2, storeType).Bind(3, country).Bind(4, language).Bind(5, NowUnix()).Run();
        userSeq = m_writer->LastInsertId();
        outcome.created = true;
    }
    if (!secretHash.empty())
        AddSecret(*m_writer, *userSeq, secretHash, NowUnix());
    outcome.account = *SelectAccount(*m_writer, *userSeq);
    tx.Commit();
    return outcome;
}

std::optional<Account> SqliteStorage::FindAccount(std::int64_t userSeq)
{
    ReaderLease reader(*this);
    return SelectAccount(*reader, userSeq);
}

AccountCheck SqliteStorage::CheckAccount(std::int64_t userSeq, const std::string& secretHash)
{
    ReaderLease reader(*this);
    auto s =
        (*reader).Prepare("SELECT " + kAccountColumns +
                          ", EXISTS(SELECT 1 FROM account_secrets s WHERE s.user_seq = accounts.user_seq "
                          "AND s.secret_hash = ?) FROM accounts WHERE user_seq = ?");
    s.Bind(1, secretHash).Bind(2, userSeq);
    AccountCheck check;
    if (s.Step())
    {
        check.account = ReadAccount(s);
        check.secretMatches = s.Int(8) != 0;
    }
    return check;
}

std::vector<Account> SqliteStorage::FindAccounts(std::span<const std::int64_t> userSeqs)
{
    ReaderLease reader(*this);
    std::vector<Account> accounts;
    accounts.reserve(userSeqs.size());
    for (const std::int64_t seq : userSeqs)
        if (auto a = SelectAccount(*reader, seq))
            accounts.push_back(std::move(*a));
    return accounts;
}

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
    {
        auto s = m_writer->Prepare("SELECT 1 FROM accounts WHERE nick_key = ?");
        s.Bind(1, nickKey);
        if (s.Step())
            return NicknameOutcome::Taken;
    }
    if (!nickSkeleton.empty())
    {
        auto s = m_writer->Prepare("SELECT 1 FROM accounts WHERE nick_skeleton = ?");
        s.Bind(1, nickSkeleton);
        if (s.Step())
            return NicknameOutcome::LookAlike;
    }
    m_writer
        ->Prepare(
            "UPDATE accounts SET nick = ?, nick_key = ?, nick_skeleton = NULLIF(?, '') WHERE user_seq = ?")
        .Bind(1, nick)
        .Bind(2, nickKey)
        .Bind(3, nickSkeleton)
        .Bind(4, userSeq)
        .Run();
    m_writer->Prepare("INSERT INTO account_events(user_seq, created_at) VALUES(?, ?)")
        .Bind(1, userSeq)
        .Bind(2, NowUnix())
        .Run();
    tx.Commit();
    return NicknameOutcome::Stored;
}

std::size_t SqliteStorage::FillSkeletons(const std::function<std::string(const std::string&)>& skeletonOf)
{
    std::lock_guard lock(m_writerMutex);
    SqliteTransaction tx(*m_writer);
    std::vector<std::pair<std::int64_t, std::string>> names;
    {
        auto s = m_writer->Prepare("SELECT user_seq, nick FROM accounts WHERE COALESCE(nick, '') <> '' "
                                   "AND nick_skeleton IS NULL ORDER BY user_seq");
        while (s.Step())
            names.emplace_back(s.Int(0), s.Text(1));
    }
    std::size_t filled = 0;
    for (const auto& [userSeq, nick] : names)
    {
        std::string skeleton = skeletonOf(nick);
        {
            auto s = m_writer->Prepare("SELECT 1 FROM accounts WHERE nick_skeleton = ?");
            s.Bind(1, skeleton);
            if (s.Step())
                skeleton.clear(); // an older name looks the same: this one holds none ('' is not unique)
        }
        m_writer->Prepare("UPDATE accounts SET nick_skeleton = ? WHERE user_seq = ?")
            .Bind(1, skeleton)
            .Bind(2, userSeq)
            .Run();
        filled += skeleton.empty() ? 0 : 1;
    }
    tx.Commit();
    return filled;
}

int SqliteStorage::NameKeyVersion()
{
    ReaderLease reader(*this);
    auto s = (*reader).Prepare("SELECT version FROM name_keys");
    return s.Step() ? static_cast<int>(s.Int(0)) : 0;
}

std::size_t SqliteStorage::RekeyNames(int version, const NameKeyPlan::KeyFunction& keyOf)
{
    std::lock_guard lock(m_writerMutex);
    SqliteTransaction tx(*m_writer);
    {
        auto s = m_writer->Prepare("SELECT version FROM name_keys");
        if (s.Step() && s.Int(0) >= version)
            return 0;
    }
    std::vector<NamedAccount> accounts;
    {
        auto s = m_writer->Prepare(
            "SELECT user_seq, nick, nick_key FROM accounts WHERE COALESCE(nick, '') <> '' ORDER BY user_seq");
        while (s.Step())
            accounts.push_back(
                {s.Int(0), s.Text(1), s.IsNull(2) ? std::optional<std::string>() : std::optional(s.Text(2))});
    }
    std::size_t collisions = 0;
    const std::vector<KeyChange> changes = NameKeyPlan::Plan(accounts, keyOf, collisions);
    // Clear first, so that no new key meets an old one that is about to go.
    for (const KeyChange& change : changes)
        m_writer->Prepare("UPDATE accounts SET nick_key = NULL WHERE user_seq = ?")
            .Bind(1, change.userSeq)
            .Run();
    for (const KeyChange& change : changes)
        if (change.key)
            m_writer->Prepare("UPDATE accounts SET nick_key = ? WHERE user_seq = ?")
                .Bind(1, *change.key)
                .Bind(2, change.userSeq)
                .Run();
    m_writer->Prepare("UPDATE name_keys SET version = ?").Bind(1, static_cast<std::int64_t>(version)).Run();
    tx.Commit();
    return collisions;
}

bool SqliteStorage::SetBlocked(std::int64_t userSeq, bool blocked)
{
    std::lock_guard lock(m_writerMutex);
    SqliteTransaction tx(*m_writer);
    m_writer->Prepare("UPDATE accounts SET blocked = ? WHERE user_seq = ?")
        .Bind(1, blocked ? 1 : 0)
        .Bind(2, userSeq)
        .Run();
    if (m_writer->Changes() == 0)
        return false;
    m_writer->Prepare("INSERT INTO account_events(user_seq, created_at) VALUES(?, ?)")
        .Bind(1, userSeq)
        .Bind(2, NowUnix())
        .Run();
    tx.Commit();
    return true;
}

std::vector<AccountEvent> SqliteStorage::AccountEventsAfter(std::int64_t eventId)
{
    ReaderLease reader(*this);
    auto s = (*reader).Prepare("SELECT id, user_seq FROM account_events WHERE id > ? ORDER BY id");
    s.Bind(1, eventId);
    std::vector<AccountEvent> events;
    while (s.Step())
        events.push_back({s.Int(0), s.Int(1)});
    return events;
}

std::int64_t SqliteStorage::LastAccountEvent()
{
    ReaderLease reader(*this);
    auto s = (*reader).Prepare("SELECT COALESCE(MAX(id), 0) FROM account_events");
    return s.Step() ? s.Int(0) : 0;
}

void SqliteStorage::AddLog(const LogEntry& e)
{
    std::lock_guard lock(m_writerMutex);
    SqliteTransaction tx(*m_writer);
    m_writer
        ->Prepare("INSERT INTO logs(user_seq, type, version, count, store_type, remote, created_at) "
                  "VALUES(?, ?, ?, ?, ?, ?, ?)")
        .Bind(1, e.userSeq)
        .Bind(2, e.type)
        .Bind(3, e.version)
        .Bind(4, e.count)
        .Bind(5, e.storeType)
        .Bind(6, e.remote)
        .Bind(7, e.atUnix)
        .Run();
    tx.Commit();
}

std::int64_t SqliteStorage::AddSubmission(const Submission& s, std::span<const std::int32_t> boards)
{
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
            lock.unlock();
            WriteBatch(batch);
            lock.lock();
            for (PendingSubmission* p : batch)
                p->done = true;
            m_batchRunning = false;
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
            p->id = WriteSubmission(*p->submission, p->boards);
            tx.Commit();
        }
        catch (const StorageError&)
        {
            p->error = std::current_exception();
        }
    }
}

std::int64_t SqliteStorage::WriteSubmission(const Submission& s, std::span<const std::int32_t> boards)
{
    m_writer
        ->Prepare(
            "INSERT INTO submissions(user_seq, mode, week_key, score, timer, unscaled_timer, server_timer, "
            "platform, version, count, store_type, flagged, created_at) "
            "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .Bind(1, s.userSeq)
        .Bind(2, s.mode)
        .Bind(3, s.weekKey)
        .Bind(4, s.score)
        .Bind(5, s.timer)
        .Bind(6, s.unscaledTimer)
        .Bind(7, s.serverTimer)
        .Bind(8, s.platform)
        .Bind(9, s.version)
        .Bind(10, s.count)
        .Bind(11, s.storeType)
        .Bind(12, s.flagged ? 1 : 0)
        .Bind(13, s.atUnix)
        .Run();
    const std::int64_t id = m_writer->LastInsertId();
    for (const std::int32_t board : boards)
        UpsertBest(*m_writer, s.mode, board, s.userSeq, s.score, id);
    return id;
}

void SqliteStorage::LoadBoard(int mode, std::int32_t board,
                              const std::function<void(const BoardEntry&)>& visit)
{
    ReaderLease reader(*this);
    auto s =
        (*reader).Prepare("SELECT b.user_seq, b.score, b.achieved FROM bests b JOIN accounts a "
                          "ON a.user_seq = b.user_seq WHERE b.mode = ? AND b.board = ? AND a.blocked = 0");
    s.Bind(1, mode).Bind(2, board);
    while (s.Step())
        visit({s.Int(0), static_cast<std::int32_t>(s.Int(1)), s.Int(2)});
}

std::vector<std::pair<std::int32_t, BoardEntry>> SqliteStorage::LoadUserBests(std::int64_t userSeq, int mode)
{
    ReaderLease reader(*this);
    auto s = (*reader).Prepare("SELECT board, score, achieved FROM bests WHERE user_seq = ? AND mode = ?");
    s.Bind(1, userSeq).Bind(2, mode);
    std::vector<std::pair<std::int32_t, BoardEntry>> bests;
    while (s.Step())
        bests.push_back(
            {static_cast<std::int32_t>(s.Int(0)), {userSeq, static_cast<std::int32_t>(s.Int(1)), s.Int(2)}});
    return bests;
}

std::optional<BoardPlace> SqliteStorage::PlaceOnBoard(int mode, std::int32_t board, std::int64_t userSeq)
{
    ReaderLease reader(*this);
    auto best = (*reader).Prepare(
        "SELECT b.score, b.achieved FROM bests b JOIN accounts a ON a.user_seq = b.user_seq "
        "WHERE b.mode = ? AND b.board = ? AND b.user_seq = ? AND a.blocked = 0");
    best.Bind(1, mode).Bind(2, board).Bind(3, userSeq);
    if (!best.Step())
        return std::nullopt;
    const std::int64_t score = best.Int(0);
    const std::int64_t achieved = best.Int(1);
    auto ahead = (*reader).Prepare(
        "SELECT COUNT(*) FROM bests b JOIN accounts a ON a.user_seq = b.user_seq WHERE b.mode = ?1 AND "
        "b.board = ?2 AND a.blocked = 0 AND (b.score > ?3 OR (b.score = ?3 AND (b.achieved < ?4 OR "
        "(b.achieved = ?4 AND b.user_seq < ?5))))");
    ahead.Bind(1, mode).Bind(2, board).Bind(3, score).Bind(4, achieved).Bind(5, userSeq);
    ahead.Step();
    return BoardPlace{ahead.Int(0) + 1, static_cast<std::int32_t>(score)};
}

std::vector<BoardEntry> SqliteStorage::TopOfBoard(int mode, std::int32_t board, std::size_t n)
{
    ReaderLease reader(*this);
    auto s =
        (*reader).Prepare("SELECT b.user_seq, b.score, b.achieved FROM bests b JOIN accounts a "
                          "ON a.user_seq = b.user_seq WHERE b.mode = ? AND b.board = ? AND a.blocked = 0 "
                          "ORDER BY b.score DESC, b.achieved ASC, b.user_seq ASC LIMIT ?");
    s.Bind(1, mode).Bind(2, board).Bind(3, static_cast<std::int64_t>(n));
    std::vector<BoardEntry> rows;
    while (s.Step())
        rows.push_back({s.Int(0), static_cast<std::int32_t>(s.Int(1)), s.Int(2)});
    return rows;
}

std::vector<StoredSubmission> SqliteStorage::FlaggedSubmissions(std::size_t limit)
{
    ReaderLease reader(*this);
    auto s =
        (*reader).Prepare("SELECT id, user_seq, mode, week_key, score, timer, unscaled_timer, server_timer, "
                          "platform, version, count, store_type, created_at FROM submissions "
                          "WHERE flagged = 1 ORDER BY id DESC LIMIT ?");
    s.Bind(1, static_cast<std::int64_t>(limit));
    std::vector<StoredSubmission> rows;
    while (s.Step())
    {
        StoredSubmission r;
        r.id = s.Int(0);
        r.submission.userSeq = s.Int(1);
        r.submission.mode = static_cast<int>(s.Int(2));
        r.submission.weekKey = static_cast<std::int32_t>(s.Int(3));
        r.submission.score = static_cast<std::int32_t>(s.Int(4));
        r.submission.timer = static_cast<std::int32_t>(s.Int(5));
        r.submission.unscaledTimer = static_cast<std::int32_t>(s.Int(6));
        r.submission.serverTimer = s.Text(7);
        r.submission.platform = static_cast<int>(s.Int(8));
        r.submission.version = static_cast<int>(s.Int(9));
        r.submission.count = s.Int(10);
        r.submission.storeType = static_cast<int>(s.Int(11));
        r.submission.flagged = true;
        r.submission.atUnix = s.Int(12);
        rows.push_back(std::move(r));
    }
    return rows;
}

void SqliteStorage::SeedPlayers(std::int64_t players, int mode, std::span<const std::int32_t> boards,
                                const std::function<std::int32_t(std::int64_t)>& scoreOf,
                                const std::string& secretHash)
{
    std::lock_guard lock(m_writerMutex);
    m_writer->Exec("PRAGMA cache_size = -1048576"); // a bulk load: keep the pages in memory until commit
    SqliteTransaction tx(*m_writer);
    const std::int64_t now = NowUnix();
    for (std::int64_t i = 0; i < players; ++i)
    {
        const std::string n = std::to_string(i);
        m_writer
            ->Prepare("INSERT INTO accounts(device_id, store_type, country, language, nick, nick_key, "
                      "nick_skeleton, "
                      "created_at) VALUES(?, 0, 'KR', 'ko', ?, ?, '', ?)")
            .Bind(1, "load-" + n)
            .Bind(2, "load" + n)
            .Bind(3, "load" + n)
            .Bind(4, now)
            .Run();
        const std::int64_t userSeq = m_writer->LastInsertId();
        if (!secretHash.empty())
            m_writer
                ->Prepare("INSERT INTO account_secrets(user_seq, secret_hash, created_at) VALUES(?, ?, ?)")
                .Bind(1, userSeq)
                .Bind(2, secretHash)
                .Bind(3, now)
                .Run();
        const std::int32_t score = scoreOf(i);
        for (const std::int32_t board : boards)
            UpsertBest(*m_writer, mode, board, userSeq, score, 0);
    }
    tx.Commit();
    m_writer->Exec("PRAGMA cache_size = -131072");
}

} // namespace pv::server
