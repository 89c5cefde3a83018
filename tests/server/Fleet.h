#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace pv::server::test
{

/// A fleet of real processes started by scripts/cluster.sh in a temporary folder: PostgreSQL, Redis, the
/// server instances of this build and haproxy, every one on a free loopback port. The destructor stops
/// exactly what the script started and removes the folder.
class Fleet
{
public:
    /// serverArgs: more flags for every instance.
    Fleet(int instances, const std::string& serverArgs);
    ~Fleet();
    Fleet(const Fleet&) = delete;
    Fleet& operator=(const Fleet&) = delete;

    /// True when every part came up.
    bool Up() const { return m_up; }
    /// The balancer's port.
    int FrontPort() const { return Port("FRONT_PORT"); }
    /// Port of instance i (from 1).
    int InstancePort(int i) const { return Port("INSTANCE_PORT_" + std::to_string(i)); }
    /// Redis's port.
    int RedisPort() const { return Port("REDIS_PORT"); }
    /// Runs `cluster.sh ACTION PART` (start, stop, kill); true on success.
    bool Part(const std::string& action, const std::string& part) const;
    /// The last lines of the script's and the parts' logs, for a failure message.
    std::string Logs() const;

private:
    int Port(const std::string& name) const;
    int Script(const std::string& arguments) const;

    std::filesystem::path m_dir;
    std::string m_serverArgs;
    std::map<std::string, std::string> m_env;
    bool m_up = false;
};

} // namespace pv::server::test
