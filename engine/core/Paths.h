#pragma once

#include <filesystem>

namespace pv
{

/// Where the engine finds its folders.
class Paths
{
public:
    /// The data folder: $XDG_DATA_HOME/prismvolley, else $HOME/.local/share/prismvolley, else
    /// ./prismvolley-data.
    static std::filesystem::path DefaultDataDir();
    /// The assets folder: $PV_ASSETS_DIR when set, else "assets" next to the executable or one or two levels
    /// above it, else the source tree's assets folder; the first that exists.
    static std::filesystem::path DefaultAssetsDir();
    /// Folder of the running executable (empty when unknown).
    static std::filesystem::path ExecutableDir();
};

} // namespace pv
