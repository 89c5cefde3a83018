/*
 * Funnels the component hooks into one function that appends text, so a test can check the order
 * of calls across several components with a plain list comparison.
 */
#pragma once

// Test helper: a component that writes every hook it receives into a shared list of lines.

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

#include <string>
#include <vector>

namespace pv::test
{

class Recorder : public Component
{
public:
    // Keeps a pointer to the caller's list, which must outlive the component, because disable and
    // destroy are written during teardown too.
    Recorder(std::vector<std::string>& log, std::string label) : m_log(&log), m_label(std::move(label)) {}

    void OnCreate() override { Write("create"); }
    void OnEnable() override { Write("enable"); }
    void OnStart() override { Write("start"); }
    void OnUpdate() override { Write("update"); }
    void OnLateUpdate() override { Write("late"); }
    void OnPhysicsStep() override { Write("physics"); }
    void OnDisable() override { Write("disable"); }
    void OnDestroy() override { Write("destroy"); }
    void OnApplicationPause(bool paused) override { Write(paused ? "pause" : "resume"); }

    // Lines have the form label:hook, for example First:create.
    void Write(const std::string& what) { m_log->push_back(m_label + ":" + what); }

private:
    std::vector<std::string>* m_log;
    std::string m_label;
};

} // namespace pv::test
