#pragma once
// The drawing system of the engine. Each frame (OnDraw): read the output size, clear to the main camera's
// background, let renderers prepare, draw the world renderers sorted by (sorting layer, order, depth,
// enabling order), then the overlays in the order they were added (the interface canvas is one). A renderer
// whose bounds lie wholly outside the main camera's view is not drawn (it would not touch a pixel); the
// triangles of neighbouring renderers that share a texture and a blend mode go out in one SDL_RenderGeometry
// call (GeometryBatch).
// A frame that would draw exactly what the last one drew (FrameDigest: a still lobby, popup or pause screen)
// is not drawn again: after a frame that repeated its predecessor, the next is first walked without drawing,
// and drawn only when its calls differ; the output keeps the last frame's pixels meanwhile, and the runner
// need not present it again (WasFrameReused). The world and the overlays (the interface) are told apart:
// while the game clock stands still and the interface does not change, only a backdrop can be moving behind
// a popup (the warping grid keeps rippling behind the continue offer), and the world is then drawn at most
// every kBackdropInterval of real time (WasFrameHeld: the output keeps the last frame meanwhile).
// OnAfterDraw evaluates visibility against the main camera's view. OnEndOfFrame writes the captures asked
// for during the frame, so a capture holds the finished frame; the runner presents after that.

#include "engine/core/Color.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Vector2.h"
#include "engine/render/CameraView.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/FrameDigest.h"
#include "engine/render/GeometryBatch.h"
#include "engine/render/ScaledCopyCache.h"
#include "engine/render/SparseCopyCache.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/TextCache.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pv
{

class Camera;
class ComponentSlot;
class DrawPoseSource;
class DrawPreparer;
class Engine;
class OverlayDrawer;
class RenderDevice;
class Renderer;
class SceneObject;

/// Converts a 0..1 colour to SDL bytes (clamped).
SDL_Color ToSdlColor(const Color& color);

/// World and interface drawing over a RenderDevice. Add with Engine::AddSystem<RenderSystem>(device); the
/// device must outlive the engine's systems.
class RenderSystem : public EngineSystem
{
public:
    /// Called with the path and whether the file was written.
    using CaptureDone = std::function<void(const std::filesystem::path& path, bool ok)>;

    /// Finds the fonts and paints the built-in sprites for the device's renderer and pixel density.
    explicit RenderSystem(RenderDevice& device);
    ~RenderSystem() override;

    // ---- resources ----------------------------------------------------------------------------------
    /// The drawing target.
    RenderDevice& GetDevice() const { return m_device; }
    /// The SDL renderer every drawing call goes to (overlays draw with it too).
    SDL_Renderer* GetSdlRenderer() const;
    /// Named sprites: built-in shapes, flags, and any a game adds.
    SpriteLibrary& GetSprites() { return *m_sprites; }
    /// Texture pixels per design pixel that art files are rasterised at.
    float ArtScale() const;
    /// The most ArtScale() gives: art drawn at a 1440 x 2560 output's density (3.2) still has more texture
    /// pixels than screen pixels.
    static constexpr float kMaxArtScale = 4.0f;
    /// Paints more shapes at the output's pixel density.
    const SpriteFactory& GetSpriteFactory() const { return *m_factory; }
    /// The font faces.
    FontLibrary& GetFonts() { return *m_fonts; }
    /// Text textures for world labels and the interface (trimmed at the end of every frame).
    TextCache& GetTextCache() { return *m_text; }
    /// Triangles of the world pass drawn together (trails, particles, rotated sprites).
    GeometryBatch& GetBatch() { return *m_batch; }
    /// Scaled copies of the sprite library's textures, kept for SDL's software renderer (trimmed at the end
    /// of every frame).
    ScaledCopyCache& GetScaledCopies() { return *m_copies; }
    /// Repeated sparse additive pictures (star fields) drawn texel by texel on SDL's software renderer.
    SparseCopyCache& GetSparseCopies() { return *m_sparse; }
    /// The engine the system is attached to.
    Engine& GetEngine() const { return *m_engine; }

    // ---- screen and camera --------------------------------------------------------------------------
    /// Output width in pixels as of this frame's draw (the device's size before the first draw).
    int GetScreenWidth() const { return m_screenWidth; }
    /// Output height in pixels as of this frame's draw.
    int GetScreenHeight() const { return m_screenHeight; }
    /// The main camera, or nullptr.
    Camera* GetMainCamera() const;
    /// The main camera's view (a 10-unit view at the origin when there is no camera).
    CameraView GetMainView() const;

    /// Whether frames are drawn (true by default). Off, a frame still prepares its renderers and works out
    /// visibility from the main camera exactly as a drawn frame does, but draws nothing: simulations run far
    /// faster than real time and behave the same.
    void SetDrawEnabled(bool enabled) { m_drawEnabled = enabled; }
    bool IsDrawEnabled() const { return m_drawEnabled; }
    /// Draws the world and the overlays now, outside the frame (a capture of a frame that was not drawn).
    void DrawNow();
    /// True when the last frame drew exactly what the one before it drew, so it was not drawn again: the
    /// output still holds it.
    bool WasFrameReused() const { return m_frameReused; }
    /// Whether a frame that repeats the last one is left undrawn; off, every frame is drawn. On by default
    /// for SDL's software renderer, whose output keeps its pixels between frames (a GPU's back buffer does
    /// not, and draws a still frame for next to nothing).
    void SetReuseStillFrames(bool reuse) { m_reuseStillFrames = reuse; }
    bool IsReusingStillFrames() const { return m_reuseStillFrames; }
    /// Frames left undrawn so far because they repeated the last one.
    std::int64_t GetReusedFrames() const { return m_reusedFrames; }
    /// True when the last frame was left undrawn because only the backdrop moved behind a still interface
    /// while the game clock stood still, and it was drawn less than kBackdropInterval ago.
    bool WasFrameHeld() const { return m_frameHeld; }
    /// Frames held so far.
    std::int64_t GetHeldFrames() const { return m_heldFrames; }
    /// Real seconds between two drawings of a moving backdrop behind a still interface on a still game.
    static constexpr double kBackdropInterval = 1.0 / 20.0;

    /// Keeps the display awake while the game runs (true) or lets it sleep as the desktop decides (false).
    void SetNeverSleep(bool neverSleep);
    /// True when SetNeverSleep(true) is in force.
    bool IsNeverSleep() const { return m_neverSleep; }

    // ---- drawing hooks --------------------------------------------------------------------------------
    /// Adds a drawer called after the world pass, in the order added. The drawer must be removed before it
    /// dies.
    void AddOverlay(OverlayDrawer& drawer);
    /// Removes a drawer (no effect when absent).
    void RemoveOverlay(OverlayDrawer& drawer);
    /// Adds a preparer called before the world of every drawn frame (and of DrawNow) is drawn, in the order
    /// added. It must be removed before it dies.
    void AddPreparer(DrawPreparer& preparer);
    /// Removes a preparer (no effect when absent).
    void RemovePreparer(DrawPreparer& preparer);
    /// Sets where interpolated poses come from (null: transforms only). The source must outlive its use.
    void SetDrawPoseSource(const DrawPoseSource* source) { m_poseSource = source; }
    /// World position and rotation (degrees) to draw an object at this frame; `slot` remembers the pose
    /// source's lookup for the object between frames.
    void GetDrawPose(const SceneObject& object, ComponentSlot& slot, Vector2& position,
                     float& rotationDegrees) const;
    /// The pose the pose source gives an object (true), or false when the object is drawn at its transform.
    bool GetSourcedPose(const SceneObject& object, ComponentSlot& slot, Vector2& position,
                        float& rotationDegrees) const;

    // ---- capture -------------------------------------------------------------------------------------
    /// Writes the finished frame as PNG at the end of this frame (a relative path is inside the data folder).
    void RequestCapture(std::filesystem::path path, CaptureDone done = {});
    /// A copy of what is drawn so far this frame (RGBA); call at the end of the frame for the finished frame.
    SurfacePtr CaptureNow() const;

    // ---- statistics ----------------------------------------------------------------------------------
    /// Renderers drawn in the last frame.
    int GetDrawnCount() const { return m_drawnCount; }
    /// Renderers of the last frame left undrawn because they lay wholly outside the main camera's view.
    int GetCulledCount() const { return m_culledCount; }
    /// SDL_RenderGeometry calls of the last frame's world pass.
    int GetGeometryCalls() const { return m_geometryCalls; }
    /// Times each frame's draw (off by default: reading the clock costs more than a frame without drawing
    /// does in a fast simulation).
    void SetTimed(bool timed) { m_timed = timed; }
    /// Performance-counter value (SDL_GetPerformanceCounter) when the last frame's draw began: the frame's
    /// update (input, physics, frame hooks, sequences, tweens) ends there. 0 unless timed.
    std::uint64_t GetDrawStartTicks() const { return m_drawStartTicks; }
    /// Performance-counter ticks the last frame spent drawing and working out visibility (what SDL draws
    /// only when the frame is presented is not in it). 0 unless timed.
    std::uint64_t GetDrawTicks() const { return m_drawTicks; }

    // ---- engine system -------------------------------------------------------------------------------
    void OnAttach(Engine& engine) override;
    void OnDraw() override;
    void OnAfterDraw() override;
    void OnObjectDeactivating(SceneObject& object) override;
    void OnEndOfFrame() override;

    // ---- registration by components (from their enable and disable hooks) ---------------------------
    /// Adds an enabled renderer of an active object to the draw list (no effect when already there).
    void Register(Renderer& renderer);
    /// Removes a renderer from the draw list (also from the list of a draw in progress).
    void Unregister(Renderer& renderer);
    /// Adds an enabled camera (the first main one is the main camera).
    void Register(Camera& camera);
    /// Removes a camera.
    void Unregister(Camera& camera);

private:
    struct Capture
    {
        std::filesystem::path path;
        CaptureDone done;
    };

    void UpdateScreenSize();
    void RunPreparers();
    void SortDrawList();
    void PrepareRenderers();
    void DrawWorldAndOverlays(FrameDigest::Pass pass);
    void DrawWorldPass();
    void DrawOverlays();
    void DrawFrame();
    /// Walks a pass without drawing into the digest; true when it repeats the last frame's.
    bool Digests(FrameDigest& digest, const std::function<void()>& draw);
    bool IsGameClockStopped() const;
    void DrawWorld(const CameraView& view);

    RenderDevice& m_device;
    Engine* m_engine = nullptr;
    std::unique_ptr<FontLibrary> m_fonts;
    std::unique_ptr<TextCache> m_text;
    std::unique_ptr<SpriteFactory> m_factory;
    std::unique_ptr<SpriteLibrary> m_sprites;
    std::unique_ptr<GeometryBatch> m_batch;
    std::unique_ptr<ScaledCopyCache> m_copies; // after the sprites: holds copies of their textures
    std::unique_ptr<SparseCopyCache> m_sparse; // after the sprites: knows their textures
    FrameDigest m_worldDigest;
    FrameDigest m_overlayDigest;

    std::vector<Renderer*> m_renderers; // enabled renderers of active objects
    std::vector<Renderer*> m_drawList;  // sorted copy, reused every frame
    std::vector<Camera*> m_cameras;
    std::vector<OverlayDrawer*> m_overlays;
    std::vector<DrawPreparer*> m_preparers;
    std::vector<Capture> m_captures;
    const DrawPoseSource* m_poseSource = nullptr;
    std::uint64_t m_nextSerial = 1;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    int m_drawnCount = 0;
    int m_culledCount = 0;
    int m_geometryCalls = 0;
    std::uint64_t m_drawStartTicks = 0;
    std::uint64_t m_drawTicks = 0;
    bool m_neverSleep = false;
    bool m_drawEnabled = true;
    bool m_timed = false;
    bool m_reuseStillFrames = true;
    bool m_frameReused = false;
    bool m_frameHeld = false;
    std::int64_t m_reusedFrames = 0;
    std::int64_t m_heldFrames = 0;
    double m_lastDrawnAt = -1.0e9; // real time of the last frame drawn
};

} // namespace pv
