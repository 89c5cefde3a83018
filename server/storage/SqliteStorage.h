#pragma once

#include "server/storage/ConnectionPool.h"
#include "server/storage/SqliteConnection.h"
#include "server/storage/Storage.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pv::server
{

/// Storage in one SQLite file in WAL mode: one writer connection (every write transaction starts with
/// BEGIN IMMEDIATE), a small pool of reader connections, a busy timeout on all of them. With WAL a
/// committed transaction survives a killed process; synchronous=FULL also makes it survive a power loss.
///
/// Design note: submissions are the hot write. They are group-committed: a caller queues its submission;
/// the first caller to find no batch running becomes the leader, writes every queued submission in one
/// transaction and wakes the others once it committed, so each caller still returns only after its write is
/// durable. Checkpoints run on a thread of their own (PASSIVE, once a second), so no commit waits for one.
class SqliteStorage final : public Storage
{
public:
    /// Opens (creating when missing) the database file and migrates its schema.
    explicit SqliteStorage(const std::string& path, int readers = 4, bool fullSync = false);
    ~SqliteStorage() override;

    LoginOutcome Login(const std::string& deviceId, int storeType, const std::string& country,
                       const std::string& language, const std::string& secretHash) override;
    std::optional<Account> FindAccount(std::int64_t userSeq) override;
    AccountCheck CheckAccount(std::int64_t userSeq, const std::string& secretHash) override;
    std::vector<Account> FindAccounts(std::span<const std::int64_t> userSeqs) override;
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
    struct PendingSubmission
    {
        const Submission* submission;
        std::span<const std::int32_t> boards;
        std::int64_t id = 0;
        std::exception_ptr error;
        bool done = false;
    };

    void WriteBatch(std::vector<PendingSubmission*>& batch);
    std::int64_t WriteSubmission(const Submission& submission, std::span<const std::int32_t> boards);
    void CheckpointLoop();

    void Migrate();

    std::string m_path;
    std::mutex m_writerMutex;
    std::unique_ptr<SqliteConnection> m_writer;
    ConnectionPool<SqliteConnection> m_readers;

    std::mutex m_queueMutex;
    std::condition_variable m_batchDone;
    std::vector<PendingSubmission*> m_queue;
    bool m_batchRunning = false;

    std::mutex m_checkpointMutex;
    std::condition_variable m_checkpointWake;
    bool m_stopping = false;
    std::thread m_checkpointer;
};

} // namespace pv::server
