#pragma once

#include <filesystem>

namespace pv
{

/// Where the engine finds its folders.
class Paths
{
public:
    /// The data folder: $XDG_DATA_HOME/prismvolley, else $HOME/.local/share/prismvolley, else
    /// ./prismvolley-data. In a web page: $XDG_DATA_HOME/prismvolley, else /data, which the page keeps in
    /// the browser's IndexedDB.
    static std::filesystem::path DefaultDataDir();
    /// The cache folder (what can be made again, kept to save time): $XDG_CACHE_HOME/prismvolley, else
    /// $HOME/.cache/prismvolley; empty when neither is set, and in a web page (nothing outlives the page's
    /// memory there but the data folder).
    static std::filesystem::path DefaultCacheDir();
    /// The assets folder: $PV_ASSETS_DIR when set, else "assets" next to the executable or one or two levels
    /// above it, else share/games/prismvolley beside the executable's folder (installed: /usr/games and
    /// /usr/share/games; in a web page: /assets, bundled with the page), else the source tree's assets
    /// folder; the first that exists.
    static std::filesystem::path DefaultAssetsDir();
    /// Folder of the running executable (empty when unknown).
    static std::filesystem::path ExecutableDir();
    /// Makes what was just written to the data folder last. Files are on disk once written and flushed;
    /// a web page's data folder lives in memory and is copied to IndexedDB here (in the background).
    static void PersistDataDir();
};

} // namespace pv
