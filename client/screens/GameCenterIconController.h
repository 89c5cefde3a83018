#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace pv
{
class UIImage;
}

/// Sets the game-service icon shown on the achievements button.
class GameCenterIconController : public pv::Component
{
public:
    /// Size the icon's rectangle takes, design units.
    static constexpr float kWidth = 60.0f;
    static constexpr float kHeight = 45.0f;

    pv::Ref<pv::UIImage> myImage;
    std::string googlePlayIcon = "art/icon_game_service";
    std::string appleGameCenterIcon = "art/icon_game_center"; ///< for another platform; not shown

    void OnStart() override;
};
