#pragma once
// A player that plays by itself, through the same input a person uses: it reads what a player sees (the
// positions and velocities of the lasers and items on the field) and moves one finger held down in the lower
// half of the screen. It predicts where each falling laser meets the bar's height (walls reflect it), takes
// the most urgent one, and places the bar so that the contact point sends the laser towards the lowest block
// (the bounce rule: the offset from the bar's centre sets the angle). With no laser to meet, it catches a
// falling item or waits under the middle of the field. When the bomb warning is on and a bomb is at hand, the
// finger taps the bomb button.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class BombExecutor;
class BombNotifier;

namespace pv
{
class Camera;
class Engine;
class SceneObject;
} // namespace pv

class AutoPlayer : public pv::Component
{
public:
    /// Finger id of the autoplay's touch.
    static constexpr std::int64_t kFingerId = 0x6175746F; // "auto"
    /// When set, the play scene adds an autoplay when it is built (the runner's --autoplay, the attract
    /// mode).
    static inline bool requested = false;
    /// Set while the lobby's attract mode plays a demo game: a person's touch or key, or the demo game's end,
    /// returns to the lobby, and the game records nothing as the player's.
    static inline bool attract = false;
    /// Real seconds a demo game may stand frozen (its end) before the lobby comes back.
    static constexpr float kDemoEndSeconds = 3.0f;
    /// Scene a demo game returns to.
    static constexpr const char* kDemoReturnScene = "LobyScene";
    /// Set when a demo game hands back to the lobby; the lobby that opens then takes it (TakeDemoReturn) and
    /// does not count that opening as one of the player's.
    static inline bool demoReturned = false;
    /// True once after a demo game ended: clears the mark.
    static bool TakeDemoReturn();
    /// Ends a demo game: no more autoplay, back to the lobby.
    static void EndDemo(pv::Engine& engine);

    /// The bar it moves.
    pv::Ref<pv::SceneObject> swipeBar;
    /// Inner half width of the field (walls at +-), world units at the design size.
    float fieldHalfWidth = 2.7f;
    /// Laser radius used for the wall reflections and the contact height.
    float laserRadius = 0.075f;

    /// Where a laser at `position` moving with `velocity` crosses the height `y`, reflected between the walls
    /// at -halfWidth and +halfWidth, and when; nothing when it does not move down towards it.
    static std::optional<pv::Vector2> PredictCrossing(pv::Vector2 position, pv::Vector2 velocity, float y,
                                                      float halfWidth);
    /// The bar position that meets a laser arriving at `contactX` and sends it towards `target`, for a bar of
    /// `barWidth` at height `barY` (the offset stays inside the bar's flat part).
    static float AimBar(float contactX, pv::Vector2 target, float barY, float barWidth);

    void OnEnable() override;
    void OnUpdate() override;
    void OnDisable() override;

private:
    struct Goal
    {
        float contactX = 0.0f;
        float arrival = 0.0f;
    };
    bool PersonTookOver() const;
    void WatchDemo();
    std::optional<Goal> MostUrgentLaser(float contactY, float halfWidth) const;
    /// Finds the blocks and items of the field (one walk over the scene, into the lists below).
    void ScanField();
    std::optional<Goal> NearestItem(float contactY) const;
    std::optional<pv::Vector2> AimPoint() const;
    void PlaceFinger(const pv::Camera& camera, float worldX, float worldY);
    /// While the warning is on and a bomb is at hand, the finger leaves the bar and taps the bomb button
    /// (down in one frame, up in the next); true while it does.
    bool TapBombWhenWarned();
    void LiftFinger();

    bool m_down = false;
    pv::Vector2 m_lastScreen{-1.0f, -1.0f};
    float m_frozen = 0.0f; ///< real seconds the game clock has stood still (a demo's end)
    int m_listener = 0;    ///< input listener that notices a person's touch or key
    bool m_personActed = false;
    pv::Ref<BombNotifier> m_notifier; ///< the scene's bomb warning, found at the first look
    pv::Ref<BombExecutor> m_bomb;     ///< the scene's bomb button
    bool m_lookedForBomb = false;
    std::optional<pv::Vector2> m_bombTap; ///< where the finger is down on the bomb button
    /// This frame's blocks (enemies, then bricks) and items (by kind) in creation order; kept between frames
    /// so a frame allocates nothing.
    std::vector<const pv::SceneObject*> m_enemies;
    std::vector<const pv::SceneObject*> m_bricks;
    std::array<std::vector<const pv::SceneObject*>, 3> m_items;
};
