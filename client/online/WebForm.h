#pragma once
// An ordered list of form fields, sent as application/x-www-form-urlencoded in the order they were added.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class WebForm
{
public:
    using Field = std::pair<std::string, std::string>;

    /// Adds a text field.
    WebForm& AddField(std::string name, std::string value);
    /// Adds an integer field, written in decimal with a minus sign when negative.
    WebForm& AddField(std::string name, std::int64_t value);

    /// The value of the first field of that name, or nullptr.
    const std::string* Find(std::string_view name) const;
    /// Gives the first field of that name a new value in its place; false when there is none.
    bool Replace(std::string_view name, std::string value);

    const std::vector<Field>& Fields() const { return m_fields; }
    bool Empty() const { return m_fields.empty(); }

    /// "name=value&name=value", each part percent-encoded (space as '+', as the media type defines).
    std::string Encode() const;

    /// Percent-encodes one name or value.
    static std::string EncodeComponent(std::string_view text);

    /// The media type of the encoded body.
    static constexpr const char* kContentType = "application/x-www-form-urlencoded";

private:
    std::vector<Field> m_fields;
};
