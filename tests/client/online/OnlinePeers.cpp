/*
 * Runs both ends of the client's online tests in one process. A posted form reaches the recording
 * peer on a server thread, is decoded and recorded, then is answered from a script, forwarded, or
 * refused when there is no target. The test thread drives the client frame by frame and reads the
 * record meanwhile, so record, scripts and release flag share one mutex. The client's addresses
 * and account live in process-wide statics, which the client fixture resets at both ends of its
 * life. An account is therefore given to the client after that fixture is built.
 */
#include "tests/client/online/OnlinePeers.h"

#include "client/core/CDefine.h"
#include "client/core/CSingleton.h"
#include "client/core/CSingletonScene.h"
#include "client/online/CRankingWeek.h"
#include "client/online/GzipDecoder.h"
#include "client/platform/AndroidManager.h"
#include "client/tables/CLanguageControl.h"
#include "client/tables/UnicodeText.h"
#include "engine/core/Log.h"
#include "server/app/AccountSecrets.h"
#include "server/http/PercentCoding.h"
#include "server/rules/NicknamePolicy.h"

#include <algorithm>

namespace pv::test
{
namespace
{
// Text that does not decode is kept as it arrived, so a malformed field still shows up in the
// record.
std::string DecodeComponent(std::string_view text)
{
    return pv::server::PercentCoding::Decode(text, true).value_or(std::string(text));
}
} // namespace

// Both strings go into the JSON unescaped, so they must hold no quotes or backslashes. With no
// rows the week array is empty and the player's line still follows. User numbers are the row index
// modulo 10, so row 12 carries "2" and numbers repeat from the eleventh row on.
std::string CompactRankingReply(std::size_t rows, const std::string& firstNick, const std::string& weekly)
{
    std::string text = R"([[{"strSection":"MODETYPE","iModeType":"0"}],[)";
    for (std::size_t i = 0; i < rows; ++i)
    {
        text += i == 0 ? "" : ",";
        text += R"({"strSection":"THISWEEK","strNick":")" + (i == 0 ? firstNick : std::string()) +
                R"(","lValue":"9","strCountry":"","lUserSeq":")" + std::to_string(i % 10) + R"("})";
    }
    return text +
           R"(],[{"strSection":"USERRANKDATA","ThisWeekRank":"4","ThisWeekPoint":"10","LastWeekRank":"0",)"
           R"("LastWeekPoint":"0","FullBestRank":"0","FullBestPoint":"0","Weekly":")" +
           weekly + R"("}]])";
}

// The first match wins when a name occurs twice, and an absent field looks the same as an empty
// one.
std::string FieldOf(const FormFields& form, const std::string& name)
{
    const auto it =
        std::find_if(form.begin(), form.end(), [&](const auto& field) { return field.first == name; });
    return it == form.end() ? std::string() : it->second;
}

std::vector<std::string> FieldNames(const FormFields& form)
{
    std::vector<std::string> names;
    for (const auto& field : form)
        names.push_back(field.first);
    return names;
}

// Splits before decoding, so an encoded '&' or '=' inside a value does not break it apart. For
// "a=1&b" the first pass takes "a=1" and moves start to 4; the second finds no further '&', takes
// "b" with an empty value, and start becomes 6, past the size of 5.
FormFields DecodeForm(const std::string& body)
{
    FormFields fields;
    std::size_t start = 0;
    // Allowing start to equal the size makes a trailing '&' yield one last field with empty name
    // and value. The second test keeps an empty body from yielding that same field.
    while (start <= body.size() && !body.empty())
    {
        const std::size_t end = std::min(body.find('&', start), body.size());
        const std::string_view part(body.data() + start, end - start);
        // Only the first '=' separates: "a=b=c" becomes "a" with "b=c".
        const std::size_t equals = part.find('=');
        fields.emplace_back(DecodeComponent(part.substr(0, equals)),
                            equals == std::string_view::npos ? std::string()
                                                             : DecodeComponent(part.substr(equals + 1)));
        start = end + 1;
    }
    return fields;
}

// ---------------------------------------------------------------------------------------------------------

LocalAccountServer::LocalAccountServer(const std::filesystem::path& folder,
                                       std::chrono::system_clock::time_point start, int versionCode)
    : m_clock(start)
{
    std::filesystem::create_directories(folder);
    pv::server::ServerConfig config;
    // Port 0 asks for any free port; the one obtained comes back from Start() and goes into
    // Base().
    config.http.port = 0;
    config.http.threads = 8;
    config.http.ipRate = 0.0;
    config.http.keepAliveTimeoutSeconds = 1; // the client keeps its connections: do not hold the stop
    config.commands.userRate = 0.0;
    config.commands.versionCode = versionCode;
    config.database = "sqlite:" + (folder / "server.db").string();
    m_app = std::make_unique<pv::server::ServerApp>(config, m_clock);
    m_port = m_app->Start();
}

// m_app is declared after m_clock and so is destroyed first: the clock it was given outlives it.
LocalAccountServer::~LocalAccountServer() = default;

// Writes straight to the server's store, without an HTTP command. The store receives only the hash
// of the secret; the plain text exists just in the returned account, which the caller must keep to
// send commands.
TestAccount LocalAccountServer::AddAccount(const std::string& deviceId, const std::string& country,
                                           const std::string& nick)
{
    TestAccount account;
    account.secret = pv::server::AccountSecrets::Generate();
    pv::server::Storage& store = m_app->Store();
    account.userSeq =
        store.Login(deviceId, 0, country, "en", pv::server::AccountSecrets::Hash(account.secret))
            .account.userSeq;
    if (!nick.empty())
        store.SetNickname(account.userSeq, nick, pv::server::NicknamePolicy::UniqueKey(nick));
    return account;
}

// Posts directly to the server and blocks until it answers, so a recording peer in front does not
// see this submission. Both timer fields get the same value and the server time is left empty. No
// reply counts as false, and only the HTTP status is judged, not the error code header.
bool LocalAccountServer::Submit(const TestAccount& account, int mode, int score, std::int32_t weekKey,
                                int timer) const
{
    httplib::Client client(Base());
    const std::string body =
        "cmd=inputrank&userseq=" + std::to_string(account.userSeq) + "&score=" + std::to_string(score) +
        "&timer=" + std::to_string(timer) + "&unscaledtimer=" + std::to_string(timer) +
        "&servertimer=&platform=11&version=1&count=0&storetype=0&weekkey=" + std::to_string(weekKey) +
        "&modetype=" + std::to_string(mode) + "&secret=" + account.secret;
    const auto reply = client.Post("/prism_volley/index.php", body, "application/x-www-form-urlencoded");
    return reply && reply->status == 200;
}

void LocalAccountServer::UseOnClient(const TestAccount& account)
{
    CDefine::lUserSeq = account.userSeq;
    CDefine::SetSettingText(CDefine::KEY_ACCOUNT_SECRET, account.secret);
}

// ---------------------------------------------------------------------------------------------------------

RecordingPeer::RecordingPeer(std::string target) : m_target(std::move(target))
{
    // One request per connection, so no worker is left waiting on an idle connection when the
    // server stops.
    m_server.set_keep_alive_max_count(1);
    m_server.Post(".*", [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); });
    // Binding happens here rather than on the thread, so the port is known before anyone asks for
    // Url().
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // stop() acts only on a running server; without this wait, a peer destroyed at once could join
    // a thread that goes on listening.
    while (!m_server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

RecordingPeer::~RecordingPeer()
{
    // Must come before the stop: a handler still waiting on a held reply would keep the server
    // thread from ending, and the join would hang.
    ReleaseHeld();
    m_server.stop();
    m_thread.join();
}

std::string RecordingPeer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

// Replaces what was left of an earlier script for the command. An empty list sends the command
// back to forwarding.
void RecordingPeer::Script(const std::string& command, std::vector<ScriptedReply> replies)
{
    const std::lock_guard lock(m_mutex);
    m_scripts[command] = std::deque<ScriptedReply>(replies.begin(), replies.end());
}

// Returns a copy, so the caller can walk it while new forms arrive.
std::vector<FormFields> RecordingPeer::Forms() const
{
    const std::lock_guard lock(m_mutex);
    return m_forms;
}

// Forms are recorded before they are answered, so a delayed or held command is already listed
// here.
std::vector<FormFields> RecordingPeer::FormsOf(const std::string& command) const
{
    std::vector<FormFields> forms;
    for (const FormFields& form : Forms())
        if (FieldOf(form, "cmd") == command)
            forms.push_back(form);
    return forms;
}

std::vector<std::string> RecordingPeer::Commands() const
{
    std::vector<std::string> commands;
    for (const FormFields& form : Forms())
        commands.push_back(FieldOf(form, "cmd"));
    return commands;
}

// The flag is not lowered again, so a peer can hold replies only until the first call.
void RecordingPeer::ReleaseHeld()
{
    {
        const std::lock_guard lock(m_mutex);
        m_bReleased = true;
    }
    m_released.notify_all();
}

// Scripts and their progress stay as they are.
void RecordingPeer::ClearRecord()
{
    const std::lock_guard lock(m_mutex);
    m_forms.clear();
}

// Runs on the server's worker threads, possibly several at once. The lock covers recording and
// choosing the reply together, so scripted replies are handed out in recorded order; sleeping and
// forwarding happen outside it, so one slow answer does not stall the others.
void RecordingPeer::Answer(const httplib::Request& request, httplib::Response& response)
{
    const FormFields form = DecodeForm(request.body);
    std::optional<ScriptedReply> scripted;
    {
        const std::lock_guard lock(m_mutex);
        m_forms.push_back(form);
        auto script = m_scripts.find(FieldOf(form, "cmd"));
        if (script != m_scripts.end() && !script->second.empty())
        {
            scripted = script->second.front();
            // The last reply stays in the queue: with 500 then 200 scripted, the first request
            // gets 500 and all later ones 200.
            if (script->second.size() > 1)
                script->second.pop_front();
        }
    }
    if (scripted)
    {
        if (scripted->delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(scripted->delayMs));
        if (scripted->held)
        {
            std::unique_lock lock(m_mutex);
            // Waiting gives up the mutex, so other requests are still recorded and ReleaseHeld()
            // can set the flag.
            m_released.wait(lock, [this] { return m_bReleased; });
        }
        // The success headers and compressed body go out even with a status such as 500.
        response.status = scripted->status;
        response.set_header("PDO-ERRORCODE", "00000");
        response.set_header("PDO-DATAROWS", "1");
        response.body = GzipDecoder::Compress(scripted->text);
        return;
    }
    if (m_target.empty())
    {
        response.status = 503;
        return;
    }
    httplib::Client client(m_target);
    client.set_decompress(false); // the client under test decompresses the body itself
    // Forwards the raw body, not the decoded fields, so the server sees exactly what the client
    // sent.
    const auto forwarded = client.Post(request.path, request.body, "application/x-www-form-urlencoded");
    if (!forwarded)
    {
        response.status = 502;
        return;
    }
    // Only the status, these two headers and the body travel back; other headers of the server's
    // answer are dropped.
    response.status = forwarded->status;
    for (const char* name : {"PDO-ERRORCODE", "PDO-DATAROWS"})
        if (forwarded->has_header(name))
            response.set_header(name, forwarded->get_header_value(name));
    response.body = forwarded->body;
}

// ---------------------------------------------------------------------------------------------------------

OnlineClient::OnlineClient()
    : plugin(std::make_shared<ScriptedPlugin>()), m_savedUrls{CDefine::ACCOUNT_URL, CDefine::TIME_URL1,
                                                              CDefine::TIME_URL11, CDefine::TIME_URL12,
                                                              CDefine::TIME_URL13}
{
    ResetAccountState();
    // The network answer is in place before the plug-in becomes the active one.
    plugin->Answer("requestDirectCheckNetworkState", PluginValue(true));
    AndroidManager::SetActivity(plugin);
    harness.RegisterScene("Empty", [](pv::Scene&) {});
    harness.LoadScene("Empty");
    web = CSingletonScene<CWebManager>::newInstance();
    PointAt("http://127.0.0.1:1"); // nobody listens there: a test that forgets to point its client fails fast
    // Log checks in a test then see only lines written after this setup.
    pv::Log::ClearRecentLines();
}

OnlineClient::~OnlineClient()
{
    // The indexes follow the order of the constructor's initializer list; change both together.
    CDefine::ACCOUNT_URL = m_savedUrls[0];
    CDefine::TIME_URL1 = m_savedUrls[1];
    CDefine::TIME_URL11 = m_savedUrls[2];
    CDefine::TIME_URL12 = m_savedUrls[3];
    CDefine::TIME_URL13 = m_savedUrls[4];
    AndroidManager::SetActivity(nullptr);
    ResetAccountState();
}

void OnlineClient::PointAt(const std::string& base)
{
    PointCommandsAt(base + "/prism_volley/index.php");
    const std::string time = base + "/prism_volley/servertime.php";
    CDefine::TIME_URL1 = CDefine::TIME_URL11 = CDefine::TIME_URL12 = CDefine::TIME_URL13 = time;
}

// Leaves the time addresses alone, so call it after PointAt(), which overwrites both kinds.
void OnlineClient::PointCommandsAt(const std::string& commandUrl)
{
    CDefine::ACCOUNT_URL = commandUrl;
}

// The condition is tested before the first frame and ahead of the deadline, so one that already
// holds runs no frame.
bool OnlineClient::StepUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        harness.StepFrames(1);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

// Measures the engine's clock, not wall time, and stops at the first frame reaching the end, so it
// may overshoot by part of a frame.
void OnlineClient::StepGameSeconds(double seconds)
{
    const auto gameTime = [this] { return harness.GetEngine().GetClock().GetFrameTime(); };
    const double end = gameTime() + seconds;
    while (gameTime() < end)
    {
        harness.StepFrames(1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void OnlineClient::ResetAccountState()
{
    CDefine::lUserSeq = 0;
    CDefine::strName.clear();
    CDefine::m_strCountry = "KR";
    CDefine::m_strDeviceID.clear();
    CDefine::bUserBlock = CDefine::bNewAccount = CDefine::bAdmin = false;
    CDefine::m_iLoggerResultCode = 0;
    CDefine::lLogger = 0;
    // Equals the version code LocalAccountServer announces by default.
    CDefine::SetCurrentVersionCode(1);
    CDefine::SetCurrentVersionName("1.0.0");
    CDefine::SetServerVersionName("1.0.0");
    CDefine::SetPackageName("");
    CDefine::SetSettingText(CDefine::KEY_ACCOUNT_SECRET, "");
    CLanguageControl& language = CSingleton<CLanguageControl>::Instance();
    language.SetDefaultLang(LANG_KOR, "en");
    CRankingWeek::ResetRun();
}

} // namespace pv::test
