#pragma once
// Loopback peers for the client's command tests: the project's own account server in process (SQLite in a
// folder of the test, a clock the test moves), and a recording peer in front of it that keeps every form it
// is sent and answers chosen commands with scripted replies instead of forwarding them.

#include "client/online/CWebManager.h"
#include "client/platform/ScriptedPlugin.h"
#include "engine/testing/TestHarness.h"
#include "server/app/Clock.h"
#include "server/app/ServerApp.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pv::test
{

/// One form as it arrived: its fields in order.
using FormFields = std::vector<std::pair<std::string, std::string>>;

/// The value of a field of a form ("" when absent).
std::string FieldOf(const FormFields& form, const std::string& name);
/// The names of the fields in order.
std::vector<std::string> FieldNames(const FormFields& form);
/// Decodes an application/x-www-form-urlencoded body.
FormFields DecodeForm(const std::string& body);

/// A valid "inputrank" reply of mode 0: `rows` compact rows this week (the first named `firstNick`), then
/// the player's line (4th this week with 10 points) with the week key `weekly`.
std::string CompactRankingReply(std::size_t rows, const std::string& firstNick, const std::string& weekly);

/// An account made on the server for a test, with the secret its commands carry.
struct TestAccount
{
    std::int64_t userSeq = 0;
    std::string secret;
};

/// The account server on a free loopback port: no rate limits, a manual clock.
class LocalAccountServer
{
public:
    /// Serves from a SQLite file in folder; the clock starts at start. versionCode is the newest client
    /// version the "version" command announces.
    explicit LocalAccountServer(
        const std::filesystem::path& folder,
        std::chrono::system_clock::time_point start = std::chrono::system_clock::now(), int versionCode = 1);
    ~LocalAccountServer();

    /// "http://127.0.0.1:<port>".
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    pv::server::ManualClock& Clock() { return m_clock; }
    /// Makes (or logs in again) the account of a device, with a fresh secret, as a login would.
    TestAccount AddAccount(const std::string& deviceId, const std::string& country = "KR",
                           const std::string& nick = "");
    /// Submits a best for an account, as the end of a game would; true when the server answered 200.
    bool Submit(const TestAccount& account, int mode, int score, std::int32_t weekKey, int timer = 600) const;
    /// Gives the client the account: its user number in CDefine and its secret in the settings store.
    static void UseOnClient(const TestAccount& account);
    pv::server::ServerApp& App() { return *m_app; }

private:
    pv::server::ManualClock m_clock;
    std::unique_ptr<pv::server::ServerApp> m_app;
    int m_port = 0;
};

/// A scripted answer of the recording peer.
struct ScriptedReply
{
    int status = 200;
    std::string text;  ///< reply text, sent gzip-compressed with the success envelope
    int delayMs = 0;   ///< wall-clock wait before answering
    bool held = false; ///< answered only once the test calls ReleaseHeld()
};

/// Records every form posted to it; forwards it to the target server, or answers it with the next scripted
/// reply of its command (the last one repeats) when the test has scripted that command.
class RecordingPeer
{
public:
    /// target: base address of the server to forward to ("" answers unscripted commands with 503).
    explicit RecordingPeer(std::string target);
    ~RecordingPeer();

    /// The address of a path on this peer.
    std::string Url(const std::string& path) const;
    /// The peer's command and time endpoints, as the client configures them.
    std::string CommandUrl() const { return Url("/prism_volley/index.php"); }

    /// Scripts the replies to a command ("cmd" field).
    void Script(const std::string& command, std::vector<ScriptedReply> replies);
    /// Every form received, in arrival order.
    std::vector<FormFields> Forms() const;
    /// The forms of one command, in arrival order.
    std::vector<FormFields> FormsOf(const std::string& command) const;
    /// The "cmd" of every form, in arrival order.
    std::vector<std::string> Commands() const;
    /// Forgets what was received.
    void ClearRecord();
    /// Lets every held reply go (and those that come later).
    void ReleaseHeld();

private:
    void Answer(const httplib::Request& request, httplib::Response& response);

    std::string m_target;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_bReleased = false;
    std::vector<FormFields> m_forms;
    std::map<std::string, std::deque<ScriptedReply>> m_scripts;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

/// A headless game with its server manager and a scripted platform plug-in (network up), pointed at an
/// address; the account state of CDefine, the language and the week rule start afresh.
class OnlineClient
{
public:
    OnlineClient();
    ~OnlineClient();

    /// Sends every command and time request to base (the fixed paths appended).
    void PointAt(const std::string& base);
    /// Sends the commands to a full command address (the time requests to base + time path).
    void PointCommandsAt(const std::string& commandUrl);
    /// Runs frames, giving the loopback peers a moment each, until the condition holds (false after 10 s
    /// of wall time: the peers are real servers).
    bool StepUntil(const std::function<bool()>& condition);
    /// Runs frames for seconds of game time, giving the peers a moment each frame.
    void StepGameSeconds(double seconds);
    /// Runs frames until every exchange (and every other timed sequence) has ended.
    bool Settle()
    {
        return StepUntil([this] { return harness.GetEngine().GetSequences().GetRunningCount() == 0; });
    }

    /// Back to a first start: no account, nickname, device facts or version, language Korean/"en".
    static void ResetAccountState();

    pv::testing::TestHarness harness;
    std::shared_ptr<ScriptedPlugin> plugin;
    CWebManager* web = nullptr;

private:
    std::vector<std::string> m_savedUrls;
};

} // namespace pv::test
