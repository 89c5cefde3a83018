// A date text through the parser of the server clock (the time endpoint's reply and the public sites' Date
// headers): any text gives a date or none, and a date it gives prints and reads back as itself.
#include "client/online/DateTime.h"
#include "client/online/DateTimeParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)DateTimeParser::ParseHttpDate(text);
    (void)DateTimeParser::ParseWallClock(text);
    (void)DateTimeParser::ParseNumeric(text);
    const std::optional<DateTime> date = DateTimeParser::Parse(text);
    if (!date)
        return 0;
    const std::string printed = date->ToString();
    const std::optional<DateTime> again = DateTimeParser::Parse(printed);
    if (!again || again->ToString() != printed)
        std::abort();
    return 0;
}
