#pragma once
// The visible side of the desktop's placeholder ads. Ticks the shared ad stage once per frame and draws it
// on an interface canvas above the game: the banner strip at the bottom (and the 300 x 250 rectangle), and
// the one full-screen ad with its "TEST AD" marking, its animated stand-in picture, the countdown and
// progress bar, and the skip / close button. Lives on the scene object "DesktopAds", kept across scene loads.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <array>
#include <memory>
#include <string_view>

namespace pv
{
class Engine;
class SceneObject;
class UIButton;
class UIImage;
class UILabel;
} // namespace pv
class DesktopAdStage;

class DesktopAdView : public pv::Component
{
public:
    /// Name of the view's scene object.
    static constexpr std::string_view kObjectName = "DesktopAds";
    /// Draw order of its canvas: above the game's screens, below the game service's overlay.
    static constexpr int kCanvasOrder = 9000;

    explicit DesktopAdView(std::weak_ptr<DesktopAdStage> stage);

    /// The view of the loaded scenes, created (and kept across scene loads) when there is none; it serves
    /// the given stage from now on.
    static DesktopAdView& Ensure(pv::Engine& engine, std::weak_ptr<DesktopAdStage> stage);

    /// Builds the banners and the full-screen panel (hidden).
    void OnCreate() override;
    /// Ticks the stage, then shows what it holds.
    void OnUpdate() override;

    /// Whether the full-screen panel is shown now.
    bool IsFullScreenShown() const;
    /// Whether the banner strip of that kind is shown now (false: the smart banner, true: the rectangle).
    bool IsBannerShown(bool mediumRectangle) const;
    /// The full-screen panel's countdown text and button caption shown now ("" when hidden).
    std::string_view CountdownText() const;
    std::string_view CloseCaption() const;

private:
    struct Banner
    {
        pv::Ref<pv::SceneObject> root;
    };
    struct Panel
    {
        pv::Ref<pv::SceneObject> root;
        pv::Ref<pv::UILabel> title;
        pv::Ref<pv::UILabel> caption;
        pv::Ref<pv::UILabel> countdown;
        pv::Ref<pv::UIImage> progress;
        pv::Ref<pv::SceneObject> close;
        pv::Ref<pv::UILabel> closeLabel;
        std::array<pv::Ref<pv::SceneObject>, 3> glows;
    };
    /// What the panel shows, so texts change only when it does.
    struct Shown
    {
        bool up = false;
        bool video = false;
        bool rewarded = false;
        bool canClose = false;
        int secondsLeft = -1;
    };

    pv::SceneObject& AddChild(pv::SceneObject& parent, const char* name, float x, float y);
    pv::UILabel& AddLabel(pv::SceneObject& parent, const char* name, float y, float width, float size);
    Banner BuildBanner(pv::SceneObject& root, bool mediumRectangle);
    void BuildPanel(pv::SceneObject& root);
    void RefreshBanners(const DesktopAdStage& stage);
    void RefreshPanel(const DesktopAdStage& stage);
    void MoveGlows(double elapsed);

    std::weak_ptr<DesktopAdStage> m_stage;
    Banner m_banner;
    Banner m_rectangle;
    Panel m_panel;
    Shown m_shown;
};
