/*
 * Declares the PostgreSQL side of the Storage interface, so callers that hold a Storage can use it
 * without knowing the database. The object keeps two things, the connection URI and a pool of
 * connections. Work on the database goes through a connection borrowed with Lend, which hands it
 * out as a Lease. Login has a helper, TryLogin, that works on a connection already borrowed.
 */
#pragma once

#include "server/storage/ConnectionPool.h"
#include "server/storage/PostgresConnection.h"
#include "server/storage/Storage.h"

#include <string>

namespace pv::server
{

/// Storage in PostgreSQL over a pool of libpq connections; every write is one transaction.
class PostgresStorage final : public Storage
{
public:
    /// Connects (uri: a postgresql:// connection URI) and migrates the schema.
    PostgresStorage(const std::string& uri, int connections);
    // Overrides the virtual destructor of Storage, so an owner that holds only a Storage pointer
    // still destroys the pool along with the object.
    ~PostgresStorage() override;

    LoginOutcome Login(const std::string& deviceId, int storeType, const std::string& country,
                       const std::string& language, const std::string& secretHash) override;
    std::optional<Account> FindAccount(std::int64_t userSeq) override;
    AccountCheck CheckAccount(std::int64_t userSeq, const std::string& secretHash) override;
    std::vector<Account> FindAccounts(std::span<const std::int64_t> userSeqs) override;
    // The default for nickSkeleton is taken from the static type of the call: through a Storage
    // reference, the default declared in Storage applies, not this one.
    NicknameOutcome SetNickname(std::int64_t userSeq, const std::string& nick, const std::string& nickKey,
                                const std::string& nickSkeleton = {}) override;
    std::size_t FillSkeletons(const std::function<std::string(const std::string&)>& skeletonOf) override;
    int NameKeyVersion() override;
    std::size_t RekeyNames(int version, const NameKeyPlan::KeyFunction& keyOf) override;
    bool SetBlocked(std::int64_t userSeq, bool blocked) override;
    std::vector<AccountEvent> AccountEventsAfter(std::int64_t eventId) override;
    std::int64_t LastAccountEvent() override;
    void AddLog(const LogEntry& entry) override;
    std::int64_t AddSubmission(const Submission& submission, std::span<const std::int32_t> boards) override;
    void LoadBoard(int mode, std::int32_t board,
                   const std::function<void(const BoardEntry&)>& visit) override;
    std::vector<std::pair<std::int32_t, BoardEntry>> LoadUserBests(std::int64_t userSeq, int mode) override;
    std::optional<BoardPlace> PlaceOnBoard(int mode, std::int32_t board, std::int64_t userSeq) override;
    std::vector<BoardEntry> TopOfBoard(int mode, std::int32_t board, std::size_t n) override;
    std::vector<StoredSubmission> FlaggedSubmissions(std::size_t limit) override;
    void SeedPlayers(std::int64_t players, int mode, std::span<const std::int32_t> boards,
                     const std::function<std::int32_t(std::int64_t)>& scoreOf,
                     const std::string& secretHash) override;

private:
    using Lease = ConnectionPool<PostgresConnection>::Lease;

    /// A pooled connection, reconnected first when it was lost; throws a busy StorageError when it cannot be.
    Lease Lend();
    // Part of construction, so the schema is up to date before a caller can use the object.
    void Migrate();
    // Takes the caller's connection instead of borrowing a second one. The result is optional, so
    // the caller must handle an attempt that gives no outcome.
    std::optional<LoginOutcome> TryLogin(PostgresConnection& c, const std::string& deviceId, int storeType,
                                         const std::string& country, const std::string& language,
                                         const std::string& secretHash);

    // Declared before the pool, so it is built first and destroyed last.
    std::string m_uri;
    ConnectionPool<PostgresConnection> m_pool;
};

} // namespace pv::server
