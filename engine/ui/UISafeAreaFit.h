#pragma once
// Keeps an interface inside the screen's safe area (SafeArea): on the root object of a canvas it squeezes
// and moves the root so that the 450 x 800 design fills the part of the screen that no notch or home
// indicator covers, and the whole screen where nothing is covered (the root then stays at rest). It follows a
// new report or a new screen size at the next frame.

#include "engine/core/Component.h"
#include "engine/input/SafeArea.h"
#include "engine/ui/DesignCanvas.h"

namespace pv
{

class UISafeAreaFit : public Component
{
public:
    /// The safe part of a screen in design units of the full-screen canvas (Full() when nothing is covered).
    static DesignRect SafeRect(int screenWidth, int screenHeight);

    void OnCreate() override;
    void OnUpdate() override;

private:
    void Apply();

    SafeInsets m_insets{};
    int m_width = 0;
    int m_height = 0;
};

} // namespace pv
