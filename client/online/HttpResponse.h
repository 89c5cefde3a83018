#pragma once
// What one finished HTTP exchange produced, whatever client carried it.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct HttpResponse
{
    long status = 0;       ///< HTTP status of the final reply; 0 when no reply came
    std::string errorText; ///< why the exchange failed (no connection, time-out, a status outside 2xx); empty
                           ///< on success
    std::string limitError; ///< set when the reply went past a size limit and was read no further
    std::vector<std::pair<std::string, std::string>> headers; ///< the final reply's header fields, in arrival
                                                              ///< order, names as sent; never trailer fields
    std::string body;                                         ///< the bytes exactly as received

    /// The value of the last header of that name, compared without regard to case; null when absent.
    const std::string* Header(std::string_view name) const;
};
