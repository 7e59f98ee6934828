/*
 * Animates element attributes from keyed tracks and from constant velocities. An animate event
 * binds its tracks to an attribute of its target, and changes of velocity attributes maintain the
 * set of moving elements; both are kept by id in data attached to the presentation. An update
 * evaluates the focused presentation's tracks at the time of the target's enclosing clock, then
 * integrates velocities over the kernel time passed. Writes run change handlers that may destroy
 * elements, so both passes walk copies and resolve ids afresh. Destroyed elements leave the maps
 * through a trigger, and a slide change clears bindings below its target.
 */
#include "ui/events/VZEvents_AnimationTrack.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "ui/events/VZEvents_NodeFacade.h"
#include "ui/events/VZEvents_Time.h"

namespace Vuzor
{

namespace
{

// The node types whose velocities are integrated.
constexpr std::uint32_t s_MovingTypes[] = {TYPE_CAMERA, TYPE_LIGHT, TYPE_MODEL,
                                           TYPE_TEXT,   TYPE_GROUP, TYPE_COMPONENT};
// EvaluateVelocity must know every attribute listed here: it picks the attribute to move by
// comparing with these ids and refuses others.
constexpr std::uint32_t s_VelocityAttributes[] = {ATTRIB_NODE_POSITIONVELOCITY_ID,
                                                  ATTRIB_NODE_ROTATIONVELOCITY_ID};

// The cast is unchecked: whatever is registered with one of the static callbacks must pass the
// context itself as its user pointer, as the constructor does.
CAnimationTrackContext& ContextOf(void* user)
{
    return *static_cast<CAnimationTrackContext*>(user);
}

// An array attribute of the element alone, with its length.
template <class E>
bool ReadArray(const CElement& element, std::uint32_t key, E*& elements, std::uint32_t& count)
{
    // Cleared first, so that a failed read cannot leave the caller with an old length.
    count = 0;
    return element.Get(key, elements, &count, GRAPH_NONE, CElement::DUMMY_ELEMENTID);
}

// An array attribute found on the element or inherited; an inherited one is
// copied onto the element first, so that changing it changes only this
// element. Null when there is none.
template <class E> E* OwnArray(CElement& element, std::uint32_t attribute, std::uint32_t& count)
{
    E* elements = nullptr;
    void* owner = ID_NONE;
    count = 0;
    if (!element.Get(attribute, elements, &count, GRAPH_SCENE, owner))
    {
        return nullptr;
    }
    // The array just found belongs to the owner. Writing through that pointer would change the
    // owner and whatever else inherits from it, so elements is replaced by the pointer Set returns
    // for this element's copy.
    if (owner != element.GetID())
    {
        elements = element.Set(attribute, static_cast<const E*>(elements), count);
    }
    return elements;
}

// The same for a composite value.
template <class T> bool OwnValue(CElement& element, std::uint32_t attribute, T& value)
{
    void* owner = ID_NONE;
    if (!element.Get(attribute, value, GRAPH_SCENE, owner))
    {
        return false;
    }
    if (owner != element.GetID())
    {
        element.Set(attribute, value);
        return element.Get(attribute, value, GRAPH_NONE, CElement::DUMMY_ELEMENTID);
    }
    return true;
}

// The parts of a composite an animation component addresses: x, y, z of a
// vector (w is not animated); the four bytes of a colour in storage order.
constexpr float _VECTOR4::*s_VectorParts[] = {&_VECTOR4::x, &_VECTOR4::y, &_VECTOR4::z};
// The order fixes which track drives which part: track 0 of an animate event goes to the first
// entry, track 1 to the second. Component 3 is the alpha of a colour but is ignored for a vector.
constexpr std::uint8_t _COLOR4::*s_ColourParts[] = {&_COLOR4::r, &_COLOR4::g, &_COLOR4::b, &_COLOR4::a};

// Stores part as the component's part of a composite value, only when it
// changes it; a component with no part is ignored.
template <class T, class V, std::size_t N>
void SetPart(CElement& element, std::uint32_t attribute, long component, V part, V T::*const (&parts)[N])
{
    T whole{};
    // The component is checked before OwnValue is called, so a component with no part does not
    // give the element a copy of an inherited value.
    if (component < 0 || static_cast<std::size_t>(component) >= N || !OwnValue(element, attribute, whole))
    {
        return;
    }
    V& slot = whole.*parts[component];
    if (slot != part)
    {
        slot = part;
        element.Set(attribute, whole);
    }
}

// Changes one entry of an array in place, after OwnArray has made the array the element's own. An
// entry that already equals the value is left alone, so it causes no change notice.
template <class E> void SetArrayEntry(CElement& element, std::uint32_t attribute, long component, float value)
{
    std::uint32_t count = 0;
    E* elements = OwnArray<E>(element, attribute, count);
    if (elements == nullptr || component < 0 || static_cast<std::uint32_t>(component) >= count ||
        static_cast<float>(elements[component]) == value)
    {
        return;
    }
    if constexpr (std::is_same_v<E, float>)
    {
        elements[component] = value;
    }
    else
    {
        // Bytes wrap instead of stopping at the limits: 300.0 stores 44 and -1.0 stores 255.
        elements[component] = static_cast<E>(TruncateToInt64(value) & 0xFF);
    }
    // The entry was written through the pointer and not by Set, so the change has to be announced
    // separately.
    element.Dirty(attribute, GRAPH_NONE);
}

// Converts with limits, because casting a float outside the range of the unsigned type is
// undefined in C++. 2.9 gives 2, -5.0 gives 0, and 4294967296.0, the first value too large, gives
// 0xFFFFFFFF.
std::uint32_t ToUnsigned(float value)
{
    if (!(value > 0.0f))
    {
        return 0; // negative values and NaN
    }
    if (value >= 4294967296.0f)
    {
        return 0xFFFFFFFFu;
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace

// The facade.

namespace
{

// Calls fn for each pair of a velocity attribute and a moving type, twelve in all. Register and
// Unregister share it so that both cover the same pairs; a null trigger makes either do nothing.
template <class F> void ForEachVelocityTrigger(CElementAttributeTrigger* trigger, F fn)
{
    if (trigger == nullptr)
    {
        return;
    }
    for (std::uint32_t attribute : s_VelocityAttributes)
    {
        for (std::uint32_t type : s_MovingTypes)
        {
            fn(type, attribute);
        }
    }
}

} // namespace

void CAnimationTrackFacade::Register(CElementHub& hub, CElementAttributeTrigger* trigger)
{
    ForEachVelocityTrigger(trigger, [&](std::uint32_t type, std::uint32_t attribute)
                           { hub.RegisterTrigger(type, attribute, trigger); });
}

void CAnimationTrackFacade::Unregister(CElementHub& hub, CElementAttributeTrigger* trigger)
{
    ForEachVelocityTrigger(trigger, [&](std::uint32_t type, std::uint32_t attribute)
                           { hub.UnregisterTrigger(type, attribute, trigger); });
}

// Evaluates a track element at a time. It returns false and leaves value alone when the track has
// fewer than two keys or lacks one of its four arrays, and UpdateTracks then writes nothing to the
// target.
bool CAnimationTrackFacade::Evaluate(CElement& track, const long& time, float& value)
{
    const std::int32_t declared = track.Int32(ATTRIB_ANIMATIONTRACK_ATKEYCOUNT_ID, 0, GRAPH_NONE);
    const long count = declared > 0 ? declared : 0;
    std::int32_t* times = nullptr;
    float* values = nullptr;
    float* c1 = nullptr;
    float* c2 = nullptr;
    std::uint32_t n[4] = {};
    if (count <= 1 || !ReadArray(track, ATTRIB_ANIMATIONTRACK_ATKEYTIME_ID, times, n[0]) ||
        !ReadArray(track, ATTRIB_ANIMATIONTRACK_ATKEYVALUE_ID, values, n[1]) ||
        !ReadArray(track, ATTRIB_ANIMATIONTRACK_ATKEYC1_ID, c1, n[2]) ||
        !ReadArray(track, ATTRIB_ANIMATIONTRACK_ATKEYC2_ID, c2, n[3]))
    {
        return false;
    }
    for (std::uint32_t length : n)
    {
        // The declared key count rules, not the array lengths: longer arrays are accepted and
        // their surplus ignored, but a shorter one is refused because the evaluation would read
        // past its end.
        if (length < static_cast<std::uint32_t>(count))
        {
            return false;
        }
    }
    long index = FindActiveIndex(time, count, times);
    if (index < 0)
    {
        // No key lies at or after the time, so the last key is chosen and its value held. With
        // keys at 0, 1000 and 2000, time 1500 gives index 1, while 2500 gives -1 and so index 2.
        index = count - 1;
    }
    return Evaluate(time, index, count, times, values, c1, c2, value);
}

// Gives the index of the key that starts the segment holding time, or -1 past the last key. Key
// times must ascend. A time before the first key also gives 0, and a time equal to an inner key
// belongs to the segment that ends there: with keys at 0, 1000 and 2000, time 1000 gives 0.
long CAnimationTrackFacade::FindActiveIndex(const long& time, long count, const std::int32_t* times)
{
    for (long i = 1; i < count; ++i)
    {
        if (time <= times[i])
        {
            return i - 1;
        }
    }
    return -1;
}

// Evaluates the segment from key index to the next as a cubic Bezier curve, with c1[index] and
// c2[index] as its inner control values. The curve's parameter runs linearly with time. From the
// last key on there is no next key, so the last value is returned.
bool CAnimationTrackFacade::Evaluate(const long& time, long index, long count, const std::int32_t* times,
                                     const float* values, const float* c1, const float* c2, float& value)
{
    if (count <= 0 || index < 0)
    {
        return false;
    }
    if (index >= count - 1)
    {
        value = values[count - 1];
        return true;
    }
    // 64 bits keep the differences from overflowing when the two keys lie far apart on either side
    // of zero.
    const std::int64_t t0 = times[index];
    const std::int64_t t1 = times[index + 1];
    // Two keys at the same time would divide by zero below.
    if (t0 == t1)
    {
        return false;
    }
    const auto quotient = static_cast<float>(static_cast<double>(t1 - time) / static_cast<double>(t1 - t0));
    const float u = 1.0f - quotient;
    // Reached before the first key: with keys at 1000 and 2000, time 500 gives a quotient of 1.5
    // and u of -0.5, and the first value is held.
    if (u < 0.0f)
    {
        value = values[index];
        return true;
    }
    // An index from FindActiveIndex never leads here, since its segment ends at or after the time;
    // this covers callers that pass an index of their own.
    if (u > 1.0f)
    {
        value = values[index + 1];
        return true;
    }
    const float w = 1.0f - u;
    const float b0 = w * w * w;
    const float b1 = 3.0f * u * w * w;
    const float b2 = 3.0f * u * u * w;
    const float b3 = u * u * u;
    // Halfway through, the weights are 0.125, 0.375, 0.375 and 0.125. A segment from 0 to 10 with
    // control values 0 and 10 then gives 3.75 + 1.25 = 5.
    value =
        static_cast<float>(static_cast<double>(values[index]) * b0 + static_cast<double>(c1[index]) * b1 +
                           static_cast<double>(c2[index]) * b2 + static_cast<double>(values[index + 1]) * b3);
    return true;
}

// Tells whether a velocity moves anything, which decides if HandleOnAttribute keeps the element in
// the moving set. Only a vector counts, and w is left out: (0, 0, 0, 1) is standing still.
bool CAnimationTrackFacade::CanAnimate(CElement& element, const std::uint32_t& attribute)
{
    if (element.GetType(attribute, GRAPH_NONE) != VT_VECTOR4)
    {
        return false;
    }
    _VECTOR4 v{};
    if (!element.Get(attribute, v, GRAPH_NONE, CElement::DUMMY_ELEMENTID))
    {
        return false;
    }
    return v.x != 0.0f || v.y != 0.0f || v.z != 0.0f;
}

bool CAnimationTrackFacade::Evaluate(CElement& element, const std::uint32_t& attribute, long elapsed)
{
    return EvaluateVelocity(element, attribute, elapsed);
}

// Adds velocity times elapsed time to the position or rotation that belongs to the velocity
// attribute. Elapsed is in milliseconds and velocities are per second: a position velocity of 50
// over 20 ms moves by 50 * 0.02 = 1. Rotation takes the further factor s_ToRadianMultiplier. The w
// of the moved value stays as it was.
bool CAnimationTrackFacade::EvaluateVelocity(CElement& element, const std::uint32_t& attribute, long elapsed)
{
    float scale = 0.001f * static_cast<float>(elapsed);
    std::uint32_t moved = 0;
    if (attribute == ATTRIB_NODE_POSITIONVELOCITY_ID)
    {
        moved = ATTRIB_NODE_POSITION_ID;
    }
    else if (attribute == ATTRIB_NODE_ROTATIONVELOCITY_ID)
    {
        moved = ATTRIB_NODE_ROTATION_ID;
        scale *= s_ToRadianMultiplier;
    }
    else
    {
        return false;
    }
    if (element.GetType(moved, GRAPH_NONE) != VT_VECTOR4)
    {
        return false;
    }
    _VECTOR4 velocity{};
    _VECTOR4 v{};
    if (!element.Get(attribute, velocity, GRAPH_NONE, CElement::DUMMY_ELEMENTID) ||
        !element.Get(moved, v, GRAPH_NONE, CElement::DUMMY_ELEMENTID))
    {
        return false;
    }
    v.x += velocity.x * scale;
    v.y += velocity.y * scale;
    v.z += velocity.z * scale;
    element.Set(moved, v);
    return true;
}

// The context's per-presentation data.

void CAnimationTrackContextData::Forget(const CElement& element)
{
    // The element may appear as a key of either map, or, when it is itself a track, as the value
    // of other elements' bindings. Only that last case needs a pass over all bindings.
    void* const id = element.GetID();
    tracks.erase(id);
    velocities.erase(id);
    if (element.GetTypeInfo()->typeID == TYPEID_ANIMATIONTRACK)
    {
        std::erase_if(tracks, [&](const auto& entry) { return entry.second.track == id; });
    }
}

// The context.

CAnimationTrackContext::CAnimationTrackContext(CKernel& kernel) : m_Kernel(kernel)
{
    RegisterContextNotifies(kernel, &Static_PresentationEvent, this);
    m_pAttributeTrigger =
        new (sizeof(CElementAttributeTrigger), "CElementAttributeTrigger", "VZAnimationTrackContext", "__ct",
             __LINE__) CElementAttributeTrigger(&OnAttribute, this);
    const auto listener = [this](CHandleEventTriggers::THandler handler, std::int32_t priority)
    {
        // One record of each kind serves every presentation, so the context owns them and deletes
        // them in its destructor.
        auto* record = new (sizeof(CHandleEventTriggers), "CHandleEventTriggers", "VZAnimationTrackContext",
                            "__ct", __LINE__) CHandleEventTriggers{handler, this, priority};
        if (record == nullptr)
        {
            OutOfContainerMemory(sizeof(CHandleEventTriggers));
        }
        return record;
    };
    if (m_pAttributeTrigger == nullptr)
    {
        OutOfContainerMemory(sizeof(CElementAttributeTrigger));
    }
    CAnimationTrackFacade::Register(*kernel.GetElementHub(), m_pAttributeTrigger);
    m_pUpdateTrigger = listener(&Static_HandleUpdateEvent, UPDATE_PRIORITY);
    m_pAnimateTrigger = listener(&Static_HandleAnimateEvent, ANIMATE_PRIORITY);
    m_pSlideChangeTrigger = listener(&Static_HandleSlideChange, SLIDE_CHANGE_PRIORITY);
    // Bindings keep ids: they go when their elements do.
    m_DestroyTrigger.m_pfnDestroy = &Static_DestroyElement;
    m_DestroyTrigger.m_pUserData = this;
    kernel.GetElementHub()->RegisterTrigger(ID_EMPTY_KEY, &m_DestroyTrigger);
    m_Holder = {[](void* const& id, void* self) { return ContextOf(self).Holds(id); }, this,
                "the animation-track context"};
    kernel.GetElementHub()->RegisterHolder(&m_Holder);
}

// The presentations' registrars were given pointers to the three listener records, so detaching
// comes before the deletes. The attribute trigger is likewise taken out of the hub before it is
// deleted.
CAnimationTrackContext::~CAnimationTrackContext()
{
    m_Kernel.GetElementHub()->UnregisterTrigger(ID_EMPTY_KEY, &m_DestroyTrigger);
    m_Kernel.GetElementHub()->UnregisterHolder(&m_Holder);
    UnregisterContextNotifies(m_Kernel, &Static_PresentationEvent, this);
    DetachFromPresentations(m_Kernel, &Static_PresentationEvent, this);
    DeleteTagged(m_pUpdateTrigger);
    DeleteTagged(m_pAnimateTrigger);
    DeleteTagged(m_pSlideChangeTrigger);
    CAnimationTrackFacade::Unregister(*m_Kernel.GetElementHub(), m_pAttributeTrigger);
    DeleteTagged(m_pAttributeTrigger);
}

void CAnimationTrackContext::Static_PresentationEvent(CKernel::ENotifyType type, CPresentation* presentation,
                                                      void* user)
{
    ContextOf(user).OnPresentationEvent(type, presentation);
}

void CAnimationTrackContext::OnPresentationEvent(CKernel::ENotifyType type, CPresentation* presentation)
{
    // A push or pop of a presentation deleted since names none; the focus
    // follows it all the same.
    if (presentation == nullptr && type != CKernel::NOTIFY_FOCUS_PUSHED &&
        type != CKernel::NOTIFY_FOCUS_POPPED)
    {
        return;
    }
    switch (type)
    {
    case CKernel::NOTIFY_CREATED:
        AddContextData(presentation);
        break;
    case CKernel::NOTIFY_DELETED:
        RemoveContextData(presentation);
        break;
    case CKernel::NOTIFY_FOCUS_PUSHED:
        m_Focus.Pushed(presentation);
        break;
    case CKernel::NOTIFY_FOCUS_POPPED:
        PopFocus(presentation);
        break;
    default:
        break;
    }
}

void CAnimationTrackContext::AddContextData(CPresentation* presentation)
{
    // The kernel's present time goes into the new data, which later serves as the base for
    // measuring elapsed time.
    AttachData<CAnimationTrackContextData>(*presentation, m_Kernel.GetTime());
    CEventRegistrar& registrar = *presentation->GetEventRegistrar();
    registrar.Register(ID_NONE, TString("onUpdate"), m_pUpdateTrigger, 0);
    registrar.Register(ID_NONE, TString("animate"), m_pAnimateTrigger, 0);
    registrar.Register(ID_NONE, TString("onslidechange"), m_pSlideChangeTrigger, 0);
}

void CAnimationTrackContext::RemoveContextData(CPresentation* presentation)
{
    // The names, ids and listener pointers must match those of AddContextData, or a registration
    // would stay behind.
    CEventRegistrar& registrar = *presentation->GetEventRegistrar();
    registrar.Unregister(ID_NONE, TString("onUpdate"), m_pUpdateTrigger, 0);
    registrar.Unregister(ID_NONE, TString("animate"), m_pAnimateTrigger, 0);
    registrar.Unregister(ID_NONE, TString("onslidechange"), m_pSlideChangeTrigger, 0);
}

void CAnimationTrackContext::PopFocus(CPresentation*)
{
    m_Focus.Popped(m_Kernel);
}

bool CAnimationTrackContext::Static_HandleUpdateEvent(void* const& eventId, void* user, long)
{
    ContextOf(user).HandleUpdateEvent(eventId);
    return true;
}

bool CAnimationTrackContext::Static_HandleAnimateEvent(void* const& eventId, void* user, long)
{
    ContextOf(user).HandleAnimateEvent(eventId);
    return true;
}

bool CAnimationTrackContext::Static_HandleSlideChange(void* const& eventId, void* user, long)
{
    CAnimationTrackContext& context = ContextOf(user);
    // The event is looked up by id and may no longer exist; then no track is cleared.
    if (const CElement* event = ResolveEvent(context.m_Kernel, eventId))
    {
        context.ClearAnimationTracks(CEventFacade::GetTargetElementID(*event));
    }
    return true;
}

bool CAnimationTrackContext::OnAttribute(CElement& element, const std::uint32_t& attribute, void* user)
{
    ContextOf(user).HandleOnAttribute(element, attribute);
    return true;
}

void CAnimationTrackContext::Static_DestroyElement(CElement& element, void* user)
{
    // All presentations are searched, not just the element's own: a track may be bound in another
    // one, and DataFor can fall back on the focused presentation's data.
    for (CPresentation* p : ContextOf(user).m_Kernel.GetPresentations())
    {
        if (CAnimationTrackContextData* data = DataOf<CAnimationTrackContextData>(p))
        {
            data->Forget(element);
        }
    }
}

// Looks in the same three places that Forget clears: targets, moving elements and bound tracks. If
// a new place starts to keep ids, both must learn of it.
bool CAnimationTrackContext::Holds(void* const& id) const
{
    for (CPresentation* p : m_Kernel.GetPresentations())
    {
        if (const CAnimationTrackContextData* data = DataOf<CAnimationTrackContextData>(p))
        {
            if (data->tracks.count(id) != 0 || data->velocities.count(id) != 0 ||
                std::any_of(data->tracks.begin(), data->tracks.end(),
                            [&](const auto& entry) { return entry.second.track == id; }))
            {
                return true;
            }
        }
    }
    return false;
}

// The focused presentation's data stands in only when the element's own presentation cannot be
// found. One that is found but has no data gives null.
CAnimationTrackContextData* CAnimationTrackContext::DataFor(const CElement& element) const
{
    if (CPresentation* owner = FindPresentation(m_Kernel, element.GetPresentationID()))
    {
        return DataOf<CAnimationTrackContextData>(owner);
    }
    return m_Focus.data;
}

bool CAnimationTrackContext::HandleUpdateEvent(void* const&)
{
    // Only the presentation in focus is advanced; without one the update does nothing.
    CAnimationTrackContextData* data = m_Focus.data;
    if (data == nullptr)
    {
        return true;
    }
    UpdateTracks(*data);
    const long now = m_Kernel.GetTime();
    if (!data->velocities.empty())
    {
        UpdateVelocities(*data, now - data->lastUpdateTime);
    }
    // Stored even when nothing moves. Otherwise the first velocity set after an idle second would
    // be integrated over that whole second instead of the last step.
    data->lastUpdateTime = now;
    return true;
}

void CAnimationTrackContext::UpdateTracks(CAnimationTrackContextData& data)
{
    if (data.tracks.empty())
    {
        return;
    }
    // Each write runs change handlers, which may destroy targets and tracks
    // (their bindings then leave the map): the walk goes over a copy of the
    // bindings, looks every element up again, and nothing it holds is freed
    // before it ends.
    CElementHub::CWalk walk(*m_Kernel.GetElementHub());
    using TBinding = std::pair<void*, STrackData>;
    const std::vector<TBinding, CAllocator<TBinding>> tracks(data.tracks.begin(), data.tracks.end());
    for (auto it = tracks.begin(); it != tracks.end();)
    {
        void* const targetId = it->first;
        // The bindings of one target lie next to each other, so it..end is that target's group.
        // The target and its clock are looked up once for the group, and a target that cannot be
        // animated is skipped by jumping to end.
        const auto end =
            std::find_if(it, tracks.end(), [&](const TBinding& b) { return b.first != targetId; });
        CElement* target = ResolveElement(m_Kernel, targetId);
        if (target == nullptr || !CNodeFacade::GetActive(*target) || target->IsDestroyed())
        {
            it = end;
            continue;
        }
        // The search starts at the parent, so an element that is itself a clock is animated by the
        // clock around it and not by its own time. Without a clock, or when the clock has no time,
        // the group is skipped.
        CElement* clock = target->GetParent();
        while (clock != nullptr && !CTimeFacade::IsTimeIndependent(*clock))
        {
            clock = clock->GetParent();
        }
        std::int32_t time = 0;
        if (clock == nullptr ||
            !clock->Get(ATTRIB_TIMECONTEXT_TIME_ID, time, GRAPH_NONE, CElement::DUMMY_ELEMENTID))
        {
            it = end;
            continue;
        }
        // The target is tested again before each binding, because the previous Set may have run a
        // handler that destroyed it.
        for (; it != end && !target->IsDestroyed(); ++it)
        {
            const STrackData binding = it->second;
            CElement* track = ResolveElement(m_Kernel, binding.track);
            float value = 0.0f;
            if (track != nullptr && track->GetTypeInfo()->typeID == TYPEID_ANIMATIONTRACK &&
                CAnimationTrackFacade::Evaluate(*track, time, value))
            {
                Set(*target, binding.attribute, binding.component, value);
            }
        }
        it = end;
    }
}

void CAnimationTrackContext::UpdateVelocities(CAnimationTrackContextData& data, long elapsed)
{
    // As for the tracks: the moves run change handlers, which may destroy
    // moving elements and so take them out of the map.
    CElementHub::CWalk walk(*m_Kernel.GetElementHub());
    using TIDs = std::vector<void*, CAllocator<void*>>;
    TIDs ids;
    ids.reserve(data.velocities.size());
    for (const auto& entry : data.velocities)
    {
        ids.push_back(entry.first);
    }
    for (void* const id : ids)
    {
        CElement* element = ResolveElement(m_Kernel, id);
        if (element == nullptr || !CNodeFacade::GetActive(*element) || element->IsDestroyed())
        {
            continue;
        }
        // A handler run for an earlier element may have stopped this one and so removed its entry.
        // The set is copied next because a change of velocity during the loop would insert into it
        // or erase from it.
        const auto found = data.velocities.find(id);
        if (found == data.velocities.end())
        {
            continue;
        }
        const std::vector<std::uint32_t, CAllocator<std::uint32_t>> attributes(found->second.begin(),
                                                                               found->second.end());
        for (std::uint32_t attribute : attributes)
        {
            if (element->IsDestroyed())
            {
                break;
            }
            CAnimationTrackFacade::Evaluate(*element, attribute, elapsed);
        }
    }
}

bool CAnimationTrackContext::HandleAnimateEvent(void* const& eventId)
{
    CElement* event = ResolveEvent(m_Kernel, eventId);
    if (event == nullptr || CEventFacade::GetEventName(*event) != "animate")
    {
        return true;
    }
    void* target = CEventFacade::GetTargetElementID(*event);
    const TString name = EventParam1String(*event);
    Add(name.c_str(), *event, target);
    return true;
}

// Binds the event's tracks to the named attribute of the target, track i to component i: three
// tracks on a vector drive x, y and z. Nothing is evaluated here; the bindings take effect at the
// next update.
void CAnimationTrackContext::Add(const char* name, CElement& animateEvent, void*& targetId)
{
    CElement* target = ResolveElement(m_Kernel, targetId);
    // Only an animate event has a track list; the same index means
    // something else in other events.
    if (target == nullptr || !animateEvent.GetTypeInfo()->IsKindOf(TYPEID_ANIMATEEVENT))
    {
        return;
    }
    CAnimationTrackContextData* data = DataFor(*target);
    void** tracks = nullptr;
    std::uint32_t count = 0;
    if (data == nullptr || !ReadArray(animateEvent, ATTRIB_ANIMATEEVENT_TRACKSARRAY_ID, tracks, count))
    {
        return;
    }
    const std::uint32_t hash = CHash::Hash(name != nullptr ? name : "");
    const std::int32_t known = target->FindKnownAttribute(hash);
    // An attribute the target knows is addressed by the index found for it, any other by the hash
    // of its name. A null name is hashed as an empty one.
    const std::uint32_t attribute = known >= 0 ? static_cast<std::uint32_t>(known) : hash;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        data->tracks.emplace(targetId, STrackData{static_cast<long>(i), attribute, tracks[i]});
    }
}

// Writes an animated value in the attribute's own type, and does nothing when the attribute has no
// type or is found neither on the element nor by inheritance. The component matters only to
// vectors, colours and arrays; the single numbers ignore it.
void CAnimationTrackContext::Set(CElement& element, std::uint32_t attribute, long component, float value)
{
    const std::uint32_t code = element.GetType(attribute, GRAPH_NONE);
    if (code == VT_NONE || !element.Has(attribute, GRAPH_SCENE, CElement::DUMMY_ELEMENTID))
    {
        return;
    }
    switch (code)
    {
    case VT_INT32:
        element.Set(attribute, TruncateToInt32(value));
        break;
    case VT_UINT32:
        element.Set(attribute, ToUnsigned(value));
        break;
    case VT_FLOAT:
        element.Set(attribute, value);
        break;
    case VT_VECTOR4:
        SetPart(element, attribute, component, value, s_VectorParts);
        break;
    case VT_COLOR4:
        SetPart(element, attribute, component, static_cast<std::uint8_t>(TruncateToInt64(value) & 0xFF),
                s_ColourParts);
        break;
    case VT_UINT8_ARRAY:
        SetArrayEntry<std::uint8_t>(element, attribute, component, value);
        break;
    case VT_FLOAT_ARRAY:
        SetArrayEntry<float>(element, attribute, component, value);
        break;
    default:
        break;
    }
}

void CAnimationTrackContext::ClearAnimationTracks(void* const& elementId)
{
    CElement* element = ResolveElement(m_Kernel, elementId);
    CAnimationTrackContextData* data = element != nullptr ? DataFor(*element) : nullptr;
    if (data == nullptr)
    {
        return;
    }
    // The element's own bindings stay; below a nested clock the bindings
    // follow that clock and stay too, but the nested clock's own go.
    WalkSubtree(*element,
                [&](CElement& e)
                {
                    // The starting element is compared by address and passed over before the
                    // erase, but its children are still visited. It must be let through here even
                    // though it may be a clock, since the test below would end the walk at it.
                    if (&e == element)
                    {
                        return true;
                    }
                    // Erasing by id drops all bindings of this target at once, whatever attribute
                    // or component they drive.
                    data->tracks.erase(e.GetID());
                    return !CTimeFacade::IsTimeIndependent(e);
                });
}

// Keeps the moving set in step with the velocity attributes. An element is in the map only while
// at least one of its velocities is not zero, so its entry goes with its last attribute, and
// HandleUpdateEvent can skip the velocity pass when the map is empty.
void CAnimationTrackContext::HandleOnAttribute(CElement& element, const std::uint32_t& attribute)
{
    CAnimationTrackContextData* data = DataFor(element);
    if (data == nullptr)
    {
        return;
    }
    if (CAnimationTrackFacade::CanAnimate(element, attribute))
    {
        data->velocities[element.GetID()].insert(attribute);
        return;
    }
    const auto it = data->velocities.find(element.GetID());
    if (it != data->velocities.end())
    {
        it->second.erase(attribute);
        if (it->second.empty())
        {
            data->velocities.erase(it);
        }
    }
}

} // namespace Vuzor
