#pragma once
// What one finished HTTP exchange produced, whatever client carried it.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct HttpResponse
{
    /// HTTP status of the final reply; 0 when no reply came.
    long status = 0;
    /// Why the exchange failed (no connection, a time-out, a status outside 2xx); empty on success.
    std::string errorText;
    /// Set when the reply went past a size limit and was read no further.
    std::string limitError;
    /// The final reply's header fields in arrival order, names as sent; never trailer fields.
    std::vector<std::pair<std::string, std::string>> headers;
    /// The body bytes exactly as received.
    std::string body;
    /// Set when the client has undone the content encoding already (a browser does: the body is the text).
    bool inflated = false;

    /// The value of the last header of that name, compared without regard to case; null when absent.
    const std::string* Header(std::string_view name) const;
};
