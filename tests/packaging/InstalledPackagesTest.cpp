// The Debian packages as a user gets them. CPack writes them from this build; lintian checks them; they are
// unpacked into a temporary root (dpkg -x: nothing on the machine changes), where the desktop entry and the
// AppStream metainfo validate, the installed game plays headless to a report with the files it installed,
// and the installed server, started with the flags of its default configuration, answers a login over HTTP.

#include "engine/testing/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

// The environment of the test program, which Process passes on to the server it spawns.
extern char** environ;

namespace
{
namespace fs = std::filesystem;

struct CommandResult
{
    // Stays -1 when the command could not be started or its shell did not exit normally, so a
    // comparison with 0 fails in those cases too.
    int exitCode = -1;
    std::string output; ///< standard output and standard error together
};

// Makes one shell word of the text. A single quote inside closes the string, adds an escaped quote
// and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The command goes through the shell, so paths in it have to pass through Quote first. A tool that
// is not installed gives exit code 127, with the shell's message in the output.
CommandResult RunCommand(const std::string& command)
{
    CommandResult result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    std::size_t n = 0;
    // The output is read to its end before pclose waits; a command that writes more than the pipe
    // holds would otherwise block and never exit.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A file that cannot be opened reads as an empty string, just like an empty file, so callers have
// to check the content.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Gunzip(const std::string& bytes)
{
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer; a body in another
    // format ends in the empty result.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return {};
    std::string out;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    int status = Z_OK;
    // Runs until the stream ends or inflate reports an error. Input that is cut off ends the loop
    // too: with no progress possible, inflate returns Z_BUF_ERROR.
    while (status == Z_OK)
    {
        char chunk[4096];
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        // avail_out is the room left in the chunk: with 4000 of 4096 bytes still free, 96 bytes
        // are appended.
        out.append(chunk, sizeof chunk - stream.avail_out);
    }
    inflateEnd(&stream);
    // A partial result is dropped, so a damaged reply reaches the caller as an empty string and
    // not as half a document.
    return status == Z_STREAM_END ? out : std::string();
}

/// The packages of this build, written once for all the tests into a folder of their own and unpacked.
class InstalledPackages : public ::testing::Test
{
protected:
    // Runs once before the first test. The result of CPack is only stored here; SetUp judges it,
    // so every test of the suite reports a failed packaging.
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<pv::testing::TempDir>();
        const fs::path out = s_folder->GetPath() / "packages";
        s_cpack = RunCommand(Quote(PV_CPACK) + " -G DEB -B " + Quote(out.string()) + " --config " +
                             Quote(std::string(PV_BUILD_DIR) + "/CPackConfig.cmake"));
        for (const char* name : {"prismvolley", "prismvolley-server"})
        {
            // The name has to match what CPack writes: version 1.2.0 would give
            // prismvolley_1.2.0_amd64.deb. SetUp checks that the file exists.
            const fs::path deb = out / (std::string(name) + "_" + PV_PACKAGE_VERSION + "_amd64.deb");
            s_debs.push_back(deb);
            // Both packages go into the same root, so the tests see them as if installed side by
            // side.
            RunCommand("dpkg -x " + Quote(deb.string()) + " " + Quote(Root().string()));
        }
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    // Root and Work need s_folder, so they may be called only between SetUpTestSuite and
    // TearDownTestSuite.
    static fs::path Root() { return s_folder->GetPath() / "root"; }
    static fs::path Work() { return s_folder->GetPath(); }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on packages
        // that were not written.
        ASSERT_EQ(s_cpack.exitCode, 0) << s_cpack.output;
        for (const fs::path& deb : s_debs)
            ASSERT_TRUE(fs::exists(deb)) << deb << "\n" << s_cpack.output;
    }

    static inline std::unique_ptr<pv::testing::TempDir> s_folder;
    static inline CommandResult s_cpack;
    static inline std::vector<fs::path> s_debs;
};

TEST_F(InstalledPackages, LintianFindsNoErrorOrWarningAndTheDesktopFilesValidate)
{
    std::string debs;
    for (const fs::path& deb : s_debs)
        debs += " " + Quote(deb.string());
    // Lintian gets both packages in one run, and its exit code is nonzero for warnings as well as
    // errors.
    const CommandResult lintian = RunCommand("lintian --fail-on error,warning" + debs);
    EXPECT_EQ(lintian.exitCode, 0) << lintian.output;

    const fs::path desktop = Root() / "usr/share/applications/com.mallowcreek.prismvolley.desktop";
    const CommandResult entry = RunCommand("desktop-file-validate " + Quote(desktop.string()));
    EXPECT_EQ(entry.exitCode, 0) << entry.output;
    // Hints do not change the exit code, so the output has to be empty as well.
    EXPECT_EQ(entry.output, "") << "desktop-file-validate has hints";

    const fs::path metainfo = Root() / "usr/share/metainfo/com.mallowcreek.prismvolley.metainfo.xml";
    const CommandResult appstream =
        RunCommand("appstreamcli validate --no-net --pedantic " + Quote(metainfo.string()));
    EXPECT_EQ(appstream.exitCode, 0) << appstream.output;
    // The newest release the metainfo announces is the packaged version.
    const std::string info = ReadFile(metainfo);
    std::smatch release;
    // The search stops at the first release element, so the metainfo has to list its newest
    // release first.
    ASSERT_TRUE(std::regex_search(info, release, std::regex("<release version=\"([^\"]+)\"")));
    EXPECT_EQ(release[1], PV_PACKAGE_VERSION);

    // Each icon size is drawn at its size; the menu entry's icon name finds them.
    for (const int size : {16, 48, 256})
    {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        const fs::path png =
            Root() / "usr/share/icons/hicolor" / dir / "apps/com.mallowcreek.prismvolley.png";
        // The file tool reads the real dimensions from the image: for 48 the output has to contain
        // "PNG image data, 48 x 48", whatever the folder is called.
        const CommandResult file = RunCommand("file -b " + Quote(png.string()));
        EXPECT_NE(file.output.find("PNG image data, " + std::to_string(size) + " x " + std::to_string(size)),
                  std::string::npos)
            << png << ": " << file.output;
    }
    EXPECT_TRUE(fs::exists(Root() / "usr/share/icons/hicolor/scalable/apps/com.mallowcreek.prismvolley.svg"));
}

TEST_F(InstalledPackages, TheInstalledGamePlaysHeadlessWithTheFilesItInstalled)
{
    // The game gets a data folder of its own inside the temporary one; its log is read from there
    // below.
    const fs::path data = Work() / "game-data";
    const fs::path report = Work() / "report.json";
    const fs::path capture = Work() / "installed.png";
    // Nothing may point the game back at the source tree.
    const std::string command =
        "env -u PV_ASSETS_DIR SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
        Quote((Root() / "usr/games/prismvolley").string()) +
        " --headless --no-network --scene GamePlayScene --param mode=Challenge --seed 7"
        " --seconds 12 --report " +
        Quote(report.string()) + " --capture " + Quote(capture.string()) + " --data-dir " +
        Quote(data.string());
    const CommandResult game = RunCommand(command);
    ASSERT_EQ(game.exitCode, 0) << game.output;
    // With exceptions turned off, a missing or broken report gives a discarded value, which fails
    // the is_object check instead of throwing.
    const nlohmann::json facts = nlohmann::json::parse(ReadFile(report), nullptr, false);
    ASSERT_TRUE(facts.is_object()) << ReadFile(report);
    EXPECT_GE(facts["rows_spawned"].get<int>(), 2) << "the pattern table was read";
    EXPECT_GT(facts["lasers_fired"].get<int>(), 0);
    EXPECT_TRUE(fs::exists(capture));

    const std::string log = ReadFile(data / "log.txt");
    const fs::path assets = Root() / "usr/share/games/prismvolley";
    // The path is made canonical because the temporary folder may lie behind a symbolic link. This
    // check also proves that the log has content, without which the two searches for absent
    // messages below would pass on an empty string.
    EXPECT_NE(log.find("app: assets from " + fs::weakly_canonical(assets).string()), std::string::npos)
        << log;
    // The art folder was there and every picture in it could be read.
    EXPECT_EQ(log.find("sprite: no art folder"), std::string::npos) << log;
    EXPECT_EQ(log.find("sprite: cannot read art"), std::string::npos) << log;
}

/// A process started with its output going to a file, stopped with SIGTERM when the test is done.
class Process
{
public:
    // args must not be empty: its first entry is both the program's path and its argv[0].
    // posix_spawn does not search PATH.
    Process(const std::vector<std::string>& args, const fs::path& log)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // File actions run in the order they were added, so standard error is copied from
        // descriptor 1 after that points to the log.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        // The array has to end with a null pointer. Its other entries point into args, which
        // outlives the spawn call.
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() { Stop(); }
    // A copy would hold the same process id and signal and wait for it a second time.
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Started() const { return m_pid > 0; }
    /// SIGTERM, then the exit code (-1 when it did not exit by itself).
    int Stop()
    {
        // A second call, such as the destructor's after an explicit Stop, returns the stored code
        // and sends no signal. After a failed start that code is -1.
        if (m_pid <= 0)
            return m_code;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        m_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return m_code;
    }

private:
    pid_t m_pid = -1;
    int m_code = -1;
};

/// The flags of the server's default configuration, the way the service passes them ($PV_SERVER_FLAGS), with
/// the machine's paths moved into the unpacked root and a free port.
std::vector<std::string> ServiceFlags(const fs::path& root, const fs::path& database)
{
    const std::string config = ReadFile(root / "etc/default/prismvolley-server");
    std::smatch line;
    // The assignment has to begin its line, so one that is commented out does not match. Without a
    // match the list is empty, which the caller treats as a failure.
    if (!std::regex_search(config, line, std::regex("\\nPV_SERVER_FLAGS=\"([^\"]*)\"")))
        return {};
    // Splitting at white space follows systemd, which splits an unbraced $PV_SERVER_FLAGS into
    // separate arguments.
    std::istringstream words(line[1].str());
    std::vector<std::string> flags;
    for (std::string word; words >> word;)
    {
        // The address is recognised by the flag before it. Port 0 lets the kernel choose a free
        // port, which the test then reads from the server's log.
        if (!flags.empty() && flags.back() == "--listen")
            word = "127.0.0.1:0";
        else if (word.starts_with("sqlite:"))
            word = "sqlite:" + database.string();
        else if (word.starts_with("/"))
            word = (root / word.substr(1)).string();
        flags.push_back(word);
    }
    return flags;
}

TEST_F(InstalledPackages, TheInstalledServerAnswersALoginWithItsDefaultConfiguration)
{
    std::vector<std::string> args = {(Root() / "usr/sbin/prismvolley-server").string()};
    const std::vector<std::string> flags = ServiceFlags(Root(), Work() / "server.db");
    ASSERT_FALSE(flags.empty()) << "no PV_SERVER_FLAGS in /etc/default/prismvolley-server";
    args.insert(args.end(), flags.begin(), flags.end());
    const fs::path log = Work() / "server.log";
    // If an assertion below leaves the test early, the destructor still stops the server.
    Process server(args, log);
    ASSERT_TRUE(server.Started());

    int port = 0;
    std::smatch listening;
    const std::regex listeningLine("listening on 127\\.0\\.0\\.1:([0-9]+)");
    // Polls the log for at most 200 times 50 ms, about 10 seconds; port stays 0 if the line never
    // appears.
    for (int i = 0; i < 200 && port == 0; ++i)
    {
        const std::string text = ReadFile(log);
        if (std::regex_search(text, listening, listeningLine))
            port = std::stoi(listening[1]);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GT(port, 0) << ReadFile(log);
    EXPECT_NE(
        ReadFile(log).find("from " + (Root() / "usr/share/prismvolley-server/ForbiddenNames.xml").string()),
        std::string::npos)
        << "the forbidden names come from the package\n"
        << ReadFile(log);
    EXPECT_NE(ReadFile(log).find("languages from " +
                                 (Root() / "usr/share/prismvolley-server/language_table.xml").string()),
              std::string::npos)
        << "the rankings pages' texts come from the package\n"
        << ReadFile(log);

    httplib::Client client("127.0.0.1", port);
    // The body has to stay compressed, because Gunzip unpacks it below and returns an empty string
    // for plain text.
    client.set_decompress(false);
    const auto reply = client.Post("/prism_volley/index.php",
                                   "cmd=login&id=installed-test&storetype=0&country=KR&language=ko",
                                   "application/x-www-form-urlencoded");
    ASSERT_TRUE(reply) << httplib::to_string(reply.error());
    ASSERT_EQ(reply->status, 200);
    EXPECT_EQ(reply->get_header_value("PDO-ERRORCODE"), "00000");
    const nlohmann::json account = nlohmann::json::parse(Gunzip(reply->body), nullptr, false);
    ASSERT_TRUE(account.is_array()) << reply->body.size() << " bytes";
    EXPECT_EQ(account[0][0]["strSection"], "ACCOUNT");
    EXPECT_EQ(account[0][0]["iResultCode"], "1");
    // The database file lies in this run's temporary folder, so the first login has to create the
    // account.
    EXPECT_EQ(account[0][0]["bNewAccount"], "1");
    // SIGTERM has to lead to an orderly exit with code 0; death by the signal itself would give
    // -1.
    EXPECT_EQ(server.Stop(), 0) << ReadFile(log);
}

TEST_F(InstalledPackages, TheServiceRunsTheInstalledServerAsItsOwnHardenedUser)
{
    const fs::path unitPath = Root() / "lib/systemd/system/prismvolley-server.service";
    const std::string unit = ReadFile(unitPath);
    ASSERT_FALSE(unit.empty());
    // What the unit starts and reads is in the package.
    std::smatch start;
    // The flags variable has to be the only argument, since ServiceFlags rebuilds the command line
    // from it alone. The captured path is absolute, so its first slash is removed before it is
    // joined to the root.
    ASSERT_TRUE(std::regex_search(unit, start, std::regex("\\nExecStart=(/\\S+) \\$PV_SERVER_FLAGS\\n")));
    EXPECT_TRUE(fs::exists(Root() / start[1].str().substr(1))) << start[1];
    EXPECT_NE(unit.find("\nEnvironmentFile=/etc/default/prismvolley-server\n"), std::string::npos);
    for (const char* line : {"\nUser=prismvolley\n", "\nProtectSystem=strict\n", "\nPrivateTmp=yes\n",
                             "\nNoNewPrivileges=yes\n", "\nStateDirectory=prismvolley-server\n"})
        EXPECT_NE(unit.find(line), std::string::npos) << line;
    // systemd's own measure of what the service could still do, 0 (nothing) to 10: at most 2.
    const CommandResult security =
        RunCommand("systemd-analyze security --offline=true --threshold=20 --root=" + Quote(Root().string()) +
                   " prismvolley-server.service");
    // The threshold is given in tenths, so 20 stands for 2.0; a higher exposure makes the command
    // exit with a nonzero code.
    EXPECT_EQ(security.exitCode, 0) << security.output;
}

} // namespace
