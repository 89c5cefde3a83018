#include "client/scenes/PlayEffects.h"

#include "client/core/CSingleton.h"
#include "client/effects/AudioPlayer.h"
#include "client/effects/Demo_Grid.h"
#include "client/effects/ExplosionEffect.h"
#include "client/effects/FPSDisplay.h"
#include "client/effects/GridScope.h"
#include "client/effects/GridStatus.h"
#include "client/effects/GridWaving.h"
#include "client/effects/GuideTextController.h"
#include "client/effects/MusicController.h"
#include "client/effects/ScrollBackground.h"
#include "client/effects/ShockwaveScript.h"
#include "client/effects/StarField.h"
#include "client/effects/WarpingGrid.h"
#include "client/scenes/PlayLayout.h"
#include "client/scenes/PlayTemplates.h"
#include "client/screens/ScreenText.h"
#include "client/tables/CLanguageControl.h"
#include "client/tables/TextCodes.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundSynth.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UILabel.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace PlayLayout;

// Sorting: the stars, then the grid, under everything on the field (sorting layer 0); the sparks over the
// lasers and beams, under the bar.
constexpr int kStarsLayer = -20;
constexpr int kGridLayer = -10;
constexpr int kSparksOrder = 45;

// ---- background ---------------------------------------------------------------------------------------

// The star texture is painted for the 450 x 800 design view; the sprite overhangs the view so that wider
// screens and a shaking camera never see its edge, and repeats the texture to keep the star density.
constexpr float kBackgroundWidth = 8.0f;
constexpr float kBackgroundHeight = kViewHeight + 0.6f;

struct StarLayer
{
    const char* name;
    StarField::Recipe recipe;
    float scrollSeconds; // per texture height
};

const StarLayer kStarLayers[] = {
    {"fx/stars_far", {.stars = 170, .brightness = 0.45f, .largeShare = 0.0f, .seed = 11}, 120.0f},
    {"fx/stars_near", {.stars = 45, .brightness = 0.85f, .largeShare = 0.35f, .seed = 29}, 45.0f},
};

void AddBackground(pv::Scene& scene)
{
    pv::RenderSystem* render = scene.GetEngine().GetSystem<pv::RenderSystem>();
    for (const StarLayer& layer : kStarLayers)
    {
        pv::SceneObject& object = scene.CreateObject("Stars");
        auto& sprite = object.AddComponent<pv::SpriteRenderer>();
        if (render != nullptr)
            sprite.SetSprite(StarField::Get(*render, layer.name, layer.recipe));
        sprite.SetSize({kBackgroundWidth, kBackgroundHeight});
        sprite.SetTiling({kBackgroundWidth / (2.0f * kViewHalfWidth), kBackgroundHeight / kViewHeight});
        sprite.SetBlendMode(pv::BlendMode::Additive);
        sprite.SetSortingLayer(kStarsLayer);
        object.AddComponent<ScrollBackground>().scrollSpeed = layer.scrollSeconds;
    }
}

// ---- warping grid -------------------------------------------------------------------------------------

// Points every 0.75 units (the cells' cross lines halve that), from one spacing beyond a 0.2-unit margin
// round the view at the left and bottom (row 0 and column 0 are never drawn) to past the margin at the
// right and top, so a shaking camera never sees the grid's edge. The ring holds every line of a frame:
// 527 line objects, a fixed cost the run carries in every scene.
constexpr float kGridSpacing = 0.75f;
constexpr float kGridMargin = 0.2f;
constexpr pv::Color kGridColour{0.3f, 0.42f, 1.0f, 0.26f};

/// Intervals of kGridSpacing that cover a span plus one spacing.
int Intervals(float span)
{
    return static_cast<int>(std::ceil((span + kGridSpacing) / kGridSpacing));
}

pv::Template GridLineTemplate()
{
    return pv::Template("GridLine",
                        [](pv::SceneObject& root)
                        {
                            auto& sprite = root.AddComponent<pv::SpriteRenderer>();
                            sprite.SetSprite("white");
                            sprite.SetSize({2.0f, 1.0f});
                            sprite.SetBlendMode(pv::BlendMode::Additive);
                            sprite.SetSortingLayer(kGridLayer);
                        });
}

int QuickDrawLines(int columns, int rows)
{
    return (rows - 1) * (columns - 2) + (rows - 2) * (columns - 1) + 2 * (rows - 2) * (columns - 2);
}

void AddGrid(pv::Scene& scene)
{
    pv::SceneObject& object = scene.CreateObject("WarpGrid");
    auto& grid = object.AddComponent<WarpGrid::WarpingGrid>();
    const int across = Intervals(2.0f * (kViewHalfWidth + kGridMargin));
    const int up = Intervals(kViewHeight + 2.0f * kGridMargin);
    // A quarter spacing of slack, so the lattice's whole-part count is exact.
    grid.size = {
        -kViewHalfWidth - kGridMargin - kGridSpacing, -kViewHeight * 0.5f - kGridMargin - kGridSpacing,
        (static_cast<float>(across) + 0.25f) * kGridSpacing, (static_cast<float>(up) + 0.25f) * kGridSpacing};
    grid.spacing = {kGridSpacing, kGridSpacing};
    grid.minLineWidth = 0.03f;
    grid.maxLineWidth = 0.045f;
    grid.gridColour = kGridColour;
    grid.drawMethod = WarpGrid::DrawMethod::Quick;
    grid.lineTemplate = GridLineTemplate();
    grid.maxInstantiatedLines = QuickDrawLines(across + 1, up + 1);
    object.AddComponent<GridStatus>();
    object.AddComponent<GridWaving>();

    pv::SceneObject& scope = scene.CreateObject("GridScope");
    scope.AddComponent<GridScope>().demo = &scope.AddComponent<WarpGrid::Demo_Grid>();
}

// ---- sparks -------------------------------------------------------------------------------------------

void AddParticles(pv::Scene& scene)
{
    auto& particles = scene.CreateObject("ParticleSystem").AddComponent<pv::ParticleSystem>();
    particles.SetCapacity(2400); // a dozen bursts in flight
    particles.SetParticleSize({0.03f, 0.035f});
    particles.SetFadeSpeed(0.001f);
    particles.SetSortingOrder(kSparksOrder);
    particles.SetLooksOnly(true);
}

// ---- sound --------------------------------------------------------------------------------------------

constexpr float kMusicVolume = 0.55f;

pv::Template MusicManagerTemplate()
{
    return pv::Template(
        "MusicManager",
        [](pv::SceneObject& root)
        {
            root.SetTag(AudioPlayer::kMusicManagerTag);
            auto& source = root.AddComponent<pv::AudioSource>();
            source.SetClip(
                pv::AudioSystem::Of(root.GetEngine()).GetService().GetClip(pv::SoundSynth::kMusicName));
            source.SetLoop(true);
            source.SetVolume(kMusicVolume);
            source.SetPlayOnEnable(true);
            root.AddComponent<MusicController>();
        });
}

// ---- interface ----------------------------------------------------------------------------------------

pv::SceneObject& Canvas(pv::Scene& scene)
{
    std::vector<pv::SceneObject*> roots;
    scene.GetRootObjects(roots);
    for (pv::SceneObject* root : roots)
    {
        if (root->GetComponent<pv::UICanvas>() != nullptr)
            return *root;
    }
    pv::SceneObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<pv::UICanvas>();
    return canvas;
}

void AddGuide(pv::Scene& scene)
{
    pv::SceneObject& guide = Canvas(scene).CreateChild("GuideText");
    guide.GetTransform().SetLocalPosition({0.0f, -40.0f, 0.0f});
    auto& label = guide.AddComponent<pv::UILabel>();
    CSingleton<CLanguageControl>::Instance().LoadFromFile();
    label.SetText(ScreenText::GetOr(TextCode::kGuideMoveBar, "Drag to move the bar"));
    label.SetSize({400.0f, 40.0f});
    label.SetFontSize(22.0f);
    label.SetWrap(false);
    label.SetMinFontSize(14.0f); // longer in some languages
    label.SetMaxLines(1);
    label.SetColor(pv::Color::White().WithAlpha(0.0f)); // the controller fades it in
    guide.AddComponent<GuideTextController>();
}

void AddFrameRate(pv::Scene& scene)
{
    if (PlayEffects::showFrameRate)
        scene.CreateObject("FPSDisplay").AddComponent<FPSDisplay>();
}

/// A copy of the template whose bursts push the grid.
pv::Template WithGridPush(const pv::Template& recipe, PlayEffects::GridPush push)
{
    return pv::Template(recipe.GetName(),
                        [recipe, push](pv::SceneObject& root)
                        {
                            recipe.Build(root);
                            if (ExplosionEffect* burst = root.GetComponent<ExplosionEffect>())
                            {
                                burst->gridForce = push.force;
                                burst->gridRadius = push.radius;
                            }
                        });
}
} // namespace

void PlayEffects::Build(pv::Scene& scene, pv::SceneObject& camera)
{
    AddBackground(scene);
    AddGrid(scene);
    AddParticles(scene);
    if (AudioPlayer* player = camera.GetComponent<AudioPlayer>())
        player->MusicManager = MusicManagerTemplate();
    AddGuide(scene);
    AddFrameRate(scene);
}

void PlayEffects::AddGridPushes(PlayTemplates& templates)
{
    for (pv::Template& brick : templates.bricks)
        brick = WithGridPush(brick, kBrickPush);
    for (pv::Template& enemy : templates.enemies)
        enemy = WithGridPush(enemy, kEnemyPush);
}

void PlayEffects::DressBombRing(ShockwaveScript& ring)
{
    ring.gridForce = kBombPush.force;
    ring.gridRadius = kBombPush.radius;
}
