/*
 * Keeps settings in a map in memory and mirrors them to one checksummed file. Load replaces the
 * map with what Decode accepts, setters and deletes change only memory and raise the dirty flag,
 * and Save passes the whole map through Encode to WriteFile. Load clears the map and the flag
 * first, so values set before it are lost. The outcome of a write is remembered by
 * NoteWriteResult, and SaveAtFrameEnd uses it to pace its retries.
 */
#include "engine/core/SettingsStore.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/RegularFile.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace pv
{

namespace
{
constexpr std::string_view kHeader = "PVSETTINGS 1\n";

// Table-driven CRC-32, lowest bit first. Encode and Decode share it, so changing its result makes
// existing files fail the check and be moved aside.
std::uint32_t Crc32(std::string_view data)
{
    static const std::array<std::uint32_t, 256> table = []
    {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i)
        {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
            {
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : data)
    {
        crc = table[(crc ^ static_cast<unsigned char>(ch)) & 0xFFu] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

// A strict reader over the file text: every helper returns false on anything unexpected.
class Reader
{
public:
    explicit Reader(std::string_view text) : m_text(text) {}
    bool AtEnd() const { return m_pos == m_text.size(); }
    std::size_t Position() const { return m_pos; }
    bool Expect(std::string_view s)
    {
        if (m_text.substr(m_pos, s.size()) != s)
        {
            return false;
        }
        m_pos += s.size();
        return true;
    }
    bool Peek(char& c) const
    {
        if (AtEnd())
        {
            return false;
        }
        c = m_text[m_pos];
        return true;
    }
    // Skips no spaces and moves m_pos only on success. A value too big for Int, such as 2147483648
    // for an int32, is refused rather than clamped, and a minus sign passes only for signed types.
    template <class Int>
    bool Number(Int& value, int base = 10)
    {
        const char* begin = m_text.data() + m_pos;
        const char* end = m_text.data() + m_text.size();
        if (begin == end || *begin == '+' || *begin == ' ')
        {
            return false;
        }
        const auto [ptr, ec] = std::from_chars(begin, end, value, base);
        if (ec != std::errc() || ptr == begin)
        {
            return false;
        }
        m_pos += static_cast<std::size_t>(ptr - begin);
        return true;
    }
    bool Bytes(std::size_t count, std::string& out)
    {
        // Comparing with the bytes left, instead of adding count to m_pos, cannot wrap around for
        // a huge length in the file, and it runs before anything is allocated.
        if (m_text.size() - m_pos < count)
        {
            return false;
        }
        out.assign(m_text.substr(m_pos, count));
        m_pos += count;
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// write may take only part of the data, so the loop drops the bytes taken and goes on with the
// rest. On failure errno is left for the caller.
bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty())
    {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}
} // namespace

SettingsStore::SettingsStore(std::filesystem::path file) : m_file(std::move(file)) {}

std::string SettingsStore::Encode(const std::map<std::string, Value, std::less<>>& values)
{
    // Integer 7 under "vol" becomes "i 3 vol 7", and text "a b" under "name" becomes "s 4 name 3 a
    // b". The lengths let keys and texts hold spaces or newlines without escaping. The map is
    // sorted, so equal contents give equal bytes.
    std::string out(kHeader);
    for (const auto& [key, value] : values)
    {
        if (const auto* i = std::get_if<std::int32_t>(&value))
        {
            out += "i ";
            out += std::to_string(key.size());
            out += ' ';
            out += key;
            out += ' ';
            out += std::to_string(*i);
        }
        else
        {
            const std::string& s = std::get<std::string>(value);
            out += "s ";
            out += std::to_string(key.size());
            out += ' ';
            out += key;
            out += ' ';
            out += std::to_string(s.size());
            out += ' ';
            out += s;
        }
        out += '\n';
    }
    char trailer[64];
    // Crc32 sees out before the trailer is appended, the same range Decode checks up to bodyEnd.
    // With a 64-bit count the longest trailer has 34 characters, which fits the buffer.
    std::snprintf(trailer, sizeof trailer, "END %zu %08x\n", values.size(), Crc32(out));
    out += trailer;
    return out;
}

bool SettingsStore::Decode(std::string_view text, std::map<std::string, Value, std::less<>>& values)
{
    // Entries gather in a local map and reach values only after the trailer matches, so a refused
    // text leaves the caller's map as it was.
    std::map<std::string, Value, std::less<>> parsed;
    Reader r(text);
    if (!r.Expect(kHeader))
    {
        return false;
    }
    while (true)
    {
        char kind = 0;
        if (!r.Peek(kind))
        {
            return false;
        }
        // No record kind is 'E', so this letter can only open the END line. A text cut off between
        // records never gets here, because Peek fails at its end.
        if (kind == 'E')
        {
            break;
        }
        if (kind != 'i' && kind != 's')
        {
            return false;
        }
        r.Expect(std::string_view(&kind, 1));
        std::size_t keyLength = 0;
        std::string key;
        if (!r.Expect(" ") || !r.Number(keyLength) || !r.Expect(" ") || !r.Bytes(keyLength, key) ||
            !r.Expect(" "))
        {
            return false;
        }
        if (kind == 'i')
        {
            std::int32_t number = 0;
            if (!r.Number(number))
            {
                return false;
            }
            parsed[key] = number;
        }
        else
        {
            std::size_t valueLength = 0;
            std::string value;
            if (!r.Number(valueLength) || !r.Expect(" ") || !r.Bytes(valueLength, value))
            {
                return false;
            }
            parsed[key] = std::move(value);
        }
        if (!r.Expect("\n"))
        {
            return false;
        }
    }
    const std::size_t bodyEnd = r.Position();
    std::size_t count = 0;
    std::uint32_t crc = 0;
    if (!r.Expect("END ") || !r.Number(count) || !r.Expect(" ") || !r.Number(crc, 16) || !r.Expect("\n") ||
        !r.AtEnd())
    {
        return false;
    }
    // A key given twice leaves one map entry, so two such records with a count of 2 are refused
    // even when the checksum matches.
    if (count != parsed.size() || crc != Crc32(text.substr(0, bodyEnd)))
    {
        return false;
    }
    values = std::move(parsed);
    return true;
}

void SettingsStore::Load()
{
    m_values.clear();
    m_dirty = false;
    const RegularFile::Result file = RegularFile::Read(m_file, kMaxFileBytes);
    if (file.missing)
    {
        return;
    }
    if (!file.bytes)
    {
        MoveAside("unreadable (" + file.problem + ")");
        return;
    }
    if (!Decode(*file.bytes, m_values))
    {
        m_values.clear();
        MoveAside("corrupt");
    }
}

void SettingsStore::MoveAside(std::string_view reason)
{
    std::error_code ec;
    // Takes the first unused number, so files set aside earlier are kept: with ".corrupt-1"
    // present, this one becomes ".corrupt-2".
    for (int n = 1; n < 10000; ++n)
    {
        std::filesystem::path aside = m_file;
        aside += ".corrupt-" + std::to_string(n);
        if (!std::filesystem::exists(aside, ec))
        {
            std::filesystem::rename(m_file, aside, ec);
            Log::Warning("settings file " + std::string(reason) + ", moved aside to " + aside.string() +
                         (ec ? " (failed: " + ec.message() + ")" : std::string()) + "; starting empty");
            return;
        }
    }
    Log::Warning("settings file " + std::string(reason) + " and could not be moved aside; starting empty");
}

bool SettingsStore::Save()
{
    if (!m_dirty)
    {
        return true;
    }
    const std::string data = Encode(m_values);
    // A store over 4194304 bytes is not written at all, because Load reads with the same limit and
    // would set the file aside. The previous file stays.
    const std::string failure = data.size() > kMaxFileBytes
                                    ? "settings could not be written: " + m_file.string() +
                                          ": they would take " + std::to_string(data.size()) +
                                          " bytes, more than the " + std::to_string(kMaxFileBytes) +
                                          " a settings file may hold"
                                    : WriteFile(data);
    NoteWriteResult(failure);
    if (!failure.empty())
    {
        return false;
    }
    // Cleared only after success, so a failed write leaves the changes pending for the next try.
    m_dirty = false;
    Paths::PersistDataDir();
    return true;
}

void SettingsStore::SaveAtFrameEnd()
{
    if (!m_dirty)
    {
        return;
    }
    // A failed try sets the counter to 60; the next 60 calls with changes only count down, and the
    // one after tries again. This spares a write attempt per frame on a full disk. A direct Save
    // ignores the counter.
    if (IsWriteFailing() && m_retryCountdown > 0)
    {
        --m_retryCountdown;
        return;
    }
    if (!Save())
    {
        m_retryCountdown = kRetryFrames;
    }
}

void SettingsStore::NoteWriteResult(const std::string& failure)
{
    // Equal texts mean nothing new: either success follows success, both empty, or the same
    // failure came again.
    if (failure == m_writeFailure)
    {
        return;
    }
    if (failure.empty())
    {
        Log::Info("settings are written again: " + m_file.string());
    }
    else
    {
        Log::Error(failure + "; the game goes on with the settings in memory");
    }
    m_writeFailure = failure;
}

std::string SettingsStore::WriteFile(const std::string& data) const
{
    const std::filesystem::path folder = m_file.parent_path();
    if (!folder.empty())
    {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
    }
    // The temporary file lies in the same folder because rename replaces a file atomically only
    // within one file system.
    std::filesystem::path temp = m_file;
    temp += ".tmp";
    const auto failed = [](const std::filesystem::path& path, int error)
    { return "settings could not be written: " + path.string() + ": " + std::strerror(error); };
    // Only the owner reads the store: it may hold an account's secret.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The mode given to open applies only to a newly created file, so fchmod also narrows a
    // leftover ".tmp" that had wider permissions.
    if (fd < 0 || ::fchmod(fd, 0600) != 0)
    {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        return failed(temp, error);
    }
    // fsync comes before the rename; otherwise a crash could leave the real name pointing at data
    // that never reached the disk.
    const bool written = WriteAll(fd, data) && ::fsync(fd) == 0;
    // close may change errno, so the cause is kept before it runs.
    const int writeErrno = errno;
    ::close(fd);
    if (!written || ::rename(temp.c_str(), m_file.c_str()) != 0)
    {
        const int error = written ? errno : writeErrno;
        ::unlink(temp.c_str());
        return failed(m_file, error);
    }
    // Make the rename itself durable.
    const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so a folder that cannot be opened does not turn the write
    // into a failure.
    if (dirFd >= 0)
    {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

std::int32_t SettingsStore::GetInt(std::string_view key, std::int32_t def) const
{
    const auto it = m_values.find(key);
    if (it == m_values.end())
    {
        return def;
    }
    const auto* value = std::get_if<std::int32_t>(&it->second);
    return value ? *value : def;
}

void SettingsStore::SetInt(std::string_view key, std::int32_t value)
{
    const auto it = m_values.find(key);
    if (it != m_values.end())
    {
        // An equal value of the same kind leaves the store clean, which spares a rewrite. Text "5"
        // replaced by integer 5 counts as a change, as get_if finds no integer there.
        if (const auto* old = std::get_if<std::int32_t>(&it->second); old && *old == value)
        {
            return;
        }
        it->second = value;
    }
    else
    {
        m_values.emplace(std::string(key), value);
    }
    m_dirty = true;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view def) const
{
    const auto it = m_values.find(key);
    if (it == m_values.end())
    {
        return std::string(def);
    }
    const auto* value = std::get_if<std::string>(&it->second);
    return value ? *value : std::string(def);
}

void SettingsStore::SetString(std::string_view key, std::string_view value)
{
    const auto it = m_values.find(key);
    if (it != m_values.end())
    {
        if (const auto* old = std::get_if<std::string>(&it->second); old && *old == value)
        {
            return;
        }
        it->second = std::string(value);
    }
    else
    {
        m_values.emplace(std::string(key), std::string(value));
    }
    m_dirty = true;
}

bool SettingsStore::HasKey(std::string_view key) const
{
    return m_values.find(key) != m_values.end();
}

void SettingsStore::DeleteKey(std::string_view key)
{
    const auto it = m_values.find(key);
    if (it != m_values.end())
    {
        m_values.erase(it);
        m_dirty = true;
    }
}

void SettingsStore::DeleteAll()
{
    // Clearing an empty store changes nothing, so it must not cause a write.
    if (!m_values.empty())
    {
        m_values.clear();
        m_dirty = true;
    }
}

} // namespace pv
