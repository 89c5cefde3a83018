/*
 * Runs the drawing part of each engine frame over a RenderDevice, from registered renderers,
 * cameras and overlays to finished pixels and PNG captures. Components register themselves; OnDraw
 * then prepares the renderers, sorts them into the draw list and draws the world followed by the
 * overlays. Two digests, one per pass, let DrawFrame leave out a frame that repeats the last or
 * hold back one where just the backdrop moves. OnAfterDraw works out visibility whether or not
 * anything was drawn, and OnEndOfFrame writes the requested captures. The draw list is shared
 * scratch space that each stage refills, and Unregister blanks entries in it so that a walk in
 * progress skips them.
 */
#include "engine/render/RenderSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawPoseSource.h"
#include "engine/render/DrawPreparer.h"
#include "engine/render/OverlayDrawer.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace pv
{

// Values are clamped before rounding, so 1.7 gives 255 and -0.2 gives 0; 0.5 becomes 127.5 and
// rounds to 128.
SDL_Color ToSdlColor(const Color& c)
{
    const auto byte = [](float v)
    { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// The order of creation follows the dependencies: the text cache uses the fonts, the sprite
// library the factory, the batch the library's white sprite, and both copy caches ask the library
// which textures it owns.
RenderSystem::RenderSystem(RenderDevice& device) : m_device(device)
{
    m_fonts = std::make_unique<FontLibrary>();
    m_text = std::make_unique<TextCache>(device.Renderer(), *m_fonts);
    m_factory = std::make_unique<SpriteFactory>(device.Renderer(), device.PixelDensity());
    m_sprites = std::make_unique<SpriteLibrary>(device.Renderer(), *m_factory);
    m_batch = std::make_unique<GeometryBatch>(device.Renderer(), m_sprites->Get("white"),
                                              [&device] { return device.SoftwareOutput(); });
    m_copies = std::make_unique<ScaledCopyCache>(device.Renderer(), device.IsSoftware(),
                                                 [sprites = m_sprites.get()](const SDL_Texture* texture)
                                                 { return sprites->Owns(texture); });
    m_sparse = std::make_unique<SparseCopyCache>(device.Renderer(), device.IsSoftware(),
                                                 [sprites = m_sprites.get()](const SDL_Texture* texture)
                                                 { return sprites->Owns(texture); });
    // Room for 1024 entries up front saves regrowing in ordinary scenes; it is not a limit.
    m_renderers.reserve(1024);
    m_drawList.reserve(1024);
    // Replaces the member's default of true, so still frames start out being reused with the
    // software renderer alone.
    m_reuseStillFrames = device.IsSoftware();
    UpdateScreenSize();
}

RenderSystem::~RenderSystem()
{
    // Components that outlive the system (engine teardown order) must not reach back into it.
    for (Renderer* renderer : m_renderers)
    {
        renderer->m_registered = false;
        renderer->m_system = nullptr;
    }
}

SDL_Renderer* RenderSystem::GetSdlRenderer() const
{
    return m_device.Renderer();
}

void RenderSystem::OnAttach(Engine& engine)
{
    m_engine = &engine;
    // The cache is set before the art folder is loaded, so that this first load can already use
    // it. Without a cache directory the loading goes ahead uncached.
    if (const std::filesystem::path cache = Paths::DefaultCacheDir(); !cache.empty())
    {
        m_sprites->SetArtCache(ArtCache(cache / "art"));
    }
    m_sprites->LoadArtFolder(engine.GetConfig().assetsDir / "art", ArtScale());
}

float RenderSystem::ArtScale() const
{
    // Twice the output's density (at least that of a 800-pixel-high output), so art stays smooth when drawn
    // larger than its design size; at most kMaxArtScale, which is sharp on the largest phone screens and
    // keeps a hostile output size (450 x 16384) from asking for pictures of tens of thousands of pixels.
    const float byHeight = static_cast<float>(m_device.Height()) / 800.0f;
    // A 450 x 800 output at density 1 gives 2. At 1440 x 2560 the height factor is 3.2, doubled
    // 6.4, and the cap brings it to 4.
    return std::min(kMaxArtScale, 2.0f * std::max({1.0f, m_device.PixelDensity(), byHeight}));
}

void RenderSystem::UpdateScreenSize()
{
    // Sizes are kept at 1 or more, so a view built from them does not get a zero width or height.
    m_screenWidth = std::max(1, m_device.Width());
    m_screenHeight = std::max(1, m_device.Height());
}

// With several main cameras, the one registered earliest wins.
Camera* RenderSystem::GetMainCamera() const
{
    for (Camera* camera : m_cameras)
    {
        if (camera->IsMain())
        {
            return camera;
        }
    }
    return nullptr;
}

CameraView RenderSystem::GetMainView() const
{
    if (const Camera* camera = GetMainCamera())
    {
        return camera->GetView();
    }
    CameraView view;
    view.screenWidth = m_screenWidth;
    view.screenHeight = m_screenHeight;
    return view;
}

void RenderSystem::SetNeverSleep(bool neverSleep)
{
    m_neverSleep = neverSleep;
    if (neverSleep)
    {
        SDL_DisableScreenSaver();
    }
    else
    {
        SDL_EnableScreenSaver();
    }
}

void RenderSystem::AddOverlay(OverlayDrawer& drawer)
{
    // Adding the same drawer twice keeps its first place in the order and does not make it draw
    // twice. The list holds plain pointers and owns nothing.
    if (std::find(m_overlays.begin(), m_overlays.end(), &drawer) == m_overlays.end())
    {
        m_overlays.push_back(&drawer);
    }
}

void RenderSystem::RemoveOverlay(OverlayDrawer& drawer)
{
    std::erase(m_overlays, &drawer);
}

void RenderSystem::AddPreparer(DrawPreparer& preparer)
{
    if (std::find(m_preparers.begin(), m_preparers.end(), &preparer) == m_preparers.end())
    {
        m_preparers.push_back(&preparer);
    }
}

void RenderSystem::RemovePreparer(DrawPreparer& preparer)
{
    std::erase(m_preparers, &preparer);
}

void RenderSystem::RunPreparers()
{
    // Index loop: a preparer may add or remove preparers.
    for (std::size_t i = 0; i < m_preparers.size(); ++i)
    {
        m_preparers[i]->PrepareFrame(*this);
    }
}

bool RenderSystem::GetSourcedPose(const SceneObject& object, ComponentSlot& slot, Vector2& position,
                                  float& rotationDegrees) const
{
    return m_poseSource != nullptr && m_poseSource->GetDrawPose(object, slot, position, rotationDegrees);
}

void RenderSystem::GetDrawPose(const SceneObject& object, ComponentSlot& slot, Vector2& position,
                               float& rotationDegrees) const
{
    // The source is asked first; without one, or when it declines the object, the transform's
    // position and rotation are used, with z left out.
    if (GetSourcedPose(object, slot, position, rotationDegrees))
    {
        return;
    }
    const Transform& t = object.GetTransform();
    const Vector3 p = t.GetPosition();
    position = {p.x, p.y};
    rotationDegrees = t.GetRotation();
}

void RenderSystem::RequestCapture(std::filesystem::path path, CaptureDone done)
{
    // The data folder is known through the engine, so a relative path requested before attaching
    // stays relative to the working directory.
    if (path.is_relative() && m_engine != nullptr)
    {
        path = m_engine->GetDataDir() / path;
    }
    m_captures.push_back({std::move(path), std::move(done)});
}

SurfacePtr RenderSystem::CaptureNow() const
{
    return m_device.ReadPixels();
}

void RenderSystem::Register(Renderer& renderer)
{
    if (renderer.m_registered)
    {
        return;
    }
    renderer.m_registered = true;
    renderer.m_system = this;
    // Each registration takes a fresh serial, so a renderer that is disabled and enabled again is
    // drawn after others with the same layer, order and depth.
    renderer.m_serial = m_nextSerial++;
    // The renderer remembers its index, which lets Unregister find it without a search.
    renderer.m_slot = m_renderers.size();
    m_renderers.push_back(&renderer);
}

void RenderSystem::Unregister(Renderer& renderer)
{
    if (!renderer.m_registered || renderer.m_system != this)
    {
        return;
    }
    const std::size_t slot = renderer.m_slot;
    // The last entry moves into the gap, so removal costs the same however long the list is:
    // taking slot 1 out of five moves the renderer from slot 4 to slot 1. This disturbs the list's
    // order, which is harmless because SortDrawList breaks ties by serial, not by position.
    // Removing the last entry just assigns it to itself.
    m_renderers[slot] = m_renderers.back();
    m_renderers[slot]->m_slot = slot;
    m_renderers.pop_back();
    renderer.m_registered = false;
    renderer.m_system = nullptr;
    // A renderer that leaves during a draw must not be drawn from the sorted copy.
    std::replace(m_drawList.begin(), m_drawList.end(), &renderer, static_cast<Renderer*>(nullptr));
}

void RenderSystem::Register(Camera& camera)
{
    if (std::find(m_cameras.begin(), m_cameras.end(), &camera) == m_cameras.end())
    {
        m_cameras.push_back(&camera);
    }
}

void RenderSystem::Unregister(Camera& camera)
{
    std::erase(m_cameras, &camera);
}

void RenderSystem::SortDrawList()
{
    m_drawList.assign(m_renderers.begin(), m_renderers.end());
    for (Renderer* renderer : m_drawList)
    {
        // The depth is read once per renderer here, so the many comparisons of the sort do not
        // each go through the transform.
        renderer->m_depth = renderer->GetTransform().GetPosition().z;
    }
    // Layer decides before order, so layer 0 with order 5 is drawn before layer 1 with order -3.
    // Greater depth is drawn earlier and so ends up behind. Serials differ between renderers,
    // which leaves no ties: std::sort is not stable, and equal entries could otherwise swap
    // between frames and make a still picture look changed.
    std::sort(m_drawList.begin(), m_drawList.end(),
              [](const Renderer* a, const Renderer* b)
              {
                  if (a->m_sortingLayer != b->m_sortingLayer)
                  {
                      return a->m_sortingLayer < b->m_sortingLayer;
                  }
                  if (a->m_sortingOrder != b->m_sortingOrder)
                  {
                      return a->m_sortingOrder < b->m_sortingOrder;
                  }
                  if (a->m_depth != b->m_depth)
                  {
                      return a->m_depth > b->m_depth;
                  }
                  return a->m_serial < b->m_serial;
              });
}

// Preparing the renderers happens even with drawing off, since it belongs to the simulation too;
// the preparers and the drawing itself are left out then.
void RenderSystem::OnDraw()
{
    m_drawStartTicks = m_timed ? SDL_GetPerformanceCounter() : 0;
    UpdateScreenSize();
    if (m_drawEnabled)
    {
        RunPreparers();
    }
    PrepareRenderers();
    m_frameReused = false;
    m_frameHeld = false;
    if (m_drawEnabled)
    {
        DrawFrame();
    }
}

void RenderSystem::DrawFrame()
{
    // With reuse switched off the request is not taken, so it stays pending until reuse is on
    // again.
    if (!m_reuseStillFrames || m_device.TakeRedrawRequest())
    {
        m_worldDigest.Forget();
        m_overlayDigest.Forget();
    }
    const double now = m_engine != nullptr ? m_engine->GetClock().GetRealTime() : 0.0;
    bool worldDigested = false;
    bool overlayDigested = false;
    // A trial walk costs time, so it is tried only after the overlays repeated themselves once.
    // While the interface keeps changing, frames go straight to drawing. The overlays are checked
    // before the world because both shortcuts below need them to be still.
    if (m_overlayDigest.LastWasRepeat())
    {
        overlayDigested = true;
        // The interface stood still: walk it without drawing first. With the world still too the frame is
        // the last one; with the game clock standing still, only the backdrop can be moving behind a
        // popup, and it is drawn at a lower rate.
        if (Digests(m_overlayDigest, [this] { DrawOverlays(); }))
        {
            // Asked before the world is walked, as the walk may change the answer. A world that
            // was moving last frame is not walked here and goes on to the hold check.
            worldDigested = m_worldDigest.LastWasRepeat();
            if (worldDigested && Digests(m_worldDigest, [this] { DrawWorldPass(); }))
            {
                m_frameReused = true;
                ++m_reusedFrames;
                return;
            }
            // The small tolerance absorbs rounding. At 60 frames a second the third frame after a
            // drawing comes at 0.05 s; if the subtraction gave a hair less, it would be held and
            // the drawing would slip to the fourth. Held frames leave m_lastDrawnAt alone, so
            // holding cannot prolong itself.
            if (IsGameClockStopped() && now - m_lastDrawnAt < kBackdropInterval - 1e-9)
            {
                m_frameHeld = true;
                ++m_heldFrames;
                return;
            }
        }
    }
    // These must be read before the drawing below, which runs both digests again and replaces the
    // results of the trial walks.
    const bool worldWasRepeat = m_worldDigest.LastWasRepeat();
    const bool overlayWasRepeat = m_overlayDigest.LastWasRepeat();
    DrawWorldAndOverlays(FrameDigest::Pass::Draw);
    // A pass found changed by its digest is drawn after it, and that drawing repeats the digest: it is still
    // a change.
    if (worldDigested && !worldWasRepeat)
    {
        m_worldDigest.MarkChanged();
    }
    if (overlayDigested && !overlayWasRepeat)
    {
        m_overlayDigest.MarkChanged();
    }
    m_lastDrawnAt = now;
}

bool RenderSystem::Digests(FrameDigest& digest, const std::function<void()>& draw)
{
    digest.Begin(m_device.Renderer(), FrameDigest::Pass::DigestOnly);
    draw();
    return digest.End();
}

bool RenderSystem::IsGameClockStopped() const
{
    // Only a scale of exactly 0 counts as stopped; slow motion at 0.01 does not. Without an engine
    // the clock counts as running, so no frame is held.
    return m_engine != nullptr && m_engine->GetClock().GetTimeScale() == 0.0f;
}

// Works with drawing switched off as well, which is why it sorts the list itself: PrepareRenderers
// skips the sort in that case. It does not call PrepareDraw on the renderers and relies on what
// the frame already prepared.
void RenderSystem::DrawNow()
{
    UpdateScreenSize();
    RunPreparers();
    SortDrawList();
    // Drawn whole, and known as what the output holds, as a frame's drawing is.
    DrawWorldAndOverlays(FrameDigest::Pass::Draw);
}

void RenderSystem::PrepareRenderers()
{
    // Preparing may enable or disable renderers, so walk a copy.
    m_drawList.assign(m_renderers.begin(), m_renderers.end());
    for (Renderer* renderer : m_drawList)
    {
        // An entry turns null when an earlier renderer's preparation unregistered it. One
        // registered meanwhile is not prepared in this walk, but the sort below copies the list
        // afresh and so includes it in the drawing.
        if (renderer != nullptr)
        {
            renderer->PrepareDraw(*this);
        }
    }
    if (m_drawEnabled)
    {
        SortDrawList(); // the order matters to drawing only
    }
}

// Each pass has its own Begin and End, so a change in the interface does not count as a change in
// the world. The world goes first because the overlays lie on top.
void RenderSystem::DrawWorldAndOverlays(FrameDigest::Pass pass)
{
    SDL_Renderer* sdl = m_device.Renderer();
    m_worldDigest.Begin(sdl, pass);
    DrawWorldPass();
    m_worldDigest.End();
    m_overlayDigest.Begin(sdl, pass);
    DrawOverlays();
    m_overlayDigest.End();
}

void RenderSystem::DrawWorldPass()
{
    const CameraView view = GetMainView();
    const Camera* camera = GetMainCamera();
    // Without a main camera the output is cleared to black and the world is still drawn, through
    // the fallback view.
    m_device.Clear(ToSdlColor(camera != nullptr ? camera->GetBackgroundColor() : Color::Black()));
    DrawWorld(view);
}

void RenderSystem::DrawOverlays()
{
    // An index and a fresh size check keep the loop valid if an overlay adds another while
    // drawing.
    for (std::size_t i = 0; i < m_overlays.size(); ++i)
    {
        m_overlays[i]->DrawOverlay(*this);
    }
}

void RenderSystem::DrawWorld(const CameraView& view)
{
    const WorldRect viewRect = view.ViewRect();
    m_drawnCount = 0;
    m_culledCount = 0;
    m_batch->ResetCounts();
    for (Renderer* renderer : m_drawList)
    {
        if (renderer == nullptr)
        {
            continue;
        }
        if (renderer->IsOutside(viewRect))
        {
            ++m_culledCount;
            continue;
        }
        // Triangles collected so far belong behind this renderer. If they were not sent out first,
        // they would be drawn later and cover it.
        if (!renderer->DrawsIntoBatch())
        {
            m_batch->Flush();
        }
        renderer->Draw(*this, view);
        ++m_drawnCount;
    }
    // Sends the last triangles before the overlays start; the call count is read afterwards so
    // that it includes this flush.
    m_batch->Flush();
    m_geometryCalls = m_batch->Calls();
}

void RenderSystem::OnAfterDraw()
{
    const WorldRect viewRect = GetMainView().ViewRect();
    // Handlers may enable, disable or add renderers; walk a copy and skip those that left.
    m_drawList.assign(m_renderers.begin(), m_renderers.end());
    for (std::size_t i = 0; i < m_drawList.size(); ++i)
    {
        Renderer* renderer = m_drawList[i];
        // A handler run by an earlier SetVisible may have removed or disabled this renderer, so
        // its state is checked at its turn and not when the copy was made.
        if (renderer == nullptr || !renderer->m_registered || !renderer->IsActiveAndEnabled())
        {
            continue;
        }
        renderer->SetVisible(renderer->GetBounds().Overlaps(viewRect));
    }
    m_drawTicks = m_timed ? SDL_GetPerformanceCounter() - m_drawStartTicks : 0;
}

void RenderSystem::OnEndOfFrame()
{
    std::vector<Capture> captures;
    captures.swap(m_captures); // a callback may ask for the next capture
    for (Capture& capture : captures)
    {
        std::error_code ec;
        if (capture.path.has_parent_path())
        {
            // The error code is not examined: if the folder could not be made, writing the file
            // fails and is reported below. A bare file name has no parent and needs no folder.
            std::filesystem::create_directories(capture.path.parent_path(), ec);
        }
        const bool ok = m_device.SavePng(capture.path.string());
        if (!ok)
        {
            Log::Error("capture: could not write " + capture.path.string());
        }
        // The callback is also called after a failure, with ok false, so the requester is not left
        // waiting. A request made without a callback holds an empty function, which would throw if
        // called.
        if (capture.done)
        {
            capture.done(capture.path, ok);
        }
    }
    m_text->Trim();
    m_copies->Trim();
}

void RenderSystem::OnObjectDeactivating(SceneObject& object)
{
    // A renderer seen until now reports becoming invisible before its object's disable hooks run.
    for (std::size_t i = 0; i < object.GetComponentCount(); ++i)
    {
        // Disabled renderers and those already invisible are passed over, so SetVisible(false)
        // marks a real change from seen to unseen.
        if (auto* renderer = dynamic_cast<Renderer*>(&object.GetComponentAt(i));
            renderer != nullptr && renderer->IsEnabled() && renderer->IsVisible())
        {
            renderer->SetVisible(false);
        }
    }
}

} // namespace pv
