/*
 * Makes a uniquely named folder on construction and deletes it on destruction.
 */
#include "engine/testing/TempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace pv::testing
{

TempDir::TempDir()
{
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec)
    {
        base = "/tmp";
    }
    std::string pattern = (base / "pv-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer, and pattern then holds the
    // real path.
    if (!::mkdtemp(pattern.data()))
    {
        throw std::runtime_error("could not create a temporary folder under " + base.string());
    }
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload reports failure without throwing from the destructor.
    std::filesystem::remove_all(m_path, ec);
}

} // namespace pv::testing
