#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace pv
{
class SceneObject;
class UIImage;
} // namespace pv

/// The feel of a popup: each time its object is shown, the shade fades in and the panel grows from a little
/// smaller to its size with a slight overshoot, on the real-time clock (popups open while the game stands
/// still). Put it on the popup's root; the panel and the shade are set by the screen kit.
class PopupOpenLook : public pv::Component
{
public:
    /// Scale the panel starts from.
    static constexpr float kStartScale = 0.86f;

    pv::Ref<pv::SceneObject> panel;
    pv::Ref<pv::UIImage> shade;

    void OnEnable() override;

private:
    float m_shadeAlpha = -1.0f; // the shade's alpha as built, read at the first opening
};
