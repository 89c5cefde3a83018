#pragma once
// Locale-independent parsing of floating-point text with std::from_chars' contract (general format: an
// optional '-', no leading whitespace or '+', "inf" and "nan" accepted; `ptr` just past the number;
// result_out_of_range with the value untouched when it does not fit). emscripten's libc++ 13 has no
// floating-point from_chars; there the C library's strtod and strtof (locale "C" only) serve it.

#include <charconv>

namespace pv
{

/// Parses a float from [first, last) like std::from_chars.
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);
/// Parses a double from [first, last) like std::from_chars.
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value);

namespace detail
{
/// The C-library implementation used where std::from_chars has no floating-point overloads (tested on
/// every platform against std::from_chars where it has them).
std::from_chars_result FloatFromCharsByStrtod(const char* first, const char* last, float& value);
std::from_chars_result FloatFromCharsByStrtod(const char* first, const char* last, double& value);
} // namespace detail

} // namespace pv
