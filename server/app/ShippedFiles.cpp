/*
 * Finds a shipped table by trying two share folders next to the running program's own, then falls
 * back to the PV_ASSETS_DIR path without checking that it exists.
 */
#include "server/app/ShippedFiles.h"

#include <array>
#include <system_error>

namespace pv::server
{

std::filesystem::path ShippedFiles::Locate(const std::string& name)
{
    return Locate(name, ProgramDir());
}

std::filesystem::path ShippedFiles::Locate(const std::string& name, const std::filesystem::path& programDir)
{
    const std::filesystem::path built = std::filesystem::path(PV_ASSETS_DIR) / name;
    if (programDir.empty())
        return built;
    const std::filesystem::path share = programDir / ".." / "share";
    const std::array installed = {share / "prismvolley-server" / name,
                                  share / "games" / "prismvolley" / name};
    for (const std::filesystem::path& candidate : installed)
    {
        // With an error code, an unreadable folder counts as not found and does not throw.
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec))
            return candidate.lexically_normal();
    }
    return built;
}

std::filesystem::path ShippedFiles::ProgramDir()
{
    std::error_code ec;
    // On Linux this link names the running executable.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : program.parent_path();
}

} // namespace pv::server
