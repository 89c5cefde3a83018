#pragma once
// The music manager's controller and the two sound switches. All state is class-wide: the mute flags follow
// the toggle buttons at once and every AudioPlayer reads isSoundMute before it plays. The switches are kept
// in the settings store as 32-bit integers, 1 for muted and 0 for on; any other stored value counts as muted
// and is rewritten as 1 at the next start-up.

#include "client/core/CDefine.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"
#include "engine/core/SequenceHandle.h"

#include <string>

namespace pv
{
class AudioSource;
}

class MusicController : public pv::Component
{
public:
    /// Sound effects muted.
    static inline bool isSoundMute = false;
    /// Music muted.
    static inline bool isMusicMute = false;
    /// Settings key of the sound switch.
    static inline const std::string SOUNDONOFF_KEY{CDefine::KEY_SOUND_STATUS.key};
    /// Settings key of the music switch.
    static inline const std::string MUSICONOFF_KEY{CDefine::KEY_MUSIC_STATUS.key};
    /// The music manager's own source (none until a music manager was created).
    static inline pv::Ref<pv::AudioSource> MusicManager;
    /// The controller that runs the volume restore (none until a music manager was created).
    static inline pv::Ref<MusicController> instance;
    /// Music volume at start-up, restored after a dip.
    static inline float myOriginVolume = 1.0f;

    /// Factor on the music volume while it is dipped.
    static constexpr float kDipFactor = 0.5f;
    /// Seconds of game time the dip lasts once the clock runs.
    static constexpr float kDipSeconds = 1.0f;

    /// The stored sound switch: true (muted) when the stored integer is not 0.
    static bool GetSoundEnableValue();
    /// The stored music switch: true (muted) when the stored integer is not 0.
    static bool GetMusicEnableValue();
    /// Sets isSoundMute and stores 1 (muted) or 0 under "SoundStatus".
    static void SetSoundMuteOnOff(bool enableValue);
    /// Mutes or unmutes the running music (without restarting it), sets isMusicMute and stores 1 or 0 under
    /// "MusicStatus".
    static void SetMusicMuteOnOff(bool enableValue);
    /// Only mutes or unmutes the music source.
    static void SetMusicMute(bool value);
    /// Halves the music volume, then restores it after 1 s of game time (so it stays halved while the
    /// clock stands still); a dip before the last one's restore replaces that restore. Nothing without a
    /// music manager.
    static void BGMvolumeDown();

    /// Survives scene loads, takes this object's source, reads both switches and writes them back.
    void OnCreate() override;

private:
    pv::Sequence RestoreVolume();

    pv::SequenceHandle m_restore; ///< the waiting restore of the last dip
};
