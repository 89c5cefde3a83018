/*
 * Polls the settings' write state every frame and puts up a timed strip at the first failure.
 * Ensure finds the component or makes it on an object that outlives scene loads, so m_told holds
 * across them and the strip is not shown twice. OnCreate builds the strip and fills the two Refs,
 * which Show and IsShown test for null before use.
 */
#include "client/screens/SavingNotice.h"

#include "client/screens/ScreenText.h"
#include "client/tables/TextCodes.h"
#include "engine/core/Color.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"

#include <string>

namespace
{
// Interface layout, design units (450 x 800, origin at the centre): a strip along the top edge.
constexpr float kStripY = 370.0f;
// Centred on y 370, a strip 56 high reaches from 342 to 398, just under the design's top edge at
// 400.
constexpr pv::Vector2 kStripSize{450.0f, 56.0f};
constexpr pv::Vector2 kTextSize{420.0f, 48.0f};
constexpr float kFontSize = 19.0f;
constexpr float kMinFontSize = 11.0f;
// Above the screens and the game service's toasts.
constexpr int kCanvasOrder = 10010;
constexpr pv::Color kStripColor{0.45f, 0.08f, 0.12f, 0.94f};
constexpr pv::Color kTextColor{1.0f, 0.95f, 0.92f, 1.0f};
constexpr std::string_view kEnglish = "Progress is not being saved: the game's data folder cannot be written";
} // namespace

SavingNotice& SavingNotice::Ensure(pv::Engine& engine)
{
    if (SavingNotice* notice = engine.FindObjectOfType<SavingNotice>())
        return *notice;
    pv::SceneObject& object = engine.CreateObject(std::string(kObjectName));
    object.SurviveSceneLoads();
    return object.AddComponent<SavingNotice>();
}

void SavingNotice::OnCreate()
{
    pv::SceneObject& root = GetObject();
    root.AddComponent<pv::UICanvas>().SetSortOrder(kCanvasOrder);
    pv::SceneObject& strip = GetEngine().CreateObject("Strip");
    strip.SetParent(&root, false);
    strip.GetTransform().SetLocalPosition({0.0f, kStripY, 0.0f});
    auto& back = strip.AddComponent<pv::UIImage>();
    back.SetSize(kStripSize);
    back.SetColor(kStripColor);
    // The strip must not catch touches meant for the screen under it.
    back.SetRaycastTarget(false);
    pv::SceneObject& text = GetEngine().CreateObject("Text");
    text.SetParent(&strip, false);
    auto& label = text.AddComponent<pv::UILabel>();
    label.SetSize(kTextSize);
    label.SetFontSize(kFontSize);
    label.SetMinFontSize(kMinFontSize);
    label.SetWrap(true);
    label.SetMaxLines(2);
    label.SetColor(kTextColor);
    m_strip = &strip;
    m_label = &label;
    // Only the strip is switched off; the root, which carries this component and its polling,
    // stays active.
    strip.SetActive(false);
}

void SavingNotice::OnUpdate()
{
    const double now = GetEngine().GetClock().GetRealTime();
    if (!m_told && GetEngine().GetSettings().IsWriteFailing())
    {
        Show();
        // Set before the test below: m_hideAt starts at 0, so that test would otherwise hide the
        // strip in the frame that shows it.
        m_hideAt = now + kShowSeconds;
    }
    // IsShown() is true only while the strip exists, so the Ref needs no null test of its own
    // here.
    if (IsShown() && now >= m_hideAt)
        m_strip.Get()->SetActive(false);
}

void SavingNotice::Show()
{
    m_told = true;
    // Looked up when shown rather than in OnCreate, with the English sentence as the fallback.
    const std::string text = ScreenText::GetOr(TextCode::kSettingsNotSaved, kEnglish);
    if (pv::UILabel* label = m_label.Get())
    {
        label->SetFont(ScreenText::Face());
        label->SetText(text);
    }
    if (pv::SceneObject* strip = m_strip.Get())
        strip->SetActive(true);
    pv::Log::Warning("the player is told that progress is not being saved");
}

bool SavingNotice::IsShown() const
{
    const pv::SceneObject* strip = m_strip.Get();
    return strip != nullptr && strip->IsActiveSelf();
}
