#include "client/effects/ValueGettingDown.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/UIImage.h"

#include <algorithm>

namespace
{
// Fifty steps of 0.02 in float arithmetic leave a remainder of a few millionths; below this it is 0.
constexpr float kZeroAlpha = 1e-4f;
} // namespace

void ValueGettingDown::OnStart()
{
    if (pv::UIImage* image = myImage.Get())
        image->SetColor(image->GetColor().WithAlpha(1.0f));
}

void ValueGettingDown::OnUpdate()
{
    pv::UIImage* image = myImage.Get();
    if (image == nullptr)
        return;
    const pv::Color colour = image->GetColor();
    if (colour.a <= 0.0f)
    {
        if (GetObject().IsActiveSelf())
            GetObject().SetActive(false);
        return;
    }
    const float alpha = colour.a - kStep;
    image->SetColor(colour.WithAlpha(alpha < kZeroAlpha ? 0.0f : alpha));
}
