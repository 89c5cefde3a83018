/*
 * Turns a label's text into a stage number and a click into opening that stage. OnStart reads the
 * number; until then, or if the text is refused, it stays 0 and EnterStage does nothing.
 */
#include "client/game/StageBatch.h"

#include "client/game/StageManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"

#include <charconv>
#include <string>

std::optional<std::int32_t> StageBatch::ParseStageNumber(std::string_view text)
{
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12" gives 12, while "12a" stops at the letter and is
    // refused. "0" fails the lower limit and 2147483648 the 32-bit range.
    if (error != std::errc() || end != text.data() + text.size() || value < 1)
        return std::nullopt;
    return value;
}

void StageBatch::OnCreate()
{
    myStageNumber = 0;
    if (pv::UIButton* button = GetObject().GetComponent<pv::UIButton>())
    {
        // The listener holds a Ref, not a bare this, so a click after the component is gone finds
        // nothing to call.
        button->AddClickListener(
            [self = pv::Ref<StageBatch>(this)]
            {
                if (StageBatch* batch = self.Get())
                    batch->EnterStage();
            });
    }
}

void StageBatch::OnStart()
{
    pv::SceneObject& object = GetObject();
    const pv::UILabel* label =
        object.GetChildCount() > 0 ? object.GetChild(0).GetComponent<pv::UILabel>() : nullptr;
    const std::string text = label != nullptr ? label->GetText() : std::string();
    if (const std::optional<std::int32_t> number = ParseStageNumber(text))
    {
        myStageNumber = *number;
        return;
    }
    pv::Log::Error("StageBatch: \"" + object.GetName() + "\" shows \"" + text +
                   "\", not a stage number; the button is skipped");
    if (pv::UIButton* button = object.GetComponent<pv::UIButton>())
        button->SetInteractable(false);
}

void StageBatch::EnterStage()
{
    if (myStageNumber < 1)
        return;
    // Stored before the scene load, because StagePlayManager reads it when it is created.
    StageManager::StageNumber = myStageNumber;
    pv::Log::Info("스테이지 No = " + std::to_string(myStageNumber));
    GetEngine().LoadScene(kPlaySceneName);
}
