#pragma once
// What bricks and enemies share: the march and the round's list of blocks. While enabled, a block keeps
// itself in its list of the round (GameManager::BrickMoves or EnemyMoves, the member Moves of the round
// state); once it is no longer visible on screen it leaves the list and destroys its object. From the start
// of its march it steps down one row of the spawn grid (GameManager::fDistanceY, over movingDuration) every
// movingTimer seconds, the row interval, so blocks march in step with the rows. BeforeStep lets a block act
// at each step, after the wait and before it moves; a block whose object is inactive by then stops.
//
// The two blocks are the only instances (made in MarchingBlock.cpp): BrickMarch and EnemyMarch.

#include "client/game/RoundState.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"
#include "engine/core/SequenceHandle.h"

#include <vector>

class Brick;
class Enemy;

template <typename Block, std::vector<pv::Ref<Block>> RoundState::Round::*Moves>
class MarchingBlock : public pv::Component
{
public:
    /// Wait between row steps, seconds (the row interval, taken when the march starts).
    float movingTimer;
    /// The running step sequence.
    pv::SequenceHandle movingSequence;

    /// Joins the round's list.
    void OnEnable() override;
    /// Leaves the round's list.
    void OnDisable() override;
    /// Off screen: leaves the list and destroys the object.
    void OnBecameInvisible() override;

protected:
    explicit MarchingBlock(float timer) : movingTimer(timer) {}

    /// Takes the row interval (GameManager::createTime) as the step timer and starts stepping, the first
    /// step firstWait seconds from now.
    void StartMarching(float firstWait);
    /// Steps every interval seconds from now on, the first step one interval from now.
    void MarchEvery(float interval);
    /// Stops stepping.
    void StopMarching();
    /// Leaves the round's list (also drops entries whose block is gone).
    void LeaveRegistry();
    /// Runs at each step, after its wait and before the block moves.
    virtual void BeforeStep() {}

private:
    pv::Sequence Steps(float firstWait);
};

using BrickMarch = MarchingBlock<Brick, &RoundState::Round::BrickMoves>;
using EnemyMarch = MarchingBlock<Enemy, &RoundState::Round::EnemyMoves>;

extern template class MarchingBlock<Brick, &RoundState::Round::BrickMoves>;
extern template class MarchingBlock<Enemy, &RoundState::Round::EnemyMoves>;
