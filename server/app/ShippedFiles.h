#pragma once

#include <filesystem>
#include <string>

namespace pv::server
{

/// Where the tables the server ships with (the forbidden names, the language table) are found when no flag
/// names them: beside the installed program first (PREFIX/sbin/prismvolley-server reads
/// PREFIX/share/prismvolley-server/, or else the game's own PREFIX/share/games/prismvolley/), and in the
/// source tree the program was built from last, so that a build runs in place.
class ShippedFiles
{
public:
    /// The file name (such as "ForbiddenNames.xml") for the running program.
    static std::filesystem::path Locate(const std::string& name);
    /// The file name for a program in programDir: the first of the places above that holds it; the source
    /// tree's path when none does (the caller's error then names it).
    static std::filesystem::path Locate(const std::string& name, const std::filesystem::path& programDir);
    /// The folder of the running program (empty when it cannot be told).
    static std::filesystem::path ProgramDir();
};

} // namespace pv::server
