// A server process killed in the middle of writes keeps everything it acknowledged.
#include "server/app/Log.h"
#include "server/app/ServerApp.h"
#include "server/http/Gzip.h"
#include "server/storage/SqliteStorage.h"
#include "tests/server/TestServer.h"

#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace pv::server::test
{
namespace
{
// Forks a child that serves from a SQLite file, lets four threads log players in and submit scores
// over HTTP, and kills the child with SIGKILL while they are sending. The writers share one list
// under a mutex and enter an account after its login reply and a score after its rank reply, so
// the list holds what the server confirmed. The test then opens the same file itself and looks up
// what was noted. The child must be dead and the writers joined before that.
const Clock::TimePoint kWednesday = Utc(2026, 12, 23, 6, 0, 0);
// Belongs to kWednesday: 23 December 2026 lies in ISO week 52, giving 2026 * 100 + 52. Change the
// two together.
constexpr std::int32_t kThisWeek = 202652;

/// Runs a server in a child process on the given store and returns its pid; the port arrives over a pipe.
pid_t StartChildServer(const std::string& database, int& port)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    // The fork comes before the test starts its writer threads, because a child process receives
    // just the thread that called fork.
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        // The child never returns into the test runner: it serves until killed or exits at once.
        try
        {
            ::close(fds[0]);
            Log::SetSink([](std::string_view) {});
            ServerConfig config = TestServer::Defaults();
            config.database = database;
            config.forbiddenNamesPath = "/nonexistent";
            // The child's time stands still, so the week cannot turn while scores are written.
            ManualClock clock(kWednesday);
            ServerApp app(config, clock);
            const int bound = app.Start();
            // The port is sent after Start has returned, so the parent's read also waits for the
            // server to be up. pause is called in a loop because it returns after a handled
            // signal.
            if (::write(fds[1], &bound, sizeof bound) == sizeof bound)
                for (;;)
                    ::pause();
        }
        catch (...)
        {
        }
        ::_exit(3);
    }
    ::close(fds[1]);
    port = 0;
    // If the child exits without sending a port, read returns 0 and the caller gets -1. This
    // depends on the parent having closed its own writing end, without which the read would never
    // see the end of the pipe.
    const bool got = ::read(fds[0], &port, sizeof port) == sizeof port;
    ::close(fds[0]);
    return got ? pid : -1;
}

TEST(ServerDurabilityTest, KillDuringWritesLosesNothingAcknowledged)
{
    TempDir dir;
    const std::string path = (dir.Path() / "server.db").string();
    int port = 0;
    const pid_t child = StartChildServer("sqlite:" + path, port);
    ASSERT_GT(child, 0);

    struct Acknowledged
    {
        std::string device;
        std::int64_t userSeq;
        // 0 means that no reply to the submission has arrived. Real scores start at 1000, so the
        // two cannot be confused.
        std::int32_t score;
    };
    std::mutex mutex;
    std::vector<Acknowledged> acknowledged;
    std::atomic<int> count{0};
    std::atomic<bool> stop{false};
    // Must equal the number of writers started below, since each one takes 1 off when it ends.
    std::atomic<int> running{4};
    const auto writer = [&](int id)
    {
        // The destructor runs on every way out of the writer, including the early returns, so
        // `running` reaches 0 once all have ended.
        struct Done
        {
            std::atomic<int>& running;
            ~Done() { --running; }
        } done{running};
        httplib::Client client("127.0.0.1", port);
        // The body is left compressed because the test unpacks it itself with Gzip::Decompress.
        client.set_decompress(false);
        for (int i = 0; !stop.load() && i < 100000; ++i)
        {
            const std::string device = "crash-" + std::to_string(id) + "-" + std::to_string(i);
            const auto login = client.Post("/prism_volley/index.php",
                                           EncodeForm({{"cmd", "login"},
                                                       {"id", device},
                                                       {"storetype", "0"},
                                                       {"country", "KR"},
                                                       {"language", "ko"}}),
                                           "application/x-www-form-urlencoded");
            if (!login || login->status != 200)
                return;
            const auto text = Gzip::Decompress(login->body);
            const auto json = nlohmann::json::parse(text.value_or("[]"), nullptr, false);
            const std::int64_t seq = std::stoll(json[0][0]["lUserSeq"].get<std::string>());
            const std::string secret = json[0][0]["strSecret"].get<std::string>();
            const std::int32_t score = 1000 + i;
            std::size_t index = 0;
            {
                // The account is noted before its score is sent, as the login alone is already a
                // promise to keep. The index is remembered instead of a reference, because a
                // push_back by another writer may move the elements.
                std::lock_guard lock(mutex);
                index = acknowledged.size();
                acknowledged.push_back({device, seq, 0});
            }
            const auto rank = client.Post("/prism_volley/index.php",
                                          EncodeForm({{"cmd", "inputrank"},
                                                      {"userseq", std::to_string(seq)},
                                                      {"score", std::to_string(score)},
                                                      {"timer", "600"},
                                                      {"weekkey", std::to_string(kThisWeek)},
                                                      {"modetype", "0"},
                                                      {"secret", secret}}),
                                          "application/x-www-form-urlencoded");
            if (!rank || rank->status != 200)
                return;
            {
                std::lock_guard lock(mutex);
                acknowledged[index].score = score;
            }
            // Counted after the score is noted, so a count of 300 means at least 300 scores in the
            // list.
            ++count;
        }
    };
    std::vector<std::thread> writers;
    for (int id = 0; id < 4; ++id)
        writers.emplace_back(writer, id);
    // The second condition ends the wait when all writers have given up; the count alone could
    // then stay below 300 forever.
    while (count.load() < 300 && running.load() > 0) // writers stop early only when the server fails
        std::this_thread::yield();
    ASSERT_EQ(::kill(child, SIGKILL), 0); // while the writers keep sending
    int status = 0;
    ::waitpid(child, &status, 0);
    stop = true;
    for (auto& t : writers)
        t.join();
    // Tells death by the signal apart from the child's own _exit(3).
    ASSERT_TRUE(WIFSIGNALED(status));

    SqliteStorage reopened(path);
    std::size_t checkedScores = 0;
    std::lock_guard lock(mutex);
    ASSERT_GE(acknowledged.size(), 300u);
    for (const Acknowledged& a : acknowledged)
    {
        const auto account = reopened.FindAccount(a.userSeq);
        ASSERT_TRUE(account) << a.device;
        EXPECT_EQ(account->deviceId, a.device);
        // Such a score may or may not be in the store: the server can have written it and died
        // before replying. Neither outcome breaks the promise.
        if (a.score == 0)
            continue; // its submission was not acknowledged
        const auto bests = reopened.LoadUserBests(a.userSeq, 0);
        ASSERT_EQ(bests.size(), 2u) << a.device; // this week and all time
        // A device submits one score, so its best of the week and of all time are the same number.
        for (const auto& [board, entry] : bests)
            EXPECT_EQ(entry.score, a.score) << a.device << " board " << board;
        ++checkedScores;
    }
    EXPECT_GE(checkedScores, 300u);
}

} // namespace
} // namespace pv::server::test
