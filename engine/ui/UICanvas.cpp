/*
 * Registers a canvas with the interface system while it is enabled.
 */
#include "engine/ui/UICanvas.h"

#include "engine/core/Engine.h"
#include "engine/ui/UISystem.h"

namespace pv
{

void UICanvas::OnEnable()
{
    UISystem::Of(GetEngine()).Register(*this);
}

void UICanvas::OnDisable()
{
    // The system is looked up without assuming it exists, so disabling without one does nothing.
    if (UISystem* system = GetEngine().GetSystem<UISystem>())
    {
        system->Unregister(*this);
    }
}

} // namespace pv
