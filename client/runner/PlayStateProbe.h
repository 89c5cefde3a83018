#pragma once
// Where the game of a run stands, for the runner that asks after every frame: the same answers as
// RunReport::GameState and a lookup of the game-over checker, without walking the scene every time. The
// stage manager and the game-over checker are scene data, made when their scene is built, so they are
// looked for once per loaded scene and held as weak handles; a held one that is not active asks the scene
// again, as the plain lookup would.

#include "engine/core/EngineSystem.h"
#include "engine/core/Ref.h"

#include <string_view>

class GameOverChecker;
class StagePlayManager;

namespace pv
{
class Engine;
}

class PlayStateProbe : public pv::EngineSystem
{
public:
    void OnAttach(pv::Engine& engine) override { m_engine = &engine; }
    void OnSceneLoaded(pv::Scene& scene) override;

    /// What RunReport::GameState(engine) says now.
    std::string_view State();
    /// What engine.FindObjectOfType<GameOverChecker>() returns now.
    const GameOverChecker* Checker();

private:
    void Refresh();
    const StagePlayManager* Stage();

    pv::Engine* m_engine = nullptr;
    pv::Ref<StagePlayManager> m_stage;
    pv::Ref<GameOverChecker> m_checker;
    bool m_stale = true;
};
