#pragma once
// Reads a whole file only when it is a regular file of bounded size. Files in the data folder or named on
// the command line come from outside: a FIFO or a device there would block a plain read for ever, and a
// huge file would take all memory. The file is opened without blocking, checked with fstat on the open
// descriptor (so it cannot be swapped between the check and the read) and read up to the bound.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace pv
{

class RegularFile
{
public:
    /// What a read gave.
    struct Result
    {
        std::optional<std::string> bytes; ///< the whole file; none when it could not be read
        bool missing = false;             ///< there is no such file (bytes is none)
        std::string problem;              ///< why bytes is none, for a log line ("" when read)
    };

    /// The file's bytes when it exists, is a regular file and holds at most maxBytes.
    static Result Read(const std::filesystem::path& file, std::size_t maxBytes);
};

} // namespace pv
