#include "engine/core/HandleTable.h"

namespace pv
{

namespace
{
std::vector<std::uint32_t> g_freeSlots;
std::size_t g_liveCount = 0;
} // namespace

std::vector<std::uint32_t>& HandleTable::Generations()
{
    static std::vector<std::uint32_t> generations(1, 0); // slot 0 is "none"
    return generations;
}

HandleId HandleTable::Acquire()
{
    std::vector<std::uint32_t>& gens = Generations();
    std::uint32_t index;
    if (!g_freeSlots.empty())
    {
        index = g_freeSlots.back();
        g_freeSlots.pop_back();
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
    g_freeSlots.push_back(id.index);
    --g_liveCount;
}

std::size_t HandleTable::LiveCount()
{
    return g_liveCount;
}

} // namespace pv
