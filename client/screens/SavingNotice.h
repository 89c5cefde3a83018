#pragma once
// Tells the player, once a run, that progress is not being saved: when the settings store cannot write its
// file (a read-only or missing data folder, a full disk), a strip at the top of the screen says so for a
// few seconds while the game goes on from memory. Lives on the scene object "SavingNotice", kept across
// scene loads, on an interface canvas above the screens.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string_view>

namespace pv
{
class Engine;
class SceneObject;
class UILabel;
} // namespace pv

class SavingNotice : public pv::Component
{
public:
    /// Name of the notice's scene object.
    static constexpr std::string_view kObjectName = "SavingNotice";
    /// Real seconds the notice stays.
    static constexpr double kShowSeconds = 5.0;

    /// The notice of the loaded scenes, created (and kept across scene loads) when there is none.
    static SavingNotice& Ensure(pv::Engine& engine);

    /// Builds the strip (hidden).
    void OnCreate() override;
    /// Shows the strip the first time the settings cannot be written; hides it after kShowSeconds.
    void OnUpdate() override;

    /// True while the strip shows.
    bool IsShown() const;
    /// True once the player has been told.
    bool HasTold() const { return m_told; }

private:
    void Show();

    pv::Ref<pv::SceneObject> m_strip;
    pv::Ref<pv::UILabel> m_label;
    bool m_told = false;
    double m_hideAt = 0.0;
};
