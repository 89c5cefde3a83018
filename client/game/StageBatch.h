#pragma once
// One button of the stage list. Its stage number is the number its first child's label shows; a click stores
// that number as the chosen stage and opens the stage play scene. A label that is not a stage number is
// logged and its button skipped (not interactable).

#include "engine/core/Component.h"

#include <cstdint>
#include <optional>
#include <string_view>

class StageBatch : public pv::Component
{
public:
    /// The scene that plays the chosen stage.
    static constexpr const char* kPlaySceneName = "StagePlayScene";

    /// The button's stage number (0 until read, and for a skipped button).
    std::int32_t myStageNumber = 0;

    /// The button's click: stores the stage as chosen and loads the stage play scene.
    void EnterStage();
    /// A stage number as a label shows it: decimal digits only, 1 or more, fitting 32 bits.
    static std::optional<std::int32_t> ParseStageNumber(std::string_view text);

    void OnCreate() override;
    void OnStart() override;
};
