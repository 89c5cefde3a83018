#pragma once
// Input state of one frame. Poll() is the frame's one input poll point: it drains SDL's event queue (when
// enabled) and the injected events, in that order, through the same handler, then settles the phases of
// the touches. Every injected event is an SDL_Event (or a cancel) fed to that handler, so tests exercise the
// exact path a window takes.
//
// Touch phases follow one rule per frame and finger: the frame a finger goes down it is Began (even if it
// also moved); a lift or cancel arriving in that same frame is carried to the next frame, so Began is
// always seen; otherwise Ended / Cancelled when it lifted, Moved when its position changed, else Stationary.
// An Ended or Cancelled touch is gone in the following frame. The mouse's left button acts as one more
// finger (kMouseFinger); mouse events SDL synthesises from touches are ignored.
//
// Screen positions are pixels from the lower-left corner of the game's picture, y up. The picture fills the
// output unless a screen area says where in the output it lies (a letterboxed window).
//
// Game controllers (Gamepads) arrive through the same events; their B button is the back key too.

#include "engine/core/Vector2.h"
#include "engine/input/Gamepads.h"

#include <SDL_events.h>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pv
{

/// Phase of a touch in the current frame.
enum class TouchPhase : std::uint8_t
{
    Began,      ///< went down this frame
    Moved,      ///< down, position changed since the last frame
    Stationary, ///< down, position unchanged
    Ended,      ///< lifted this frame (gone next frame)
    Cancelled   ///< ended by the system (focus lost, minimised) this frame
};

/// One touch as the frame sees it.
struct Touch
{
    std::int64_t fingerId = 0; ///< SDL finger id, or Input::kMouseFinger for the mouse
    Vector2 position;          ///< pixels from the lower-left corner
    Vector2 deltaPosition;     ///< change since the last frame, pixels
    TouchPhase phase = TouchPhase::Began;
};

/// Where the game's picture lies in the output, in output pixels.
struct ScreenArea
{
    int x = 0;              ///< left edge, from the output's left
    int y = 0;              ///< top edge, from the output's top
    int width = 450;        ///< the picture's width
    int height = 800;       ///< the picture's height
    int outputWidth = 450;  ///< the whole output's width
    int outputHeight = 800; ///< the whole output's height
};

/// Touches, pointer, keys, text entry and application state, refreshed once a frame by Poll().
class Input
{
public:
    /// Finger id of the mouse acting as a touch.
    static constexpr std::int64_t kMouseFinger = -1;
    /// Touches tracked at once; more fingers are ignored.
    static constexpr int kMaxTouches = 10;
    /// Keys remembered per frame.
    static constexpr int kMaxKeysPerFrame = 32;
    /// Keys tracked as held at once.
    static constexpr int kMaxHeldKeys = 16;

    Input();

    // ---- frame -------------------------------------------------------------------------------------
    /// The frame's input poll point: handles queued SDL events (when SDL polling is on) and injected
    /// events, updates touches, then calls the poll listeners. Call once per frame.
    void Poll();
    /// Whether Poll() drains SDL's queue (default true). Tests turn it off to see injected events only.
    void SetPollSdl(bool poll) { m_pollSdl = poll; }

    /// Size of the game's picture in pixels; touch and mouse positions are mapped to it. Default 450 x 800.
    /// Keeps where the picture lies in the output (SetScreenArea).
    void SetScreenSize(int width, int height);
    /// The picture's size and place in a larger output; positions over the bars around it fall outside
    /// 0..size. Without one the picture is the whole output.
    void SetScreenArea(const ScreenArea& area);
    /// Asked for the screen area when the window's size changes (the owner of the window lays it out).
    /// Empty: the picture becomes the whole new output.
    void SetScreenAreaSource(std::function<ScreenArea()> source) { m_areaSource = std::move(source); }
    /// Output width in pixels.
    int ScreenWidth() const { return m_screenWidth; }
    /// Output height in pixels.
    int ScreenHeight() const { return m_screenHeight; }

    // ---- touches as the game sees them (touches taken by the interface are left out) ----------------
    /// Touches down or ending this frame, first touch first (at most 1 with multi-touch off).
    int TouchCount() const { return m_gameCount; }
    /// Touch i (0 = the first touch) of the game view; index must be < TouchCount().
    const Touch& GetTouch(int index) const;
    /// The pointer: the first touch's position, else the mouse's last position. Pixels, lower-left origin.
    Vector2 PointerPosition() const;
    /// Mouse wheel movement this frame, in notches: positive away from the user (scroll up).
    float WheelThisFrame() const { return m_wheel; }
    /// The first touch (or the mouse) went down this frame, outside the interface.
    bool PointerPressedThisFrame() const;
    /// The first touch (or the mouse) lifted this frame, outside the interface.
    bool PointerReleasedThisFrame() const;

    // ---- every touch, for the interface --------------------------------------------------------------
    /// Touches down or ending this frame, first first, including those the interface took.
    int RawTouchCount() const { return m_rawCount; }
    /// Raw touch i; index must be < RawTouchCount().
    const Touch& GetRawTouch(int index) const;
    /// True when the interface has taken raw touch i (it landed on an element that takes touches).
    bool IsRawTouchClaimed(int index) const;
    /// Hides raw touch i from the game for the rest of its life; called by the interface in its poll
    /// listener when a touch begins on an element that takes touches.
    void ClaimRawTouch(int index);
    /// True when any touch this frame was taken by the interface.
    bool IsAnyTouchClaimed() const;

    /// Only the first finger counts when off (default on).
    void SetMultiTouchEnabled(bool enabled) { m_multiTouch = enabled; }
    bool IsMultiTouchEnabled() const { return m_multiTouch; }

    // ---- keys and text -------------------------------------------------------------------------------
    /// The back key (Escape, the Android back key, or a game controller's B) went down this frame.
    bool BackPressedThisFrame() const { return m_back; }
    /// A cover over every screen (a platform's own overlay) takes the back key while it shows: it holds the
    /// key (HoldBack(true) once when it shows, HoldBack(false) when it goes); the screens below it read
    /// ScreenBackPressed, false through every frame that began with a cover held, also the one it closes in.
    void HoldBack(bool hold);
    /// The back key went down this frame and no cover holds it: the key for the game's own screens.
    bool ScreenBackPressed() const { return m_back && m_backHolds == 0 && !m_backHeldAtPoll; }
    /// The key went down (or repeated) this frame.
    bool KeyPressedThisFrame(SDL_Keycode key) const;
    /// True while the key is held (from its press to its release; every key is released when the
    /// application pauses).
    bool IsKeyDown(SDL_Keycode key) const;
    /// Keys that went down (or repeated) this frame, in order.
    std::span<const SDL_Keycode> KeysThisFrame() const
    {
        return {m_keys.data(), static_cast<std::size_t>(m_keyCount)};
    }
    /// Starts SDL text entry (on-screen keyboard where there is one); text arrives in TextThisFrame().
    void StartTextInput();
    /// Stops SDL text entry.
    void StopTextInput();
    /// True between StartTextInput and StopTextInput.
    bool IsTextInputActive() const { return m_textInput; }
    /// UTF-8 text typed this frame.
    std::string_view TextThisFrame() const { return m_text; }
    /// The input method's text being composed (not yet committed), UTF-8.
    std::string_view CompositionText() const { return m_composition; }

    // ---- game controllers ----------------------------------------------------------------------------
    /// Connected game controllers, their buttons and left stick.
    const Gamepads& GetGamepads() const { return m_gamepads; }

    // ---- application -----------------------------------------------------------------------------------
    /// True while the window has lost focus, is minimised or the app is in the background.
    bool IsApplicationPaused() const { return m_paused; }
    /// Called with true when the application pauses and false when it resumes (after touches are
    /// cancelled). Returns an id for RemoveListener.
    int AddPauseListener(std::function<void(bool)> listener);
    /// A quit was asked for (window closed, SIGINT, app terminating).
    bool QuitRequested() const { return m_quit; }
    /// Forgets a quit request.
    void ClearQuitRequest() { m_quit = false; }

    // ---- listeners -----------------------------------------------------------------------------------
    /// Sees every event Poll() handles (real and injected), before Input does. Returns an id for removal.
    int AddEventListener(std::function<void(const SDL_Event&)> listener);
    /// Called at the end of every Poll(), after touches are settled (the interface hit-tests here).
    int AddPollListener(std::function<void(Input&)> listener);
    /// Sees every new event of a poll in order (from SDL or injected; `cancel` marks a touch cancel of
    /// event.tfinger.fingerId) before any is handled; events carried over from the last frame are not shown
    /// again. Mouse positions are given in output pixels (window 0), so a recording replays at any window
    /// size. For recording a replay. Returns an id for RemoveListener.
    int AddRecordListener(std::function<void(const SDL_Event&, bool cancel)> listener);
    /// Removes a listener by id. Listeners may be added and removed from inside a listener: an added one
    /// first runs at the next poll, a removed one is not called again.
    void RemoveListener(int id);

    // ---- injection (handled at the next Poll(), like SDL's events) -----------------------------------
    /// A finger goes down at a pixel position (lower-left origin).
    void InjectTouchDown(Vector2 position, std::int64_t fingerId = 0);
    /// A finger moves.
    void InjectTouchMove(Vector2 position, std::int64_t fingerId = 0);
    /// A finger lifts.
    void InjectTouchUp(Vector2 position, std::int64_t fingerId = 0);
    /// The system cancels a finger.
    void InjectTouchCancel(std::int64_t fingerId = 0);
    /// The left mouse button goes down / the mouse moves / the button goes up, pixels, lower-left origin.
    void InjectMouseDown(Vector2 position);
    void InjectMouseMove(Vector2 position);
    void InjectMouseUp(Vector2 position);
    /// The mouse wheel turns by notches (positive: away from the user).
    void InjectWheel(float notches);
    /// A key goes down and up.
    void InjectKey(SDL_Keycode key);
    /// A key goes down and stays held until InjectKeyUp.
    void InjectKeyDown(SDL_Keycode key);
    /// A held key is released.
    void InjectKeyUp(SDL_Keycode key);
    /// The back key (Escape).
    void InjectBack() { InjectKey(SDLK_ESCAPE); }
    /// Typed UTF-8 text (split into SDL-sized pieces on character boundaries).
    void InjectText(std::string_view text);
    /// The window gains (true) or loses (false) focus.
    void InjectFocus(bool focused);
    /// The window is minimised (true) or restored (false).
    void InjectMinimised(bool minimised);
    /// A quit request.
    void InjectQuit();
    /// Any SDL event.
    void InjectEvent(const SDL_Event& event);
    /// An event as a record listener saw it (a replay). A key event whose scancode SDL does not know is
    /// dropped with a log line; false then.
    bool InjectRecorded(const SDL_Event& event, bool cancel);
    /// A key's scancode as the integer it holds, whatever it holds.
    static int ScancodeValue(const SDL_Keysym& key);

private:
    struct Slot
    {
        bool used = false;
        std::int64_t id = 0;
        Touch touch;
        Vector2 previous;
        std::uint64_t order = 0; // when it went down
        bool beganNow = false;
        bool endedNow = false;
        bool claimed = false;
    };
    struct Pending
    {
        SDL_Event event{};
        bool cancel = false; // a cancel of event.tfinger.fingerId
    };
    enum class PointerOp : std::uint8_t
    {
        Down,
        Move,
        Up,
        Cancel
    };
    struct Listener
    {
        int id = 0;
        bool removed = false;
        std::function<void(const SDL_Event&)> onEvent;
        std::function<void(Input&)> onPoll;
        std::function<void(bool)> onPause;
        std::function<void(const SDL_Event&, bool)> onRecord;
    };

    void BeginFrame();
    int AddListener(Listener listener);
    void FlushListenerChanges();
    void Handle(const Pending& pending);
    void ShowRecordListeners(std::size_t firstNew);
    SDL_Event InOutputPixels(const SDL_Event& event) const;
    void HandleWindowEvent(const SDL_WindowEvent& event);
    void HandleKey(const SDL_KeyboardEvent& event);
    void ReleaseKey(SDL_Keycode key);
    /// False when the operation must wait for the next frame.
    bool ApplyPointer(PointerOp op, std::int64_t id, Vector2 position);
    void CancelAll();
    void SetPauseState(bool focused, bool minimised, bool background);
    void SettlePhases();
    void RebuildGameView();
    Slot* FindSlot(std::int64_t id);
    Vector2 FingerToPixels(float x, float y) const;
    Vector2 PixelsToFinger(Vector2 position) const;
    Vector2 MouseToPixels(std::uint32_t windowId, int x, int y) const;
    void Queue(const SDL_Event& event, bool cancel = false);

    bool m_pollSdl = true;
    int m_screenWidth = 450;
    int m_screenHeight = 800;
    ScreenArea m_area; // x, y and the output size; the picture's size is m_screenWidth x m_screenHeight
    bool m_hasArea = false;
    std::function<ScreenArea()> m_areaSource;
    bool m_multiTouch = true;
    Gamepads m_gamepads;

    std::array<Slot, kMaxTouches> m_slots{};
    std::array<Touch, kMaxTouches> m_raw{};
    std::array<bool, kMaxTouches> m_rawClaimed{};
    std::array<int, kMaxTouches> m_rawSlot{};
    std::array<Touch, kMaxTouches> m_game{};
    int m_rawCount = 0;
    int m_gameCount = 0;
    std::uint64_t m_downCounter = 0;
    Vector2 m_mousePosition;
    float m_wheel = 0.0f;
    bool m_mouseDown = false;

    std::vector<Pending> m_injected;
    std::vector<Pending> m_deferred;
    std::vector<Pending> m_work;

    std::array<SDL_Keycode, kMaxKeysPerFrame> m_keys{};
    int m_keyCount = 0;
    std::array<SDL_Keycode, kMaxHeldKeys> m_held{};
    int m_heldCount = 0;
    bool m_back = false;
    int m_backHolds = 0;
    bool m_backHeldAtPoll = false;
    bool m_textInput = false;
    std::string m_text;
    std::string m_composition;

    bool m_focused = true;
    bool m_minimised = false;
    bool m_background = false;
    bool m_paused = false;
    bool m_quit = false;
    std::array<bool, 8> m_pauseChanges{}; // pause transitions of this poll, in order
    int m_pauseChangeCount = 0;

    std::vector<Listener> m_listeners;
    std::vector<Listener> m_addedListeners; // added while listeners run
    int m_dispatching = 0;
    int m_nextListenerId = 1;
};

} // namespace pv
