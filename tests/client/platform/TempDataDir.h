#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

/// A fresh empty folder under the system's temporary folder, removed with everything in it at the end.
class TempDataDir
{
public:
    TempDataDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pv-platform-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~TempDataDir()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};
