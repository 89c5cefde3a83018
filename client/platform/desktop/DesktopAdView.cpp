/*
 * Draws the placeholder ads with engine UI and gives the stage its tick. Ensure finds or makes the
 * view, OnCreate builds two banners and a full-screen panel, all hidden, and from then on these
 * pieces are only shown, hidden, moved and relabelled. OnUpdate ticks the stage first and then
 * copies its state to the screen, while button presses go back to the stage, which decides what
 * they do. The view holds the stage weakly, so once the stage is gone it neither updates nor
 * reacts to presses.
 */
#include "client/platform/desktop/DesktopAdView.h"

#include "client/platform/desktop/DesktopAdStage.h"
#include "engine/core/Color.h"
#include "engine/core/Engine.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISafeAreaFit.h"

#include <cmath>
#include <string>

namespace
{
// Layout, design units (450 x 800, origin at the centre).
constexpr float kScreenBottom = -400.0f;
constexpr pv::Vector2 kBannerSize{450.0f, 62.0f};
constexpr pv::Vector2 kRectangleSize{300.0f, 250.0f};
constexpr pv::Vector2 kBadgeSize{92.0f, 30.0f};
constexpr float kPanelWidth = 380.0f;
// These heights are stacked by hand: the film spans y 150 to -130 (10 plus or minus 140), the
// progress bar -146 to -158 and the close button -261 to -319, which leaves the gap where the
// countdown sits at -194.
constexpr pv::Vector2 kFilmSize{360.0f, 280.0f};
constexpr float kFilmY = 10.0f;
constexpr pv::Vector2 kProgressSize{360.0f, 12.0f};
constexpr float kProgressY = -152.0f;
constexpr pv::Vector2 kCloseSize{240.0f, 58.0f};
constexpr float kCloseY = -290.0f;

constexpr pv::Color kBackdrop{0.02f, 0.02f, 0.06f, 1.0f};
constexpr pv::Color kStrip{0.05f, 0.06f, 0.13f, 0.96f};
constexpr pv::Color kFilm{0.07f, 0.09f, 0.2f, 1.0f};
constexpr pv::Color kBadge{1.0f, 0.82f, 0.2f, 1.0f};
constexpr pv::Color kBadgeText{0.08f, 0.06f, 0.02f, 1.0f};
constexpr pv::Color kAccent{0.25f, 0.8f, 1.0f, 1.0f};
constexpr pv::Color kText{0.93f, 0.96f, 1.0f, 1.0f};
constexpr pv::Color kDim{0.62f, 0.68f, 0.8f, 1.0f};
constexpr pv::Color kTrack{0.18f, 0.2f, 0.3f, 1.0f};
constexpr pv::Color kButton{0.2f, 0.55f, 0.95f, 1.0f};
constexpr std::array<pv::Color, 3> kGlowColors = {pv::Color{0.3f, 0.9f, 1.0f, 0.85f},
                                                  pv::Color{1.0f, 0.35f, 0.75f, 0.85f},
                                                  pv::Color{1.0f, 0.85f, 0.3f, 0.85f}};

constexpr const char* kNotice = "Placeholder advertisement\ndesktop stand-in: no real ad is shown";
} // namespace

DesktopAdView::DesktopAdView(std::weak_ptr<DesktopAdStage> stage) : m_stage(std::move(stage)) {}

// Reuses a view that already exists and points it at the given stage, so a later stage takes over
// the same objects instead of adding a second set. A new view's object survives scene loads,
// because loads in flight and a showing ad still need their ticks after a scene change.
DesktopAdView& DesktopAdView::Ensure(pv::Engine& engine, std::weak_ptr<DesktopAdStage> stage)
{
    if (DesktopAdView* view = engine.FindObjectOfType<DesktopAdView>())
    {
        view->m_stage = std::move(stage);
        return *view;
    }
    pv::SceneObject& object = engine.CreateObject(std::string(kObjectName));
    object.SurviveSceneLoads();
    return object.AddComponent<DesktopAdView>(std::move(stage));
}

pv::SceneObject& DesktopAdView::AddChild(pv::SceneObject& parent, const char* name, float x, float y)
{
    pv::SceneObject& child = GetEngine().CreateObject(name);
    // Parent first, then position: x and y are local to the parent.
    child.SetParent(&parent, false);
    child.GetTransform().SetLocalPosition({x, y, 0.0f});
    return child;
}

pv::UILabel& DesktopAdView::AddLabel(pv::SceneObject& parent, const char* name, float y, float width,
                                     float size)
{
    auto& label = AddChild(parent, name, 0.0f, y).AddComponent<pv::UILabel>();
    // The height follows the font size: 16 gives 41.6 units. A caller can set another size
    // afterwards, as the panel's notice does.
    label.SetSize({width, size * 2.6f});
    label.SetFontSize(size);
    label.SetColor(kText);
    return label;
}

void DesktopAdView::OnCreate()
{
    pv::SceneObject& root = GetObject();
    root.AddComponent<pv::UICanvas>().SetSortOrder(kCanvasOrder);
    root.AddComponent<pv::UISafeAreaFit>(); // a phone's ads keep clear of its notch and home indicator
    m_banner = BuildBanner(root, false);
    m_rectangle = BuildBanner(root, true);
    BuildPanel(root);
}

// Builds either the wide strip or the 300 x 250 box, standing on the bottom edge: the centre lies
// half the height above -400, so at -369 for the strip and -275 for the box. It is handed back
// hidden, and RefreshBanners shows it when the stage has a banner of that size.
DesktopAdView::Banner DesktopAdView::BuildBanner(pv::SceneObject& root, bool mediumRectangle)
{
    const pv::Vector2 size = mediumRectangle ? kRectangleSize : kBannerSize;
    pv::SceneObject& strip =
        AddChild(root, mediumRectangle ? "Rectangle" : "Banner", 0.0f, kScreenBottom + size.y * 0.5f);
    auto& back = strip.AddComponent<pv::UIImage>();
    back.SetSprite("box");
    back.SetSize(size);
    back.SetColor(kStrip);
    strip.AddComponent<pv::UIButton>().AddClickListener(
        [this, mediumRectangle]
        {
            // The stage is locked at the moment of the press, so the listener does not keep it
            // alive, and a press after it is gone does nothing.
            if (const auto stage = m_stage.lock())
                stage->PressBanner(mediumRectangle ? AdSize::MediumRectangle : AdSize::SmartBanner);
        });
    auto& edge = AddChild(strip, "Edge", 0.0f, size.y * 0.5f - 1.0f).AddComponent<pv::UIImage>();
    edge.SetSize({size.x, 2.0f});
    edge.SetColor(kAccent);
    // Like the badge below, the edge is no raycast target, so a press on it reaches the strip's
    // button.
    edge.SetRaycastTarget(false);

    // On the strip the badge starts 12 units from the left edge: -225 + 46 + 12 = -167 for its
    // centre, so it ends at -121. On the box it is centred near the top, at y 93.
    const float badgeX = mediumRectangle ? 0.0f : -size.x * 0.5f + kBadgeSize.x * 0.5f + 12.0f;
    const float badgeY = mediumRectangle ? size.y * 0.5f - 32.0f : 0.0f;
    pv::SceneObject& badge = AddChild(strip, "Badge", badgeX, badgeY);
    auto& badgeBack = badge.AddComponent<pv::UIImage>();
    badgeBack.SetSprite("box");
    badgeBack.SetSize(kBadgeSize);
    badgeBack.SetColor(kBadge);
    badgeBack.SetRaycastTarget(false);
    auto& badgeText = AddLabel(badge, "Text", 0.0f, kBadgeSize.x, 15.0f);
    badgeText.SetText("TEST AD");
    badgeText.SetColor(kBadgeText);

    // On the strip the texts are centred at 52 and 318 wide, covering -107 to 211: 14 units clear
    // of both the badge and the right edge. Both values use the badge width, so these gaps stay
    // the same when it changes.
    const float textX = mediumRectangle ? 0.0f : kBadgeSize.x * 0.5f + 6.0f;
    const float textWidth = mediumRectangle ? size.x - 30.0f : size.x - kBadgeSize.x - 40.0f;
    pv::SceneObject& texts = AddChild(strip, "Texts", textX, mediumRectangle ? -10.0f : 0.0f);
    auto& line1 = AddLabel(texts, "Title", 10.0f, textWidth, 16.0f);
    line1.SetText(mediumRectangle ? "Placeholder 300 x 250 ad" : "Placeholder banner ad");
    auto& line2 = AddLabel(texts, "Notice", -11.0f, textWidth, 12.0f);
    line2.SetText("desktop stand-in \xC2\xB7 no real advertising");
    line2.SetColor(kDim);
    strip.SetActive(false);
    return {strip.GetRef()};
}

// Builds the one panel that rewarded videos and interstitials share. The parts that differ between
// ads or change while one runs are kept in m_panel for RefreshPanel and MoveGlows; the rest is set
// here for good.
void DesktopAdView::BuildPanel(pv::SceneObject& root)
{
    pv::SceneObject& panel = AddChild(root, "FullScreenAd", 0.0f, 0.0f);
    auto& backdrop = panel.AddComponent<pv::UIImage>();
    backdrop.SetSize({pv::DesignCanvas::kWidth, pv::DesignCanvas::kHeight});
    backdrop.SetColor(kBackdrop); // takes every touch: nothing below can be pressed

    pv::SceneObject& badge = AddChild(panel, "Badge", -150.0f, 358.0f);
    auto& badgeBack = badge.AddComponent<pv::UIImage>();
    badgeBack.SetSprite("box");
    badgeBack.SetSize({110.0f, 36.0f});
    badgeBack.SetColor(kBadge);
    auto& badgeText = AddLabel(badge, "Text", 0.0f, 110.0f, 18.0f);
    badgeText.SetText("TEST AD");
    badgeText.SetColor(kBadgeText);

    auto& notice = AddLabel(panel, "Notice", 300.0f, kPanelWidth, 16.0f);
    notice.SetSize({kPanelWidth, 48.0f});
    notice.SetText(kNotice);
    notice.SetColor(kDim);
    m_panel.title = &AddLabel(panel, "Title", 228.0f, kPanelWidth, 32.0f);
    m_panel.caption = &AddLabel(panel, "Caption", 190.0f, kPanelWidth, 15.0f);
    m_panel.caption->SetColor(kAccent);

    pv::SceneObject& film = AddChild(panel, "Film", 0.0f, kFilmY);
    auto& filmBack = film.AddComponent<pv::UIImage>();
    filmBack.SetSprite("box");
    filmBack.SetSize(kFilmSize);
    filmBack.SetColor(kFilm);
    // The glows are children of the film, so MoveGlows can place them relative to its centre.
    for (std::size_t i = 0; i < m_panel.glows.size(); ++i)
    {
        pv::SceneObject& glow = AddChild(film, "Glow", 0.0f, 0.0f);
        auto& image = glow.AddComponent<pv::UIImage>();
        image.SetSprite("glow");
        image.SetSize({120.0f, 120.0f});
        image.SetColor(kGlowColors[i]);
        image.SetRaycastTarget(false);
        m_panel.glows[i] = glow.GetRef();
    }
    auto& filmText = AddLabel(film, "Text", 0.0f, kFilmSize.x - 40.0f, 20.0f);
    filmText.SetText("Your ad here");
    filmText.SetColor(kText.WithAlpha(0.75f));

    auto& track = AddChild(panel, "Track", 0.0f, kProgressY).AddComponent<pv::UIImage>();
    track.SetSprite("box");
    track.SetSize(kProgressSize);
    track.SetColor(kTrack);
    // Same size and place as the track: only the fill amount changes later, and the unfilled rest
    // shows the track.
    auto& fill = AddChild(panel, "Progress", 0.0f, kProgressY).AddComponent<pv::UIImage>();
    fill.SetSprite("box");
    fill.SetSize(kProgressSize);
    fill.SetColor(kAccent);
    m_panel.progress = &fill;
    m_panel.countdown = &AddLabel(panel, "Countdown", -194.0f, kPanelWidth, 22.0f);

    pv::SceneObject& close = AddChild(panel, "Close", 0.0f, kCloseY);
    auto& closeBack = close.AddComponent<pv::UIImage>();
    closeBack.SetSprite("button");
    closeBack.SetSize(kCloseSize);
    closeBack.SetColor(kButton);
    // The listener only asks the stage to close. The panel stays up until a later refresh finds no
    // ad showing.
    close.AddComponent<pv::UIButton>().AddClickListener(
        [this]
        {
            if (const auto stage = m_stage.lock())
                stage->Close();
        });
    m_panel.closeLabel = &AddLabel(close, "Text", 0.0f, kCloseSize.x - 16.0f, 21.0f);
    m_panel.close = close.GetRef();
    m_panel.root = panel.GetRef();
    panel.SetActive(false);
}

void DesktopAdView::OnUpdate()
{
    const auto stage = m_stage.lock();
    if (!stage)
        return;
    // Ticking comes before both refreshes, so a reward, skip or close that falls due now is on
    // screen in the same frame. The locked pointer also keeps the stage alive while its timed
    // steps run.
    stage->Tick(GetEngine().GetClock().GetRealTime());
    RefreshBanners(*stage);
    RefreshPanel(*stage);
}

// Works out both banners anew each time: a full-screen ad hides them, and they return in the first
// refresh after it goes if the stage still has them.
void DesktopAdView::RefreshBanners(const DesktopAdStage& stage)
{
    const bool fullScreen = stage.Showing() != nullptr;
    if (m_banner.root)
        m_banner.root->SetActive(!fullScreen && stage.ShownBanner(AdSize::SmartBanner));
    if (m_rectangle.root)
        m_rectangle.root->SetActive(!fullScreen && stage.ShownBanner(AdSize::MediumRectangle));
}

// Takes a snapshot of what the panel should show and rewrites texts and visibility only when it
// differs from the last one. The progress bar and the glows move continuously, so they are updated
// before that comparison.
void DesktopAdView::RefreshPanel(const DesktopAdStage& stage)
{
    const DesktopFullScreenAd* ad = stage.Showing();
    if (!m_panel.root || !m_panel.title || !m_panel.caption || !m_panel.countdown || !m_panel.closeLabel ||
        !m_panel.close || !m_panel.progress)
        return;
    Shown now;
    if (ad)
    {
        now.up = true;
        now.video = ad->kind == DesktopFullScreenAd::Kind::RewardedVideo;
        now.rewarded = ad->rewarded;
        now.canClose = stage.CanClose();
        // Rounded up so that 0 appears only when the time has run out: 4.2 seconds left reads 5,
        // and 0.3 reads 1. Whole seconds also keep the snapshot unchanged for most frames.
        now.secondsLeft = static_cast<int>(std::ceil(stage.CountdownLeft()));
        const float length = now.video ? stage.Settings().videoSeconds : stage.Settings().interstitialSeconds;
        // Two seconds into a five-second video fills 0.4 of the bar. A length of zero shows it
        // full instead of dividing by zero.
        m_panel.progress->SetFillAmount(
            length > 0.0f ? static_cast<float>(stage.Elapsed() / static_cast<double>(length)) : 1.0f);
        MoveGlows(stage.Elapsed());
    }
    const bool changed = now.up != m_shown.up || now.video != m_shown.video ||
                         now.rewarded != m_shown.rewarded || now.canClose != m_shown.canClose ||
                         now.secondsLeft != m_shown.secondsLeft;
    if (!changed)
        return;
    // Must be worked out before m_shown is overwritten, as it compares the old state with the new.
    const bool appeared = now.up && !m_shown.up;
    m_shown = now;
    m_panel.root->SetActive(now.up);
    // The hidden panel keeps its last texts, which is why CountdownText and CloseCaption ask
    // IsFullScreenShown first.
    if (!now.up)
        return;
    if (appeared)
    {
        m_panel.title->SetText(now.video ? "Rewarded video" : "Interstitial");
        m_panel.caption->SetText(ad->service + " \xC2\xB7 " + ad->unit);
    }
    // A video offers its close button from the start, so its label tells skipping from closing,
    // and the countdown turns into "Reward earned". An interstitial counts down without a button,
    // then shows the button and an empty countdown.
    if (now.video)
        m_panel.countdown->SetText(now.rewarded ? "Reward earned"
                                                : "Reward in " + std::to_string(now.secondsLeft) + " s");
    else
        m_panel.countdown->SetText(now.canClose ? "" : "Close in " + std::to_string(now.secondsLeft) + " s");
    m_panel.close->SetActive(now.canClose);
    m_panel.closeLabel->SetText(now.video && !now.rewarded ? "Skip \xC2\xB7 no reward" : "Close");
}

// Positions come from the elapsed time alone, so the same moment of an ad gives the same picture.
// Each glow has its own speed and phase. Swings of 110 and 70 plus half a glow (60) reach 170 and
// 130, inside the film's half size of 180 by 140.
void DesktopAdView::MoveGlows(double elapsed)
{
    const float t = static_cast<float>(elapsed);
    for (std::size_t i = 0; i < m_panel.glows.size(); ++i)
    {
        if (!m_panel.glows[i])
            continue;
        const float phase = static_cast<float>(i) * 2.1f;
        const float x = std::sin(t * (0.9f + 0.3f * static_cast<float>(i)) + phase) * 110.0f;
        const float y = std::cos(t * (1.3f - 0.2f * static_cast<float>(i)) + phase * 0.7f) * 70.0f;
        m_panel.glows[i]->GetTransform().SetLocalPosition({x, y, 0.0f});
    }
}

// Tells what the last refresh put on screen, so an ad presented since then counts only after the
// next OnUpdate.
bool DesktopAdView::IsFullScreenShown() const
{
    return m_panel.root && m_panel.root->IsActiveSelf();
}

bool DesktopAdView::IsBannerShown(bool mediumRectangle) const
{
    const Banner& banner = mediumRectangle ? m_rectangle : m_banner;
    return banner.root && banner.root->IsActiveSelf();
}

std::string_view DesktopAdView::CountdownText() const
{
    return IsFullScreenShown() && m_panel.countdown ? std::string_view(m_panel.countdown->GetText()) : "";
}

// Also empty while the button itself is hidden: an interstitial still counting down already has
// "Close" in its label.
std::string_view DesktopAdView::CloseCaption() const
{
    return IsFullScreenShown() && m_panel.close && m_panel.close->IsActiveSelf() && m_panel.closeLabel
               ? std::string_view(m_panel.closeLabel->GetText())
               : "";
}
