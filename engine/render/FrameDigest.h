#pragma once
// What a frame drew, as a short hash per drawing call, kept to tell whether the next frame draws the same.
// Every call that puts pixels into the output goes through DrawCalls, which reports it here while a frame is
// being drawn: the texture and its tint, alpha and blend, the rectangles, the vertices, the draw colour, the
// clip rectangle. Two frames whose lists are equal put the same pixels on the screen, so a still screen (a
// lobby, a popup, a pause) need not be drawn again: the render system walks such a frame without drawing
// (a digest pass: the calls are hashed, not made) and draws it only when the list differs.
//
// A texture is known by its address; an address can come back for a new texture once the old one is
// destroyed, so every texture destroyed (SdlHandles' deleter) counts, and a frame after one compares unequal.

#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pv
{

/// The hashes of one frame's drawing calls and the previous frame's. Main thread only.
class FrameDigest
{
public:
    /// How the calls of a frame are handled.
    enum class Pass
    {
        Draw,       ///< drawn and hashed
        DigestOnly, ///< hashed, not drawn
    };

    FrameDigest();

    /// Starts a frame drawn by `renderer` (its calls into the output are the ones that count). The output's
    /// size, viewport and scale are the frame's first entry.
    void Begin(SDL_Renderer* renderer, Pass pass);
    /// Ends the frame; true when its calls were exactly the previous frame's.
    bool End();
    /// The next frame compares unequal (the screen's pixels are not known to be the last frame's).
    void Forget();
    /// True when the last frame drew what the frame before it drew: the next one may well be the same.
    bool LastWasRepeat() const { return m_lastWasRepeat; }
    /// Counts the last frame as changed (it was digested, found changed, and then drawn again).
    void MarkChanged() { m_lastWasRepeat = false; }

    /// The digest of the frame being drawn on `renderer`'s output, or null (no frame, or a render target).
    static FrameDigest* ActiveFor(SDL_Renderer* renderer);
    /// True when calls are to be made (not a digest pass).
    bool Draws() const { return m_pass == Pass::Draw; }
    /// Adds one call's hash.
    void Add(std::uint64_t hash);

    /// Counts a destroyed texture (its address may come back).
    static void NoteTextureDestroyed() { ++s_texturesDestroyed; }

    /// Hashing of call arguments.
    static std::uint64_t Mix(std::uint64_t hash, std::uint64_t value);
    static std::uint64_t MixBytes(std::uint64_t hash, const void* data, std::size_t size);
    template <class T>
    static std::uint64_t MixValue(std::uint64_t hash, const T& value)
    {
        return MixBytes(hash, &value, sizeof value);
    }

private:
    SDL_Renderer* m_renderer = nullptr;
    Pass m_pass = Pass::Draw;
    std::vector<std::uint64_t> m_previous;
    std::vector<std::uint64_t> m_current;
    std::uint64_t m_texturesDestroyedAtEnd = 0;
    bool m_differs = true;
    bool m_forgotten = true;
    bool m_lastWasRepeat = false;

    static inline FrameDigest* s_active = nullptr;
    static inline std::uint64_t s_texturesDestroyed = 0;
};

} // namespace pv
