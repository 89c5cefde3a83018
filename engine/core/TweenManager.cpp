/*
 * Runs timed changes of position, scale, rotation and colour on scene objects. Creating a tween
 * fills a reusable slot in m_records and lists its index; the handle holds index and generation,
 * so it stops matching once the slot is released. Advance steps the listed tweens, and Step
 * captures start values when the delay ends, then lets Apply write the new state. Kill only marks
 * a slot dead, and the next Advance removes it from the list and frees it. Callbacks may start or
 * kill tweens, and much of the ordering here exists for that.
 */
#include "engine/core/TweenManager.h"

#include "engine/core/ColorTarget.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

#include <cmath>
#include <numbers>

namespace pv
{

// State of one tween slot. What the fields mean depends on kind: to is a target for moves and
// scaling but an amplitude for Punch, while rotations and colours have fields of their own.
struct TweenManager::Record
{
    enum class Kind : std::uint8_t
    {
        MoveWorld,
        MoveLocal,
        Scale,
        Rotate,
        Punch,
        Color,
        Fade,
    };
    Kind kind = Kind::MoveWorld;
    Ref<SceneObject> object;
    Ref<Component> component; // the colour component, for Color and Fade
    ColorTarget* colorTarget = nullptr;
    Vector3 from;
    Vector3 to;
    float fromRotation = 0.0f;
    float toRotation = 0.0f;
    Color fromColor;
    Color toColor;
    float duration = 0.0f;
    float elapsed = 0.0f;
    float delay = 0.0f;
    float elasticity = 1.0f;
    int vibrato = 10;
    Ease ease = Ease::OutQuad;
    bool realTime = false;
    bool started = false;
    bool live = false;
    std::uint32_t generation = 1;
    TweenCallback onComplete;
};

// ---- handle ---------------------------------------------------------------------------------------------

TweenHandle& TweenHandle::SetEase(Ease ease)
{
    // An empty or outdated handle finds no record, so the option is skipped and the chain carries
    // on.
    if (auto* r = m_manager ? m_manager->Find(m_index, m_generation) : nullptr)
    {
        r->ease = ease;
    }
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds)
{
    if (auto* r = m_manager ? m_manager->Find(m_index, m_generation) : nullptr)
    {
        // Once the tween has started, its delay is spent and its start values are captured, so a
        // later change is ignored.
        if (!r->started)
        {
            r->delay = seconds > 0.0f ? seconds : 0.0f;
        }
    }
    return *this;
}

TweenHandle& TweenHandle::SetRealTime(bool realTime)
{
    if (auto* r = m_manager ? m_manager->Find(m_index, m_generation) : nullptr)
    {
        r->realTime = realTime;
    }
    return *this;
}

TweenHandle& TweenHandle::OnComplete(TweenCallback callback)
{
    if (auto* r = m_manager ? m_manager->Find(m_index, m_generation) : nullptr)
    {
        r->onComplete = std::move(callback);
    }
    return *this;
}

bool TweenHandle::IsActive() const
{
    return m_manager && m_manager->Find(m_index, m_generation) != nullptr;
}

void TweenHandle::Kill(bool complete) const
{
    if (m_manager)
    {
        m_manager->Kill(m_index, m_generation, complete);
    }
}

// ---- manager --------------------------------------------------------------------------------------------

TweenManager::TweenManager()
{
    // Slot 0 is never handed out, so the index 0 of a default handle matches no tween.
    m_records.resize(1);
}

TweenManager::~TweenManager() = default;

TweenManager::Record* TweenManager::Find(std::uint32_t index, std::uint32_t generation)
{
    if (index == 0 || index >= m_records.size())
    {
        return nullptr;
    }
    Record& r = m_records[index];
    // The generation check keeps a handle to a finished tween from reaching the one that now uses
    // its slot.
    return r.live && r.generation == generation ? &r : nullptr;
}

std::uint32_t TweenManager::NewRecord()
{
    std::uint32_t index;
    if (!m_free.empty())
    {
        index = m_free.back();
        m_free.pop_back();
    }
    else
    {
        index = static_cast<std::uint32_t>(m_records.size());
        m_records.emplace_back();
    }
    Record& r = m_records[index];
    // The generation must outlive the reset; starting again at 1 could make old handles valid once
    // more.
    const std::uint32_t generation = r.generation;
    r = Record{};
    r.generation = generation;
    r.live = true;
    ++m_liveCount;
    return index;
}

// Advance compacts m_active while walking it, so tweens created during a pass wait in m_added.
// They are appended at the end of that pass and take their first step in the next.
TweenHandle TweenManager::Begin(std::uint32_t index)
{
    (m_advancing ? m_added : m_active).push_back(index);
    return TweenHandle(this, index, m_records[index].generation);
}

void TweenManager::SetTarget(Record& r, SceneObject& object)
{
    r.object = Ref<SceneObject>(object);
    // Lets EndTweensOfDeactivated skip the search for objects without tweens. Retire takes the
    // count back.
    ++object.m_tweenCount;
}

void TweenManager::Retire(Record& r)
{
    // A killed tween is retired twice, first by Kill and later by Release. This test keeps both
    // counters from dropping twice.
    if (!r.live)
    {
        return;
    }
    r.live = false;
    --m_liveCount;
    if (SceneObject* object = r.object.Get())
    {
        --object->m_tweenCount;
    }
}

TweenHandle TweenManager::MoveTo(SceneObject& object, const Vector3& target, float duration)
{
    const std::uint32_t index = NewRecord();
    Record& r = m_records[index];
    r.kind = Record::Kind::MoveWorld;
    SetTarget(r, object);
    r.to = target;
    r.duration = duration;
    return Begin(index);
}

TweenHandle TweenManager::MoveLocalTo(SceneObject& object, const Vector3& target, float duration)
{
    TweenHandle handle = MoveTo(object, target, duration);
    // Changing the kind after MoveTo works because nothing has been captured or applied yet; that
    // happens in the first running step or a completing Kill.
    m_records[handle.m_index].kind = Record::Kind::MoveLocal;
    return handle;
}

TweenHandle TweenManager::ScaleTo(SceneObject& object, const Vector3& target, float duration)
{
    TweenHandle handle = MoveTo(object, target, duration);
    m_records[handle.m_index].kind = Record::Kind::Scale;
    return handle;
}

TweenHandle TweenManager::RotateTo(SceneObject& object, float degrees, float duration)
{
    TweenHandle handle = MoveTo(object, Vector3{}, duration);
    Record& r = m_records[handle.m_index];
    r.kind = Record::Kind::Rotate;
    r.toRotation = degrees;
    return handle;
}

TweenHandle TweenManager::PunchScale(SceneObject& object, const Vector3& punch, float duration, int vibrato,
                                     float elasticity)
{
    TweenHandle handle = MoveTo(object, punch, duration);
    Record& r = m_records[handle.m_index];
    r.kind = Record::Kind::Punch;
    // vibrato is the number of full swings over the duration, at least one. Elasticity is held to
    // 0..1 and scales only the swings below the starting scale, so 0 removes them.
    r.vibrato = vibrato > 0 ? vibrato : 1;
    r.elasticity = elasticity < 0.0f ? 0.0f : (elasticity > 1.0f ? 1.0f : elasticity);
    return handle;
}

TweenHandle TweenManager::AddColor(Component& owner, ColorTarget& target, const Color& color, float duration,
                                   bool alphaOnly)
{
    const std::uint32_t index = NewRecord();
    Record& r = m_records[index];
    r.kind = alphaOnly ? Record::Kind::Fade : Record::Kind::Color;
    SetTarget(r, owner.GetObject());
    r.component = Ref<Component>(owner);
    // A plain pointer that keeps nothing alive; Step and Kill use it only after TargetAlive has
    // confirmed the owning component.
    r.colorTarget = &target;
    r.toColor = color;
    r.duration = duration;
    return Begin(index);
}

// An object or component already being destroyed counts as gone, even though its reference still
// resolves.
bool TweenManager::TargetAlive(const Record& r) const
{
    const SceneObject* object = r.object.Get();
    if (!object || object->IsDestroying())
    {
        return false;
    }
    if (r.kind == Record::Kind::Color || r.kind == Record::Kind::Fade)
    {
        const Component* component = r.component.Get();
        return component && !component->IsDestroying();
    }
    return true;
}

namespace
{
void CaptureStart(TweenManager::Record& r);
}

// Needs a living target and captured start values; Step and Kill see to both before calling.
void TweenManager::Apply(Record& r, float progress)
{
    SceneObject& object = *r.object.Get();
    Transform& transform = object.GetTransform();
    const float e = Evaluate(r.ease, progress);
    switch (r.kind)
    {
    case Record::Kind::MoveWorld:
        transform.SetPosition(Vector3::Lerp(r.from, r.to, e));
        break;
    case Record::Kind::MoveLocal:
        transform.SetLocalPosition(Vector3::Lerp(r.from, r.to, e));
        break;
    case Record::Kind::Scale:
        transform.SetLocalScale(Vector3::Lerp(r.from, r.to, e));
        break;
    case Record::Kind::Rotate:
        transform.SetLocalRotation(r.fromRotation + (r.toRotation - r.fromRotation) * e);
        break;
    case Record::Kind::Punch:
    {
        // Writes the captured scale back exactly, so rounding in the sine leaves no trace.
        if (progress >= 1.0f)
        {
            transform.SetLocalScale(r.from);
            break;
        }
        // Punch uses raw progress, so the easing curve has no effect on it. With vibrato 10, punch
        // 0.2 and elasticity 0.5, progress 0.025 adds 0.2 * 0.975 = 0.195, and progress 0.075
        // takes away 0.2 * 0.925 * 0.5 = 0.0925.
        const float swing =
            std::sin(progress * static_cast<float>(r.vibrato) * 2.0f * std::numbers::pi_v<float>);
        const float shaped = swing >= 0.0f ? swing : swing * r.elasticity;
        transform.SetLocalScale(r.from + r.to * ((1.0f - progress) * shaped));
        break;
    }
    case Record::Kind::Color:
        r.colorTarget->SetColor(Color::Lerp(r.fromColor, r.toColor, e));
        break;
    case Record::Kind::Fade:
    {
        // Reads the current colour at each step and replaces only alpha, so red, green and blue
        // set elsewhere during the fade survive.
        Color c = r.colorTarget->GetColor();
        c.a = r.fromColor.a + (r.toColor.a - r.fromColor.a) * e;
        r.colorTarget->SetColor(c);
        break;
    }
    }
}

namespace
{
// Reads only the values its kind starts from. Running it when the delay ends lets the tween begin
// from wherever the object is by then.
void CaptureStart(TweenManager::Record& r)
{
    using Kind = TweenManager::Record::Kind;
    const Transform& transform = r.object.Get()->GetTransform();
    switch (r.kind)
    {
    case Kind::MoveWorld:
        r.from = transform.GetPosition();
        break;
    case Kind::MoveLocal:
        r.from = transform.GetLocalPosition();
        break;
    case Kind::Scale:
    case Kind::Punch:
        r.from = transform.GetLocalScale();
        break;
    case Kind::Rotate:
        r.fromRotation = transform.GetLocalRotation();
        break;
    case Kind::Color:
    case Kind::Fade:
        r.fromColor = r.colorTarget->GetColor();
        break;
    }
    r.started = true;
}
} // namespace

// Returns true while the tween should stay listed. False means either finished or target gone, and
// Advance tells the two apart.
bool TweenManager::Step(Record& r, float gameDelta, float realDelta)
{
    if (!TargetAlive(r))
    {
        return false; // ends quietly
    }
    float dt = r.realTime ? realDelta : gameDelta;
    if (!r.started)
    {
        if (r.delay > dt)
        {
            r.delay -= dt;
            return true;
        }
        // Time left over after the delay counts towards the movement: a remaining delay of 0.03
        // and a step of 0.05 give 0.02 elapsed.
        dt -= r.delay;
        r.delay = 0.0f;
        CaptureStart(r);
    }
    r.elapsed += dt;
    // A duration of zero or less finishes in the first step after the delay.
    const float progress = r.duration > 0.0f ? r.elapsed / r.duration : 1.0f;
    Apply(r, progress >= 1.0f ? 1.0f : progress);
    return progress < 1.0f;
}

// Call only once the index is leaving m_active. Freeing a slot that is still listed could put it
// in the list twice after reuse.
void TweenManager::Release(std::uint32_t index)
{
    Record& r = m_records[index];
    Retire(r);
    r.onComplete.Reset();
    r.object.Reset();
    r.component.Reset();
    ++r.generation;
    m_free.push_back(index);
}

void TweenManager::Advance(float gameDelta, float realDelta)
{
    m_advancing = true;
    // Survivors are moved forward to position kept, which preserves their order without a second
    // list.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_active.size(); ++i)
    {
        const std::uint32_t index = m_active[i];
        Record& r = m_records[index];
        if (!r.live)
        {
            Release(index); // killed since the last pass
            continue;
        }
        // Taken before the step, so that a false result with a living target means completion and
        // only then runs the callback.
        const bool wasAlive = TargetAlive(r);
        if (Step(r, gameDelta, realDelta))
        {
            m_active[kept++] = index;
            continue;
        }
        // Finished (or its target is gone): take the callback out before releasing the slot, since the
        // callback may create tweens.
        TweenCallback callback = wasAlive ? std::move(m_records[index].onComplete) : TweenCallback{};
        Release(index);
        if (callback)
        {
            // The slot is already released, so the tween's own handle reads as inactive inside its
            // callback.
            callback();
        }
    }
    // The leftover tail must go before new tweens are appended, or dropped indices would stay
    // listed.
    m_active.resize(kept);
    m_advancing = false;
    m_active.insert(m_active.end(), m_added.begin(), m_added.end());
    m_added.clear();
}

void TweenManager::Kill(std::uint32_t index, std::uint32_t generation, bool complete)
{
    Record* r = Find(index, generation);
    if (!r)
    {
        return;
    }
    TweenCallback callback;
    if (complete && TargetAlive(*r))
    {
        // A tween still waiting has no start values yet, and a completed Punch ends on its
        // captured scale.
        if (!r->started)
        {
            CaptureStart(*r);
        }
        Apply(*r, 1.0f);
        callback = std::move(r->onComplete);
    }
    // The slot stays listed until the next pass drops it, so it is not reused while listed.
    Retire(*r);
    r->onComplete.Reset();
    // Runs after the tween is retired, so a callback that kills the same handle again finds
    // nothing.
    if (callback)
    {
        callback();
    }
}

int TweenManager::KillMatching(const SceneObject* object, const Component* component, bool transformOnly,
                               bool complete)
{
    int count = 0;
    const auto visit = [&](const std::vector<std::uint32_t>& list)
    {
        // Walks by index and rereads the size, because a completion callback can append to this
        // very list.
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            const std::uint32_t index = list[i];
            const Record& r = m_records[index];
            if (!r.live)
            {
                continue;
            }
            const bool isColor = r.kind == Record::Kind::Color || r.kind == Record::Kind::Fade;
            // With a component given, only its own colour tweens match. Otherwise the object
            // decides, and transformOnly spares its colour tweens.
            const bool matches =
                component ? r.component.GetId() == component->GetHandleId()
                          : r.object.GetId() == object->GetHandleId() && !(transformOnly && isColor);
            if (matches)
            {
                Kill(index, r.generation, complete);
                ++count;
            }
        }
    };
    visit(m_active);
    // Tweens started during the current pass are not in m_active yet, so they are searched
    // separately.
    visit(m_added);
    return count;
}

int TweenManager::KillTweensOf(const SceneObject& object, bool complete)
{
    return KillMatching(&object, nullptr, false, complete);
}

void TweenManager::EndTweensOfDeactivated(const SceneObject& object)
{
    if (object.m_tweenCount > 0)
    {
        KillMatching(&object, nullptr, false, false);
    }
}

int TweenManager::KillTransformTweensOf(const SceneObject& object, bool complete)
{
    return KillMatching(&object, nullptr, true, complete);
}

int TweenManager::KillTweensOf(const Component& colorComponent, bool complete)
{
    return KillMatching(nullptr, &colorComponent, false, complete);
}

void TweenManager::KillAll()
{
    // Killing without completion runs no callbacks, so neither list grows during these loops. The
    // slots are freed by the next Advance.
    for (const std::uint32_t index : m_active)
    {
        Kill(index, m_records[index].generation, false);
    }
    for (const std::uint32_t index : m_added)
    {
        Kill(index, m_records[index].generation, false);
    }
}

} // namespace pv
