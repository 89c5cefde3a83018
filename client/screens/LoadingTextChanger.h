#pragma once
// Animates a loading text: its text followed by one, two and three dots, three times over, one change every
// 0.33 s of game time (nine changes), then the label fades to transparent black in 0.5 s. Runs once.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"

#include <cstdint>
#include <string>

namespace pv
{
class UILabel;
}

class LoadingTextChanger : public pv::Component
{
public:
    static constexpr float kDotDelay = 0.33f;
    static constexpr std::int32_t kDotSteps = 9;
    static constexpr float kFadeSeconds = 0.5f;

    /// The label's text when the animator starts.
    std::string firstString;
    /// The text shown now.
    std::string loadingString;
    /// The label on this object.
    pv::Ref<pv::UILabel> myLoadingText;
    /// Dots appended since the last reset.
    std::int32_t loadingDotNumber = 0;
    /// Dot steps started.
    std::int32_t loadingCounter = 0;

    /// Takes the label and its text, then starts the dots.
    void OnStart() override;

private:
    pv::Sequence DotSteps();
};
