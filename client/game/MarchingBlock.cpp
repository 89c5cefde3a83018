/*
 * Drives a block's march as a coroutine and keeps the round's list in step with which blocks are
 * enabled. Enabling adds the block to the list chosen by the template argument; disabling it or
 * losing sight of it takes it out. The handle in movingSequence is what MarchEvery and
 * StopMarching use to end a running march, so it has to refer to the latest one.
 */
#include "client/game/MarchingBlock.h"

#include "client/game/Brick.h"
#include "client/game/Enemy.h"
#include "client/game/GameManager.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

#include <algorithm>

template <typename Block, std::vector<pv::Ref<Block>> RoundState::Round::*Moves>
void MarchingBlock<Block, Moves>::OnEnable()
{
    (RoundState::current.round.*Moves).emplace_back(static_cast<Block*>(this));
}

template <typename Block, std::vector<pv::Ref<Block>> RoundState::Round::*Moves>
void MarchingBlock<Block, Moves>::OnDisable()
{
    LeaveRegistry();
}

template <typename Block, std::vector<pv::Ref<Block>> RoundState::Round::*Moves>
void MarchingBlock<Block, Moves>::OnBecameInvisible()
{
    LeaveRegistry();
    if (!GetObject().IsDestroying())
        GetObject().Destroy();
}

template <typename Block, std::vector<pv::Ref<Block>> RoundState::Round::*Moves>
void MarchingBlock<Block, Moves>::LeaveRegistry()
{
    // The downcast holds because Block itself derives from this template. Leaving twice is
    // harmless: the second pass finds no matching entry.
    const Block* self = static_cast<const Block*>(this);
    std::erase_if(RoundState::current.round.*Moves,
                  [self](const pv::Ref<Block>& block) { return !block || block == self; });
}

template <typename Block, std::vector<pv::Ref<Block>> RoundState::Round::*Moves>
void MarchingBlock<Block, Moves>::StartMarching(float firstWait)
{
    // Overwrites the handle without stopping an earlier sequence, so no march may be running here.
    movingTimer = GameManager::createTime;
    movingSequence = StartSequence(Steps(firstWait));
}

template <typename Block, std::vector<pv::Ref<Block>> RoundState::Round::*Moves>
void MarchingBlock<Block, Moves>::MarchEvery(float interval)
{
    movingTimer = interval;
    StopSequence(movingSequence);
    movingSequence = StartSequence(Steps(interval));
}

template <typename Block, std::vector<pv::Ref<Block>> RoundState::Round::*Moves>
void MarchingBlock<Block, Moves>::StopMarching()
{
    StopSequence(movingSequence);
}

template <typename Block, std::vector<pv::Ref<Block>> RoundState::Round::*Moves>
pv::Sequence MarchingBlock<Block, Moves>::Steps(float firstWait)
{
    float wait = firstWait;
    // With a first wait of 0.4 and a timer of 2, the steps start about 0.4, 2.4 and 4.4 seconds
    // in.
    while (true)
    {
        co_await pv::WaitSeconds(wait);
        BeforeStep();
        if (!GetObject().IsActiveInHierarchy())
            co_return;
        // Read after BeforeStep, so a position changed there is kept. The row offset is added to
        // y, so its sign sets the direction.
        const pv::Vector3 at = GetTransform().GetPosition();
        GetEngine().GetTweens().MoveTo(GetObject(), {at.x, at.y + GameManager::fDistanceY, 0.0f},
                                       GameManager::movingDuration);
        wait = movingTimer;
    }
}

// The member bodies live in this file, so another block type needs its own line here to link.
template class MarchingBlock<Brick, &RoundState::Round::BrickMoves>;
template class MarchingBlock<Enemy, &RoundState::Round::EnemyMoves>;
