#include "server/rules/NicknamePolicy.h"

#include "server/rules/Utf8.h"

#include <algorithm>

namespace pv::server
{
namespace
{
bool IsControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}
} // namespace

int NicknamePolicy::Check(const std::string& nick) const
{
    const auto decoded = Utf8::Decode(nick);
    if (!decoded || decoded->empty())
        return kNicknameInvalid;
    if (std::any_of(decoded->begin(), decoded->end(),
                    [](char32_t c) { return IsFilteredCharacter(c) || IsControl(c); }))
        return kNicknameInvalid;
    const std::size_t length = Utf8::Utf16Length(*decoded);
    if (length < kMinLength || length > kMaxLength)
        return kNicknameInvalid;
    std::string found;
    if (m_forbidden.CheckForibbdenNames(nick, found) == 2)
        return kNicknameForbidden;
    return kNicknameAccepted;
}

std::string NicknamePolicy::UniqueKey(const std::string& nick)
{
    const auto decoded = Utf8::Decode(nick);
    return decoded ? Utf8::Encode(Utf8::Lower(*decoded)) : nick;
}

} // namespace pv::server
