#pragma once
// Small file helpers of the desktop plug-in: whole-file reads, atomic writes (temporary file, flush, rename)
// and the check that keeps paths from outside inside the data folder.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace DataFolderFiles
{
/// Largest file Read takes: the plug-in's files are a few kilobytes.
inline constexpr std::size_t kMaxReadBytes = 4u * 1024u * 1024u;

/// The whole file as bytes, or nullopt when it cannot be read, is not a regular file (a FIFO would block the
/// read for ever) or holds more than kMaxReadBytes.
std::optional<std::string> Read(const std::filesystem::path& file);

/// Writes content to file through a temporary file in the same folder and a rename, creating the folder when
/// missing. Returns false (and leaves any old file whole) on failure.
bool WriteAtomically(const std::filesystem::path& file, std::string_view content);

/// Moves an unreadable file aside as "<name>.bad" so a fresh one can be started; the old one is kept for a
/// person to look at.
void KeepAside(const std::filesystem::path& file);

/// candidate (absolute, or relative to root) resolved with every ".." and symbolic link followed, when it
/// lies inside root; nullopt when it escapes root.
std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& root,
                                                   const std::filesystem::path& candidate);
} // namespace DataFolderFiles
