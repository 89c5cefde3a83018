#pragma once

// Process-wide table of generation counters that makes weak handles (Ref<T>) cheap: a handle stores a slot
// index and the slot's generation at the time the target was registered; the target is alive while the
// slot still holds that generation. Releasing a slot bumps its generation, so every old handle reads as none
// and the slot can be reused. Main thread only.

#include <cstdint>
#include <vector>

namespace pv
{

/// Identity of a registered object: slot index (0 = none) and generation.
struct HandleId
{
    std::uint32_t index = 0;      ///< Slot in the table; 0 means no object.
    std::uint32_t generation = 0; ///< Slot generation when the object was registered.
    constexpr bool operator==(const HandleId&) const = default;
};

/// The table of slots behind weak handles.
class HandleTable
{
public:
    /// Registers a new object and returns its identity (never index 0).
    static HandleId Acquire();
    /// Marks the object gone: every handle to it reads as none from now on.
    static void Release(HandleId id);
    /// O(1): true while the object with this identity is registered.
    static bool IsLive(HandleId id)
    {
        const std::vector<std::uint32_t>& gens = Generations();
        return id.index != 0 && id.index < gens.size() && gens[id.index] == id.generation;
    }
    /// Number of slots currently registered (for tests and diagnostics).
    static std::size_t LiveCount();

private:
    static std::vector<std::uint32_t>& Generations();
};

} // namespace pv
