#include "server/storage/PostgresStorage.h"

#include "server/storage/PostgresConnection.h"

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

constexpr const char* kAccountColumns =
    "user_seq, device_id, store_type, country, language, COALESCE(nick, ''), blocked, admin";
constexpr std::int64_t kMigrationLock = 0x50565356; // advisory lock held while the schema is migrated

std::string Str(std::int64_t v)
{
    return std::to_string(v);
}

std::int64_t NowUnix()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Account ReadAccount(const PostgresResult& r, int row)
{
    Account a;
    a.userSeq = r.Int(row, 0);
    a.deviceId = r.Text(row, 1);
    a.storeType = static_cast<int>(r.Int(row, 2));
    a.country = r.Text(row, 3);
    a.language = r.Text(row, 4);
    a.nick = r.Text(row, 5);
    a.blocked = r.Int(row, 6) != 0;
    a.admin = r.Int(row, 7) != 0;
    return a;
}

std::optional<Account> SelectAccount(PostgresConnection& c, std::int64_t userSeq)
{
    static const std::string sql =
        std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE user_seq = $1";
    const auto r = c.Exec(sql.c_str(), {Str(userSeq)});
    if (r.Rows() == 0)
        return std::nullopt;
    return ReadAccount(r, 0);
}

/// Adds a secret to an account and forgets all but the newest kSecretsKept.
void AddSecret(PostgresConnection& c, std::int64_t userSeq, const std::string& secretHash)
{
    c.Exec("INSERT INTO account_secrets(user_seq, secret_hash, created_at) VALUES($1, $2, $3)",
           {Str(userSeq), secretHash, Str(NowUnix())});
    c.Exec("DELETE FROM account_secrets WHERE user_seq = $1 AND id NOT IN "
           "(SELECT id FROM account_secrets WHERE user_seq = $1 ORDER BY id DESC LIMIT $2)",
           {Str(userSeq), Str(kSecretsKept)});
}

void InsertEvent(PostgresConnection& c, std::int64_t userSeq)
{
    c.Exec("INSERT INTO account_events(user_seq, created_at) VALUES($1, $2)", {Str(userSeq), Str(NowUnix())});
}
} // namespace

/// Returns a connection to the pool when it goes out of scope; reconnects a lost one first.
class PostgresStorage::Lease
{
public:
    explicit Lease(PostgresStorage& owner) : m_owner(owner), m_connection(owner.Acquire())
    {
        if (!m_connection->EnsureOpen())
        {
            m_owner.Release(std::move(m_connection));
            throw StorageError("PostgreSQL connection lost", true);
        }
    }
    ~Lease()
    {
        if (m_connection)
            m_owner.Release(std::move(m_connection));
    }
    PostgresConnection& operator*() { return *m_connection; }
    PostgresConnection* operator->() { return m_connection.get(); }

private:
    PostgresStorage& m_owner;
    std::unique_ptr<PostgresConnection> m_connection;
};

PostgresStorage::PostgresStorage(const std::string& uri, int connections) : m_uri(uri)
{
    for (int i = 0; i < std::max(1, connections); ++i)
        m_pool.push_back(std::make_unique<PostgresConnection>(uri));
    Migrate();
}

PostgresStorage::~PostgresStorage() = default;

std::unique_ptr<PostgresConnection> PostgresStorage::Acquire()
{
    std::unique_lock lock(m_mutex);
    m_free.wait(lock, [this] { return !m_pool.empty(); });
    auto c = std::move(m_pool.back());
    m_pool.pop_back();
    return c;
}

void PostgresStorage::Release(std::unique_ptr<PostgresConnection> connection)
{
    {
        std::lock_guard lock(m_mutex);
        m_pool.push_back(std::move(connection));
    }
    m_free.notify_one();
}

void PostgresStorage::Migrate()
{
    Lease c(*this);
    PostgresTransaction tx(*c);
    c->Exec("SELECT pg_advisory_xact_lock($1)", {Str(kMigrationLock)});
    c->Exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
    std::int64_t version = 0;
    if (const auto r = c->Exec("SELECT version FROM schema_version"); r.Rows() > 0)
        version = r.Int(0, 0);
    else
        c->Exec("INSERT INTO schema_version(version) VALUES(0)");
    const auto target = static_cast<std::int64_t>(std::size(kMigrations));
    if (version > target)
        throw StorageError("database schema " + Str(version) + " is newer than this server", false);
    for (; version < target; ++version)
        c->ExecScript(kMigrations[version]);
    c->Exec("UPDATE schema_version SET version = $1", {Str(target)});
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
                   {Str(userSeq), deviceId, Str(storeType), country, language, Str(NowUnix())});
        if (inserted.Rows() == 0)
            return std::nullopt; // created by another server meanwhile: roll back (the number too), look
                                 // again
        outcome.created = true;
    }
    if (!secretHash.empty())
        AddSecret(c, userSeq, secretHash);
    outcome.account = *SelectAccount(c, userSeq);
    tx.Commit();
    return outcome;
}

LoginOutcome PostgresStorage::Login(const std::string& deviceId, int storeType, const std::string& country,
                                    const std::string& language, const std::string& secretHash)
{
    Lease c(*this);
    for (int attempt = 0; attempt < 3; ++attempt)
        if (auto outcome = TryLogin(*c, deviceId, storeType, country, language, secretHash))
            return *outcome;
    throw StorageError("account of device vanished during login", true);
}

std::optional<Account> PostgresStorage::FindAccount(std::int64_t userSeq)
{
    Lease c(*this);
    return SelectAccount(*c, userSeq);
}

AccountCheck PostgresStorage::CheckAccount(std::int64_t userSeq, const std::string& secretHash)
{
    Lease c(*this);
    static const std::string sql =
        std::string("SELECT ") + kAccountColumns +
        ", EXISTS(SELECT 1 FROM account_secrets s WHERE s.user_seq = accounts.user_seq "
        "AND s.secret_hash = $2)::int FROM accounts WHERE user_seq = $1";
    const auto r = c->Exec(sql.c_str(), {Str(userSeq), secretHash});
    AccountCheck check;
    if (r.Rows() > 0)
    {
        check.account = ReadAccount(r, 0);
        check.secretMatches = r.Int(0, 8) != 0;
    }
    return check;
}

std::vector<Account> PostgresStorage::FindAccounts(std::span<const std::int64_t> userSeqs)
{
    std::vector<Account> accounts;
    if (userSeqs.empty())
        return accounts;
    std::string list = "{";
    for (std::size_t i = 0; i < userSeqs.size(); ++i)
        list += (i ? "," : "") + Str(userSeqs[i]);
    list += "}";
    Lease c(*this);
    static const std::string sql =
        std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE user_seq = ANY($1::bigint[])";
    const auto r = c->Exec(sql.c_str(), {list});
    for (int i = 0; i < r.Rows(); ++i)
        accounts.push_back(ReadAccount(r, i));
    return accounts;
}

NicknameOutcome PostgresStorage::SetNickname(std::int64_t userSeq, const std::string& nick,
                                             const std::string& nickKey, const std::string& nickSkeleton)
{
    Lease c(*this);
    PostgresTransaction tx(*c);
    const auto r =
        c->Exec("SELECT COALESCE(nick, '') FROM accounts WHERE user_seq = $1 FOR UPDATE", {Str(userSeq)});
    if (r.Rows() == 0)
        return NicknameOutcome::NoAccount;
    if (!r.Text(0, 0).empty())
        return NicknameOutcome::AlreadyNamed;
    if (c->Exec("SELECT 1 FROM accounts WHERE nick_key = $1", {nickKey}).Rows() > 0)
        return NicknameOutcome::Taken;
    if (!nickSkeleton.empty() &&
        c->Exec("SELECT 1 FROM accounts WHERE nick_skeleton = $1", {nickSkeleton}).Rows() > 0)
        return NicknameOutcome::LookAlike;
    try
    {
        c->Exec("UPDATE accounts SET nick = $1, nick_key = $2, nick_skeleton = NULLIF($3, '') WHERE user_seq "
                "= $4",
                {nick, nickKey, nickSkeleton, Str(userSeq)});
    }
    catch (const StorageError&)
    {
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
    Lease c(*this);
    PostgresTransaction tx(*c);
    // The name-key row lock makes servers that start together wait for the first one.
    c->Exec("SELECT version FROM name_keys FOR UPDATE");
    const auto r = c->Exec("SELECT user_seq, nick FROM accounts WHERE COALESCE(nick, '') <> '' "
                           "AND nick_skeleton IS NULL ORDER BY user_seq");
    std::size_t filled = 0;
    for (int i = 0; i < r.Rows(); ++i)
    {
        std::string skeleton = skeletonOf(r.Text(i, 1));
        if (c->Exec("SELECT 1 FROM accounts WHERE nick_skeleton = $1", {skeleton}).Rows() > 0)
            skeleton.clear(); // an older name looks the same: this one holds none ('' is not unique)
        c->Exec("UPDATE accounts SET nick_skeleton = $1 WHERE user_seq = $2", {skeleton, Str(r.Int(i, 0))});
        filled += skeleton.empty() ? 0 : 1;
    }
    tx.Commit();
    return filled;
}

int PostgresStorage::NameKeyVersion()
{
    Lease c(*this);
    const auto r = c->Exec("SELECT version FROM name_keys");
    return r.Rows() > 0 ? static_cast<int>(r.Int(0, 0)) : 0;
}

std::size_t PostgresStorage::RekeyNames(int version, const NameKeyPlan::KeyFunction& keyOf)
{
    Lease c(*this);
    PostgresTransaction tx(*c);
    // The row lock makes servers that start together wait for the first one's keys.
    if (const auto r = c->Exec("SELECT version FROM name_keys FOR UPDATE");
        r.Rows() > 0 && r.Int(0, 0) >= version)
        return 0;
    std::vector<NamedAccount> accounts;
    const auto r =
        c->Exec("SELECT user_seq, nick, COALESCE(nick_key, ''), (nick_key IS NULL)::int FROM accounts "
                "WHERE COALESCE(nick, '') <> '' ORDER BY user_seq");
    for (int i = 0; i < r.Rows(); ++i)
        accounts.push_back({r.Int(i, 0), r.Text(i, 1),
                            r.Int(i, 3) != 0 ? std::optional<std::string>() : std::optional(r.Text(i, 2))});
    std::size_t collisions = 0;
    const std::vector<KeyChange> changes = NameKeyPlan::Plan(accounts, keyOf, collisions);
    // Clear first, so that no new key meets an old one that is about to go.
    for (const KeyChange& change : changes)
        c->Exec("UPDATE accounts SET nick_key = NULL WHERE user_seq = $1", {Str(change.userSeq)});
    for (const KeyChange& change : changes)
        if (change.key)
            c->Exec("UPDATE accounts SET nick_key = $1 WHERE user_seq = $2",
                    {*change.key, Str(change.userSeq)});
    c->Exec("UPDATE name_keys SET version = $1", {Str(version)});
    tx.Commit();
    return collisions;
}

bool PostgresStorage::SetBlocked(std::int64_t userSeq, bool blocked)
{
    Lease c(*this);
    PostgresTransaction tx(*c);
    const auto r =
        c->Exec("UPDATE accounts SET blocked = $1 WHERE user_seq = $2", {blocked ? "1" : "0", Str(userSeq)});
    if (r.Changed() == 0)
        return false;
    InsertEvent(*c, userSeq);
    tx.Commit();
    return true;
}

std::vector<AccountEvent> PostgresStorage::AccountEventsAfter(std::int64_t eventId)
{
    Lease c(*this);
    const auto r =
        c->Exec("SELECT id, user_seq FROM account_events WHERE id > $1 ORDER BY id", {Str(eventId)});
    std::vector<AccountEvent> events;
    for (int i = 0; i < r.Rows(); ++i)
        events.push_back({r.Int(i, 0), r.Int(i, 1)});
    return events;
}

std::int64_t PostgresStorage::LastAccountEvent()
{
    Lease c(*this);
    const auto r = c->Exec("SELECT COALESCE(MAX(id), 0) FROM account_events");
    return r.Int(0, 0);
}

void PostgresStorage::AddLog(const LogEntry& e)
{
    Lease c(*this);
    c->Exec("INSERT INTO logs(user_seq, type, version, count, store_type, remote, created_at) "
            "VALUES($1, $2, $3, $4, $5, $6, $7)",
            {Str(e.userSeq), Str(e.type), Str(e.version), Str(e.count), Str(e.storeType), e.remote,
             Str(e.atUnix)});
}

std::int64_t PostgresStorage::AddSubmission(const Submission& s, std::span<const std::int32_t> boards)
{
    std::string boardList = "{";
    for (std::size_t i = 0; i < boards.size(); ++i)
        boardList += (i ? "," : "") + Str(boards[i]);
    boardList += "}";
    // One statement, so one round trip and one transaction: the submission and the bests it raises.
    Lease c(*this);
    const auto r = c->Exec("WITH s AS (INSERT INTO submissions(user_seq, mode, week_key, score, timer, "
                           "unscaled_timer, server_timer, "
                           "platform, version, count, store_type, flagged, created_at) "
                           "VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13) RETURNING id), "
                           "b AS (INSERT INTO bests(mode, board, user_seq, score, achieved) "
                           "SELECT $2, board, $1, $4, s.id FROM s, unnest($14::int[]) AS board "
                           "ON CONFLICT (mode, board, user_seq) DO UPDATE SET score = EXCLUDED.score, "
                           "achieved = EXCLUDED.achieved "
                           "WHERE EXCLUDED.score > bests.score) "
                           "SELECT id FROM s",
                           {Str(s.userSeq), Str(s.mode), Str(s.weekKey), Str(s.score), Str(s.timer),
                            Str(s.unscaledTimer), s.serverTimer, Str(s.platform), Str(s.version),
                            Str(s.count), Str(s.storeType), s.flagged ? "1" : "0", Str(s.atUnix), boardList});
    return r.Int(0, 0);
}

void PostgresStorage::LoadBoard(int mode, std::int32_t board,
                                const std::function<void(const BoardEntry&)>& visit)
{
    Lease c(*this);
    const auto r = c->Exec("SELECT b.user_seq, b.score, b.achieved FROM bests b JOIN accounts a "
                           "ON a.user_seq = b.user_seq WHERE b.mode = $1 AND b.board = $2 AND a.blocked = 0",
                           {Str(mode), Str(board)});
    for (int i = 0; i < r.Rows(); ++i)
        visit({r.Int(i, 0), static_cast<std::int32_t>(r.Int(i, 1)), r.Int(i, 2)});
}

std::vector<std::pair<std::int32_t, BoardEntry>> PostgresStorage::LoadUserBests(std::int64_t userSeq,
                                                                                int mode)
{
    Lease c(*this);
    const auto r = c->Exec("SELECT board, score, achieved FROM bests WHERE user_seq = $1 AND mode = $2",
                           {Str(userSeq), Str(mode)});
    std::vector<std::pair<std::int32_t, BoardEntry>> bests;
    for (int i = 0; i < r.Rows(); ++i)
        bests.push_back({static_cast<std::int32_t>(r.Int(i, 0)),
                         {userSeq, static_cast<std::int32_t>(r.Int(i, 1)), r.Int(i, 2)}});
    return bests;
}

std::optional<BoardPlace> PostgresStorage::PlaceOnBoard(int mode, std::int32_t board, std::int64_t userSeq)
{
    Lease c(*this);
    const auto best =
        c->Exec("SELECT b.score, b.achieved FROM bests b JOIN accounts a ON a.user_seq = b.user_seq "
                "WHERE b.mode = $1 AND b.board = $2 AND b.user_seq = $3 AND a.blocked = 0",
                {Str(mode), Str(board), Str(userSeq)});
    if (best.Rows() == 0)
        return std::nullopt;
    const auto ahead = c->Exec(
        "SELECT COUNT(*) FROM bests b JOIN accounts a ON a.user_seq = b.user_seq WHERE b.mode = $1 AND "
        "b.board = $2 AND a.blocked = 0 AND (b.score > $3 OR (b.score = $3 AND (b.achieved < $4 OR "
        "(b.achieved = $4 AND b.user_seq < $5))))",
        {Str(mode), Str(board), best.Text(0, 0), best.Text(0, 1), Str(userSeq)});
    return BoardPlace{ahead.Int(0, 0) + 1, static_cast<std::int32_t>(best.Int(0, 0))};
}

std::vector<BoardEntry> PostgresStorage::TopOfBoard(int mode, std::int32_t board, std::size_t n)
{
    Lease c(*this);
    const auto r = c->Exec("SELECT b.user_seq, b.score, b.achieved FROM bests b JOIN accounts a "
                           "ON a.user_seq = b.user_seq WHERE b.mode = $1 AND b.board = $2 AND a.blocked = 0 "
                           "ORDER BY b.score DESC, b.achieved ASC, b.user_seq ASC LIMIT $3",
                           {Str(mode), Str(board), Str(static_cast<std::int64_t>(n))});
    std::vector<BoardEntry> rows;
    for (int i = 0; i < r.Rows(); ++i)
        rows.push_back({r.Int(i, 0), static_cast<std::int32_t>(r.Int(i, 1)), r.Int(i, 2)});
    return rows;
}

std::vector<StoredSubmission> PostgresStorage::FlaggedSubmissions(std::size_t limit)
{
    Lease c(*this);
    const auto r = c->Exec("SELECT id, user_seq, mode, week_key, score, timer, unscaled_timer, server_timer, "
                           "platform, version, count, store_type, created_at FROM submissions "
                           "WHERE flagged = 1 ORDER BY id DESC LIMIT $1",
                           {Str(static_cast<std::int64_t>(limit))});
    std::vector<StoredSubmission> rows;
    for (int i = 0; i < r.Rows(); ++i)
    {
        StoredSubmission f;
        f.id = r.Int(i, 0);
        Submission& s = f.submission;
        s.userSeq = r.Int(i, 1);
        s.mode = static_cast<int>(r.Int(i, 2));
        s.weekKey = static_cast<std::int32_t>(r.Int(i, 3));
        s.score = static_cast<std::int32_t>(r.Int(i, 4));
        s.timer = static_cast<std::int32_t>(r.Int(i, 5));
        s.unscaledTimer = static_cast<std::int32_t>(r.Int(i, 6));
        s.serverTimer = r.Text(i, 7);
        s.platform = static_cast<int>(r.Int(i, 8));
        s.version = static_cast<int>(r.Int(i, 9));
        s.count = r.Int(i, 10);
        s.storeType = static_cast<int>(r.Int(i, 11));
        s.flagged = true;
        s.atUnix = r.Int(i, 12);
        rows.push_back(std::move(f));
    }
    return rows;
}

void PostgresStorage::SeedPlayers(std::int64_t players, int mode, std::span<const std::int32_t> boards,
                                  const std::function<std::int32_t(std::int64_t)>& scoreOf,
                                  const std::string& secretHash)
{
    constexpr std::int64_t kChunk = 50000; // rows per statement
    Lease c(*this);
    PostgresTransaction tx(*c);
    const std::string now = Str(NowUnix());
    const std::int64_t first =
        c->Exec("UPDATE user_numbers SET last = last + $1 RETURNING last - $1 + 1", {Str(players)}).Int(0, 0);
    for (std::int64_t from = 0; from < players; from += kChunk)
    {
        const std::int64_t count = std::min(kChunk, players - from);
        std::string scores = "{";
        for (std::int64_t i = 0; i < count; ++i)
            scores += (i ? "," : "") + Str(scoreOf(from + i));
        scores += "}";
        const std::string range[] = {Str(first + from), Str(from), Str(count)};
        c->Exec(
            "INSERT INTO accounts(user_seq, device_id, store_type, country, language, nick, nick_key, "
            "nick_skeleton, created_at) SELECT $1::bigint + i, 'load-' || ($2::bigint + i), 0, 'KR', 'ko', "
            "'load' || ($2::bigint + i), 'load' || ($2::bigint + i), '', $4 "
            "FROM generate_series(0, $3::bigint - 1) i",
            {range[0], range[1], range[2], now});
        if (!secretHash.empty())
            c->Exec("INSERT INTO account_secrets(user_seq, secret_hash, created_at) "
                    "SELECT $1::bigint + i, $2, $3 FROM generate_series(0, $4::bigint - 1) i",
                    {range[0], secretHash, now, range[2]});
        for (const std::int32_t board : boards)
            c->Exec("INSERT INTO bests(mode, board, user_seq, score, achieved) "
                    "SELECT $1, $2, $3::bigint + t.i - 1, t.s, 0 FROM unnest($4::int[]) WITH ORDINALITY AS "
                    "t(s, i) "
                    "ON CONFLICT (mode, board, user_seq) DO UPDATE SET score = EXCLUDED.score "
                    "WHERE EXCLUDED.score > bests.score",
                    {Str(mode), Str(board), range[0], scores});
    }
    tx.Commit();
}

} // namespace pv::server
