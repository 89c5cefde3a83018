/*
 * Parses floating-point text by one of two routes chosen at compile time: strtof and strtod under
 * Emscripten, std::from_chars elsewhere. The strtod route is built on both and shares one template
 * for float and double. That template rejects leading input strtod would tolerate, parses a
 * NUL-terminated copy, then maps the end position back into the caller's range.
 */
#include "engine/core/FloatChars.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace pv
{

namespace
{

/// Length of the part strtod may see: from_chars reads no hexadecimal prefix, so "0x1p3" stops after '0'.
std::size_t ParsableLength(const char* first, const char* last)
{
    const std::size_t length = static_cast<std::size_t>(last - first);
    const std::size_t sign = length > 0 && first[0] == '-' ? 1 : 0;
    // The sign shifts the test by one: "-0x1p3" yields length 2, so strtod sees "-0" and the
    // result points at the 'x'.
    if (length >= sign + 2 && first[sign] == '0' && (first[sign + 1] == 'x' || first[sign + 1] == 'X'))
    {
        return sign + 1;
    }
    return length;
}

template <class Real, class Parse>
std::from_chars_result ParseByStrtod(const char* first, const char* last, Real& value, Parse parse)
{
    // strtod would skip leading whitespace and accept '+'. The empty-range test must come first
    // because the others read *first; the cast keeps isspace defined for negative char values.
    if (first == last || std::isspace(static_cast<unsigned char>(*first)) || *first == '+')
    {
        return {first, std::errc::invalid_argument};
    }
    const std::string text(first, ParsableLength(first, last)); // strtod needs the terminating NUL
    char* end = nullptr;
    errno = 0;
    const Real parsed = parse(text.c_str(), &end);
    if (end == text.c_str())
    {
        return {first, std::errc::invalid_argument};
    }
    // The copy starts at first, so an offset in it is the same offset in the caller's text.
    const char* ptr = first + (end - text.c_str());
    // ERANGE also marks a denormal result that is not zero; from_chars keeps those.
    if (errno == ERANGE && (std::isinf(parsed) || parsed == Real(0)))
    {
        return {ptr, std::errc::result_out_of_range};
    }
    value = parsed;
    return {ptr, std::errc()};
}

} // namespace

std::from_chars_result detail::FloatFromCharsByStrtod(const char* first, const char* last, float& value)
{
    return ParseByStrtod(first, last, value, [](const char* s, char** end) { return std::strtof(s, end); });
}

std::from_chars_result detail::FloatFromCharsByStrtod(const char* first, const char* last, double& value)
{
    return ParseByStrtod(first, last, value, [](const char* s, char** end) { return std::strtod(s, end); });
}

#ifdef __EMSCRIPTEN__
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value)
{
    return detail::FloatFromCharsByStrtod(first, last, value);
}

std::from_chars_result FloatFromChars(const char* first, const char* last, double& value)
{
    return detail::FloatFromCharsByStrtod(first, last, value);
}
#else
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value)
{
    return std::from_chars(first, last, value);
}

std::from_chars_result FloatFromChars(const char* first, const char* last, double& value)
{
    return std::from_chars(first, last, value);
}
#endif

} // namespace pv
