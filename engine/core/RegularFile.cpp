/*
 * Reads a file into memory through one descriptor, refusing whatever is not a regular file or
 * exceeds the caller's bound. Each failure returns through Refused with a reason and no bytes,
 * while Descriptor closes the file on every path out.
 */
#include "engine/core/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pv
{

namespace
{
/// Closes a descriptor when it goes out of scope.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

RegularFile::Result Refused(std::string problem)
{
    RegularFile::Result result;
    result.problem = std::move(problem);
    return result;
}
} // namespace

RegularFile::Result RegularFile::Read(const std::filesystem::path& file, std::size_t maxBytes)
{
    Descriptor in;
    in.fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in.fd < 0)
    {
        // Saved at once, because later library calls may overwrite errno before it is tested for a
        // missing file.
        const int error = errno;
        Result result = Refused(std::strerror(error));
        result.missing = error == ENOENT || error == ENOTDIR;
        return result;
    }
    struct stat info
    {
    };
    if (::fstat(in.fd, &info) != 0)
        return Refused(std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return Refused("not a regular file");
    if (static_cast<unsigned long long>(info.st_size) > maxBytes)
        return Refused("larger than " + std::to_string(maxBytes) + " bytes");
    // The reported size is only a first guess. Throughout the loop, used never exceeds
    // bytes.size(), which never exceeds maxBytes.
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t used = 0;
    // The file may grow while it is read: one byte past the bound tells.
    char extra = 0;
    for (;;)
    {
        const bool full = used == bytes.size();
        const ssize_t n =
            full ? ::read(in.fd, &extra, 1) : ::read(in.fd, bytes.data() + used, bytes.size() - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Refused(std::strerror(errno));
        if (n == 0)
            break;
        if (full)
        {
            if (bytes.size() >= maxBytes)
                return Refused("larger than " + std::to_string(maxBytes) + " bytes");
            bytes.push_back(extra);
            // With a bound of 100, a 10-byte file that grew gets its 11th byte here and the buffer
            // becomes 100 bytes, the smaller of 100 and 4118.
            bytes.resize(std::min(maxBytes, bytes.size() * 2 + 4096));
            ++used;
            continue;
        }
        used += static_cast<std::size_t>(n);
    }
    // Cuts off the zero padding left by growing the buffer or by a file that shrank.
    bytes.resize(used);
    Result result;
    result.bytes = std::move(bytes);
    return result;
}

} // namespace pv
