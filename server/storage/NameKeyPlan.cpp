/*
 * Compares each stored name key with the one the key function gives now, in a single pass where
 * the first account to produce a key holds it.
 */
#include "server/storage/NameKeyPlan.h"

#include <unordered_set>

namespace pv::server
{

std::vector<KeyChange> NameKeyPlan::Plan(const std::vector<NamedAccount>& accounts, const KeyFunction& keyOf,
                                         std::size_t& collisions)
{
    collisions = 0;
    std::unordered_set<std::string> held;
    std::vector<KeyChange> changes;
    for (const NamedAccount& account : accounts)
    {
        std::optional<std::string> key = keyOf(account.nick);
        if (key->empty() || !held.insert(*key).second)
        {
            key.reset();
            ++collisions;
        }
        // Comparing the optionals also catches a stored key that must become none.
        if (key != account.key)
            changes.push_back({account.userSeq, std::move(key)});
    }
    return changes;
}

} // namespace pv::server
