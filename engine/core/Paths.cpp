/*
 * Works out the data, cache and assets folders from environment variables first, then from fixed
 * fallbacks that differ between a web page and a native build. The data and cache lookups only
 * build a path and create nothing on disk. The assets lookup also probes for existing directories
 * around the executable.
 */
#include "engine/core/Paths.h"

#include <cstdlib>
#include <system_error>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace pv
{

namespace
{
// A variable set to an empty string counts as unset, so the callers' fallbacks apply to it too.
std::filesystem::path FromEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}
} // namespace

std::filesystem::path Paths::DefaultDataDir()
{
    if (const auto xdg = FromEnv("XDG_DATA_HOME"); !xdg.empty())
    {
        return xdg / "prismvolley";
    }
#ifdef __EMSCRIPTEN__
    return std::filesystem::path("/data");
#else
    if (const auto home = FromEnv("HOME"); !home.empty())
    {
        return home / ".local" / "share" / "prismvolley";
    }
    return std::filesystem::path("prismvolley-data");
#endif
}

std::filesystem::path Paths::DefaultCacheDir()
{
#ifdef __EMSCRIPTEN__
    return {};
#else
    if (const auto xdg = FromEnv("XDG_CACHE_HOME"); !xdg.empty())
    {
        return xdg / "prismvolley";
    }
    if (const auto home = FromEnv("HOME"); !home.empty())
    {
        return home / ".cache" / "prismvolley";
    }
    return {};
#endif
}

void Paths::PersistDataDir()
{
#ifdef __EMSCRIPTEN__
    // page.js copies the folder to IndexedDB; elsewhere (node) the hook is absent and files are real.
    EM_ASM({
        if (Module.pvPersistData)
            Module.pvPersistData();
    });
#endif
}

std::filesystem::path Paths::ExecutableDir()
{
    // With an error code, a missing /proc link gives an empty path instead of an exception.
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

std::filesystem::path Paths::DefaultAssetsDir()
{
    std::error_code ec;
    if (const auto env = FromEnv("PV_ASSETS_DIR"); !env.empty())
    {
        // Returned as given, with no test that the directory exists.
        return env;
    }
#ifdef __EMSCRIPTEN__
    if (std::filesystem::is_directory("/assets", ec))
    {
        return std::filesystem::path("/assets");
    }
#endif
    if (const auto exeDir = ExecutableDir(); !exeDir.empty())
    {
        // Beside the program in a build tree; installed, /usr/games/prismvolley reads /usr/share/games/.
        for (const auto& candidate :
             {exeDir / "assets", exeDir / ".." / "assets", exeDir / ".." / ".." / "assets",
              exeDir / ".." / "share" / "games" / "prismvolley"})
        {
            // The error code overload makes an unreadable or absent candidate count as no match,
            // so the search moves on without throwing.
            if (std::filesystem::is_directory(candidate, ec))
            {
                // Resolves the ".." parts: /usr/games/../share/games/prismvolley becomes
                // /usr/share/games/prismvolley when no links are involved.
                return std::filesystem::weakly_canonical(candidate, ec);
            }
        }
    }
#ifdef PV_ASSETS_DIR
    // Reached when no candidate exists; the path was fixed at build time.
    return std::filesystem::path(PV_ASSETS_DIR);
#else
    return std::filesystem::path("assets");
#endif
}

} // namespace pv
