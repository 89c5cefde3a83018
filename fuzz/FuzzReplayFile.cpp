// A replay file's text through the reader the game's --replay uses: any bytes are refused with a message or
// read, every value read lies in its range, and a replay read once is written and read back unchanged.
#include "client/runner/ReplayFile.h"
#include "engine/app/AppOptions.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
void CheckValues(const ReplayFile& replay)
{
    if (!pv::AppOptions::IsTargetSizeAllowed(replay.width, replay.height) ||
        replay.frames.size() > ReplayFile::kMaxFrames)
        std::abort();
    for (const ReplayFrame& frame : replay.frames)
    {
        if (!std::isfinite(frame.realDelta) || frame.realDelta < 0.0 ||
            frame.events.size() > ReplayFile::kMaxEventsPerFrame)
            std::abort();
        for (const ReplayFrame::Event& event : frame.events)
        {
            const SDL_Event& e = event.event;
            const bool finger =
                e.type == SDL_FINGERDOWN || e.type == SDL_FINGERUP || e.type == SDL_FINGERMOTION;
            if (finger && !event.cancel &&
                !(std::abs(e.tfinger.x) <= ReplayFile::kMaxTouchReach &&
                  std::abs(e.tfinger.y) <= ReplayFile::kMaxTouchReach))
                std::abort();
            if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) &&
                (static_cast<int>(e.key.keysym.scancode) < 0 || e.key.keysym.scancode >= SDL_NUM_SCANCODES))
                std::abort();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string error;
    const std::optional<ReplayFile> replay =
        ReplayFile::Parse(std::string(reinterpret_cast<const char*>(data), size), error);
    if (!replay)
    {
        if (error.empty() || error.size() > 400)
            std::abort(); // a refusal says why, briefly
        return 0;
    }
    CheckValues(*replay);
    const std::string text = replay->Format();
    const std::optional<ReplayFile> again = ReplayFile::Parse(text, error);
    if (!again || again->Format() != text)
        std::abort();
    return 0;
}
