/*
 * Runs a server cluster for the tests by calling a shell script with its settings in environment
 * variables. The constructor brings the cluster up and then reads the ports from the cluster.env
 * file in its folder; later calls start, stop or kill single parts through the same script. The
 * destructor takes everything down.
 */
#include "tests/server/Fleet.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace pv::server::test
{
namespace
{
std::filesystem::path BinDir()
{
    // The link names the running test program, whose folder is passed to the script as the place
    // of the binaries.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

std::string Tail(const std::filesystem::path& file, std::size_t bytes)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    return all.size() > bytes ? all.substr(all.size() - bytes) : all;
}
} // namespace

Fleet::Fleet(int instances, const std::string& serverArgs) : m_serverArgs(serverArgs)
{
    m_dir = std::filesystem::temp_directory_path() / ("pv_fleet_" + std::to_string(::getpid()));
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    // Has to be set before the first Script call, which reads it with at() and would throw without
    // it.
    m_env["INSTANCES"] = std::to_string(instances);
    m_up = Script("up") == 0;
    std::ifstream env(m_dir / "cluster.env");
    std::string line;
    // A line such as FRONT_PORT=41000 is split at its first equals sign.
    while (std::getline(env, line))
        if (const auto eq = line.find('='); eq != std::string::npos)
            m_env[line.substr(0, eq)] = line.substr(eq + 1);
}

Fleet::~Fleet()
{
    Script("down");
    if (std::getenv("PV_FLEET_KEEP")) // the folder with its logs, to look into a failure
        return;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

int Fleet::Script(const std::string& arguments) const
{
    // Every value here is ours (a temporary folder, this build's folder, fixed flags): nothing from outside.
    const std::string command = "PV_CLUSTER_DIR='" + m_dir.string() + "' PV_CLUSTER_BIN='" +
                                BinDir().string() + "' PV_CLUSTER_INSTANCES=" + m_env.at("INSTANCES") +
                                " PV_CLUSTER_SERVER_ARGS='" + m_serverArgs +
                                "' bash '" PV_SOURCE_DIR "/scripts/cluster.sh' " + arguments + " >>'" +
                                (m_dir / "script.log").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Fleet::Part(const std::string& action, const std::string& part) const
{
    return Script(action + " " + part) == 0;
}

int Fleet::Port(const std::string& name) const
{
    const auto it = m_env.find(name);
    // An unknown name gives port 0.
    return it == m_env.end() ? 0 : std::atoi(it->second.c_str());
}

std::string Fleet::Logs() const
{
    std::string out;
    for (const char* file :
         {"script.log", "instance1.log", "instance2.log", "instance3.log", "haproxy.log", "postgresql.log"})
        out += std::string("--- ") + file + "\n" + Tail(m_dir / file, 1500) + "\n";
    return out;
}

} // namespace pv::server::test
