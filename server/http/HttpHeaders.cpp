/*
 * Keeps header fields in a plain vector in insertion order and finds them by a linear scan that
 * ignores ASCII case, so a name may occur more than once.
 */
#include "server/http/HttpHeaders.h"

#include <algorithm>

namespace pv::server
{

bool HttpHeaders::SameName(std::string_view a, std::string_view b)
{
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    // The size test must come first, since std::equal would otherwise read past the end of a
    // shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&](char x, char y) {
                          return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
                      });
}

// The pointer refers into m_fields, so a later Add or Set may invalidate it.
const std::string* HttpHeaders::Find(std::string_view name) const
{
    for (const auto& [key, value] : m_fields)
        if (SameName(key, name))
            return &value;
    return nullptr;
}

std::size_t HttpHeaders::Count(std::string_view name) const
{
    return static_cast<std::size_t>(std::count_if(m_fields.begin(), m_fields.end(),
                                                  [&](const Field& f) { return SameName(f.first, name); }));
}

void HttpHeaders::Add(std::string name, std::string value)
{
    m_fields.emplace_back(std::move(name), std::move(value));
}

void HttpHeaders::Set(std::string name, std::string value)
{
    // The replaced field moves to the end: fields A, B after Set of a become B, a.
    std::erase_if(m_fields, [&](const Field& f) { return SameName(f.first, name); });
    Add(std::move(name), std::move(value));
}

} // namespace pv::server
