#pragma once
// The back key of a screen that has no controller of its own to answer it (the stage list, the loading
// screens): it runs one action when the back key is pressed, except while a full-screen ad covers the screen
// (the back key then belongs to the ad).

#include "engine/core/Component.h"

#include <functional>

class BackKeyAction : public pv::Component
{
public:
    /// What the back key does on this screen.
    std::function<void()> action;

    void OnUpdate() override;
};
