#pragma once

#include "server/storage/NameKeyPlan.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace pv::server
{

/// One player account.
struct Account
{
    std::int64_t userSeq = 0; ///< issued by the store, from 1
    std::string deviceId;     ///< the device identifier the account was created for
    std::string nick;         ///< empty while the player has chosen none
    std::string country;      ///< two-letter code from the last login
    std::string language;     ///< language code from the last login
    int storeType = 0;        ///< store of the client build
    bool blocked = false;     ///< blocked by an operator
    bool admin = false;       ///< administrator account
};

/// Result of a login: the account and whether this login created it.
struct LoginOutcome
{
    Account account;
    bool created = false;
};

/// An account looked up together with the check of a secret presented for it.
struct AccountCheck
{
    std::optional<Account> account; ///< empty when there is no account with that number
    bool secretMatches = false;     ///< the secret's hash is one of the account's
};

/// How many secrets an account keeps: each login issues one, and the last few stay valid so that replies
/// of logins that crossed each other do not lock the client out.
inline constexpr int kSecretsKept = 4;

/// Result of setting a nickname.
enum class NicknameOutcome
{
    Stored,       ///< the account had none and now has this one
    Taken,        ///< another account holds the same name (without regard to case)
    AlreadyNamed, ///< the account has a nickname already
    NoAccount,    ///< no account with that number
    LookAlike,    ///< another account holds a name of the same confusable skeleton
};

/// One client report ("logger2").
struct LogEntry
{
    std::int64_t userSeq = 0;
    int type = 0;
    int version = 0;
    std::int64_t count = 0;
    int storeType = 0;
    std::string remote;
    std::int64_t atUnix = 0;
};

/// One ranking submission as received and judged.
struct Submission
{
    std::int64_t userSeq = 0;
    int mode = 0;
    std::int32_t weekKey = 0;
    std::int32_t score = 0;
    std::int32_t timer = 0;
    std::int32_t unscaledTimer = 0;
    std::string serverTimer;
    int platform = 0;
    int version = 0;
    std::int64_t count = 0;
    int storeType = 0;
    bool flagged = false; ///< implausible: stored, kept off the boards
    std::int64_t atUnix = 0;
};

/// A stored submission with its number (submission numbers grow with time and break ties).
struct StoredSubmission
{
    std::int64_t id = 0;
    Submission submission;
};

/// A player's best on one board. `order` is the number of the submission that first reached the score.
struct BoardEntry
{
    std::int64_t userSeq = 0;
    std::int32_t score = 0;
    std::int64_t order = 0;
};

/// A player's place on a board as the store computes it.
struct BoardPlace
{
    std::int64_t rank = 0; ///< from 1
    std::int32_t score = 0;
};

/// Board number of the all-time board; weekly boards use their (positive) week key.
inline constexpr std::int32_t kAllTimeBoard = 0;

/// A change to an account made by an operator (possibly from another process), seen by the running server.
struct AccountEvent
{
    std::int64_t id = 0;
    std::int64_t userSeq = 0;
};

/// Storage failure. `busy` is set when the store was locked or unreachable, i.e. retrying later may work.
class StorageError : public std::runtime_error
{
public:
    StorageError(const std::string& what, bool busy) : std::runtime_error(what), m_busy(busy) {}
    /// True when the store was temporarily unavailable (locked, connection lost).
    bool Busy() const { return m_busy; }

private:
    bool m_busy;
};

/// Durable store of accounts, reports and rankings. Every method is thread-safe, runs parameterised
/// statements only, and returns only after its writes are committed. Failures throw StorageError.
class Storage
{
public:
    virtual ~Storage() = default;

    /// Finds the account of a device or creates it; updates country and language when given, and adds
    /// secretHash (unless empty) to the account's secrets (only the newest kSecretsKept stay).
    virtual LoginOutcome Login(const std::string& deviceId, int storeType, const std::string& country,
                               const std::string& language, const std::string& secretHash) = 0;
    /// The account with that number, if any.
    virtual std::optional<Account> FindAccount(std::int64_t userSeq) = 0;
    /// The account with that number and whether secretHash is one of its secrets.
    virtual AccountCheck CheckAccount(std::int64_t userSeq, const std::string& secretHash) = 0;
    /// Accounts of the given numbers (missing ones are left out), in any order.
    virtual std::vector<Account> FindAccounts(std::span<const std::int64_t> userSeqs) = 0;
    /// Gives a nameless account its nickname; nickKey is the case-folded name that must be unique, and
    /// nickSkeleton (unless empty) the confusable skeleton that must be unique too.
    virtual NicknameOutcome SetNickname(std::int64_t userSeq, const std::string& nick,
                                        const std::string& nickKey, const std::string& nickSkeleton = {}) = 0;
    /// Gives stored names without a skeleton the skeleton skeletonOf(nick), oldest name first; a name whose
    /// skeleton an older one holds keeps none. Returns how many names got one.
    virtual std::size_t FillSkeletons(const std::function<std::string(const std::string&)>& skeletonOf) = 0;
    /// Version of the rule that made the stored nickname keys (1: the lower-cased name).
    virtual int NameKeyVersion() = 0;
    /// Gives every stored nickname the key keyOf(nick) as NameKeyPlan plans it and records version, in one
    /// transaction; nothing when the stored keys are of that version already (another server did it).
    /// Returns how many names were left without a key because an older name holds it.
    virtual std::size_t RekeyNames(int version, const NameKeyPlan::KeyFunction& keyOf) = 0;
    /// Blocks or unblocks an account and records an account event; false when there is no such account.
    virtual bool SetBlocked(std::int64_t userSeq, bool blocked) = 0;
    /// Account events after the given event number, oldest first.
    virtual std::vector<AccountEvent> AccountEventsAfter(std::int64_t eventId) = 0;
    /// Number of the newest account event (0 when none).
    virtual std::int64_t LastAccountEvent() = 0;

    /// Stores a client report.
    virtual void AddLog(const LogEntry& entry) = 0;
    /// Stores a submission and, in the same transaction, raises the player's best on each board listed
    /// (only where the score is greater). Returns the submission number.
    virtual std::int64_t AddSubmission(const Submission& submission,
                                       std::span<const std::int32_t> boards) = 0;
    /// Calls visit for every best of a board whose account is not blocked, in no particular order.
    virtual void LoadBoard(int mode, std::int32_t board,
                           const std::function<void(const BoardEntry&)>& visit) = 0;
    /// Bests of one player on every board of a mode whose number is in boards.
    virtual std::vector<std::pair<std::int32_t, BoardEntry>> LoadUserBests(std::int64_t userSeq,
                                                                           int mode) = 0;
    /// A player's place on a board, ties as in the index (submission number, then user number); empty
    /// when the player is not on it or is blocked. Counts the players ahead: for a store-read reply.
    virtual std::optional<BoardPlace> PlaceOnBoard(int mode, std::int32_t board, std::int64_t userSeq) = 0;
    /// The first n rows of a board, best first, ties by submission number (for operators).
    virtual std::vector<BoardEntry> TopOfBoard(int mode, std::int32_t board, std::size_t n) = 0;
    /// Flagged submissions, newest first.
    virtual std::vector<StoredSubmission> FlaggedSubmissions(std::size_t limit) = 0;

    /// Bulk set-up for load tests: creates `players` accounts named "loadNNN" with device "load-NNN" and
    /// the secret of hash secretHash, and gives each the score scoreOf(i) on the listed boards of mode, all
    /// in one transaction.
    virtual void SeedPlayers(std::int64_t players, int mode, std::span<const std::int32_t> boards,
                             const std::function<std::int32_t(std::int64_t)>& scoreOf,
                             const std::string& secretHash) = 0;
};

/// Opens a store from its address: "sqlite:PATH" or a "postgresql://" / "postgres://" connection URI. The
/// schema is created or migrated before it returns.
std::unique_ptr<Storage> OpenStorage(const std::string& address, int connections = 8,
                                     bool sqliteFullSync = false);

} // namespace pv::server
