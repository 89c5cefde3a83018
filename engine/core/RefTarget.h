#pragma once

#include "engine/core/HandleTable.h"

namespace pv
{

/// Base of everything a Ref<T> can point at (scene objects and components). Registers itself on
/// construction and releases its slot on destruction; the engine may release it earlier (at the deferred
/// destroy), after which handles read as none although the memory still exists for the rest of the flush.
class RefTarget
{
public:
    RefTarget() : m_handleId(HandleTable::Acquire()) {}
    RefTarget(const RefTarget&) = delete;
    RefTarget& operator=(const RefTarget&) = delete;
    virtual ~RefTarget() { ReleaseHandle(); }

    /// Identity used by weak handles.
    HandleId GetHandleId() const { return m_handleId; }
    /// True until the object's handle has been released (it was destroyed).
    bool IsAlive() const { return HandleTable::IsLive(m_handleId); }

protected:
    friend class Engine;
    /// Makes every handle to this object read as none. Idempotent.
    void ReleaseHandle()
    {
        if (HandleTable::IsLive(m_handleId))
        {
            HandleTable::Release(m_handleId);
        }
    }

private:
    HandleId m_handleId;
};

} // namespace pv
