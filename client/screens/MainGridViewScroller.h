#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace pv
{
class SceneObject;
class UIButton;
} // namespace pv

/// A horizontal slider with two positions and an arrow button for each way, that remembers its position
/// under "scrollview" (0 left, 1 right). The lobby slides its two weekly boards with it.
class MainGridViewScroller : public pv::Component
{
public:
    pv::Ref<pv::UIButton> leftArrowButton, rightArrowButton;
    pv::Ref<pv::SceneObject> myRectTransform; ///< what slides (this object when not set)
    float myPositionLeftX = 0.0f;
    float myPositionRightX = 0.0f;
    std::string sKeyString = "scrollview";
    std::int32_t scrollViewValue = 0; ///< 0 left, 1 right

    /// Slides to the left position over movingTimer seconds (an overshoot of 1.1 times when not 0).
    void MoveToLeft(float movingTimer);
    /// Slides to the right position.
    void MoveToRight(float movingTimer);

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    pv::SceneObject& Slider() const;
    void MoveTo(float x, float movingTimer);
    /// Sets the position and stores it when it differs from the stored one.
    void Remember(std::int32_t value);
};
