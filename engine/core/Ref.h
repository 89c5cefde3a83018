#pragma once

#include "engine/core/HandleTable.h"

#include <cassert>
#include <concepts>
#include <cstddef>

namespace pv
{

/// Weak handle to a scene object or component (any RefTarget). Copying and testing cost O(1) and never
/// allocate. It reads as none once its target has been destroyed, which happens at the end-of-frame flush
/// after Destroy (between the Destroy call and the flush the target is still valid and reports
/// IsDestroying()). T may be an incomplete type wherever a Ref<T> is only stored or copied.
template <class T>
class Ref
{
public:
    constexpr Ref() = default;
    constexpr Ref(std::nullptr_t) {}
    /// Handle to the given object (or none for nullptr).
    Ref(T* target) : m_ptr(target)
    {
        if (target)
        {
            m_id = target->GetHandleId();
        }
    }
    /// Handle to the given object.
    Ref(T& target) : Ref(&target) {}
    /// Converts from a handle of a derived type.
    template <class U>
    requires std::convertible_to<U*, T*> Ref(const Ref<U>& other)
        : m_ptr(other.GetUnchecked()), m_id(other.GetId())
    {
    }

    /// O(1): true while the target exists.
    bool IsValid() const { return m_ptr != nullptr && HandleTable::IsLive(m_id); }
    explicit operator bool() const { return IsValid(); }

    /// The target, or nullptr once it is gone. Do not keep the pointer across frames.
    T* Get() const { return IsValid() ? m_ptr : nullptr; }
    /// The target; it must be valid.
    T* operator->() const
    {
        assert(IsValid() && "Ref used after its target was destroyed; test it first");
        return m_ptr;
    }
    /// The target; it must be valid.
    T& operator*() const
    {
        assert(IsValid() && "Ref used after its target was destroyed; test it first");
        return *m_ptr;
    }

    /// Makes this handle none.
    void Reset() { *this = Ref(); }

    /// Handle to the same target as another type, or none when the target is gone or not a U.
    template <class U>
    Ref<U> Cast() const
    {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }

    /// True when both name the same target (two handles to destroyed targets compare by identity).
    template <class U>
    bool operator==(const Ref<U>& other) const
    {
        return m_id == other.GetId();
    }
    /// A handle equals nullptr when it reads as none.
    bool operator==(std::nullptr_t) const { return !IsValid(); }
    /// True when this handle names exactly that object (nullptr: when it reads as none).
    bool operator==(const T* target) const { return target ? (IsValid() && m_ptr == target) : !IsValid(); }

    /// Identity of the target (also of a destroyed one).
    HandleId GetId() const { return m_id; }
    /// The stored pointer without the validity test (for conversions; may dangle).
    T* GetUnchecked() const { return m_ptr; }

private:
    T* m_ptr = nullptr;
    HandleId m_id;
};

} // namespace pv
