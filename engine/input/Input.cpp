/*
 * Gathers SDL and injected events once per Poll and turns them into the frame's touches, keys,
 * text, wheel and pause state. Handle routes each event; the left mouse button shares the touch
 * slots with the fingers, and a pointer event that would hide a phase from the frame can wait for
 * the next poll. SettlePhases then derives phases and movement and fills a raw list and a game
 * list without claimed touches. Positions are picture pixels with y up, so SDL's top-down
 * coordinates are flipped. Listeners run inside Poll, and changes to their list wait until it
 * ends.
 */
#include "engine/input/Input.h"

#include "engine/core/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pv
{

namespace
{

/// Length of the longest prefix of text, at most limit bytes, that ends on a UTF-8 character boundary.
std::size_t Utf8Prefix(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
    {
        return text.size();
    }
    std::size_t cut = limit;
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back to the byte that
    // starts it. With limit 31 and a three-byte character starting at byte 30, the result is 30.
    // Reading text[cut] is in range because text is longer than limit here.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
    {
        --cut;
    }
    return cut;
}

} // namespace

Input::Input()
{
    // Reserved up front so that ordinary frames need no allocation; the buffers still grow when a
    // frame brings more.
    m_injected.reserve(64);
    m_deferred.reserve(16);
    m_work.reserve(64);
    m_text.reserve(256);
    m_composition.reserve(64);
}

void Input::SetScreenSize(int width, int height)
{
    // At least 1 in each direction, because the conversions to finger coordinates divide by these
    // sizes.
    m_screenWidth = std::max(1, width);
    m_screenHeight = std::max(1, height);
}

void Input::SetScreenArea(const ScreenArea& area)
{
    // The screen size becomes that of the picture, while m_area keeps the picture's offset and the
    // size of the whole output around it. The output size is divided by as well, hence its own
    // lower limit of 1.
    SetScreenSize(area.width, area.height);
    m_area = area;
    m_area.outputWidth = std::max(1, area.outputWidth);
    m_area.outputHeight = std::max(1, area.outputHeight);
    m_hasArea = true;
}

// ---- frame ------------------------------------------------------------------------------------------

void Input::Poll()
{
    // Has to come before any event is handled: it frees the touches that ended last frame and
    // clears beganNow, which lets the events put off last time go through now.
    BeginFrame();
    // Events carried over from the last frame come first, then SDL's, then injected ones.
    m_work.swap(m_deferred);
    m_deferred.clear();
    // Events before this index were carried over. Record listeners already saw those that arrived
    // last poll, and cancels made by CancelAll come back by themselves when the event behind them
    // is replayed, so only the rest is shown to them.
    const std::size_t firstNew = m_work.size();
    if (m_pollSdl && SDL_WasInit(SDL_INIT_EVENTS) != 0)
    {
        Pending pending;
        while (SDL_PollEvent(&pending.event) != 0)
        {
            m_work.push_back(pending);
        }
    }
    m_work.insert(m_work.end(), m_injected.begin(), m_injected.end());
    // Emptied before any listener runs, so an event injected by a listener waits for the next poll
    // instead of growing m_work during the loop over it.
    m_injected.clear();

    m_pauseChangeCount = 0;
    ++m_dispatching;
    ShowRecordListeners(firstNew);
    for (const Pending& pending : m_work)
    {
        // A cancel is marked by its flag and has no meaningful event type, so event listeners are
        // not shown it.
        if (!pending.cancel)
        {
            for (const Listener& listener : m_listeners)
            {
                if (listener.onEvent && !listener.removed)
                {
                    listener.onEvent(pending.event);
                }
            }
        }
        Handle(pending);
    }
    m_work.clear();
    SettlePhases();

    // Pause listeners run after SettlePhases, so they already find the touches that the pause
    // cancelled in their final phase. The changes are reported in the order they happened.
    for (int i = 0; i < m_pauseChangeCount; ++i)
    {
        for (const Listener& listener : m_listeners)
        {
            if (listener.onPause && !listener.removed)
            {
                listener.onPause(m_pauseChanges[static_cast<std::size_t>(i)]);
            }
        }
    }
    // Poll listeners come last and see the finished frame; a touch they claim is gone from the
    // game list once Poll returns.
    for (const Listener& listener : m_listeners)
    {
        if (listener.onPoll && !listener.removed)
        {
            listener.onPoll(*this);
        }
    }
    --m_dispatching;
    FlushListenerChanges();
}

// Does nothing while listeners are running, since erasing or appending could move or destroy the
// function being called. Removed entries go first, then the waiting ones join at the end in the
// order they were added.
void Input::FlushListenerChanges()
{
    if (m_dispatching > 0)
    {
        return;
    }
    std::erase_if(m_listeners, [](const Listener& l) { return l.removed; });
    for (Listener& added : m_addedListeners)
    {
        m_listeners.push_back(std::move(added));
    }
    m_addedListeners.clear();
}

void Input::BeginFrame()
{
    for (Slot& slot : m_slots)
    {
        // An ended touch stays readable for the whole frame in which it ended; its slot is freed
        // only here, and its claim goes with it.
        if (slot.used && slot.endedNow)
        {
            slot = Slot{};
            continue;
        }
        slot.beganNow = false;
        // The baseline for this frame's movement: SettlePhases subtracts it from wherever the
        // frame's events leave the touch.
        slot.previous = slot.touch.position;
    }
    m_keyCount = 0;
    m_back = false;
    // A copy for the whole frame, so a hold taken or let go after this point shows in it only from
    // the next poll. The composition is not cleared here, because it lasts until the next editing
    // event or StopTextInput.
    m_backHeldAtPoll = m_backHolds > 0;
    m_wheel = 0.0f;
    m_text.clear();
    m_gamepads.BeginFrame();
}

void Input::HoldBack(bool hold)
{
    // Holds are counted, so two holders must both let go; surplus releases stop at 0 and cannot
    // cancel a later hold.
    m_backHolds = std::max(0, m_backHolds + (hold ? 1 : -1));
}

void Input::ShowRecordListeners(std::size_t firstNew)
{
    for (std::size_t i = firstNew; i < m_work.size(); ++i)
    {
        for (const Listener& listener : m_listeners)
        {
            if (listener.onRecord && !listener.removed)
            {
                listener.onRecord(InOutputPixels(m_work[i].event), m_work[i].cancel);
            }
        }
    }
}

// Rewrites pointer positions so that a recording depends neither on the window's size nor on the
// picture's place in it. Other events are copied unchanged.
SDL_Event Input::InOutputPixels(const SDL_Event& event) const
{
    SDL_Event out = event;
    const auto convert = [this](std::uint32_t& windowId, Sint32& x, Sint32& y)
    {
        const Vector2 p = MouseToPixels(windowId, x, y);
        // Window 0 tells MouseToPixels that the position is in picture pixels already, so a replay
        // does not scale it twice. In a 640 by 360 window with a 1280 by 720 output, the point
        // (100, 50) becomes (200, 620) with y up and is stored top-down as (200, 100).
        windowId = 0;
        x = static_cast<Sint32>(std::lround(p.x));
        y = static_cast<Sint32>(std::lround(static_cast<float>(m_screenHeight) - p.y));
    };
    switch (event.type)
    {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        convert(out.button.windowID, out.button.x, out.button.y);
        break;
    case SDL_MOUSEMOTION:
        convert(out.motion.windowID, out.motion.x, out.motion.y);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        // Without an area, finger coordinates are already fractions of the picture and need no
        // change.
        if (m_hasArea)
        {
            // As a finger on the picture alone, so that a recording replays at the picture's size.
            const Vector2 p = FingerToPixels(event.tfinger.x, event.tfinger.y);
            out.tfinger.x = p.x / static_cast<float>(m_screenWidth);
            out.tfinger.y = 1.0f - p.y / static_cast<float>(m_screenHeight);
        }
        break;
    default:
        break;
    }
    return out;
}

void Input::Handle(const Pending& pending)
{
    const SDL_Event& e = pending.event;
    if (pending.cancel)
    {
        ApplyPointer(PointerOp::Cancel, e.tfinger.fingerId, {});
        return;
    }
    switch (e.type)
    {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID)
        {
            break; // synthesised from the mouse, which is handled as itself
        }
        const PointerOp op = e.type == SDL_FINGERDOWN ? PointerOp::Down
                             : e.type == SDL_FINGERUP ? PointerOp::Up
                                                      : PointerOp::Move;
        // A false result means that the event came too early for this frame; it is kept whole and
        // tried again at the next poll.
        if (!ApplyPointer(op, e.tfinger.fingerId, FingerToPixels(e.tfinger.x, e.tfinger.y)))
        {
            m_deferred.push_back(pending);
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        // Mouse events that SDL makes from touches are skipped, as the finger events already cover
        // them. Only the left button acts as a pointer.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
        {
            break;
        }
        m_mousePosition = MouseToPixels(e.button.windowID, e.button.x, e.button.y);
        const PointerOp op = e.type == SDL_MOUSEBUTTONDOWN ? PointerOp::Down : PointerOp::Up;
        if (!ApplyPointer(op, kMouseFinger, m_mousePosition))
        {
            m_deferred.push_back(pending);
        }
        else
        {
            // Changed only once the press or lift has been applied, so the flag stays in step with
            // the touch while an event waits.
            m_mouseDown = op == PointerOp::Down;
        }
        break;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID)
        {
            break;
        }
        m_mousePosition = MouseToPixels(e.motion.windowID, e.motion.x, e.motion.y);
        // Without a button down, motion only updates the hover position and creates no touch.
        if (m_mouseDown)
        {
            ApplyPointer(PointerOp::Move, kMouseFinger, m_mousePosition);
        }
        break;
    case SDL_MOUSEWHEEL:
        if (e.wheel.which != SDL_TOUCH_MOUSEID)
        {
            // The precise value keeps fractions of a notch; the whole number is used when it is 0.
            // A flipped direction is negated, so the sign means the same on every system.
            const float notches = e.wheel.preciseY != 0.0f ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
            m_wheel += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches;
        }
        break;
    case SDL_KEYDOWN:
        HandleKey(e.key);
        break;
    case SDL_KEYUP:
        ReleaseKey(e.key.keysym.sym);
        break;
    case SDL_TEXTINPUT:
        if (m_textInput)
        {
            // The length is bounded by the array, so text that fills it without a terminating zero
            // is not read past its end.
            m_text.append(e.text.text, strnlen(e.text.text, sizeof(e.text.text)));
        }
        break;
    case SDL_TEXTEDITING:
        m_composition.assign(e.edit.text, strnlen(e.edit.text, sizeof(e.edit.text)));
        break;
    case SDL_WINDOWEVENT:
        HandleWindowEvent(e.window);
        break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
        // SDL sends both a will and a did event for each change; the second finds the state
        // unchanged and reports nothing.
        SetPauseState(m_focused, m_minimised, true);
        break;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
        SetPauseState(m_focused, m_minimised, false);
        break;
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
        m_quit = true;
        break;
    default:
        // Handle stands first in the condition because it must see each controller event, not just
        // presses. B doubles as the back button.
        if (m_gamepads.Handle(e) && e.type == SDL_CONTROLLERBUTTONDOWN &&
            e.cbutton.button == SDL_CONTROLLER_BUTTON_B)
        {
            m_back = true;
        }
        break;
    }
}

void Input::HandleWindowEvent(const SDL_WindowEvent& event)
{
    switch (event.event)
    {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Each window event changes one of the three pause causes and passes the other two on as
        // they are, so a window restored without focus stays paused.
        SetPauseState(false, m_minimised, m_background);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        SetPauseState(true, m_minimised, m_background);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        SetPauseState(m_focused, true, m_background);
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        SetPauseState(m_focused, false, m_background);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    {
        SDL_Window* window = SDL_GetWindowFromID(event.windowID);
        SDL_Renderer* renderer = window != nullptr ? SDL_GetRenderer(window) : nullptr;
        int w = event.data1;
        int h = event.data2;
        if (renderer != nullptr)
        {
            // The renderer's output is measured in pixels and can be larger than the window's size
            // in points on a high-density display; the event's own numbers serve when there is no
            // renderer.
            SDL_GetRendererOutputSize(renderer, &w, &h);
        }
        if (m_areaSource)
        {
            SetScreenArea(m_areaSource());
        }
        else
        {
            SetScreenSize(w, h);
            m_hasArea = false;
        }
        break;
    }
    default:
        break;
    }
}

int Input::ScancodeValue(const SDL_Keysym& key)
{
    // Read as the integer it holds: loading a value SDL does not know as an SDL_Scancode is undefined.
    int value = 0;
    // The copy below is only right while both types have the same size.
    static_assert(sizeof(value) == sizeof(key.scancode));
    std::memcpy(&value, &key.scancode, sizeof(value));
    return value;
}

bool Input::InjectRecorded(const SDL_Event& event, bool cancel)
{
    const bool key = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP;
    // Recorded keys are checked before they are queued: a scancode must lie from 0 to
    // SDL_NUM_SCANCODES - 1. Cancels skip the check, since only their finger id is used.
    if (!cancel && key)
    {
        const int scancode = ScancodeValue(event.key.keysym);
        if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
        {
            Log::Warning("input: a recorded key with scancode " + std::to_string(scancode) + " is dropped");
            return false;
        }
    }
    Queue(event, cancel);
    return true;
}

void Input::HandleKey(const SDL_KeyboardEvent& event)
{
    // A repeat finds its key already held and adds no second entry, so one release is enough to
    // remove it. Keys beyond kMaxHeldKeys are not tracked as held.
    if (!IsKeyDown(event.keysym.sym) && m_heldCount < kMaxHeldKeys)
    {
        m_held[static_cast<std::size_t>(m_heldCount++)] = event.keysym.sym;
    }
    // Repeats are listed here too, so KeyPressedThisFrame is also true when a held key repeats.
    // Back, below, ignores repeats and fires once for each press.
    if (m_keyCount < kMaxKeysPerFrame)
    {
        m_keys[static_cast<std::size_t>(m_keyCount++)] = event.keysym.sym;
    }
    const bool backKey = event.keysym.sym == SDLK_ESCAPE || event.keysym.sym == SDLK_AC_BACK ||
                         ScancodeValue(event.keysym) == SDL_SCANCODE_AC_BACK;
    if (backKey && event.repeat == 0)
    {
        m_back = true;
    }
}

void Input::SetPauseState(bool focused, bool minimised, bool background)
{
    m_focused = focused;
    m_minimised = minimised;
    m_background = background;
    // One cause is enough to pause, and all three must clear to resume. Losing focus and then
    // minimising is therefore a single change.
    const bool paused = !focused || minimised || background;
    if (paused == m_paused)
    {
        return;
    }
    if (paused)
    {
        CancelAll();
        m_heldCount = 0; // a key released while the window has no focus sends no release
        m_gamepads.ReleaseAll();
    }
    m_paused = paused;
    // Kept for Poll, which tells the listeners after the events are done. Focus lost and regained
    // in one poll is noted as two changes, as far as the array has room.
    if (m_pauseChangeCount < static_cast<int>(m_pauseChanges.size()))
    {
        m_pauseChanges[static_cast<std::size_t>(m_pauseChangeCount++)] = paused;
    }
}

// ---- touches ----------------------------------------------------------------------------------------

Input::Slot* Input::FindSlot(std::int64_t id)
{
    for (Slot& slot : m_slots)
    {
        if (slot.used && slot.id == id)
        {
            return &slot;
        }
    }
    return nullptr;
}

// Applies one pointer step to the touch with this id. False asks the caller to try again next
// frame; true means done, which includes steps that are deliberately ignored. A press and lift in
// one poll shows this: frame 1 reports Began and puts the lift off, frame 2 reports Ended, and the
// slot is free in frame 3.
bool Input::ApplyPointer(PointerOp op, std::int64_t id, Vector2 position)
{
    Slot* slot = FindSlot(id);
    switch (op)
    {
    case PointerOp::Down:
    {
        if (slot != nullptr)
        {
            if (slot->endedNow)
            {
                return false; // lifted this frame: the new touch begins next frame
            }
            slot->touch.position = position; // the lift was missed: keep the touch, moved
            return true;
        }
        if (!m_multiTouch)
        {
            const bool held = std::any_of(m_slots.begin(), m_slots.end(),
                                          [](const Slot& s) { return s.used && !s.endedNow; });
            const bool ending = std::any_of(m_slots.begin(), m_slots.end(),
                                            [](const Slot& s) { return s.used && s.endedNow; });
            if (held)
            {
                return true; // only the first finger counts
            }
            if (ending)
            {
                return false; // the first finger lifts this frame: this one takes over next frame
            }
        }
        const auto freeSlot =
            std::find_if(m_slots.begin(), m_slots.end(), [](const Slot& s) { return !s.used; });
        // With every slot taken the touch is dropped for good; its later moves and lift find no
        // slot and do nothing.
        if (freeSlot == m_slots.end())
        {
            return true;
        }
        *freeSlot = Slot{};
        freeSlot->used = true;
        freeSlot->id = id;
        freeSlot->touch.fingerId = id;
        freeSlot->touch.position = position;
        freeSlot->previous = position;
        // Slots are reused in any order, so this rising number is what lets SettlePhases list the
        // oldest touch first.
        freeSlot->order = ++m_downCounter;
        freeSlot->beganNow = true;
        return true;
    }
    case PointerOp::Move:
        if (slot != nullptr && !slot->endedNow)
        {
            slot->touch.position = position;
        }
        return true;
    case PointerOp::Up:
    case PointerOp::Cancel:
        if (slot == nullptr || slot->endedNow)
        {
            return true;
        }
        if (slot->beganNow)
        {
            return false; // Began must be seen for one frame first
        }
        // A lift carries a final position that still counts as movement; a cancel has none, so the
        // touch stays where it was.
        if (op == PointerOp::Up)
        {
            slot->touch.position = position;
        }
        slot->endedNow = true;
        slot->touch.phase = op == PointerOp::Up ? TouchPhase::Ended : TouchPhase::Cancelled;
        return true;
    }
    return true;
}

void Input::CancelAll()
{
    for (Slot& slot : m_slots)
    {
        if (!slot.used || slot.endedNow)
        {
            continue;
        }
        // A touch that began in this poll has not been shown yet, so its cancel is queued for the
        // next one. The flag and the finger id are all that Handle reads from it.
        if (slot.beganNow)
        {
            Pending pending;
            pending.cancel = true;
            pending.event.tfinger.fingerId = slot.id;
            m_deferred.push_back(pending);
            continue;
        }
        slot.endedNow = true;
        slot.touch.phase = TouchPhase::Cancelled;
    }
    // Motion with the button still physically held must not drive a pointer any more; the next
    // applied press sets it again.
    m_mouseDown = false;
}

void Input::SettlePhases()
{
    m_rawCount = 0;
    for (int i = 0; i < kMaxTouches; ++i)
    {
        Slot& slot = m_slots[static_cast<std::size_t>(i)];
        if (!slot.used)
        {
            continue;
        }
        // Began wins over movement: a touch that goes down and moves in the same poll is reported
        // at its last position with no delta. Ended and Cancelled were set earlier and are left
        // alone.
        if (slot.beganNow)
        {
            slot.touch.phase = TouchPhase::Began;
        }
        else if (!slot.endedNow)
        {
            slot.touch.phase =
                slot.touch.position == slot.previous ? TouchPhase::Stationary : TouchPhase::Moved;
        }
        // A touch that went from (100, 100) to (110, 95) gets (10, -5), however many motion events
        // lay between. An ended touch keeps its last delta too.
        slot.touch.deltaPosition = slot.beganNow ? Vector2{} : slot.touch.position - slot.previous;
        // Maps the list entry back to its slot, which ClaimRawTouch needs to make a claim last.
        m_rawSlot[static_cast<std::size_t>(m_rawCount++)] = i;
    }
    // First touch first: order of going down.
    std::sort(
        m_rawSlot.begin(), m_rawSlot.begin() + m_rawCount,
        [this](int a, int b)
        { return m_slots[static_cast<std::size_t>(a)].order < m_slots[static_cast<std::size_t>(b)].order; });
    for (int i = 0; i < m_rawCount; ++i)
    {
        const Slot& slot = m_slots[static_cast<std::size_t>(m_rawSlot[static_cast<std::size_t>(i)])];
        m_raw[static_cast<std::size_t>(i)] = slot.touch;
        m_rawClaimed[static_cast<std::size_t>(i)] = slot.claimed;
    }
    RebuildGameView();
}

// Copies the unclaimed touches in raw order, so index 0 is the oldest touch that the game may use.
// Runs again after each claim.
void Input::RebuildGameView()
{
    m_gameCount = 0;
    for (int i = 0; i < m_rawCount; ++i)
    {
        if (!m_rawClaimed[static_cast<std::size_t>(i)])
        {
            m_game[static_cast<std::size_t>(m_gameCount++)] = m_raw[static_cast<std::size_t>(i)];
        }
    }
}

const Touch& Input::GetTouch(int index) const
{
    // The index must be below the count. Where the assertion is compiled out, the clamp only keeps
    // the read inside the array.
    SDL_assert(index >= 0 && index < m_gameCount);
    return m_game[static_cast<std::size_t>(std::clamp(index, 0, kMaxTouches - 1))];
}

const Touch& Input::GetRawTouch(int index) const
{
    SDL_assert(index >= 0 && index < m_rawCount);
    return m_raw[static_cast<std::size_t>(std::clamp(index, 0, kMaxTouches - 1))];
}

bool Input::IsRawTouchClaimed(int index) const
{
    return index >= 0 && index < m_rawCount && m_rawClaimed[static_cast<std::size_t>(index)];
}

void Input::ClaimRawTouch(int index)
{
    if (index < 0 || index >= m_rawCount)
    {
        return;
    }
    // The claim is written twice: here for the current frame, and in the slot so that it holds
    // until the touch is gone.
    m_rawClaimed[static_cast<std::size_t>(index)] = true;
    m_slots[static_cast<std::size_t>(m_rawSlot[static_cast<std::size_t>(index)])].claimed = true;
    RebuildGameView();
}

bool Input::IsAnyTouchClaimed() const
{
    return std::any_of(m_rawClaimed.begin(), m_rawClaimed.begin() + m_rawCount, [](bool c) { return c; });
}

Vector2 Input::PointerPosition() const
{
    // Claimed touches count here too, unlike in the pressed and released checks below. With no
    // touch, the last mouse position is used.
    if (m_rawCount > 0)
    {
        return m_raw[0].position;
    }
    return m_mousePosition;
}

bool Input::PointerPressedThisFrame() const
{
    // Only the oldest unclaimed touch is looked at, so a second finger going down while the first
    // is held is not a press.
    return m_gameCount > 0 && m_game[0].phase == TouchPhase::Began;
}

bool Input::PointerReleasedThisFrame() const
{
    return m_gameCount > 0 &&
           (m_game[0].phase == TouchPhase::Ended || m_game[0].phase == TouchPhase::Cancelled);
}

Vector2 Input::FingerToPixels(float x, float y) const
{
    if (!m_hasArea)
    {
        return {x * static_cast<float>(m_screenWidth), (1.0f - y) * static_cast<float>(m_screenHeight)};
    }
    // Finger coordinates are fractions of the whole output. With a 1920 by 1080 output and a
    // picture 1080 high starting at x = 240, y = 0, the finger (0.5, 0.25) gives x = 960 - 240 =
    // 720 and y = 1080 - 270 = 810. Points beside the picture are not clamped.
    const float fromTop = y * static_cast<float>(m_area.outputHeight) - static_cast<float>(m_area.y);
    return {x * static_cast<float>(m_area.outputWidth) - static_cast<float>(m_area.x),
            static_cast<float>(m_screenHeight) - fromTop};
}

// The exact reverse of FingerToPixels, so an injected touch arrives where it was asked for: (720,
// 810) in the example there goes back to (0.5, 0.25).
Vector2 Input::PixelsToFinger(Vector2 position) const
{
    if (!m_hasArea)
    {
        return {position.x / static_cast<float>(m_screenWidth),
                1.0f - position.y / static_cast<float>(m_screenHeight)};
    }
    const float fromTop = static_cast<float>(m_screenHeight) - position.y + static_cast<float>(m_area.y);
    return {(position.x + static_cast<float>(m_area.x)) / static_cast<float>(m_area.outputWidth),
            fromTop / static_cast<float>(m_area.outputHeight)};
}

Vector2 Input::MouseToPixels(std::uint32_t windowId, int x, int y) const
{
    // Window points to output pixels, then relative to the picture; window 0 means picture pixels already.
    float sx = 1.0f;
    float sy = 1.0f;
    float left = 0.0f;
    float top = 0.0f;
    if (SDL_Window* window = windowId != 0 ? SDL_GetWindowFromID(windowId) : nullptr)
    {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window, &w, &h);
        const int outputWidth = m_hasArea ? m_area.outputWidth : m_screenWidth;
        const int outputHeight = m_hasArea ? m_area.outputHeight : m_screenHeight;
        // A window without a size would divide by zero; its scale stays 1.
        if (w > 0 && h > 0)
        {
            sx = static_cast<float>(outputWidth) / static_cast<float>(w);
            sy = static_cast<float>(outputHeight) / static_cast<float>(h);
        }
        if (m_hasArea)
        {
            left = static_cast<float>(m_area.x);
            top = static_cast<float>(m_area.y);
        }
    }
    return {static_cast<float>(x) * sx - left,
            static_cast<float>(m_screenHeight) - (static_cast<float>(y) * sy - top)};
}

// ---- keys and text ----------------------------------------------------------------------------------

bool Input::IsKeyDown(SDL_Keycode key) const
{
    return std::find(m_held.begin(), m_held.begin() + m_heldCount, key) != m_held.begin() + m_heldCount;
}

// The last held key fills the gap, so the order of m_held means nothing. A release without a known
// press is ignored.
void Input::ReleaseKey(SDL_Keycode key)
{
    const auto end = m_held.begin() + m_heldCount;
    const auto it = std::find(m_held.begin(), end, key);
    if (it != end)
    {
        *it = m_held[static_cast<std::size_t>(m_heldCount - 1)];
        --m_heldCount;
    }
}

bool Input::KeyPressedThisFrame(SDL_Keycode key) const
{
    // Filled by presses alone, so a key pressed and released within one poll still counts although
    // IsKeyDown is false by then.
    return std::find(m_keys.begin(), m_keys.begin() + m_keyCount, key) != m_keys.begin() + m_keyCount;
}

void Input::StartTextInput()
{
    // The flag works without SDL's video part, so injected text is accepted in a headless run.
    m_textInput = true;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
    {
        SDL_StartTextInput();
    }
}

void Input::StopTextInput()
{
    m_textInput = false;
    // Dropped here because unfinished text would otherwise remain until another editing event.
    m_composition.clear();
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
    {
        SDL_StopTextInput();
    }
}

// ---- listeners --------------------------------------------------------------------------------------

int Input::AddListener(Listener listener)
{
    const int id = m_nextListenerId++;
    listener.id = id;
    // While listeners run, new ones wait until the poll ends, so the running list never moves.
    (m_dispatching > 0 ? m_addedListeners : m_listeners).push_back(std::move(listener));
    return id;
}

int Input::AddPauseListener(std::function<void(bool)> listener)
{
    Listener entry;
    entry.onPause = std::move(listener);
    return AddListener(std::move(entry));
}

int Input::AddEventListener(std::function<void(const SDL_Event&)> listener)
{
    Listener entry;
    entry.onEvent = std::move(listener);
    return AddListener(std::move(entry));
}

int Input::AddPollListener(std::function<void(Input&)> listener)
{
    Listener entry;
    entry.onPoll = std::move(listener);
    return AddListener(std::move(entry));
}

int Input::AddRecordListener(std::function<void(const SDL_Event&, bool)> listener)
{
    Listener entry;
    entry.onRecord = std::move(listener);
    return AddListener(std::move(entry));
}

void Input::RemoveListener(int id)
{
    for (Listener& l : m_listeners)
    {
        // Only marked, because a listener may remove itself or another while the list is being
        // walked; the loops skip marked entries at once. One still waiting in m_addedListeners has
        // never run and can be erased directly.
        l.removed = l.removed || l.id == id;
    }
    std::erase_if(m_addedListeners, [id](const Listener& l) { return l.id == id; });
    FlushListenerChanges();
}

// ---- injection --------------------------------------------------------------------------------------

void Input::Queue(const SDL_Event& event, bool cancel)
{
    Pending pending;
    pending.event = event;
    pending.cancel = cancel;
    m_injected.push_back(pending);
}

namespace
{

// The position must be a fraction of the output, as from SDL, because Handle converts it back like
// a real finger's.
SDL_Event FingerEvent(Uint32 type, Vector2 normalised, std::int64_t fingerId)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1; // a touch device of its own, never SDL's mouse stand-in
    e.tfinger.fingerId = fingerId;
    e.tfinger.x = normalised.x;
    e.tfinger.y = normalised.y;
    e.tfinger.pressure = 1.0f;
    return e;
}

} // namespace

void Input::InjectTouchDown(Vector2 position, std::int64_t fingerId)
{
    Queue(FingerEvent(SDL_FINGERDOWN, PixelsToFinger(position), fingerId));
}

void Input::InjectTouchMove(Vector2 position, std::int64_t fingerId)
{
    Queue(FingerEvent(SDL_FINGERMOTION, PixelsToFinger(position), fingerId));
}

void Input::InjectTouchUp(Vector2 position, std::int64_t fingerId)
{
    Queue(FingerEvent(SDL_FINGERUP, PixelsToFinger(position), fingerId));
}

void Input::InjectTouchCancel(std::int64_t fingerId)
{
    // The type stays 0; the cancel flag alone decides how Handle treats it.
    SDL_Event e{};
    e.tfinger.fingerId = fingerId;
    Queue(e, true);
}

namespace
{

SDL_Event KeyEvent(Uint32 type, SDL_Keycode key)
{
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    // Filled in as on a real key event, following the current keyboard layout. The repeat count
    // stays 0, so an injected Escape counts as back.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    return e;
}

SDL_Event MouseButtonEvent(Uint32 type, Vector2 position, int height)
{
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(std::lround(position.x));
    // Flipped to top-down because MouseToPixels flips it again; the window id stays 0, which marks
    // picture pixels. At height 720, y = 620 is stored as 100. Rounding limits injected mouse
    // positions to whole pixels.
    e.button.y = static_cast<Sint32>(std::lround(static_cast<float>(height) - position.y));
    return e;
}

} // namespace

void Input::InjectMouseDown(Vector2 position)
{
    Queue(MouseButtonEvent(SDL_MOUSEBUTTONDOWN, position, m_screenHeight));
}

void Input::InjectMouseUp(Vector2 position)
{
    Queue(MouseButtonEvent(SDL_MOUSEBUTTONUP, position, m_screenHeight));
}

void Input::InjectMouseMove(Vector2 position)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<Sint32>(std::lround(position.x));
    e.motion.y = static_cast<Sint32>(std::lround(static_cast<float>(m_screenHeight) - position.y));
    Queue(e);
}

void Input::InjectWheel(float notches)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    // The whole part is truncated, so half a notch gives 0 here, and Handle takes the 0.5 from
    // preciseY instead.
    e.wheel.y = static_cast<Sint32>(notches);
    e.wheel.preciseY = notches;
    Queue(e);
}

void Input::InjectKey(SDL_Keycode key)
{
    // Both land in the same poll: the key counts as pressed this frame but is no longer held when
    // Poll returns.
    InjectKeyDown(key);
    InjectKeyUp(key);
}

void Input::InjectKeyDown(SDL_Keycode key)
{
    Queue(KeyEvent(SDL_KEYDOWN, key));
}

void Input::InjectKeyUp(SDL_Keycode key)
{
    Queue(KeyEvent(SDL_KEYUP, key));
}

void Input::InjectText(std::string_view text)
{
    while (!text.empty())
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // One byte is left for the terminating zero that the cleared event provides. SDL's text
        // field has 32 bytes, so 40 plain letters become two events of 31 and 9, which Handle
        // joins again in m_text.
        const std::size_t n = Utf8Prefix(text, sizeof(e.text.text) - 1);
        std::memcpy(e.text.text, text.data(), n);
        Queue(e);
        text.remove_prefix(n);
    }
}

void Input::InjectFocus(bool focused)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    Queue(e);
}

void Input::InjectMinimised(bool minimised)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    // Restoring clears only the minimised cause; the game stays paused if focus is still missing.
    e.window.event = minimised ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED;
    Queue(e);
}

void Input::InjectQuit()
{
    SDL_Event e{};
    e.type = SDL_QUIT;
    Queue(e);
}

void Input::InjectEvent(const SDL_Event& event)
{
    // Queued as it is, without the scancode check that InjectRecorded makes.
    Queue(event);
}

} // namespace pv
