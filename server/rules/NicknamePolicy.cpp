/*
 * Runs the nickname checks in a fixed order and returns the code of the first that fails, so a
 * name with several problems reports one.
 */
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

bool NicknamePolicy::HasForbiddenWord(const std::string& nick) const
{
    std::string found;
    return m_forbidden.CheckForibbdenNames(nick, found) == ForbiddenNames::kForbidden ||
           m_forbidden.CheckForibbdenNames(NameSafety::Nfkc(nick), found) == ForbiddenNames::kForbidden;
}

int NicknamePolicy::Check(const std::string& nick) const
{
    // Later checks rely on this one: NameSafety::Check expects well-formed UTF-8.
    const auto decoded = Utf8::Decode(nick);
    if (!decoded || decoded->empty())
        return kNicknameInvalid;
    if (std::any_of(decoded->begin(), decoded->end(),
                    [](char32_t c) { return IsFilteredCharacter(c) || IsControl(c); }))
        return kNicknameInvalid;
    // Characters from U+10000 up count as two units, so a single emoji such as U+1F600 meets the
    // minimum and eight of them fill the maximum.
    const std::size_t length = Utf8::Utf16Length(*decoded);
    if (length < kMinLength || length > kMaxLength)
        return kNicknameInvalid;
    if (m_safety.Check(nick) != NameSafety::Problem::None)
        return kNicknameLookAlike;
    if (HasForbiddenWord(nick))
        return kNicknameForbidden;
    return kNicknameAccepted;
}

} // namespace pv::server
