#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"
#include "engine/core/Vector2.h"
#include "engine/input/Haptics.h"
#include "engine/input/LinkOpener.h"

#include <memory>
#include <vector>

namespace pv
{

class AudioSource;
class ParticleSystem;
class SceneObject;
class UILabel;

/// Runs the showcase: dancing boxes (move, punch-scale and colour tweens), particle bursts (every so often
/// and on the burst button), the popup, the music switch, the link button and the name echo.
class ShowcaseController : public Component
{
public:
    /// Web page the popup's link button opens.
    static constexpr const char* kLinkUrl = "https://www.debian.org/";

    /// headless: no haptics device, links recorded instead of opened.
    explicit ShowcaseController(bool headless);

    // Set by the scene.
    Ref<ParticleSystem> particles;
    std::vector<Ref<SceneObject>> boxes;
    Ref<SceneObject> popup;
    Ref<UILabel> echo;
    Ref<UILabel> status;
    Ref<AudioSource> music;

    /// Sparks at a world position, with a sound and a light tick.
    void Burst(Vector2 at);
    /// Burst button: a burst somewhere in the field.
    void OnBurstButton();
    /// Shows or hides the popup.
    void ShowPopup(bool shown);
    /// Mutes or unmutes the music.
    void ToggleMusic();
    /// Opens kLinkUrl.
    void OpenLink();
    /// Name field changed.
    void OnNameChanged(const std::string& name);

    void OnStart() override;

private:
    Sequence DanceBox(int index);
    Sequence AutoBursts();
    void Click();
    void ShowStatus(const std::string& text);

    Haptics m_haptics;
    LinkOpener m_links;
};

} // namespace pv
