#pragma once
// Keyframe animation of element attributes. An "animate" event binds one
// attribute of its target to one track per component; on every "onUpdate"
// each binding of an active target is evaluated at the time of the clock
// that drives the target (its nearest scene or component ancestor) and
// written into the attribute. A slide change of a clock drops the bindings
// it drives. The context also integrates the velocity attributes of nodes
// ("positionvelocity", "rotationvelocity" in degrees) into "position" and
// "rotation" with the presentation's global time, so they move on while a
// clock is paused.
//
// A track is a cubic Bezier in value over linear time: key values, two
// absolute control values per segment. The facade holds the stateless
// parts: evaluation, the velocity step and the trigger registration.
//
// Bindings and velocities of an element are dropped when it is destroyed
// (a track's bindings when the track is); a track whose arrays hold fewer
// entries than its key count never writes, and a component past an array's
// end is not written. Events without a live target are ignored. A velocity
// set on an element whose presentation is unknown is recorded with the
// focused presentation, and ignored when there is none.
#include <cstdint>
#include <map>
#include <set>

#include "ui/events/VZEvents_Context.h"

namespace Vuzor
{

inline constexpr std::uint32_t VZ_ANIMATION_TRACK_CONTEXT_ID = CHash::Hash("AnimationTrackContext");

struct STrackData
{
    long component;
    std::uint32_t attribute; // the declared index, or the name hash
    void* track;
};

class CAnimationTrackContextData : public CContextData<VZ_ANIMATION_TRACK_CONTEXT_ID>
{
public:
    static constexpr const char* TYPE_NAME = "CAnimationTrackContextData";
    using TTrackDataMap =
        std::multimap<void*, STrackData, std::less<void*>, CAllocator<std::pair<void* const, STrackData>>>;
    using TAttributeSet = std::set<std::uint32_t, std::less<std::uint32_t>, CAllocator<std::uint32_t>>;
    using TElementAttributeMap =
        std::map<void*, TAttributeSet, std::less<void*>, CAllocator<std::pair<void* const, TAttributeSet>>>;

    explicit CAnimationTrackContextData(long now) : lastUpdateTime(now) {}

    // Drops every binding of the element and every binding to it as a
    // track, and its velocities.
    void Forget(const CElement& element);

    TTrackDataMap tracks;
    TElementAttributeMap velocities;
    long lastUpdateTime;
};

class CAnimationTrackFacade
{
public:
    // pi / 180 in single precision: rotation velocities are in degrees per
    // second, rotations in radians.
    static constexpr float s_ToRadianMultiplier = 0.017453292f;

    // The velocity trigger for the six node types that move.
    static void Register(CElementHub& hub, CElementAttributeTrigger* trigger);
    static void Unregister(CElementHub& hub, CElementAttributeTrigger* trigger);

    // The track's value at a clock time; false when it has none (fewer
    // than two keys, arrays shorter than the key count, a segment of no
    // length).
    static bool Evaluate(CElement& track, const long& time, float& value);
    // The segment holding time: the first i in 1..count-1 with
    // time <= times[i] gives i - 1; -1 when there is none.
    static long FindActiveIndex(const long& time, long count, const std::int32_t* times);
    static bool Evaluate(const long& time, long index, long count, const std::int32_t* times,
                         const float* values, const float* c1, const float* c2, float& value);

    // Whether a velocity attribute is a present vector with x, y or z not 0.
    static bool CanAnimate(CElement& element, const std::uint32_t& attribute);
    static bool Evaluate(CElement& element, const std::uint32_t& attribute, long elapsed);
    static bool EvaluateVelocity(CElement& element, const std::uint32_t& attribute, long elapsed);
};

class CAnimationTrackContext
{
public:
    static constexpr std::int32_t UPDATE_PRIORITY = 0x8000;
    static constexpr std::int32_t ANIMATE_PRIORITY = 1000;
    static constexpr std::int32_t SLIDE_CHANGE_PRIORITY = 1000;

    explicit CAnimationTrackContext(CKernel& kernel);
    ~CAnimationTrackContext();
    CAnimationTrackContext(const CAnimationTrackContext&) = delete;
    CAnimationTrackContext& operator=(const CAnimationTrackContext&) = delete;

    static void Static_PresentationEvent(CKernel::ENotifyType type, CPresentation* presentation, void* user);
    static bool Static_HandleUpdateEvent(void* const& eventId, void* user, long data);
    static bool Static_HandleAnimateEvent(void* const& eventId, void* user, long data);
    static bool Static_HandleSlideChange(void* const& eventId, void* user, long data);
    static bool OnAttribute(CElement& element, const std::uint32_t& attribute, void* user);
    static void Static_DestroyElement(CElement& element, void* user);

    void OnPresentationEvent(CKernel::ENotifyType type, CPresentation* presentation);
    void AddContextData(CPresentation* presentation);
    void RemoveContextData(CPresentation* presentation);
    void PopFocus(CPresentation* presentation);

    bool HandleUpdateEvent(void* const& eventId);
    bool HandleAnimateEvent(void* const& eventId);
    void Add(const char* name, CElement& animateEvent, void*& targetId);
    void Set(CElement& element, std::uint32_t attribute, long component, float value);
    void ClearAnimationTracks(void* const& elementId);
    void HandleOnAttribute(CElement& element, const std::uint32_t& attribute);

    CPresentation* GetFocusedPresentation() const { return m_Focus.presentation; }

private:
    // The data of the presentation an element belongs to, or else of the
    // focused one.
    CAnimationTrackContextData* DataFor(const CElement& element) const;
    // Whether a presentation's bindings or velocities still name the id.
    bool Holds(void* const& id) const;
    void UpdateTracks(CAnimationTrackContextData& data);
    void UpdateVelocities(CAnimationTrackContextData& data, long elapsed);

    CKernel& m_Kernel;
    CHandleEventTriggers* m_pUpdateTrigger = nullptr;
    CHandleEventTriggers* m_pAnimateTrigger = nullptr;
    CHandleEventTriggers* m_pSlideChangeTrigger = nullptr;
    CElementAttributeTrigger* m_pAttributeTrigger = nullptr;
    CElementCreationTriggers m_DestroyTrigger;
    CElementHub::SHolder m_Holder;
    SContextFocus<CAnimationTrackContextData> m_Focus;
};

} // namespace Vuzor
