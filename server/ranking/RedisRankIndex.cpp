/*
 * Keeps ranking boards in Redis sorted sets through Lua scripts, so that a check and the write
 * that depends on it run as one step. Calls first settle on an epoch, from the cached one or by
 * asking Redis, then send scripts that refuse with -2 when that epoch is neither named nor being
 * built. When neither exists, one instance claims the build and a background thread fills a new
 * epoch from the store while callers already write into it. A raise or account change that failed
 * sets a shared flag, and the next epoch lookup retires the named epoch so that it is rebuilt.
 */
#include "server/ranking/RedisRankIndex.h"

#include "server/app/AccountSecrets.h"
#include "server/app/Log.h"
#include "server/redis/RedisError.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace pv::server
{
namespace
{
// That is 1,814,400 seconds. The scripts set it again only after a raise that changed something,
// so reading a board does not prolong its life.
constexpr std::int64_t kWeekBoardSeconds =
    21 * 24 * 3600;                        // a week board lives this long after its last raise
// LoadBoard renews after each pipeline it sends, so reading and merging up to 8,000 bests (16
// calls of 500) has to fit into this time, or the claim lapses and the build is given up.
constexpr std::int64_t kLeaseMs = 10000;   // a builder renews its claim within this time
constexpr std::size_t kMergeBatch = 500;   // bests per merge call of a rebuild
constexpr std::size_t kMergePipeline = 16; // merge calls per round trip of a rebuild
// Applies only to an epoch that is not ready yet; a ready one is reused until a script refuses it
// or an error clears it.
constexpr auto kResolvePeriod = std::chrono::milliseconds(100); // while building: how often to look again

// A board is three keys: z the sorted set, o the member hash, v the change counter of the first rows.
// KEYS[1] and KEYS[2] are always the epoch and the building claim; ARGV[1] the epoch of the call.
constexpr const char* kCommon = R"lua(
local function live()
  return redis.call('GET', KEYS[1]) == ARGV[1] or redis.call('GET', KEYS[2]) == ARGV[1]
end
local function look(z, o, v, user)
  local version = tonumber(redis.call('GET', v) or '0')
  local m = redis.call('HGET', o, user)
  if not m then return -1, 0, version end
  local r = redis.call('ZREVRANK', z, m)
  if not r then return -1, 0, version end
  return r, tonumber(redis.call('ZSCORE', z, m)), version
end
-- topN 0: the caller counts the change itself (a merge of many bests)
local function raise(z, o, v, user, score, member, topN)
  local old = redis.call('HGET', o, user)
  local touched = false
  if old then
    local s = redis.call('ZSCORE', z, old)
    if s then
      s = tonumber(s)
      if s > score or (s == score and old >= member) then return false end
      if topN > 0 and redis.call('ZREVRANK', z, old) < topN then touched = true end
      redis.call('ZREM', z, old)
    end
  end
  redis.call('ZADD', z, score, member)
  redis.call('HSET', o, user, member)
  if topN > 0 and redis.call('ZREVRANK', z, member) < topN then touched = true end
  if touched then redis.call('INCR', v) end
  return true
end
local function keep(z, o, v, ttl)
  if ttl > 0 then
    redis.call('EXPIRE', z, ttl)
    redis.call('EXPIRE', o, ttl)
    redis.call('EXPIRE', v, ttl)
  end
end
)lua";

// One call per request: the raises, then the player's place on each looked-at board and the profile counter.
// KEYS: epoch, building, three keys per board, the profile counter.
// ARGV: epoch, user, topN, boards looked at (the first ones of KEYS), raises, then per raise: board number
// (from 1), score, member, ttl. Returns rank (from 0, -1 when absent), score and counter per board looked at,
// then the profile counter; {-2} when the epoch is neither whole nor being built.
constexpr const char* kExchange = R"lua(
if not live() then return {-2} end
local user = ARGV[2]
local topN = tonumber(ARGV[3])
local function key(board, part) return KEYS[2 + (board - 1) * 3 + part] end
for r = 0, tonumber(ARGV[5]) - 1 do
  local at = 6 + r * 4
  local b = tonumber(ARGV[at])
  if raise(key(b, 1), key(b, 2), key(b, 3), user, tonumber(ARGV[at + 1]), ARGV[at + 2], topN) then
    keep(key(b, 1), key(b, 2), key(b, 3), tonumber(ARGV[at + 3]))
  end
end
local out = {}
for b = 1, tonumber(ARGV[4]) do
  local rank, score, version = look(key(b, 1), key(b, 2), key(b, 3), user)
  out[#out + 1] = rank
  out[#out + 1] = score
  out[#out + 1] = version
end
out[#out + 1] = tonumber(redis.call('GET', KEYS[#KEYS]) or '0')
return out
)lua";

// ARGV: epoch, topN (unused), ttl, then user, score, member for each best. Counts one change of the first
// rows for the whole batch (when anything changed), instead of asking the rank of every best.
constexpr const char* kMerge = R"lua(
if not live() then return -2 end
local changed = 0
for i = 4, #ARGV, 3 do
  if raise(KEYS[3], KEYS[4], KEYS[5], ARGV[i], tonumber(ARGV[i + 1]), ARGV[i + 2], 0) then
    changed = changed + 1
  end
end
if changed > 0 then
  redis.call('INCR', KEYS[5])
  keep(KEYS[3], KEYS[4], KEYS[5], tonumber(ARGV[3]))
end
return changed
)lua";

// ARGV: epoch, user
constexpr const char* kRemove = R"lua(
if not live() then return -2 end
local m = redis.call('HGET', KEYS[4], ARGV[2])
if not m then return 0 end
redis.call('ZREM', KEYS[3], m)
redis.call('HDEL', KEYS[4], ARGV[2])
redis.call('INCR', KEYS[5])
return 1
)lua";

// ARGV: epoch, n
constexpr const char* kTop = R"lua(
if not live() then return {-2} end
local v = tonumber(redis.call('GET', KEYS[5]) or '0')
return {v, redis.call('ZREVRANGE', KEYS[3], 0, tonumber(ARGV[2]) - 1, 'WITHSCORES')}
)lua";

// KEYS: epoch, building, retired. ARGV: epoch. Names the built epoch; returns {1, retired epoch or ''}.
constexpr const char* kFinish = R"lua(
if redis.call('GET', KEYS[2]) ~= ARGV[1] then return {0, ''} end
redis.call('SET', KEYS[1], ARGV[1])
redis.call('DEL', KEYS[2])
local retired = redis.call('GET', KEYS[3]) or ''
redis.call('DEL', KEYS[3])
return {1, retired}
)lua";

// KEYS: building. ARGV: epoch, lease in ms.
constexpr const char* kRenew = R"lua(
if redis.call('GET', KEYS[1]) ~= ARGV[1] then return 0 end
redis.call('PEXPIRE', KEYS[1], ARGV[2])
return 1
)lua";

// KEYS: epoch, retired. ARGV: epoch.
constexpr const char* kRetire = R"lua(
if redis.call('GET', KEYS[1]) ~= ARGV[1] then return 0 end
redis.call('DEL', KEYS[1])
redis.call('SET', KEYS[2], ARGV[1])
return 1
)lua";

std::string Num(std::int64_t v)
{
    return std::to_string(v);
}

// Reads the name as a hexadecimal number, up to the first character that is no hex digit; when
// nothing can be read the base stays 0. Sixteen digits just fill 64 bits. For "00000000000000ff"
// the base is 255, so a change counter of 3 becomes version 258.
std::uint64_t BaseOf(const std::string& epoch)
{
    std::uint64_t base = 0;
    std::from_chars(epoch.data(), epoch.data() + epoch.size(), base, 16);
    return base;
}

// 0 means no expiry: the script function keep() sets a lifetime only when the value is above 0, so
// the all-time board stays.
std::int64_t TtlOf(const BoardRef& ref)
{
    return ref.board == kAllTimeBoard ? 0 : kWeekBoardSeconds;
}

} // namespace

// The scripts that check the epoch or raise bests get the shared Lua functions put in front;
// finish, renew and retire only handle the claim and epoch keys and do without them. Both the
// builder thread and AccountChanged call liveBoards, so it must bear calls from several threads at
// once. redis and storage are held by reference and must outlive this object.
RedisRankIndex::RedisRankIndex(RedisPool& redis, Storage& storage, std::size_t topN,
                               std::function<std::vector<BoardRef>()> liveBoards)
    : m_redis(redis), m_storage(storage), m_topN(topN), m_liveBoards(std::move(liveBoards)),
      m_exchange(std::string(kCommon) + kExchange), m_merge(std::string(kCommon) + kMerge), m_remove(std::string(kCommon) + kRemove),
      m_top(std::string(kCommon) + kTop), m_finish(kFinish), m_renew(kRenew), m_retire(kRetire),
      m_epochKey(redis.Key("epoch")), m_buildingKey(redis.Key("building")),
      m_retiredKey(redis.Key("retired")), m_profilesKey(redis.Key("profiles"))
{
}

RedisRankIndex::~RedisRankIndex()
{
    // LoadBoard looks at this flag for each best it reads and throws, which ends the build early.
    // The join has to follow, because destroying a std::thread that is still joinable ends the
    // process.
    m_stopping = true;
    if (m_builder.joinable())
        m_builder.join();
}

std::string RedisRankIndex::Member(std::int64_t order, std::int64_t userSeq)
{
    // Beyond the fixed width the order is clamped: such submissions tie among themselves (then by user).
    order = std::clamp<std::int64_t>(order, 0, kMaxOrder);
    // Keeps the subtraction below from going negative or past 18 digits. A number outside the
    // range comes back from UserOfMember as the nearest limit.
    userSeq = std::clamp<std::int64_t>(userSeq, 0, kMaxUser);
    char text[48];
    // Order 5 of user 7 gives 9999999999999994 followed by 999999999999999992, 34 characters in
    // all. Order 6 gives a smaller text, so at equal scores the earlier submission ranks higher in
    // the descending order. The zero padding is what makes comparing text the same as comparing
    // numbers.
    std::snprintf(text, sizeof text, "%016lld%018lld", static_cast<long long>(kMaxOrder - order),
                  static_cast<long long>(kMaxUser - userSeq));
    return text;
}

// Undoes the second half of Member: skips the 16 digits of the order and inverts the rest, so
// 999999999999999992 gives user 7 again. A text of another length gives 0.
std::int64_t RedisRankIndex::UserOfMember(const std::string& member)
{
    std::int64_t inverted = 0;
    if (member.size() != 34)
        return 0;
    std::from_chars(member.data() + 16, member.data() + member.size(), inverted);
    return kMaxUser - inverted;
}

// The order is a contract with the scripts: KEYS[1] epoch, KEYS[2] building, then set, hash and
// counter. ExchangeCommand and DropEpoch rely on the board's own keys starting at index 2.
std::vector<std::string> RedisRankIndex::Keys(const std::string& epoch, const BoardRef& ref) const
{
    // The braces are a hash tag: a board's three keys stay on one node of a Redis Cluster.
    const std::string base = m_redis.Key(epoch + ":{m" + Num(ref.mode) + ":" + Num(ref.board) + "}");
    return {m_epochKey, m_buildingKey, base + ":z", base + ":o", base + ":v"};
}

RedisRankIndex::Epoch RedisRankIndex::CurrentEpoch()
{
    {
        std::lock_guard lock(m_mutex);
        // A ready epoch needs no time limit, since the scripts check on each call that it still
        // holds. One being built is looked up again after the period, because nothing else tells
        // this instance that the build is over. Lost writes force a lookup in either case.
        const bool settled =
            !m_epoch.name.empty() && !m_lostWrites &&
            (m_epoch.ready || std::chrono::steady_clock::now() - m_lastResolve < kResolvePeriod);
        if (settled)
            return m_epoch;
    }
    // Called after the lock above is released: Resolve takes the same mutex, which is not
    // recursive.
    return Resolve();
}

// Decides which epoch this instance works with: the named one, else the one being built, else a
// new one it claims itself. The mutex is held across the Redis calls, so threads of one process
// decide one after another. Failure gives an empty name, which callers must check before building
// keys.
RedisRankIndex::Epoch RedisRankIndex::Resolve()
{
    std::lock_guard lock(m_mutex);
    m_lastResolve = std::chrono::steady_clock::now();
    try
    {
        auto replies = m_redis.Pipeline(
            {RedisCommand::Plain({"GET", m_epochKey}), RedisCommand::Plain({"GET", m_buildingKey})});
        std::string epoch = replies[0].IsNil() ? "" : replies[0].text;
        const std::string building = replies[1].IsNil() ? "" : replies[1].text;
        if (m_lostWrites && !epoch.empty())
        {
            // Raises of ours may be missing from this epoch: have the index built anew from the store.
            m_redis.Run(RedisCommand::Call(m_retire, {m_epochKey, m_retiredKey}, {epoch}));
            Log::Write("rank index: epoch " + epoch + " retired, raises may be missing from it");
            epoch.clear();
        }
        // A RedisError from the retire call skips this line, so the flag stays set and the next
        // Resolve tries again.
        m_lostWrites = false;
        if (!epoch.empty())
            m_epoch = {epoch, true, BaseOf(epoch)};
        else if (!building.empty())
            m_epoch = {building, false, BaseOf(building)};
        else if (!m_buildRunning)
        {
            // Sixteen characters are the most hex digits BaseOf can hold in 64 bits.
            const std::string name = AccountSecrets::Generate().substr(0, 16);
            // NX lets the claim succeed only when no other exists, so of several instances
            // arriving together one builds. PX lets the claim lapse by itself if that instance
            // dies.
            const RedisValue claimed =
                m_redis.Run(RedisCommand::Plain({"SET", m_buildingKey, name, "NX", "PX", Num(kLeaseMs)}));
            // Redis answers a successful SET with a status and a refused NX with nil, so the reply
            // type tells who won.
            if (claimed.type == RedisValue::Type::Status)
            {
                // Not ready, yet already usable for writing: raises go into the new epoch from now
                // on, alongside the bests the builder loads.
                m_epoch = {name, false, BaseOf(name)};
                StartBuild(name);
            }
            else
            {
                // Another instance was faster, so its epoch is adopted. If that claim has vanished
                // in the meantime the epoch stays empty, and the next call looks again.
                const RedisValue other = m_redis.Run(RedisCommand::Plain({"GET", m_buildingKey}));
                m_epoch = other.IsNil() ? Epoch{} : Epoch{other.text, false, BaseOf(other.text)};
            }
        }
    }
    catch (const RedisError& e)
    {
        Log::Write(std::string("rank index: ") + e.what());
        // With an empty name CurrentEpoch does not count the epoch as settled, so the next call
        // asks Redis again.
        m_epoch = {};
    }
    return m_epoch;
}

// Runs with m_mutex held by Resolve. The join cannot block on that lock, because Build and
// LoadBoard do not take it.
void RedisRankIndex::StartBuild(const std::string& name)
{
    if (m_builder.joinable())
        m_builder.join(); // the last build is over (m_buildRunning is false)
    // Set before the thread starts: Build clears it at its end, and setting it afterwards could
    // overwrite the result of a very short build and prevent later ones.
    m_buildRunning = true;
    m_builder = std::thread([this, name] { Build(name); });
}

// Copies one board from the store into the epoch, in merge calls of up to 500 bests and round
// trips of up to 16 calls. Raises arriving meanwhile do no harm, since the merge keeps the better
// entry whichever comes first. Throws when the epoch, the lease or the object is going away; Build
// handles that.
void RedisRankIndex::LoadBoard(const std::string& epoch, const BoardRef& ref)
{
    const std::vector<std::string> keys = Keys(epoch, ref);
    const std::string topN = Num(static_cast<std::int64_t>(m_topN));
    const std::string ttl = Num(TtlOf(ref));
    std::vector<RedisCommand> pipeline;
    std::vector<std::string> args;
    const auto flushPipeline = [&]
    {
        if (pipeline.empty())
            return;
        // One refusal ends the whole load, because an epoch with a batch missing must never be
        // named.
        for (const RedisValue& reply : m_redis.Pipeline(pipeline))
            if (reply.IsError() || reply.AsInteger() == -2)
                throw RedisError("rebuild lost its epoch: " + reply.text);
        pipeline.clear();
        // The script extends the claim only while it still holds this epoch's name. Any other
        // answer means it ran out or belongs to someone else, and going on would be useless.
        if (m_redis.Run(RedisCommand::Call(m_renew, {m_buildingKey}, {epoch, Num(kLeaseMs)})).AsInteger() !=
            1)
            throw RedisError("rebuild lost its lease");
    };
    const auto flushBatch = [&]
    {
        // Three arguments are just the fixed head (epoch, topN, ttl) with no best behind it, as
        // for an empty board or after an exactly full last batch.
        if (args.size() <= 3)
            return;
        pipeline.push_back(RedisCommand::Call(m_merge, keys, args));
        args = {epoch, topN, ttl};
        if (pipeline.size() >= kMergePipeline)
            flushPipeline();
    };
    args = {epoch, topN, ttl};
    m_storage.LoadBoard(
        ref.mode, ref.board,
        [&](const BoardEntry& e)
        {
            if (m_stopping)
                throw RedisError("stopping");
            args.insert(args.end(), {Num(e.userSeq), Num(e.score), Member(e.order, e.userSeq)});
            // Three fixed arguments plus three per best: a batch is full at 1,503.
            if (args.size() >= 3 + 3 * kMergeBatch)
                flushBatch();
        });
    // Sends the remainder, and in this order, since flushBatch only queues its call. With 1,200
    // bests two batches of 500 are already queued, this adds one of 200, and flushPipeline sends
    // all three in one round trip.
    flushBatch();
    flushPipeline();
}

// Body of the builder thread. It loads each live board, then names the epoch, so readers do not
// take a half-filled one for whole. Standard exceptions are caught here, as one leaving a thread's
// function would end the process.
void RedisRankIndex::Build(std::string name)
{
    const auto started = std::chrono::steady_clock::now();
    try
    {
        Log::Write("rank index: building epoch " + name + " from the store");
        for (const BoardRef& ref : m_liveBoards())
            LoadBoard(name, ref);
        // The script compares the claim once more and names the epoch in the same atomic step, so
        // a builder that lost its claim cannot replace another's result.
        const RedisValue done =
            m_redis.Run(RedisCommand::Call(m_finish, {m_epochKey, m_buildingKey, m_retiredKey}, {name}));
        if (done.At(0).AsInteger() == 1)
        {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - started);
            Log::Write("rank index: epoch " + name + " built in " + Num(ms.count()) + " ms");
            // The finish script hands out the retired name and deletes its key in one step, so one
            // builder gets to clean up. The name is empty when nothing was retired.
            if (!done.At(1).text.empty())
                DropEpoch(done.At(1).text);
        }
        else
            Log::Write("rank index: the build of epoch " + name + " lost its claim");
    }
    catch (const std::exception& e)
    {
        Log::Write("rank index: the build of epoch " + name + " stopped: " + e.what());
        // A lease of 1 ms makes the claim expire almost at once, and the script leaves it alone if
        // it now carries another epoch's name. Should this call fail too, the claim ends with its
        // normal lease.
        try
        {
            // Give the claim back, so that an instance can build at once instead of after the lease.
            m_redis.Run(RedisCommand::Call(m_renew, {m_buildingKey}, {name, "1"}));
        }
        catch (const RedisError&)
        {
        }
    }
    // Comes last, because Resolve may start the next build as soon as it reads false, and
    // StartBuild then joins this thread.
    m_buildRunning = false;
}

// Covers the boards that are live now; a week board that has since left the list goes by its own
// expiry.
void RedisRankIndex::DropEpoch(const std::string& epoch)
{
    std::vector<RedisCommand> unlinks;
    for (const BoardRef& ref : m_liveBoards())
    {
        const auto keys = Keys(epoch, ref);
        // Takes only the board's three keys; the first two of Keys are the shared epoch and claim,
        // which must stay. UNLINK frees the memory in the background, so large sets do not hold up
        // Redis.
        unlinks.push_back(RedisCommand::Plain({"UNLINK", keys[2], keys[3], keys[4]}));
    }
    m_redis.Pipeline(unlinks);
}

// The boards need no preparation, as their keys come into being with the first raise. This settles
// the epoch, which may start a build, and does not wait for it.
void RedisRankIndex::Open(std::span<const BoardRef>)
{
    Resolve();
}

// Gives the state last seen, without asking Redis. The builder does not touch m_epoch, so a
// finished build shows here only after a later Resolve.
bool RedisRankIndex::Ready()
{
    std::lock_guard lock(m_mutex);
    return m_epoch.ready;
}

bool RedisRankIndex::WaitReady(std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    // Uses Resolve rather than CurrentEpoch, which could repeat a cached "still building" for up
    // to 100 ms. Redis is asked at least once, even with a limit of 0.
    while (!Resolve().ready)
    {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Lays out KEYS and ARGV as the exchange script expects them. With boards A and B looked at and
// raises on B and C, the order is A, B, C, the raises carry board numbers 2 and 3, and KEYS has 2
// + 9 + 1 = 12 entries; the script reports on the first two boards only.
RedisCommand RedisRankIndex::ExchangeCommand(const std::string& epoch, std::span<const BoardRaise> raises,
                                             std::span<const BoardRef> boards, std::int64_t userSeq) const
{
    // The boards looked at come first; a raise on another board adds its keys after them.
    std::vector<BoardRef> refs(boards.begin(), boards.end());
    std::vector<std::string> keys = {m_epochKey, m_buildingKey};
    // Five fixed arguments, so the raises begin at ARGV[6], where the script's loop starts. Adding
    // one here means changing that offset too.
    std::vector<std::string> args = {epoch, Num(userSeq), Num(static_cast<std::int64_t>(m_topN)),
                                     Num(static_cast<std::int64_t>(boards.size())),
                                     Num(static_cast<std::int64_t>(raises.size()))};
    // The script files each raise under userSeq, while its member carries raise.userSeq, so both
    // must name the same player.
    for (const BoardRaise& raise : raises)
    {
        auto at = std::find(refs.begin(), refs.end(), raise.ref);
        if (at == refs.end())
            at = refs.insert(refs.end(), raise.ref);
        // Lua counts from 1, hence the + 1. Board number 2 has its sorted set at KEYS[2 + (2 - 1)
        // * 3 + 1], which is KEYS[6].
        args.insert(args.end(), {Num(at - refs.begin() + 1), Num(raise.score), Member(raise.order, raise.userSeq),
                                 Num(TtlOf(raise.ref))});
    }
    for (const BoardRef& ref : refs)
    {
        const auto board = Keys(epoch, ref);
        keys.insert(keys.end(), board.begin() + 2, board.end());
    }
    // Must stay the last key: the script reads the profile counter from KEYS[#KEYS].
    keys.push_back(m_profilesKey);
    return RedisCommand::Call(m_exchange, keys, args);
}

// One attempt with one epoch. An empty result with stale set means the script refused and wrote
// nothing; without stale it means the raises went into an epoch still being built. Throws when
// there is no epoch or the script failed.
std::optional<IndexView> RedisRankIndex::TryExchange(const Epoch& epoch, std::span<const BoardRaise> raises,
                                                     std::span<const BoardRef> boards, std::int64_t userSeq,
                                                     bool& stale)
{
    stale = false;
    if (epoch.name.empty())
        throw RedisError("no index epoch");
    const RedisValue reply = m_redis.Run(ExchangeCommand(epoch.name, raises, boards, userSeq));
    if (reply.IsError())
        throw RedisError("script failed: " + reply.text);
    // Cannot be mistaken for a rank, the lowest of which is -1, nor for the profile counter, which
    // comes first when no board is looked at.
    if (reply.At(0).AsInteger() == -2)
    {
        stale = true;
        return std::nullopt;
    }
    if (!epoch.ready)
        return std::nullopt; // written into the epoch being built; the store answers meanwhile
    IndexView view;
    view.boards.reserve(boards.size());
    for (std::size_t i = 0; i < boards.size(); ++i)
    {
        BoardView board;
        // Three numbers per board: for the second board (i = 1) rank, score and counter are at 3,
        // 4 and 5, and with two boards the profile counter follows at 6.
        const std::int64_t rank = reply.At(3 * i).AsInteger(-1);
        board.topVersion = epoch.base + static_cast<std::uint64_t>(reply.At(3 * i + 2).AsInteger());
        // Redis ranks from 0 and places count from 1. A rank of -1 leaves the place empty, so the
        // player shows as not ranked.
        if (rank >= 0)
            board.place = RankBoard::Place{static_cast<int>(rank) + 1,
                                           static_cast<std::int32_t>(reply.At(3 * i + 1).AsInteger())};
        view.boards.push_back(board);
    }
    view.profileVersion = static_cast<std::uint64_t>(reply.At(3 * boards.size()).AsInteger());
    return view;
}

// Writes the raises and reads the places in one script call, with one retry. An empty result tells
// the caller that the index has no answer now; it does not say whether the raises were written.
std::optional<IndexView> RedisRankIndex::Exchange(std::span<const BoardRaise> raises,
                                                  std::span<const BoardRef> boards, std::int64_t userSeq)
{
    try
    {
        bool stale = false;
        auto view = TryExchange(CurrentEpoch(), raises, boards, userSeq, stale);
        // Sending the raises again is harmless: the refused script checks the epoch before it
        // writes anything. Resolve is called directly because the cached epoch is the one just
        // refused.
        if (stale)
            view = TryExchange(Resolve(), raises, boards, userSeq, stale);
        // Thrown so that the handler below records the lost raise. A mere lookup that is refused
        // twice just returns empty.
        if (stale && !raises.empty())
            throw RedisError("the index changed its epoch twice during one submission");
        return view;
    }
    catch (const RedisError& e)
    {
        std::lock_guard lock(m_mutex);
        if (!raises.empty())
        {
            // The next CurrentEpoch sees the flag and goes to Resolve, which retires the named
            // epoch.
            m_lostWrites = true;
            Log::Write(std::string("rank index: a raise was not written, the index will be built anew: ") +
                       e.what());
        }
        m_epoch.name.clear();
        return std::nullopt;
    }
}

// Returns rows only from a whole epoch; an empty list means an empty board, while no value means
// the index cannot answer.
std::optional<std::vector<RankBoard::Row>> RedisRankIndex::Top(const BoardRef& ref, std::size_t n)
{
    try
    {
        const Epoch epoch = CurrentEpoch();
        if (!epoch.ready)
            return std::nullopt;
        const RedisValue reply = m_redis.Run(RedisCommand::Call(
            m_top, Keys(epoch.name, ref), {epoch.name, Num(static_cast<std::int64_t>(n))}));
        if (reply.IsError())
            throw RedisError("script failed: " + reply.text);
        if (reply.At(0).AsInteger() == -2)
        {
            // Refreshes the epoch for later calls; this one is not tried again.
            Resolve();
            return std::nullopt;
        }
        const RedisValue& members = reply.At(1);
        std::vector<RankBoard::Row> rows;
        rows.reserve(members.elements.size() / 2);
        // The reply is one flat list, member then score, so 50 rows come as 100 elements. The user
        // number is taken out of the member, which saves a second lookup.
        for (std::size_t i = 0; i + 1 < members.elements.size(); i += 2)
            rows.push_back({UserOfMember(members.elements[i].text),
                            static_cast<std::int32_t>(members.elements[i + 1].AsInteger())});
        return rows;
    }
    catch (const RedisError& e)
    {
        Log::Write(std::string("rank index: ") + e.what());
        return std::nullopt;
    }
}

// A blocked player is taken off each live board; an active one gets the given bests merged in.
// Merging a best that is already there changes nothing, so the call can be repeated.
void RedisRankIndex::AccountChanged(std::int64_t userSeq, bool active, std::span<const BoardRaise> bests)
{
    try
    {
        const Epoch epoch = CurrentEpoch();
        if (epoch.name.empty())
            throw RedisError("no index epoch");
        std::vector<RedisCommand> pipeline;
        if (!active)
            for (const BoardRef& ref : m_liveBoards())
                pipeline.push_back(
                    RedisCommand::Call(m_remove, Keys(epoch.name, ref), {epoch.name, Num(userSeq)}));
        else
            for (const BoardRaise& best : bests)
                pipeline.push_back(RedisCommand::Call(m_merge, Keys(epoch.name, best.ref),
                                                      {epoch.name, Num(static_cast<std::int64_t>(m_topN)),
                                                       Num(TtlOf(best.ref)), Num(userSeq), Num(best.score),
                                                       Member(best.order, userSeq)}));
        // Raised even when no board changes, as after a new nickname. Redis runs the commands in
        // order, so whoever sees the new count also finds the board changes before it applied.
        pipeline.push_back(RedisCommand::Plain({"INCR", m_profilesKey}));
        for (const RedisValue& reply : m_redis.Pipeline(pipeline))
            if (reply.IsError())
                throw RedisError("script failed: " + reply.text);
    }
    catch (const RedisError& e)
    {
        std::lock_guard lock(m_mutex);
        m_lostWrites = true;
        Log::Write(
            std::string("rank index: an account change was not written, the index will be built anew: ") +
            e.what());
    }
}

std::size_t RedisRankIndex::Size(const BoardRef& ref)
{
    try
    {
        const Epoch epoch = CurrentEpoch();
        if (epoch.name.empty())
            return 0;
        // Index 2 is the sorted set, one member per ranked player. The lower limit of 0 keeps a
        // negative number from turning into a huge unsigned one. While an epoch is being built
        // this counts only what it holds so far.
        return static_cast<std::size_t>(std::max<std::int64_t>(
            0, m_redis.Run(RedisCommand::Plain({"ZCARD", Keys(epoch.name, ref)[2]})).AsInteger()));
    }
    catch (const RedisError&)
    {
        return 0;
    }
}

// Returns an empty text when Redis answers, else the reason. It tests the connection only, not
// whether the index is whole.
std::string RedisRankIndex::Problem()
{
    try
    {
        const RedisValue pong = m_redis.Run(RedisCommand::Plain({"PING"}));
        return pong.IsError() ? "redis: " + pong.text : std::string();
    }
    catch (const RedisError& e)
    {
        return e.what();
    }
}

} // namespace pv::server
