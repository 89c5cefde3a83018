// A settings file's bytes through the store's reader: any bytes are refused or read, and what is read is
// written and read back as the same values.
#include "engine/core/SettingsStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::map<std::string, std::variant<std::int32_t, std::string>, std::less<>> values;
    if (!pv::SettingsStore::Decode(std::string_view(reinterpret_cast<const char*>(data), size), values))
        return 0;
    std::map<std::string, std::variant<std::int32_t, std::string>, std::less<>> again;
    if (!pv::SettingsStore::Decode(pv::SettingsStore::Encode(values), again) || again != values)
        std::abort();
    return 0;
}
