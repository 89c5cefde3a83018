// The server's command line: every flag reaches its setting, bad values are refused with the flag's name,
// --help lists every flag the README lists with the defaults the server really has, the program's exit
// codes, and where the shipped tables are found when no flag names them.
#include "server/app/ServerConfig.h"
#include "server/app/ShippedFiles.h"
#include "tests/server/TestServer.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string_view>
#include <sys/wait.h>

namespace pv::server::test
{
namespace
{
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Feeds argument lists to ServerConfig::Parse and checks the fields of the result, or the message
// of the std::invalid_argument it throws. The text helpers cut the output of --help and the
// README's table into flag names and entries, so the two can be compared with one another and with
// the parsed defaults. RunServer starts the built program through a shell to see its exit code and
// what it prints. The last test grows a small install tree in a temporary folder, and its steps
// build on one another: a file made in one step is still there in the next.
constexpr std::size_t kContinuation = 30; // where the meaning of a flag begins in --help

// A file that cannot be opened gives an empty string, not an error. For the README that leaves a
// set with no flags from its table, so the comparison of the two sets fails.
std::string ReadText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits at '\n' and drops it. A newline at the very end adds no empty last line, and an empty
// text gives no lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

/// The "--name" words of a text, from where it stands up to the end.
std::vector<std::string> FlagNames(std::string_view text)
{
    std::vector<std::string> names;
    // The search goes on two characters past `at`, which the end of the loop body places so that
    // it resumes right behind the name just taken. For "--ip-rate R" the name covers positions 0
    // to 8, `at` becomes 7 and the next search starts at 9.
    for (auto at = text.find("--"); at != std::string_view::npos; at = text.find("--", at + 2))
    {
        // A name ends at the first character that is not a lower-case letter or a hyphen, such as
        // a space, a backtick or '='. When none follows, the name runs to the end of the text.
        const auto end = text.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
        names.emplace_back(text.substr(at, end == std::string_view::npos ? text.size() - at : end - at));
        at += names.back().size() - 2;
    }
    return names;
}

/// The flags of --help: the long name of every entry ("  --top N ...", "  -h, --help ...").
std::set<std::string> FlagsOfHelp(const std::string& help)
{
    std::set<std::string> flags;
    // The line is cut at the first space after its long name, so a flag mentioned in the meaning
    // is not taken for the entry's own. "  -h, --help ..." is cut to "  -h, --help", which yields
    // "--help". An entry needs a long name, because back() needs a name to return. Continuation
    // lines have a space where the first hyphen would be and are passed over.
    for (const std::string& line : Lines(help))
        if (line.starts_with("  -"))
            flags.insert(FlagNames(line.substr(0, line.find(' ', line.find("--")))).back());
    return flags;
}

/// The flags of the README's table: the first cell of each row ("| `--ip-rate R`, `--ip-burst B` | ...").
std::set<std::string> FlagsOfReadme(const std::string& readme)
{
    std::set<std::string> flags;
    // The search for the closing bar starts at 1 to skip the bar that opens the row. Flags
    // mentioned in later cells are therefore left out, while a first cell that names two flags
    // adds both.
    for (const std::string& line : Lines(readme))
        if (line.starts_with("| `--"))
            for (const std::string& name : FlagNames(std::string_view(line).substr(0, line.find('|', 1))))
                flags.insert(name);
    return flags;
}

/// The entry of a flag in --help, its continuation lines joined to it.
std::string HelpEntry(const std::string& help, const std::string& flag)
{
    std::string entry;
    for (const std::string& line : Lines(help))
    {
        // The space after the flag makes the match exact: "--redis" finds its own entry and not
        // that of "--redis-prefix". Once the entry has begun, lines indented by kContinuation
        // spaces are added to it, and the first other line ends it. A flag that is not found gives
        // an empty string.
        if (entry.empty() && line.starts_with("  " + flag + " "))
            entry = line;
        else if (!entry.empty() && line.starts_with(std::string(kContinuation, ' ')))
            entry += " " + line.substr(kContinuation);
        else if (!entry.empty())
            break;
    }
    return entry;
}

struct ProgramRun
{
    // Stays -1 when no shell could be started, and is set to -1 when it did not exit normally, so
    // it cannot be mistaken for an exit code of 0 to 255.
    int exitCode = -1;
    std::string output; ///< standard output and standard error together
};

/// Runs this build's server with fixed arguments (ours, quoted as they are) and waits for it to exit.
ProgramRun RunServer(const std::string& arguments)
{
    // The server is looked for beside the running test program, so the result does not depend on
    // the working directory or on PATH. /proc/self/exe exists on Linux.
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "prismvolley-server";
    ProgramRun run;
    // The shell splits `arguments` into words, while the quotes keep the program's path in one
    // piece even with spaces in it. Input from /dev/null keeps the program from waiting on a
    // terminal.
    FILE* pipe = ::popen(("'" + program.string() + "' " + arguments + " 2>&1 </dev/null").c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    // Reads to the end of the output before pclose. Closing the pipe earlier could stop the
    // program in the middle of a long usage text and change its exit code.
    for (std::size_t n = 0; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    // pclose returns a wait status, not an exit code. WEXITSTATUS has a meaning only when
    // WIFEXITED holds.
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(ServerCommandLineTest, EveryFlagReachesItsSetting)
{
    // Some values sit on the edge of their range, such as 256 for --max-header, 64 for --max-body,
    // 10 for --clock-sync and 3600 for --request-timeout. They must pass, because the limits are
    // inclusive; the test of bad lines tries 255, 9 and others just outside.
    const ServerConfig c = ServerConfig::Parse({
        "--listen",
        "[::1]:0",
        "--db",
        "sqlite:/tmp/x.db",
        "--db-connections",
        "3",
        "--sqlite-sync",
        "full",
        "--top",
        "7",
        "--version-name",
        "2.1.0",
        "--version-code",
        "21",
        "--clock-zone",
        "-05:30",
        "--threads",
        "9",
        "--io-threads",
        "2",
        "--max-connections",
        "100",
        "--max-connections-per-address",
        "0",
        "--keep-alive-max",
        "4",
        "--keep-alive-timeout",
        "0",
        "--header-timeout",
        "0.25",
        "--request-timeout",
        "3600",
        "--max-header",
        "256",
        "--max-body",
        "64",
        "--max-queue-wait",
        "1",
        "--shutdown-grace",
        "1.5",
        "--ip-rate",
        "0",
        "--ip-burst",
        "3.5",
        "--user-rate",
        "0.5",
        "--user-burst",
        "6",
        "--allow-unsigned",
        "--max-points-per-second",
        "1099511627776",
        "--forbidden-names",
        "/f.xml",
        "--cors-origin",
        "*",
        "--static-dir",
        "/www",
        "--language-table",
        "/l.xml",
        "--flags-dir",
        "/flags",
        "--redis",
        "redis://cache:6380",
        "--redis-prefix",
        "t1:",
        "--redis-connections",
        "2",
        "--clock-sync",
        "10",
        "--log-format",
        "json",
    });
    // The brackets mark off the IPv6 address from the port and are not part of the host.
    EXPECT_EQ(c.http.host, "::1");
    EXPECT_EQ(c.http.port, 0);
    EXPECT_EQ(c.database, "sqlite:/tmp/x.db");
    EXPECT_EQ(c.databaseConnections, 3);
    EXPECT_TRUE(c.sqliteFullSync);
    EXPECT_EQ(c.ranking.topN, 7u);
    EXPECT_EQ(c.commands.versionName, "2.1.0");
    EXPECT_EQ(c.commands.versionCode, 21);
    // The sign covers the minutes as well as the hours: -(5 * 60 + 30) = -330. Applying it to the
    // hours alone would give -270.
    EXPECT_EQ(c.clockZone, -330min);
    EXPECT_EQ(c.http.threads, 9);
    EXPECT_EQ(c.http.ioThreads, 2);
    EXPECT_EQ(c.http.maxConnections, 100u);
    EXPECT_EQ(c.http.maxConnectionsPerAddress, 0u);
    EXPECT_EQ(c.http.keepAliveMaxCount, 4);
    EXPECT_EQ(c.http.keepAliveTimeoutSeconds, 0);
    // Fractions of a second survive as milliseconds: 0.25 becomes 250 ms here, and 1.5 becomes
    // 1500 ms for the shutdown grace.
    EXPECT_EQ(c.http.headerTimeout, 250ms);
    EXPECT_EQ(c.http.requestTimeout, 3600s);
    EXPECT_EQ(c.http.maxHeaderBytes, 256u);
    EXPECT_EQ(c.http.maxBodyBytes, 64u);
    // This flag counts in milliseconds, unlike the timeouts above, which are given in seconds.
    EXPECT_EQ(c.http.maxQueueWait, 1ms);
    EXPECT_EQ(c.http.shutdownGrace, 1500ms);
    EXPECT_EQ(c.http.ipRate, 0.0);
    EXPECT_EQ(c.http.ipBurst, 3.5);
    EXPECT_EQ(c.commands.userRate, 0.5);
    EXPECT_EQ(c.commands.userBurst, 6.0);
    EXPECT_TRUE(c.commands.allowUnsigned);
    // 2 to the power of 40 does not fit in 32 bits, so a setting or parser of that width would
    // fail here. The cast comes before the shift because an int cannot be shifted that far.
    EXPECT_EQ(c.ranking.maxPointsPerSecond, std::int64_t(1) << 40);
    EXPECT_EQ(c.forbiddenNamesPath, "/f.xml");
    EXPECT_EQ(c.http.corsOrigin, "*");
    EXPECT_EQ(c.http.staticDir, "/www");
    EXPECT_EQ(c.pages.languageTable, "/l.xml");
    EXPECT_EQ(c.pages.flagsDir, "/flags");
    // An ASSERT, since the lines below dereference the optional Redis settings.
    ASSERT_TRUE(c.redis);
    EXPECT_EQ(c.redis->host, "cache");
    EXPECT_EQ(c.redis->port, 6380);
    EXPECT_EQ(c.redis->prefix, "t1:");
    EXPECT_EQ(c.redis->connections, 2);
    EXPECT_EQ(c.clockSyncPeriod, 10ms);
    EXPECT_EQ(c.logFormat, Log::Format::Json);
    EXPECT_FALSE(c.admin);
    EXPECT_FALSE(c.help);
}

TEST(ServerCommandLineTest, FormsOfTheLineAndTheOperatorCommand)
{
    struct Case
    {
        std::vector<std::string> args;
        // A predicate instead of an expected value, because the cases look at different fields of
        // the configuration.
        std::function<bool(const ServerConfig&)> holds;
        const char* what;
    };
    // The cases fix the grammar of the line. "010" must give 10 and not the octal 8, and a Redis
    // setting may stand before the --redis it belongs to, so the parser cannot depend on their
    // order.
    const std::vector<Case> cases = {
        {{},
         [](const ServerConfig& c)
         { return !c.admin && !c.help && !c.redis && c.database == "sqlite:prismvolley.db"; },
         "no flags: the defaults"},
        {{"--top=9"}, [](const ServerConfig& c) { return c.ranking.topN == 9; }, "--flag=value"},
        {{"--top", "9", "--top", "11"},
         [](const ServerConfig& c) { return c.ranking.topN == 11; },
         "the last of a repeated flag"},
        {{"--threads", "010"},
         [](const ServerConfig& c) { return c.http.threads == 10; },
         "decimal even with a leading zero"},
        {{"--redis-prefix", "a:", "--redis", "r:1"},
         [](const ServerConfig& c) { return c.redis && c.redis->prefix == "a:" && c.redis->port == 1; },
         "a Redis setting before --redis"},
        {{"--db", "sqlite:s.db", "admin", "top", "0", "all", "--top", "3"},
         [](const ServerConfig& c)
         {
             // The word "admin" itself is left out of adminArgs, and so are flags that follow the
             // command's words: "--top 3" still sets topN.
             return c.admin && c.adminArgs == std::vector<std::string>{"top", "0", "all"} &&
                    c.ranking.topN == 3 && c.database == "sqlite:s.db";
         },
         "an operator command, flags before and after"},
        {{"admin", "block", "admin"},
         [](const ServerConfig& c) {
             return c.admin && c.adminArgs == std::vector<std::string>{"block", "admin"};
         },
         "only the first word is the command's name"},
        {{"-h"}, [](const ServerConfig& c) { return c.help; }, "-h"},
        {{"--top", "2", "--help"},
         [](const ServerConfig& c) { return c.help && c.ranking.topN == 2; },
         "--help"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.holds(ServerConfig::Parse(c.args))) << c.what;
}

TEST(ServerCommandLineTest, BadLinesAreRefusedNamingTheFlag)
{
    // The expected text may be just a part of the message, so some cases stop before the ", got
    // ..." end. Ranges are tried right outside their limits, as with 0 and 1001 for 1 to 1000.
    // Port 0 is refused for --redis, while --listen takes it. The last case can be judged only
    // after the whole line is read, since --redis may come later.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--bogus"}, "unknown flag --bogus"},
        {{"--bogus", "1"}, "unknown flag --bogus"},
        {{"-x"}, "unknown flag -x"},
        {{"serve"}, "unexpected argument 'serve'"},
        {{"--top"}, "--top: missing value"},
        {{"--top", "0"}, "--top: expected an integer from 1 to 1000, got '0'"},
        {{"--top", "1001"}, "--top: expected an integer from 1 to 1000, got '1001'"},
        {{"--top", "5x"}, "--top: expected an integer from 1 to 1000, got '5x'"},
        {{"--db-connections", "1025"}, "--db-connections: expected an integer from 1 to 1024"},
        {{"--max-header", "255"}, "--max-header: expected an integer from 256 to 1048576"},
        {{"--max-body", "16777217"}, "--max-body: expected an integer from 64 to 16777216"},
        {{"--max-connections-per-address", "-1"},
         "--max-connections-per-address: expected an integer from 0"},
        {{"--clock-sync", "9"}, "--clock-sync: expected an integer from 10 to 60000"},
        {{"--header-timeout", "0"}, "--header-timeout: expected seconds above 0 and at most 3600, got '0'"},
        {{"--shutdown-grace", "3601"}, "--shutdown-grace: expected seconds above 0 and at most 3600"},
        {{"--ip-rate", "-1"}, "--ip-rate: expected a number >= 0, got '-1'"},
        {{"--user-burst", "lots"}, "--user-burst: expected a number >= 0, got 'lots'"},
        {{"--listen", "8080"}, "--listen: expected HOST:PORT, got '8080'"},
        {{"--listen", "h:65536"}, "--listen: expected an integer from 0 to 65535"},
        {{"--sqlite-sync", "off"}, "--sqlite-sync: expected normal or full"},
        {{"--log-format", "xml"}, "--log-format: expected text or json"},
        {{"--clock-zone", "+25:00"}, "--clock-zone: expected UTC, +HH:MM or -HH:MM, got '+25:00'"},
        {{"--cors-origin", "a, b"}, "--cors-origin: expected * or one origin"},
        {{"--redis", "r:0"}, "--redis: bad port in 'r:0'"},
        {{"--redis", "redis://h", "--redis-prefix", "a b"}, "--redis-prefix: expected a word without spaces"},
        {{"--redis-connections", "2"}, "--redis-prefix and --redis-connections need --redis"},
    };
    for (const auto& [args, message] : cases)
    {
        // Catching by hand lets the message be compared. An exception of another type leaves the
        // test body, and GoogleTest reports that as a failure.
        try
        {
            // Every case has at least one argument, which the failure messages rely on when they
            // call front().
            ServerConfig::Parse(args);
            ADD_FAILURE() << args.front() << ": accepted";
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos)
                << args.front() << ": " << e.what();
        }
    }
}

TEST(ServerCommandLineTest, HelpListsEveryFlagOfTheReadmeWithTheDefaultsInForce)
{
    const std::string help = ServerConfig::Usage();
    EXPECT_TRUE(help.starts_with("usage: prismvolley-server [flags]\n")) << help;
    const std::set<std::string> inHelp = FlagsOfHelp(help);
    std::set<std::string> inReadme = FlagsOfReadme(ReadText(fs::path(PV_SOURCE_DIR) / "server/README.md"));
    // Added by hand, so the README's table need not have a row for --help.
    inReadme.insert("--help");
    EXPECT_EQ(inHelp, inReadme);
    // Guards the comparison above against passing on next to nothing. If the layout of both texts
    // changed and the helpers found almost no flags, two tiny sets could still be equal.
    EXPECT_GT(inHelp.size(), 30u);

    // The defaults shown are those of the settings the server starts with.
    const ServerConfig defaults = ServerConfig::Parse({});
    // The first three values come from the parsed defaults, so they follow a change of the
    // settings. The other three are written out: std::to_string would turn a rate of 50.0 into
    // "50.000000", and it takes no duration.
    const std::vector<std::pair<std::string, std::string>> shown = {
        {"--threads", std::to_string(defaults.http.threads)},
        {"--top", std::to_string(defaults.ranking.topN)},
        {"--listen", defaults.http.host + ":" + std::to_string(defaults.http.port)},
        {"--request-timeout", "15"},
        {"--ip-rate", "50"},
        {"--redis-prefix", "pv:"},
    };
    // The default must be the last words of the joined entry. A flag without an entry fails too,
    // as an empty string does not end with it.
    for (const auto& [flag, value] : shown)
        EXPECT_TRUE(HelpEntry(help, flag).ends_with("(default " + value + ")")) << HelpEntry(help, flag);
    for (const std::string& line : Lines(help)) // the manual page is made from it: lines that fit a terminal
        EXPECT_LE(line.size(), 110u) << line;
}

TEST(ServerCommandLineTest, TheProgramExitsWithTheCodesOfItsOutcome)
{
    const ProgramRun help = RunServer("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.output.starts_with("usage: prismvolley-server")) << help.output;

    // A refused line exits with 2 and prints the reason, an empty line and then the usage. Both
    // output streams are read as one, so the test does not tell which of them carries the text.
    const ProgramRun bad = RunServer("--top 0");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(
        bad.output.starts_with("prismvolley-server: --top: expected an integer from 1 to 1000, got '0'\n\n"
                               "usage: prismvolley-server"))
        << bad.output;

    EXPECT_EQ(RunServer("--bogus").exitCode, 2);
    // The operator command without a further word also exits with 2, but the output starts with
    // the usage itself and has no line of reason before it.
    const ProgramRun noCommand = RunServer("admin");
    EXPECT_EQ(noCommand.exitCode, 2);
    EXPECT_TRUE(noCommand.output.starts_with("usage: prismvolley-server")) << noCommand.output;
}

TEST(ShippedFilesTest, AnInstalledProgramReadsItsOwnPackageThenTheGamesThenTheSourceTree)
{
    const TempDir root;
    // Locate works from the folder of the program: for usr/sbin under the temporary root, the
    // installed tables are those in usr/share under the same root.
    const fs::path program = root.Path() / "usr/sbin";
    fs::create_directories(program);
    const fs::path built = fs::path(PV_ASSETS_DIR) / "language_table.xml";
    EXPECT_EQ(ShippedFiles::Locate("language_table.xml", program), built) << "nothing installed";
    EXPECT_EQ(ShippedFiles::Locate("language_table.xml", {}), built) << "no program folder";

    const fs::path game = root.Path() / "usr/share/games/prismvolley/language_table.xml";
    fs::create_directories(game.parent_path());
    // The unnamed stream is closed at the end of the statement, so the file is on disk before
    // Locate looks for it.
    std::ofstream(game) << "<root/>";
    EXPECT_EQ(ShippedFiles::Locate("language_table.xml", program), game);

    // The game's copy stays in place, which makes this a test of precedence: with both present,
    // the server's own package wins.
    const fs::path server = root.Path() / "usr/share/prismvolley-server/language_table.xml";
    fs::create_directories(server.parent_path());
    std::ofstream(server) << "<root/>";
    EXPECT_EQ(ShippedFiles::Locate("language_table.xml", program), server);

    // Makes a folder with the name of a table. Locate must pass over it and fall back to the
    // source tree, so a test for mere existence would not be enough.
    fs::create_directories(root.Path() / "usr/share/prismvolley-server/ForbiddenNames.xml");
    EXPECT_EQ(ShippedFiles::Locate("ForbiddenNames.xml", program),
              fs::path(PV_ASSETS_DIR) / "ForbiddenNames.xml")
        << "a folder of that name is no table";

    // This test program lives in the build tree: the tables come from the sources it was built from.
    EXPECT_EQ(ShippedFiles::Locate("ForbiddenNames.xml"), fs::path(PV_ASSETS_DIR) / "ForbiddenNames.xml");
}

} // namespace
} // namespace pv::server::test
