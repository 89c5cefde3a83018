#pragma once

#include "server/rules/ForbiddenNames.h"
#include "server/rules/NameSafety.h"

#include <string>

namespace pv::server
{

/// Result codes of the "nickname" command ("iResultCode"; the client treats every value but 1 as refused).
enum NicknameResult : int
{
    kNicknameAccepted = 1,  ///< stored
    kNicknameForbidden = 2, ///< contains a forbidden word
    kNicknameInvalid = 3,   ///< filtered or control characters, bad UTF-8, or not 2 to 16 UTF-16 units
    kNicknameTaken = 4,     ///< another account has a name of the same key (see NameSafety)
    kNicknameHasName = 5,   ///< the account has a nickname already
    kNicknameBlocked = 6,   ///< the account is blocked
    kNicknameLookAlike = 7, ///< invisible characters, bidirectional controls, mixed scripts, blank, or the
                            ///< skeleton of a taken name
};

/// The checks a nickname passes before it is stored: those of the client's popup (character filter, 2 to 16
/// UTF-16 units, the forbidden-name table), plus refusal of control characters (which no keyboard types and
/// PostgreSQL cannot store), of look-alike names (NameSafety), and of forbidden words that only show once
/// the name is normalised (fullwidth letters, ligatures).
class NicknamePolicy
{
public:
    explicit NicknamePolicy(const ForbiddenNames& forbidden) : m_forbidden(forbidden) {}

    /// kNicknameAccepted when the name may be stored, otherwise kNicknameInvalid, kNicknameLookAlike or
    /// kNicknameForbidden.
    int Check(const std::string& nick) const;
    /// The key under which names must be unique (NameSafety::Key).
    static std::string UniqueKey(const std::string& nick) { return NameSafety::Key(nick); }
    /// The confusable skeleton under which names must be unique too (NameSafety::Skeleton).
    std::string Skeleton(const std::string& nick) const { return m_safety.Skeleton(nick); }
    /// True for a character that the client's character filter removes.
    static bool IsFilteredCharacter(char32_t c)
    {
        return (c >= 0x21 && c <= 0x2B) || c == U'|' || c == U'\\';
    }

    static constexpr std::size_t kMinLength = 2;  ///< UTF-16 units
    static constexpr std::size_t kMaxLength = 16; ///< UTF-16 units

private:
    bool HasForbiddenWord(const std::string& nick) const;

    const ForbiddenNames& m_forbidden;
    NameSafety m_safety;
};

} // namespace pv::server
