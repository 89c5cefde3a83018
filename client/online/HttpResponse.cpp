/*
 * Looks up a response header by name, ignoring case. The scan runs to the end of the list, so of
 * two headers with the same name the later one wins.
 */
#include "client/online/HttpResponse.h"

#include <algorithm>
#include <cctype>

namespace
{
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // Sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) {
                                                  return std::tolower(static_cast<unsigned char>(x)) ==
                                                         std::tolower(static_cast<unsigned char>(y));
                                              });
}
} // namespace

const std::string* HttpResponse::Header(std::string_view name) const
{
    const std::string* found = nullptr;
    for (const auto& [key, value] : headers)
    {
        if (EqualsNoCase(key, name))
        {
            found = &value;
        }
    }
    return found;
}
