/*
 * Turns the stored bomb count into at most one accepted press. Creation reads the count, sets the
 * button by it and hooks up the click; a press lowers the count, writes it back, disables the
 * button and has the bar start the blast. The button's state, not the count, decides whether a
 * press is accepted.
 */
#include "client/game/BombExecutor.h"

#include "client/game/ScoreManager.h"
#include "client/game/SwipeBarController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"

void BombExecutor::OnCreate()
{
    gotBombs = GetEngine().GetSettings().GetInt(sKeyStyring, 0);
    if (pv::UIButton* button = myBombButton.Get())
    {
        button->SetInteractable(gotBombs > 0);
        button->AddClickListener(
            [self = pv::Ref<BombExecutor>(this)]
            {
                if (BombExecutor* executor = self.Get())
                    executor->ExecuteBombInGame();
            });
    }
    ShowCount();
}

bool BombExecutor::IsBombUsable() const
{
    const pv::UIButton* button = myBombButton.Get();
    return button != nullptr && button->IsInteractable();
}

void BombExecutor::ExecuteBombInGame()
{
    if (!IsBombUsable())
    {
        pv::Log::Warning("BombExecutor: the bomb button is spent or missing; no bomb");
        return;
    }
    gotBombs -= 1;
    if (gotBombs <= 0)
        gotBombs = 0;
    GetEngine().GetSettings().SetInt(sKeyStyring, ScoreManager::ToStoredInt(gotBombs, "the bomb count"));
    // Disabled before the blast, so a further call stops at the check above even with bombs left:
    // 3 becomes 2, and those 2 stay in the store.
    if (pv::UIButton* button = myBombButton.Get())
        button->SetInteractable(false);
    ShowCount();
    if (SwipeBarController* bar = swipeBar.Get())
        bar->UseBombInGame();
}

void BombExecutor::ShowCount()
{
    if (pv::UILabel* label = bombCountText.Get())
        label->SetText(BigIntText::ToDecimal(gotBombs));
    if (pv::SceneObject* badge = bombCountBadge.Get())
        badge->SetActive(gotBombs > 0);
}
