#include "client/runner/StressDriver.h"

#include "client/effects/ExplosionEffect.h"
#include "client/effects/WarpingGrid.h"
#include "client/game/BlockKindTable.h"
#include "client/game/Brick.h"
#include "client/game/CObjectPoolingManager.h"
#include "client/game/GameManager.h"
#include "client/game/Laser.h"
#include "client/scenes/PlayLayout.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
using namespace PlayLayout;

/// Blocks step once after they are placed and then stand: the row interval is longer than any run.
constexpr float kHeldInterval = 1.0e9f;
/// The number of the first row's bricks, and how much each later row adds (never a multiple of ten, so
/// every brick of a row shows the row's number).
constexpr int kFirstNumber = 123;
constexpr int kNumberStep = 37;
/// Angle of a launch from straight down, degrees.
constexpr float kMinAngle = 15.0f;
constexpr float kMaxAngle = 60.0f;
/// Height band new lasers start in, under the top wall.
constexpr float kLaunchTop = kFieldTop - 0.2f;
constexpr float kLaunchBand = 0.6f;
/// The lowest start of the first lasers: just above the game-over line.
constexpr float kLowestStart = kGameOverLineY + 0.3f;
/// A burst's push on the grid: force and radius (world units).
constexpr float kGridPush = 0.6f;
constexpr float kGridPushRadius = 2.0f;
} // namespace

void StressDriver::OnCreate()
{
    GameManager::createTime = kHeldInterval;
}

void StressDriver::OnStart()
{
    if (WarpGrid::WarpingGrid* backdrop = grid.Get())
        backdrop->CreateGrid();
}

void StressDriver::OnUpdate()
{
    if (GetEngine().GetClock().GetTimeScale() == 0.0f)
        return; // the game stands still (a popup): nothing is fired and nothing bursts, as in play
    if (m_rows < std::min(rows, kRows))
    {
        PlaceRow();
        return;
    }
    KeepLasersFlying();
    KeepSparksAlive();
}

void StressDriver::PlaceRow()
{
    if (bricks.empty())
        return;
    pv::Random& random = GetEngine().GetRandom();
    GameManager::blockCounter = kFirstNumber + kNumberStep * m_rows;
    const float y = kTopRowY - kCellHeight * static_cast<float>(m_rows);
    for (int slot = 0; slot < kSlots; ++slot)
    {
        const float x = -kFieldHalfWidth + kCellWidth * (static_cast<float>(slot) + 0.5f);
        const pv::Template& recipe =
            bricks[BlockKindTable::Draw(EBlockRole::Brick, brickWeights, bricks.size(), random)];
        if (pv::SceneObject* block = GetEngine().Clone(recipe, {x, y, 0.0f}, 0.0f))
            GameManager::ResizeObjectByDistance(*block);
    }
    ++m_rows;
}

void StressDriver::KeepLasersFlying()
{
    CObjectPoolingManager* pool = CObjectPoolingManager::instance();
    if (pool == nullptr)
        return;
    // The first fill spreads lasers over the whole field; later ones come in at the top, as shots do.
    const float lowest = m_filled ? kLaunchTop - kLaunchBand : kLowestStart;
    for (int active = pool->CountActive(); active < lasers; ++active)
        Launch(lowest);
    m_filled = true;
}

void StressDriver::Launch(float lowestY)
{
    pv::Random& random = GetEngine().GetRandom();
    const pv::Vector3 at{random.Range(-kFieldHalfWidth + 0.2f, kFieldHalfWidth - 0.2f),
                         random.Range(lowestY, kLaunchTop), 0.0f};
    pv::SceneObject* object = CObjectPoolingManager::instance()->UseAPooledObject(at, 0.0f);
    Laser* laser = object != nullptr ? object->GetComponent<Laser>() : nullptr;
    if (laser == nullptr)
        return;
    const float angle = random.Range(kMinAngle, kMaxAngle) * std::numbers::pi_v<float> / 180.0f;
    const float side = random.Range(0, 2) == 0 ? -1.0f : 1.0f;
    laser->SetStartVelocity(pv::Vector2{side * std::sin(angle), -std::cos(angle)} * Laser::kLaunchSpeed);
}

void StressDriver::KeepSparksAlive()
{
    const pv::ParticleSystem* particles = ExplosionEffect::Particles();
    if (particles == nullptr || GameManager::BrickMoves.empty())
        return;
    pv::Random& random = GetEngine().GetRandom();
    for (int guard = 0; guard < 8; ++guard)
    {
        const Brick* brick =
            GameManager::BrickMoves[static_cast<std::size_t>(
                                        random.Range(0, static_cast<int>(GameManager::BrickMoves.size())))]
                .Get();
        const ExplosionEffect* effect =
            brick != nullptr ? brick->GetObject().GetComponent<ExplosionEffect>() : nullptr;
        if (effect == nullptr || particles->GetCount() + effect->numToSpawn > kParticles)
            return;
        const pv::Vector3 at = brick->GetTransform().GetPosition();
        effect->SpawnExplosion({at.x, at.y}, ExplosionEffect::kRandomHue);
        if (WarpGrid::WarpingGrid* backdrop = grid.Get())
            backdrop->ApplyExplosiveForce(kGridPush, {at.x, at.y}, kGridPushRadius);
    }
}
