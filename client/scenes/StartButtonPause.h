#pragma once
// A game controller's Start button on the play screens: during play it opens the pause menu, on the pause
// menu it resumes, as the back key does; over the continue offer and the result it does nothing (giving up a
// continue is left to the back key, B, and the popup's own button).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace GameCore
{
class PauseController;
}

class StartButtonPause : public pv::Component
{
public:
    /// The play screens' pause controller.
    pv::Ref<GameCore::PauseController> pause;

    void OnUpdate() override;
};
