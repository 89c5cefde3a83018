#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Vector3.h"
#include "engine/render/CameraView.h"

namespace pv
{

class Engine;

/// An orthographic camera looking at the xy plane from its object's position. The main camera (the first
/// enabled camera marked main) decides what the world pass draws and which renderers count as visible.
/// Moving its object (a shake does) moves the view.
class Camera : public Component
{
public:
    /// The main camera of the engine, or nullptr.
    static Camera* Main(const Engine& engine);

    /// World units from the bottom to the top of the screen (10 by default).
    float GetViewHeight() const { return m_viewHeight; }
    /// Sets the view height; values <= 0 are ignored.
    void SetViewHeight(float worldUnits);
    /// Colour the frame is cleared to before the world is drawn (black by default).
    const Color& GetBackgroundColor() const { return m_background; }
    void SetBackgroundColor(const Color& color) { m_background = color; }
    /// Whether this camera may be the main one (true by default).
    bool IsMain() const { return m_main; }
    void SetMain(bool main) { m_main = main; }

    /// The current view: object position, view height and output size.
    CameraView GetView() const;
    /// Screen point (pixels from the lower-left corner; z kept) -> world point.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    /// World point -> screen point (pixels from the lower-left corner; z kept).
    Vector3 WorldToScreenPoint(const Vector3& world) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    float m_viewHeight = 10.0f;
    Color m_background = Color::Black();
    bool m_main = true;
};

} // namespace pv
