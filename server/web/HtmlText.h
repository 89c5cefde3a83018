#pragma once

#include <string>
#include <string_view>

namespace pv::server
{

/// Text from outside (player names, anything stored) made safe to put into an HTML page.
class HtmlText
{
public:
    /// The text for an element's content or a quoted attribute value: & < > " ' become character
    /// references, so no text can open a tag, end an attribute or start an entity; a byte that is not part
    /// of well-formed UTF-8, and every control character, becomes U+FFFD, so the page stays valid UTF-8.
    static std::string Escape(std::string_view text);
};

} // namespace pv::server
