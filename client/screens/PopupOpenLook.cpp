/*
 * Restarts a popup's opening animation whenever its object is enabled: the panel's scale and the
 * shade's alpha go back to their start values and are tweened to their resting ones.
 */
#include "client/screens/PopupOpenLook.h"

#include "client/screens/ScreenStyle.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIImage.h"

void PopupOpenLook::OnEnable()
{
    pv::TweenManager& tweens = GetEngine().GetTweens();
    if (pv::SceneObject* face = panel.Get())
    {
        tweens.KillTransformTweensOf(*face);
        face->GetTransform().SetLocalScale({kStartScale, kStartScale, 1.0f});
        tweens.ScaleTo(*face, {1.0f, 1.0f, 1.0f}, ScreenStyle::kPopupOpenSeconds)
            .SetEase(pv::Ease::OutBack)
            .SetRealTime();
    }
    if (pv::UIImage* back = shade.Get())
    {
        // Read at the first opening only: a reopening during an unfinished fade would find a
        // partial alpha.
        if (m_shadeAlpha < 0.0f)
            m_shadeAlpha = back->GetColor().a;
        tweens.KillTweensOf(*back);
        pv::Color color = back->GetColor();
        color.a = 0.0f;
        back->SetColor(color);
        tweens.FadeTo(*back, m_shadeAlpha, ScreenStyle::kPopupOpenSeconds).SetRealTime();
    }
}
