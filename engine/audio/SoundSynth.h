#pragma once

#include "engine/audio/AudioClip.h"

#include <memory>
#include <vector>

namespace pv
{

/// Makes the engine's sounds from code: short effect clips and one seamless music loop. Every recipe is
/// deterministic (its noise comes from a fixed-seed generator), so two builds sound the same.
class SoundSynth
{
public:
    /// Names of the effect clips BuildEffects() returns, in that order.
    static const std::vector<const char*>& EffectNames();
    /// Name of the music loop.
    static constexpr const char* kMusicName = "music";

    /// Every effect clip: "click", "laser", "bounce", "brick break", "explosion", "item", "bomb", "game
    /// over", "new record", "shot", "hit", "bar hit", "enemy death", "turret", "module shot".
    static std::vector<AudioClip> BuildEffects();
    /// The music loop: 8 s at 120 beats a minute (four bars of A minor, F, C, G); its last sample leads
    /// into its first without a click.
    static AudioClip BuildMusic();

    /// Every effect clip and the music loop, built once per process and shared (clips are immutable).
    static const std::vector<std::shared_ptr<const AudioClip>>& Defaults();
    /// The effect clips of Defaults(), built once per process (apart from the music, so two threads can make
    /// the two at once).
    static const std::vector<std::shared_ptr<const AudioClip>>& DefaultEffects();
    /// The music loop of Defaults(), built once per process.
    static const std::shared_ptr<const AudioClip>& DefaultMusic();

    /// One effect by name; an empty clip (no samples) for an unknown name.
    static AudioClip BuildEffect(const char* name);
};

} // namespace pv
