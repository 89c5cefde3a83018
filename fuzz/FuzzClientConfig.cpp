// A client.conf's text through the configuration reader: any bytes set what is valid and report the rest,
// and every value kept passes the checks of its key when set again.
#include "client/core/ClientConfig.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ClientConfig config;
    config.ParseText(std::string_view(reinterpret_cast<const char*>(data), size));
    ClientConfig check;
    for (const ClientConfig::Entry& entry : ClientConfig::Entries())
        if (!check.Set(entry.key, config.Get(entry.key)))
            std::abort();
    (void)config.AdKeywords();
    return 0;
}
