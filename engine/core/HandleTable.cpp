#include "engine/core/HandleTable.h"

namespace pv
{

namespace
{
// Never destroyed, so objects that die during static destruction can still release their slots.
std::vector<std::uint32_t>& FreeSlots()
{
    static auto* slots = new std::vector<std::uint32_t>();
    return *slots;
}
std::size_t g_liveCount = 0;
} // namespace

std::vector<std::uint32_t>& HandleTable::Generations()
{
    static auto* generations = new std::vector<std::uint32_t>(1, 0); // slot 0 is "none"; never destroyed
    return *generations;
}

HandleId HandleTable::Acquire()
{
    std::vector<std::uint32_t>& gens = Generations();
    std::uint32_t index;
    std::vector<std::uint32_t>& freeSlots = FreeSlots();
    if (!freeSlots.empty())
    {
        index = freeSlots.back();
        freeSlots.pop_back();
    }
    else
    {
        index = static_cast<std::uint32_t>(gens.size());
        gens.push_back(1);
    }
    ++g_liveCount;
    return HandleId{index, gens[index]};
}

void HandleTable::Release(HandleId id)
{
    std::vector<std::uint32_t>& gens = Generations();
    if (!IsLive(id))
    {
        return;
    }
    ++gens[id.index];
    if (gens[id.index] == 0) // skip 0 after a wrap so a default HandleId never matches
    {
        gens[id.index] = 1;
    }
    FreeSlots().push_back(id.index);
    --g_liveCount;
}

std::size_t HandleTable::LiveCount()
{
    return g_liveCount;
}

} // namespace pv
