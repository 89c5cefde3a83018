#pragma once

#include <cstdint>
#include <vector>

struct _SDL_GameController;
struct _SDL_Haptic;

namespace pv
{

/// What a haptic request asked for.
enum class HapticKind
{
    Vibration, ///< a full vibration
    LightTick  ///< a light selection tick
};

/// One haptic request as recorded.
struct HapticRecord
{
    HapticKind kind = HapticKind::Vibration;
    int durationMs = 0;     ///< length asked for
    bool delivered = false; ///< a device rumbled
};

/// How the haptics service starts.
struct HapticsSettings
{
    /// Touch no device (tests, headless runs); requests are recorded only.
    bool headless = false;
};

/// Vibration and a light tick through SDL: a game controller's rumble or a haptic device's rumble when one
/// is present. Every request is recorded (the last kHistory plus counts), with or without a device.
class Haptics
{
public:
    /// Entries kept in History().
    static constexpr std::size_t kHistory = 64;
    /// Length of a vibration when none is given, in milliseconds.
    static constexpr int kDefaultVibrationMs = 400;
    /// Length of a light tick, in milliseconds.
    static constexpr int kTickMs = 25;

    explicit Haptics(const HapticsSettings& settings = {});
    ~Haptics();
    Haptics(const Haptics&) = delete;
    Haptics& operator=(const Haptics&) = delete;

    /// True when a rumble device is open.
    bool HasDevice() const { return m_controller != nullptr || m_haptic != nullptr; }
    /// Looks for a rumble device again (after one was plugged in). Does nothing headless.
    void Rescan();

    /// One vibration of durationMs milliseconds (0 records the request and rumbles nothing).
    void Vibrate(int durationMs = kDefaultVibrationMs);
    /// One light selection tick.
    void LightTick();

    /// Vibrations asked for so far.
    int VibrationCount() const { return m_vibrations; }
    /// Light ticks asked for so far.
    int TickCount() const { return m_ticks; }
    /// The most recent requests, oldest first.
    std::vector<HapticRecord> History() const;

private:
    bool Rumble(float strength, int durationMs);
    void Close();
    void Record(HapticKind kind, int durationMs, bool delivered);

    bool m_headless = false;
    bool m_sdlInit = false;
    _SDL_GameController* m_controller = nullptr;
    _SDL_Haptic* m_haptic = nullptr;
    int m_vibrations = 0;
    int m_ticks = 0;
    std::vector<HapticRecord> m_history;
};

} // namespace pv
