/*
 * Keeps form fields in insertion order, duplicates included, and joins them into one request body.
 * Find and Replace scan from the front, so a repeated name gives its first field. Stored fields
 * stay raw; escaping happens as Encode writes them.
 */
#include "client/online/WebForm.h"

WebForm& WebForm::AddField(std::string name, std::string value)
{
    m_fields.emplace_back(std::move(name), std::move(value));
    return *this;
}

WebForm& WebForm::AddField(std::string name, std::int64_t value)
{
    return AddField(std::move(name), std::to_string(value));
}

const std::string* WebForm::Find(std::string_view name) const
{
    for (const Field& field : m_fields)
    {
        if (field.first == name)
        {
            return &field.second;
        }
    }
    return nullptr;
}

bool WebForm::Replace(std::string_view name, std::string value)
{
    for (Field& field : m_fields)
    {
        if (field.first == name)
        {
            field.second = std::move(value);
            return true;
        }
    }
    return false;
}

std::string WebForm::EncodeComponent(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // At worst each byte becomes three characters, so appending never reallocates.
    out.reserve(text.size() * 3);
    for (const char ch : text)
    {
        // Plain char may be signed; a byte such as 0xC3 would then be negative and index outside
        // kHex.
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '*';
        if (unreserved)
        {
            out += ch;
        }
        else if (c == ' ')
        {
            out += '+';
        }
        else
        {
            out += '%';
            // High four bits first: '&' (0x26) becomes %26.
            out += kHex[c >> 4];
            out += kHex[c & 0x0f];
        }
    }
    return out;
}

std::string WebForm::Encode() const
{
    std::string body;
    for (const auto& [name, value] : m_fields)
    {
        // Each field writes at least '=', so the body is empty only before the first one, even
        // when names are empty.
        if (!body.empty())
        {
            body += '&';
        }
        body += EncodeComponent(name);
        body += '=';
        body += EncodeComponent(value);
    }
    return body;
}
