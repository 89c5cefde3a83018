#pragma once
// Layout of the play field, in world units (the camera shows 10 units from bottom to top; at the 450 x 800
// design the view is 5.625 units wide). Every template and scene builder of the play scene takes its
// measures from here.

namespace PlayLayout
{
inline constexpr float kViewHeight = 10.0f;
inline constexpr float kViewHalfWidth = 5.625f * 0.5f;

/// Interface strip at the top for the score labels (0.6 units, 48 design pixels).
inline constexpr float kHudHeight = 0.6f;
/// Thickness of the three walls.
inline constexpr float kWallThickness = 0.12f;
/// Inner edges of the walls.
inline constexpr float kFieldTop = kViewHeight * 0.5f - kHudHeight - kWallThickness;
inline constexpr float kFieldHalfWidth = kViewHalfWidth - 0.1f;
/// The top edge of the top wall: the point the field shrinks towards on tall screens.
inline constexpr float kFieldAnchorY = kFieldTop + kWallThickness;

/// Spawn grid: seven cells fill the field's width; rows step down by kCellHeight.
inline constexpr int kSlots = 7;
inline constexpr float kCellWidth = 2.0f * kFieldHalfWidth / kSlots;
inline constexpr float kCellHeight = 0.6f;
/// The top row sits just under the top wall.
inline constexpr float kTopRowY = kFieldTop - kCellHeight * 0.5f - 0.04f;

/// The bar: a horizontal capsule low on the field.
inline constexpr float kBarY = -3.9f;
inline constexpr float kBarWidth = 1.2f;
inline constexpr float kBarHeight = 0.22f;
/// Width factor of the wide bar (the extend item).
inline constexpr float kWideBarFactor = 1.5f;
/// The stick marker under the bar.
inline constexpr float kStickY = -4.45f;
/// The game-over line: blocks that reach it end the game.
inline constexpr float kGameOverLineY = -3.0f;
inline constexpr float kGameOverLineThickness = 0.12f;
/// The catch area under the bar that removes missed items.
inline constexpr float kCatchAreaY = -4.75f;
inline constexpr float kCatchAreaHeight = 0.3f;

/// Lasers: sprite and collider (a level-5 laser is 1.1^5 = 1.6 times this size).
inline constexpr float kLaserSpriteSize = 0.2f;
inline constexpr float kLaserRadius = 0.075f;

/// Item drop numbers: every 5th enemy killed drops an item; every 8th broken brick becomes a laser item.
inline constexpr int kEnemyItemDropNumber = 5;
inline constexpr int kBrickItemDropNumber = 8;
} // namespace PlayLayout
