#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

/// Base of a component of which the run keeps one object: at start, the only copy in the loaded scenes makes
/// its object survive scene loads; any other copy removes its object. A copy counts from its creation until
/// its removal at the end of the frame, so two copies that start in the same scene load both see two and
/// both go, and the copy a later scene brings along goes while the first one stays.
template <typename T>
class SoleCopy : public pv::Component
{
public:
    /// Copies created and not yet removed.
    static int CopyCount() { return copies; }

    void OnCreate() override
    {
        m_counted = true;
        ++copies;
    }
    void OnStart() override
    {
        if (copies == 1)
            GetObject().SurviveSceneLoads();
        else
            GetObject().Destroy();
    }
    void OnDestroy() override
    {
        if (m_counted)
            --copies;
        m_counted = false;
    }

protected:
    SoleCopy() = default;

private:
    static inline int copies = 0;
    bool m_counted = false;
};
