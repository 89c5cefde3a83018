/*
 * Turns what is on the field into injected touch events, frame by frame. OnUpdate chooses a world
 * x for the bar: the earliest laser crossing from MostUrgentLaser, shifted by AimBar towards
 * AimPoint's block, or an item from NearestItem. PlaceFinger projects it to the screen and presses
 * or drags there. ScanField must run before NearestItem and AimPoint, which read the lists it
 * fills. The bar and the bomb button share one finger id, so one touch is released before the
 * other starts.
 */
#include "client/game/AutoPlayer.h"

#include "client/game/BombExecutor.h"
#include "client/game/BombNotifier.h"
#include "client/game/CObjectPoolingManager.h"
#include "client/game/GameManager.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Body.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/Camera.h"
#include "engine/ui/DesignCanvas.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIElement.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace
{
constexpr float kItemSpeed = 2.5f;
constexpr float kBarHalfHeight = 0.11f;
/// The offset stays within this share of the half width, so the contact is on the bar, not its round end.
constexpr float kAimReach = 0.8f;
/// A goal that arrives sooner than this cannot be reached any more.
constexpr float kTooLate = 0.02f;

// Folds a straight path back between the walls, however many bounces it takes. The motion repeats
// every four half widths: across, then back. With halfWidth 2.5, x = 3.5 gives u = 6, mirrored to
// 4, so 1.5: one unit past the wall becomes one unit short of it. halfWidth must be above 0, or
// fmod gives NaN.
float Reflect(float x, float halfWidth)
{
    const float width = 2.0f * halfWidth;
    float u = std::fmod(x + halfWidth, 2.0f * width);
    // fmod keeps the sign of x + halfWidth, so a point beyond the left wall needs one more period:
    // -3.5 gives -1, then 9, and ends at -1.5.
    if (u < 0.0f)
        u += 2.0f * width;
    if (u > width)
        u = 2.0f * width - u;
    return u - halfWidth;
}

float FieldScale(const pv::SceneObject& bar)
{
    const pv::SceneObject* field = bar.GetParent();
    return field != nullptr ? field->GetTransform().GetLossyScale().x : 1.0f;
}
} // namespace

std::optional<pv::Vector2> AutoPlayer::PredictCrossing(pv::Vector2 position, pv::Vector2 velocity, float y,
                                                       float halfWidth)
{
    if (velocity.y >= 0.0f || position.y < y)
        return std::nullopt;
    const float time = (position.y - y) / -velocity.y;
    // The y returned is the seconds until the crossing, not a height. From (2, 3) at velocity (3,
    // -2) down to 0, with halfWidth 2.5: 1.5 s, x 6.5 unfolded, -1.5 folded.
    return pv::Vector2{Reflect(position.x + velocity.x * time, halfWidth), time};
}

float AutoPlayer::AimBar(float contactX, pv::Vector2 target, float barY, float barWidth)
{
    // Offset d from the bar's centre leaves at (d / width x 3, 1): solve for the direction to the target.
    const float rise = std::max(0.5f, target.y - barY);
    // The floor of 0.5 on rise keeps a target level with or below the bar from dividing by zero or
    // flipping the sign. With barWidth 1.2, contactX 0 and a target 2 right and 4 up, the offset
    // is 0.4 x 2 / 4 = 0.2, so the bar goes to -0.2.
    float offset = barWidth / 3.0f * (target.x - contactX) / rise;
    const float reach = barWidth * 0.5f * kAimReach;
    offset = std::clamp(offset, -reach, reach);
    return contactX - offset;
}

std::optional<AutoPlayer::Goal> AutoPlayer::MostUrgentLaser(float contactY, float halfWidth) const
{
    const CObjectPoolingManager* pool = CObjectPoolingManager::instance();
    if (pool == nullptr)
        return std::nullopt;
    std::optional<Goal> best;
    for (const pv::Ref<pv::SceneObject>& pooled : pool->poolingObjectsList)
    {
        const pv::SceneObject* laser = pooled.Get();
        if (laser == nullptr || !laser->IsActiveInHierarchy())
            continue;
        const pv::Body* body = laser->GetComponent<pv::Body>();
        if (body == nullptr)
            continue;
        const pv::Vector3 at = laser->GetTransform().GetPosition();
        const std::optional<pv::Vector2> crossing =
            PredictCrossing({at.x, at.y}, body->GetVelocity(), contactY, halfWidth);
        if (!crossing || crossing->y < kTooLate)
            continue;
        if (!best || crossing->y < best->arrival)
            best = Goal{crossing->x, crossing->y};
    }
    return best;
}

void AutoPlayer::ScanField()
{
    static constexpr std::array<std::string_view, 3> kItemTags = {"Item_twoLasers", "Item_shootingModule",
                                                                  "Item_extendBar"};
    // The lists hold plain pointers that own nothing, so last frame's entries must go before
    // anything reads them again.
    m_enemies.clear();
    m_bricks.clear();
    for (std::vector<const pv::SceneObject*>& items : m_items)
        items.clear();
    GetEngine().ForEachFindable(
        [this](const pv::SceneObject& object)
        {
            if (object.CompareTag("Enemy"))
                m_enemies.push_back(&object);
            else if (object.CompareTag("Brick"))
                m_bricks.push_back(&object);
            for (std::size_t i = 0; i < kItemTags.size(); ++i)
            {
                if (object.CompareTag(kItemTags[i]))
                    m_items[i].push_back(&object);
            }
        });
}

std::optional<AutoPlayer::Goal> AutoPlayer::NearestItem(float contactY) const
{
    std::optional<Goal> best;
    for (const std::vector<const pv::SceneObject*>& items : m_items)
    {
        for (const pv::SceneObject* item : items)
        {
            const pv::Vector3 at = item->GetTransform().GetPosition();
            // Items are taken to fall straight down, so x needs no folding: 5 units up means 2 s.
            // One below the contact height gets a negative time and is skipped.
            const float arrival = (at.y - contactY) / kItemSpeed;
            if (arrival < kTooLate)
                continue;
            if (!best || arrival < best->arrival)
                best = Goal{at.x, arrival};
        }
    }
    return best;
}

std::optional<pv::Vector2> AutoPlayer::AimPoint() const
{
    // The lowest block is the nearest danger; enemies count first among equals (they fire and drop items).
    std::optional<pv::Vector2> best;
    for (const std::vector<const pv::SceneObject*>* blocks : {&m_enemies, &m_bricks})
    {
        for (const pv::SceneObject* block : *blocks)
        {
            const pv::Vector3 at = block->GetTransform().GetPosition();
            // A later block must be more than 0.05 lower to win: after an enemy at 1.00, a brick
            // at 0.97 changes nothing, one at 0.90 takes over.
            if (!best || at.y < best->y - 0.05f)
                best = pv::Vector2{at.x, at.y};
        }
    }
    return best;
}

void AutoPlayer::EndDemo(pv::Engine& engine)
{
    requested = false;
    attract = false;
    demoReturned = true;
    engine.LoadScene(kDemoReturnScene);
}

bool AutoPlayer::TakeDemoReturn()
{
    const bool returned = demoReturned;
    demoReturned = false;
    return returned;
}

void AutoPlayer::OnEnable()
{
    // With one finger counted at a time, a person's touch during a demo never reaches the game's touches:
    // the demo watches the events themselves.
    m_listener = pv::InputSystem::Of(GetEngine())
                     .GetInput()
                     .AddRecordListener(
                         [this](const SDL_Event& event, bool cancel)
                         {
                             // The autoplay's own touches carry kFingerId and do not count. Once
                             // set, the flag stays set, so a press between two updates is not
                             // lost.
                             const bool fromPerson =
                                 (event.type == SDL_FINGERDOWN && event.tfinger.fingerId != kFingerId) ||
                                 event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_KEYDOWN ||
                                 event.type == SDL_CONTROLLERBUTTONDOWN;
                             m_personActed = m_personActed || (fromPerson && !cancel);
                         });
}

bool AutoPlayer::PersonTookOver() const
{
    return m_personActed;
}

void AutoPlayer::WatchDemo()
{
    if (PersonTookOver())
    {
        EndDemo(GetEngine());
        return;
    }
    const pv::Clock& clock = GetEngine().GetClock();
    // Real time is counted because game time does not advance at scale 0. A running frame resets
    // the count, so a pause shorter than kDemoEndSeconds does not end the demo.
    m_frozen = clock.GetTimeScale() == 0.0f ? m_frozen + clock.GetRealDeltaTime() : 0.0f;
    if (m_frozen >= kDemoEndSeconds)
        EndDemo(GetEngine());
}

void AutoPlayer::OnUpdate()
{
    // Comes before the time scale check, whose early return would keep the frozen seconds from
    // adding up.
    if (attract)
        WatchDemo();
    if (GetEngine().GetClock().GetTimeScale() == 0.0f)
    {
        // The game stands still (a pause, the continue offer, the result): the finger leaves the screen, as a
        // person's would to press a button.
        LiftFinger();
        return;
    }
    const pv::Camera* camera = pv::Camera::Main(GetEngine());
    const pv::SceneObject* bar = swipeBar.Get();
    if (camera == nullptr || bar == nullptr)
        return;
    const float scale = FieldScale(*bar);
    // The laser's centre turns back one radius before the wall: 2.7 - 0.075 = 2.625 at scale 1.
    const float halfWidth = (fieldHalfWidth - laserRadius) * scale;
    const pv::Vector3 barAt = bar->GetTransform().GetPosition();
    const pv::CapsuleCollider* capsule = bar->GetComponent<pv::CapsuleCollider>();
    const float barWidth = (capsule != nullptr ? capsule->GetSize().x : 1.2f) * scale;
    const float contactY = barAt.y + (kBarHalfHeight + laserRadius) * scale;

    float targetX = 0.0f;
    const std::optional<Goal> laser = MostUrgentLaser(contactY, halfWidth);
    ScanField();
    const std::optional<Goal> item = NearestItem(contactY);
    // The laser wins unless the item lands more than 0.6 s sooner. With the laser at 1.5 s, an
    // item at 1.0 s is left alone (1.5 <= 1.6), but one at 0.8 s is fetched (1.5 > 1.4).
    if (laser && (!item || laser->arrival <= item->arrival + 0.6f))
    {
        const std::optional<pv::Vector2> aim = AimPoint();
        targetX = aim ? AimBar(laser->contactX, *aim, barAt.y, barWidth) : laser->contactX;
    }
    else if (item)
    {
        targetX = item->contactX;
    }
    if (TapBombWhenWarned())
        return;
    targetX = std::clamp(targetX, -halfWidth, halfWidth);
    PlaceFinger(*camera, targetX, barAt.y);
}

bool AutoPlayer::TapBombWhenWarned()
{
    pv::Input& input = pv::InputSystem::Of(GetEngine()).GetInput();
    // Second frame of the tap. Returning true makes OnUpdate skip PlaceFinger, so the bar's touch
    // starts again a frame later at the earliest.
    if (m_bombTap)
    {
        input.InjectTouchUp(*m_bombTap, kFingerId);
        m_bombTap.reset();
        return true;
    }
    if (!m_lookedForBomb)
    {
        m_lookedForBomb = true;
        m_notifier = pv::Ref<BombNotifier>(GetEngine().FindObjectOfType<BombNotifier>());
        m_bomb = pv::Ref<BombExecutor>(GetEngine().FindObjectOfType<BombExecutor>());
    }
    const BombNotifier* notifier = m_notifier.Get();
    const BombExecutor* bomb = m_bomb.Get();
    if (notifier == nullptr || bomb == nullptr || !notifier->isSomethingHere || !bomb->IsBombUsable())
        return false;
    const pv::UIButton* button = bomb->myBombButton.Get();
    const pv::UIElement* face =
        button != nullptr ? button->GetObject().GetComponent<pv::UIElement>() : nullptr;
    if (face == nullptr)
        return false;
    const pv::Vector2 at = pv::DesignCanvas(input.ScreenWidth(), input.ScreenHeight())
                               .DesignToScreen(face->GetDesignRect().Center());
    // One finger: it leaves the bar for the button and comes back after the tap.
    LiftFinger();
    // Kept apart from m_down, which LiftFinger has just cleared: the two are never set together,
    // so the shared finger has one release due at most.
    m_bombTap = pv::Vector2{std::round(at.x), std::round(at.y)};
    input.InjectTouchDown(*m_bombTap, kFingerId);
    return true;
}

void AutoPlayer::PlaceFinger(const pv::Camera& camera, float worldX, float worldY)
{
    pv::Input& input = pv::InputSystem::Of(GetEngine()).GetInput();
    const pv::Vector3 screen = camera.WorldToScreenPoint({worldX, worldY, 0.0f});
    // Rounding to whole pixels lets the exact comparison below drop moves that would land on the
    // same pixel.
    const pv::Vector2 point{std::round(screen.x), std::round(screen.y)};
    if (!m_down)
    {
        input.InjectTouchDown(point, kFingerId);
        m_down = true;
    }
    else if (point != m_lastScreen)
    {
        input.InjectTouchMove(point, kFingerId);
    }
    m_lastScreen = point;
}

void AutoPlayer::LiftFinger()
{
    if (!m_down)
        return;
    pv::InputSystem::Of(GetEngine()).GetInput().InjectTouchUp(m_lastScreen, kFingerId);
    m_down = false;
}

void AutoPlayer::OnDisable()
{
    // A tap cut off between its two frames would otherwise leave the finger down.
    if (m_bombTap)
    {
        pv::InputSystem::Of(GetEngine()).GetInput().InjectTouchUp(*m_bombTap, kFingerId);
        m_bombTap.reset();
    }
    // The listener's lambda captures this, so it must not outlive the component. 0 stands for no
    // listener.
    if (m_listener != 0)
    {
        pv::InputSystem::Of(GetEngine()).GetInput().RemoveListener(m_listener);
        m_listener = 0;
    }
    LiftFinger();
}
