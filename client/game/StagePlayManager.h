#pragma once
// Plays the chosen stage of the stage mode in the stage play scene. It sits beside the scene's GameManager
// and hands it the stage's rows and interval in place of a mode's pattern table; once the last row has
// spawned it stops the row timer, and the stage is cleared when no brick or enemy is left. A block at the
// line ends the stage as it ends any game. Once the last row is out, a stage left with bricks and nothing
// that can break them (no enemy to fire a laser, no laser, shot, beam, blast or item under way) closes in: a
// hint says so and the bricks step down quickly to the line. A stage game is of neither mode: it stores no
// mode best, no totals and sends nothing to the ranking; its result goes to the stage's record instead.

#include "client/game/EStageResult.h"
#include "client/game/RoundState.h"
#include "client/game/stStageRecord.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>

class GameManager;
class GameOverChecker;
struct stStage;

namespace pv
{
class Engine;
class SceneObject;
class UIButton;
class UILabel;
} // namespace pv

class StagePlayManager : public pv::Component
{
public:
    /// Where a stage stands.
    using EStageResult = ::EStageResult;

    /// The scene of the stage list.
    static constexpr const char* kListSceneName = "StageListScene";

    // ---- scene fields -------------------------------------------------------------------------------
    /// The scene's round controller, which spawns the stage's rows.
    pv::Ref<GameManager> gameManager;
    /// The scene's game-over line.
    pv::Ref<GameOverChecker> overChecker;
    /// Rows spawned of the stage's rows, "3/12"; may be absent.
    pv::Ref<pv::UILabel> rowsText;
    /// The result panel, shown when the stage ends, with its title, score and best labels.
    pv::Ref<pv::SceneObject> resultPanel;
    pv::Ref<pv::UILabel> resultTitle;
    pv::Ref<pv::UILabel> resultScore;
    pv::Ref<pv::UILabel> resultBest;
    /// Shown only after a clear with a next stage to play.
    pv::Ref<pv::UIButton> nextButton;
    /// Shown except for a missing stage.
    pv::Ref<pv::UIButton> retryButton;
    /// The hint shown while the stage closes in; may be absent.
    pv::Ref<pv::SceneObject> closingHint;

    /// Game seconds with nothing that can break a brick before the stage closes in.
    static constexpr float kStrandedSeconds = 1.0f;
    /// Seconds between the bricks' steps while the stage closes in.
    static constexpr float kClosingStepSeconds = 0.3f;

    // ---- class-wide ---------------------------------------------------------------------------------
    /// The stage of the current (or last) stage game, and where it stands.
    static inline std::int32_t& iPlayingStage = RoundState::current.stage.iPlayingStage;
    static inline EStageResult& eResult = RoundState::current.stage.eResult;

    /// True once this stage game has its result (its panel shows and the clock stands still).
    bool IsEnded() const { return m_ended; }

    /// The stage to play: the one chosen on the list, else the scene parameter "stage", else 1.
    static std::int32_t ChosenStage();
    /// True when no brick that is not broken and no enemy that is not dead is left.
    static bool IsFieldClear();
    /// True while something can still break a brick: an enemy that can fire, a laser, a shot, a turret beam,
    /// a bomb blast or a falling item of the loaded scenes, or the bar's shooting modules.
    static bool CanBricksStillBreak(const pv::Engine& engine);
    /// True once the stage has begun to close in.
    bool IsClosingIn() const { return m_closingIn; }

    /// The result panel's buttons: this stage again, the next stage, the stage list (also the back key while
    /// the panel shows).
    void Retry();
    void NextStage();
    void ToStageList();

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    bool IsEndUnderWay() const;
    void ShowRows();
    void WatchForStranded();
    void CloseIn();
    void Finish(EStageResult result);
    void ShowResult(const stStageRecord& record) const;
    void OpenStage(std::int32_t stage);

    const stStage* m_stage = nullptr;
    bool m_allSpawned = false;
    bool m_ended = false;
    bool m_closingIn = false;
    float m_strandedSeconds = 0.0f;
    std::int32_t m_shownRows = -1;
};
