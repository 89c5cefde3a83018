#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pv::server
{

/// One named account as stored.
struct NamedAccount
{
    std::int64_t userSeq = 0;
    std::string nick;
    std::optional<std::string> key; ///< the stored key; none when the name holds none
};

/// A new key for an account's name; none when the name can hold none.
struct KeyChange
{
    std::int64_t userSeq = 0;
    std::optional<std::string> key;
};

/// Design note: nickname keys must be unique, and a new key rule may give two stored names the same key (the
/// look-alikes the rule exists to catch). The account that took its name first keeps the key; a later one
/// keeps its name but without a key, so neither can be taken again by a third look-alike.
class NameKeyPlan
{
public:
    using KeyFunction = std::function<std::string(const std::string& nick)>;

    /// The changes that give every name in accounts (oldest first) the key keyOf(nick); a key that is empty
    /// or already held by an earlier account becomes none (counted in collisions). Accounts whose stored key
    /// is already right are left out.
    static std::vector<KeyChange> Plan(const std::vector<NamedAccount>& accounts, const KeyFunction& keyOf,
                                       std::size_t& collisions);
};

} // namespace pv::server
