/*
 * Drives the showcase from two sides: endless coroutines started once, and handlers called by the
 * interface. OnStart launches one sequence per box and one that fires bursts at random places,
 * then starts the music; a sequence runs up to its next wait and resumes there. The button
 * handlers play a click first, then act. Scene objects are reached through refs that may be empty,
 * and the work that needs an empty one is skipped.
 */
#include "examples/showcase/ShowcaseController.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UILabel.h"

#include <cmath>
#include <numbers>

namespace pv
{

ShowcaseController::ShowcaseController(bool headless)
    : m_haptics(HapticsSettings{.headless = headless}), m_links(LinkOpenerSettings{.launch = !headless})
{
}

void ShowcaseController::OnStart()
{
    for (std::size_t i = 0; i < boxes.size(); ++i)
    {
        StartSequence(DanceBox(static_cast<int>(i)));
    }
    StartSequence(AutoBursts());
    if (AudioSource* source = music.Get())
    {
        source->Play();
    }
}

Sequence ShowcaseController::DanceBox(int index)
{
    const Color palette[] = {
        {1.0f, 0.3f, 0.6f, 1}, {0.3f, 0.9f, 1.0f, 1}, {1.0f, 0.85f, 0.2f, 1}, {0.5f, 1.0f, 0.4f, 1}};
    TweenManager& tweens = GetEngine().GetTweens();
    // Staggers the start, so box 2 sets off 0.3 s after box 0.
    co_await WaitSeconds(0.15f * static_cast<float>(index));
    int step = 0;
    while (true)
    {
        // The ref is resolved again on every turn, because the box may have gone during the wait;
        // the sequence then ends.
        SceneObject* box = boxes[static_cast<std::size_t>(index)].Get();
        if (box == nullptr)
        {
            co_return;
        }
        const Vector3 at = box->GetTransform().GetPosition();
        // Even and odd boxes mirror each other: at step 0 box 0 heads for x = 2 and box 1 for x =
        // -2, then they swap.
        const float x = step % 2 == 0 ? 2.0f : -2.0f;
        tweens.MoveTo(*box, {index % 2 == 0 ? x : -x, at.y, at.z}, 1.2f).SetEase(Ease::InOutCubic);
        tweens.PunchScale(*box, {0.35f, 0.35f, 0}, 0.6f);
        if (auto* sprite = box->GetComponent<SpriteRenderer>())
        {
            tweens.ColorTo(*sprite, palette[(index + step) % 4], 1.2f);
        }
        ++step;
        // Longer than the 1.2 s move, so a tween has ended before the next one starts on the same
        // box.
        co_await WaitSeconds(1.4f);
    }
}

Sequence ShowcaseController::AutoBursts()
{
    Random& random = GetEngine().GetRandom();
    co_await WaitSeconds(0.6f);
    while (true)
    {
        Burst({random.Range(-2.0f, 2.0f), random.Range(-0.5f, 2.3f)});
        co_await WaitSeconds(1.1f);
    }
}

void ShowcaseController::Burst(Vector2 at)
{
    ParticleSystem* system = particles.Get();
    // Without a particle system the sound and the haptic tick are skipped too.
    if (system == nullptr)
    {
        return;
    }
    Random& random = GetEngine().GetRandom();
    const float hue = random.Range(0.0f, 1.0f);
    for (int i = 0; i < 80; ++i)
    {
        const float angle = random.Range(0.0f, 2.0f * std::numbers::pi_v<float>);
        const float speed = random.Range(0.02f, 0.11f);
        // One burst stays within a quarter of the colour wheel; fmod wraps the sum, so 0.9 + 0.2
        // gives 0.1.
        const float h = std::fmod(hue + random.Range(0.0f, 0.25f), 1.0f);
        // A bright hue from a point on the colour wheel.
        const Color tint{0.5f + 0.5f * std::cos(2 * std::numbers::pi_v<float> * h),
                         0.5f + 0.5f * std::cos(2 * std::numbers::pi_v<float> * (h - 1.0f / 3)),
                         0.5f + 0.5f * std::cos(2 * std::numbers::pi_v<float> * (h - 2.0f / 3)), 1.0f};
        system->Emit({.position = at,
                      .velocity = {std::cos(angle) * speed, std::sin(angle) * speed},
                      .tint = tint,
                      .duration = random.Range(40.0f, 90.0f),
                      .scale = {2.5f, 2.0f},
                      .lengthMultiplier = 40.0f,
                      .damping = 0.94f});
    }
    AudioSystem::Of(GetEngine()).GetService().PlayOneShot("explosion", 0.5f);
    m_haptics.LightTick();
}

void ShowcaseController::Click()
{
    AudioSystem::Of(GetEngine()).GetService().PlayOneShot("click");
}

void ShowcaseController::ShowStatus(const std::string& text)
{
    if (UILabel* label = status.Get())
    {
        label->SetText(text);
    }
}

void ShowcaseController::OnBurstButton()
{
    Click();
    Random& random = GetEngine().GetRandom();
    Burst({random.Range(-2.0f, 2.0f), random.Range(-1.5f, 2.0f)});
    m_haptics.Vibrate(120);
    ShowStatus("Burst! vibrations: " + std::to_string(m_haptics.VibrationCount()));
}

void ShowcaseController::ShowPopup(bool shown)
{
    Click();
    if (SceneObject* object = popup.Get())
    {
        object->SetActive(shown);
    }
}

void ShowcaseController::ToggleMusic()
{
    Click();
    if (AudioSource* source = music.Get())
    {
        source->SetMute(!source->IsMuted());
        // The state is read back after the switch, so the message tells the new state.
        ShowStatus(source->IsMuted() ? "Music off" : "Music on");
    }
}

void ShowcaseController::OpenLink()
{
    Click();
    ShowStatus(m_links.Open(kLinkUrl) ? "Opened the link" : "Could not open the link");
}

void ShowcaseController::OnNameChanged(const std::string& name)
{
    if (UILabel* label = echo.Get())
    {
        // An emptied field brings back the prompt that the scene gives this label at the start.
        label->SetText(name.empty() ? std::string("Type a name above") : "Hello, " + name + "!");
    }
}

} // namespace pv
