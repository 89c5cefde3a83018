/*
 * Turns touches given in design units into screen positions, injects them into the engine's input
 * and steps one frame after each, so a test can check the outcome as soon as the call returns.
 * Elements are attached to the shared canvas unless a parent is named.
 */
#pragma once
// A headless engine with one interface canvas, for tests that build elements on it and touch them.

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/DesignCanvas.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UISystem.h"

#include <gtest/gtest.h>

namespace pv
{

class UiFixture : public ::testing::Test
{
protected:
    UiFixture()
    {
        Engine& engine = m_harness.GetEngine();
        m_input = &InputSystem::Of(engine).GetInput();
        m_input->SetPollSdl(false);
        UISystem::Of(engine);
        m_canvas = &engine.CreateObject("Canvas");
        m_canvas->AddComponent<UICanvas>();
    }

    SceneObject& Add(const char* name, Vector2 position, SceneObject* parent = nullptr)
    {
        SceneObject& object = m_harness.GetEngine().CreateObject(name);
        object.SetParent(parent != nullptr ? parent : m_canvas, false);
        object.GetTransform().SetLocalPosition({position.x, position.y, 0});
        return object;
    }

    // The image carries the size; the button is given none of its own. The listener keeps a
    // reference to clicks, so the counter must live as long as the button can be clicked.
    UIButton& AddButton(const char* name, Vector2 position, Vector2 size, int& clicks)
    {
        SceneObject& object = Add(name, position);
        object.AddComponent<UIImage>().SetSize(size);
        UIButton& button = object.AddComponent<UIButton>();
        button.AddClickListener([&clicks] { ++clicks; });
        return button;
    }

    // The mapping is rebuilt from the current screen size on each call, so a test may change that
    // size midway. On 1080 x 1920, design (175, 350) becomes (960, 1800).
    Vector2 Screen(Vector2 design) const
    {
        return DesignCanvas(m_input->ScreenWidth(), m_input->ScreenHeight()).DesignToScreen(design);
    }

    void Down(Vector2 design)
    {
        m_input->InjectTouchDown(Screen(design));
        m_harness.StepFrames(1);
    }
    void Move(Vector2 design)
    {
        m_input->InjectTouchMove(Screen(design));
        m_harness.StepFrames(1);
    }
    void Up(Vector2 design)
    {
        m_input->InjectTouchUp(Screen(design));
        m_harness.StepFrames(1);
    }
    // Press and release fall in separate frames, so a tap advances the engine by two.
    void Tap(Vector2 design)
    {
        Down(design);
        Up(design);
    }

    testing::TestHarness m_harness;
    Input* m_input = nullptr;
    SceneObject* m_canvas = nullptr;
};

} // namespace pv
