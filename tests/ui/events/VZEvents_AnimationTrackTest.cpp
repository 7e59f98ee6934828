/*
 * Checks how animation tracks and velocities change element attributes, through the animation
 * context of a kernel that the tests step by hand. A test builds tracks, fires an "animate" event
 * that binds them to a target's attribute, then calls Update with chosen times and reads the
 * attribute back. Bindings follow the clock above the target, while velocities follow presentation
 * time. Some tests skip the events and call the track evaluation or the context's Set directly.
 * Fired events take effect only in the next update, so an Update(0) comes first to make the
 * bindings at time zero.
 */
#include <gtest/gtest.h>

#include <optional>

#include "VZEventsContextFixture.h"
#include "ui/kernel/VZTestHub.h"

using namespace Vuzor;

namespace
{

// Keys of one track as parallel arrays, one entry per key. The arrays may differ in length, and
// count may disagree with them, so that a test can build a malformed track.
struct STrackKeys
{
    std::vector<std::int32_t> times;
    std::vector<float> values;
    // c1[i] and c2[i] are the control values of the segment from key i to key i + 1. The last key
    // starts no segment, so its pair has no effect on the value, but the arrays must still be as
    // long as the key count.
    std::vector<float> c1;
    std::vector<float> c2;
    // Zero is stored as a count of zero, while a negative number makes Track leave the count
    // attribute unset.
    std::optional<std::int32_t> count; // absent: the number of times
};

// A straight line from a to b: the control values a third and two thirds
// of the way.
STrackKeys Line(float a, float b, std::int32_t duration = 1000)
{
    // With evenly spaced control values the cubic becomes linear. Line(0, 30) has controls 10 and
    // 20, so halfway it gives 0.375 * 10 + 0.375 * 20 + 0.125 * 30 = 15.
    return {{0, duration}, {a, b}, {a + (b - a) / 3.0f, 0.0f}, {a + 2.0f * (b - a) / 3.0f, 0.0f}, {}};
}

class AnimationTrack : public VZTest::CContextFixture
{
protected:
    // Makes a track element outside the scene tree from the keys. Nothing is checked or padded
    // here, so a malformed set of keys reaches the evaluation as it was written.
    CElement* Track(CPresentation* p, const STrackKeys& k, const std::string& label = "track")
    {
        CElement* t = Loose(p, "animationtrack", label);
        if (!k.times.empty())
        {
            t->Set(ATTRIB_ANIMATIONTRACK_ATKEYTIME_ID, k.times.data(),
                   static_cast<std::uint32_t>(k.times.size()));
        }
        const std::pair<int, const std::vector<float>*> arrays[] = {
            {ATTRIB_ANIMATIONTRACK_ATKEYVALUE_ID, &k.values},
            {ATTRIB_ANIMATIONTRACK_ATKEYC1_ID, &k.c1},
            {ATTRIB_ANIMATIONTRACK_ATKEYC2_ID, &k.c2}};
        for (const auto& [attribute, values] : arrays)
        {
            // An empty array leaves its attribute unset, which is how a case describes a track
            // that lacks that array altogether.
            if (!values->empty())
            {
                t->Set(static_cast<std::uint32_t>(attribute), values->data(),
                       static_cast<std::uint32_t>(values->size()));
            }
        }
        const std::int32_t count = k.count.value_or(static_cast<std::int32_t>(k.times.size()));
        if (count >= 0)
        {
            t->Set(ATTRIB_ANIMATIONTRACK_ATKEYCOUNT_ID, count);
        }
        return t;
    }
    // Fires an "animate" of the attribute of target along the tracks.
    void Animate(CPresentation* p, CElement* target, const char* attribute,
                 const std::vector<CElement*>& tracks)
    {
        // The event is built by hand because it needs its own element type to carry the track
        // array. A null target becomes ID_NONE, and such an event makes no binding.
        CElement* e = Loose(p, "animateevent", "animate");
        CEventFacade::SetEventName(*e, "animate");
        CEventFacade::SetTargetElementID(*e, target != nullptr ? target->GetID() : ID_NONE);
        e->Set(ATTRIB_EVENT_PARAM1_ID, TString(attribute));
        // The position in this array picks the component a track drives: the first drives x, the
        // second y, the third z.
        std::vector<void*> ids;
        for (CElement* t : tracks)
        {
            ids.push_back(t->GetID());
        }
        e->Set(ATTRIB_ANIMATEEVENT_TRACKSARRAY_ID, ids.data(), static_cast<std::uint32_t>(ids.size()));
        p->FireEvent(e->GetID());
    }
    // Reads the attribute from the element alone, without inheritance. A result of -1 in all
    // components means that the element holds no value of its own.
    _VECTOR4 Vector(CElement* e, int attribute)
    {
        return e->Vector4(static_cast<std::uint32_t>(attribute), _VECTOR4{-1, -1, -1, -1}, GRAPH_NONE);
    }
    float X(CElement* e) { return Vector(e, ATTRIB_NODE_POSITION_ID).x; }
    // The animation context's own record for the presentation; the tests count its tracks, one per
    // bound component, and its velocities.
    CAnimationTrackContextData& Data(CPresentation* p) { return *DataOf<CAnimationTrackContextData>(p); }
};

TEST_F(AnimationTrack, ATrackIsACubicInValueOverLinearTime)
{
    struct SCase
    {
        STrackKeys keys;
        long time;
        std::optional<float> value; // none: the track yields nothing
    };
    // At 250 of 1000, t is 0.25 and the controls are 0 and 10, so the value is 3 * 0.75 * 0.0625 *
    // 10 + 0.015625 * 10 = 1.5625. A straight line would give 2.5.
    const STrackKeys two{{0, 1000}, {0, 10}, {0, 0}, {10, 0}, {}};
    // The second segment runs from 10 to 100 with controls 50 and 100. At 1001, t is 0.001, which
    // gives 9.97003 + 0.1497 + 0.0003 = 10.12003.
    const STrackKeys three{{0, 1000, 2000}, {0, 10, 100}, {0, 50, 0}, {10, 100, 0}, {}};
    // The first two keys share a time, so the first segment has no length. Times up to 100 fall to
    // it and yield nothing, while 2000 ends the second segment and yields 10.
    const STrackKeys sameStart{{100, 100, 2000}, {0, 5, 10}, {0, 0, 0}, {0, 0, 0}, {}};
    const SCase cases[] = {
        {two, 500, 5.0f},
        {two, 250, 1.5625f},
        {two, 0, 0.0f},
        {two, -100, 0.0f},
        {two, 1000, 10.0f},
        {two, 1500, 10.0f},
        // 1000 ends the first segment; 1001 starts the second.
        {three, 1000, 10.0f},
        {three, 1001, 10.12003f},
        {three, 2000, 100.0f},
        {three, 5000, 100.0f},
        {{{0}, {4}, {0}, {0}, {}}, 0, {}},
        {{{0, 1000}, {0, 10}, {0, 0}, {10, 0}, -1}, 500, {}},
        {{{0, 1000}, {0, 10}, {0, 0}, {10, 0}, 0}, 500, {}},
        {sameStart, 50, {}},
        {sameStart, 100, {}},
        {sameStart, 2000, 10.0f},
        // Arrays shorter than the key count are not read.
        {{{0, 1000}, {0, 10}, {0, 0}, {10, 0}, 3}, 500, {}},
        {{{0, 1000}, {0, 10}, {0}, {10}, {}}, 500, {}},
        {{{0, 1000}, {0, 10}, {}, {10, 0}, {}}, 500, {}},
    };
    CPresentation* p = Presentation();
    for (const SCase& c : cases)
    {
        CElement* track = Track(p, c.keys);
        float value = -12345.0f;
        const bool has = CAnimationTrackFacade::Evaluate(*track, c.time, value);
        EXPECT_EQ(has, c.value.has_value()) << "time " << c.time << " keys " << c.keys.times.size();
        if (has && c.value)
        {
            EXPECT_NEAR(value, *c.value, 1e-4f) << "time " << c.time;
        }
        kernel->GetElementHub()->DestroyElement(track->GetID());
    }
}

TEST_F(AnimationTrack, AnAnimateEventDrivesEachComponentByTheClockAboveTheTarget)
{
    CPresentation* p = Presentation();
    CElement* clock = Add(p, "component", "c");
    CElement* model = Add(p, "model", "m", clock);
    model->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{0, 0, 0, 1});
    // The model's clock is the component c, its nearest ancestor with a timeline, so the events
    // below are aimed at c and not at the model.
    Animate(p, model, "position",
            {Track(p, Line(0, 10)), Track(p, Line(0, 30)), Track(p, Line(0, -30)), Track(p, Line(999, 999))});

    Update(0);
    Update(500);
    _VECTOR4 v = Vector(model, ATTRIB_NODE_POSITION_ID);
    EXPECT_NEAR(v.x, 5.0f, 1e-4f);
    EXPECT_NEAR(v.y, 15.0f, 1e-4f);
    EXPECT_NEAR(v.z, -15.0f, 1e-4f);
    EXPECT_EQ(v.w, 1.0f); // a fourth track has nothing to drive

    // Fire returns the queued event, so its parameters can still be filled in before the update.
    // The event time is in seconds: 0.25 puts the clock at 250 ms, and the track from 0 to 10
    // reads 2.5.
    Fire(p, "gototime", clock)->Set(ATTRIB_EVENT_TIME_ID, 0.25f);
    Update(600);
    EXPECT_NEAR(X(model), 2.5f, 1e-4f);
    Fire(p, "pause", clock);
    // The pause holds the clock at 250 ms although 300 ms pass between the updates; a running
    // clock would give 5.5.
    Update(900);
    EXPECT_NEAR(X(model), 2.5f, 1e-4f);

    // An inactive target is left alone.
    Fire(p, "play", clock);
    Update(1000);
    model->Set(ATTRIB_ELEMENT_ACTIVE_ID, false);
    // Taken after the model is switched off, so the next update has to leave exactly this value.
    const float before = X(model);
    Update(1200);
    EXPECT_EQ(X(model), before);
}

TEST_F(AnimationTrack, ASlideChangeDropsTheBindingsItsClockDrives)
{
    CPresentation* p = Presentation();
    CElement* outer = Add(p, "component", "outer");
    CElement* direct = Add(p, "model", "direct", outer);
    CElement* inner = Add(p, "component", "inner", outer);
    CElement* nested = Add(p, "model", "nested", inner);
    for (CElement* m : {direct, nested})
    {
        m->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{0, 0, 0, 1});
        Animate(p, m, "position", {Track(p, Line(0, 10))});
    }
    inner->Set(ATTRIB_TRANSPARENT_OPACITY_ID, 0.0f);
    // A component's own attributes follow the clock above it, not the one it carries. This opacity
    // therefore runs on outer's clock, while nested runs on inner's.
    Animate(p, inner, "opacity", {Track(p, Line(0, 1))});
    Update(0);
    Update(500);
    EXPECT_NEAR(X(direct), 5.0f, 1e-4f);
    EXPECT_NEAR(X(nested), 5.0f, 1e-4f);
    EXPECT_NEAR(inner->Float(ATTRIB_TRANSPARENT_OPACITY_ID, -1, GRAPH_NONE), 0.5f, 1e-4f);

    // A "set" event whose first parameter is "slide" changes the slide of the component it
    // targets; the second parameter names the slide.
    CElement* slide = Fire(p, "set", outer);
    slide->Set(ATTRIB_EVENT_PARAM1_ID, TString("slide"));
    slide->Set(ATTRIB_EVENT_PARAM2_ID, std::int32_t{1});
    Update(600);
    Update(800);
    // Both bindings on outer's clock went before the update at 600 could write, so the values stay
    // as they were at 500. A surviving binding would have moved direct on from 5.
    EXPECT_NEAR(X(direct), 5.0f, 1e-4f);
    EXPECT_NEAR(inner->Float(ATTRIB_TRANSPARENT_OPACITY_ID, -1, GRAPH_NONE), 0.5f, 1e-4f);
    EXPECT_NEAR(X(nested), 8.0f, 1e-4f); // the inner clock runs on
}

TEST_F(AnimationTrack, AValueIsStoredByTheAttributesType)
{
    CPresentation* p = Presentation();
    CElement* model = Add(p, "model", "m");
    CElement* text = Add(p, "text", "t");
    CElement* buffer = Loose(p, "buffer", "b");
    CElement* track = Track(p, Line(0, 1));
    model->Set(ATTRIB_ASSET_PRIORITY_ID, std::int32_t{0});
    model->Set(ATTRIB_NODE_ROTATIONORDER_ID, std::uint32_t{0});
    model->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{1, 2, 3, 4});
    model->Set(ATTRIB_ASSET_NAME_ID, TString("name"));
    text->Set(ATTRIB_TEXT_TEXTCOLOR_ID, _COLOR4{1, 2, 3, 4});
    const std::uint8_t bytes[] = {1, 2, 3};
    buffer->Set(ATTRIB_BUFFER_BUFFERDATA_ID, bytes, 3u);
    VZTest::STriggerLog log;
    CElementAttributeTrigger trigger(&VZTest::STriggerLog::Record, &log);
    // Counts the change notices for the buffer data, so that a write that changes nothing can be
    // told from one that does.
    kernel->GetElementHub()->RegisterTrigger(TYPE_BUFFER, ATTRIB_BUFFER_BUFFERDATA_ID, &trigger);

    // Calls the context directly, with no event, track or clock, so each check sees only the
    // conversion from float to the stored type.
    const auto set = [&](CElement* e, int attribute, long component, float value)
    { animation->Set(*e, static_cast<std::uint32_t>(attribute), component, value); };
    const auto priority = [&] { return model->Int32(ATTRIB_ASSET_PRIORITY_ID, -99, GRAPH_NONE); };
    const auto order = [&] { return model->UInt32(ATTRIB_NODE_ROTATIONORDER_ID, 99, GRAPH_NONE); };
    const auto colour = [&] { return text->Color4(ATTRIB_TEXT_TEXTCOLOR_ID, _COLOR4{}, GRAPH_NONE); };

    set(model, ATTRIB_ASSET_PRIORITY_ID, 0, 7.9f);
    // Signed integers drop the fraction towards zero: 7.9 becomes 7 and, below, -7.9 becomes -7
    // and not -8.
    EXPECT_EQ(priority(), 7);
    set(model, ATTRIB_ASSET_PRIORITY_ID, 0, -7.9f);
    EXPECT_EQ(priority(), -7);
    set(model, ATTRIB_NODE_ROTATIONORDER_ID, 0, 7.9f);
    EXPECT_EQ(order(), 7u);
    set(model, ATTRIB_NODE_ROTATIONORDER_ID, 0, -3.0f);
    // Unsigned values are held to their range: -3 becomes 0, and 5e9 becomes the largest 32-bit
    // value instead of wrapping.
    EXPECT_EQ(order(), 0u);
    set(model, ATTRIB_NODE_ROTATIONORDER_ID, 0, 5e9f);
    EXPECT_EQ(order(), 0xFFFFFFFFu);
    set(model, ATTRIB_TRANSPARENT_OPACITY_ID, 0, 0.3f); // absent: nothing
    EXPECT_FALSE(model->Has(ATTRIB_TRANSPARENT_OPACITY_ID, GRAPH_SCENE, CElement::DUMMY_ELEMENTID));
    model->Set(ATTRIB_TRANSPARENT_OPACITY_ID, 1.0f);
    set(model, ATTRIB_TRANSPARENT_OPACITY_ID, 0, 0.3f);
    EXPECT_EQ(model->Float(ATTRIB_TRANSPARENT_OPACITY_ID, -1, GRAPH_NONE), 0.3f);

    set(model, ATTRIB_NODE_POSITION_ID, 1, 9.0f);
    set(model, ATTRIB_NODE_POSITION_ID, 3, 9.0f);
    const _VECTOR4 v = Vector(model, ATTRIB_NODE_POSITION_ID);
    // Only x, y and z can be animated. The write to component 3 is dropped, so w keeps its 4.
    EXPECT_EQ((std::vector<float>{v.x, v.y, v.z, v.w}), (std::vector<float>{1, 9, 3, 4}));
    set(model, ATTRIB_ASSET_NAME_ID, 0, 1.0f);
    EXPECT_EQ(model->String(ATTRIB_ASSET_NAME_ID, TString(), GRAPH_NONE), "name");

    set(text, ATTRIB_TEXT_TEXTCOLOR_ID, 0, 256.7f);
    set(text, ATTRIB_TEXT_TEXTCOLOR_ID, 3, -1.0f);
    set(text, ATTRIB_TEXT_TEXTCOLOR_ID, 4, 9.0f);
    const _COLOR4 c = colour();
    // Colour bytes wrap instead of being held to their range: 256.7 is cut to 256, whose low byte
    // is 0, and -1 becomes 255. Component 4 does not exist and is ignored.
    EXPECT_EQ((std::vector<int>{c.r, c.g, c.b, c.a}), (std::vector<int>{0, 2, 3, 255}));

    set(buffer, ATTRIB_BUFFER_BUFFERDATA_ID, 1, 300.5f);
    set(buffer, ATTRIB_BUFFER_BUFFERDATA_ID, 2, 3.0f); // unchanged: not marked
    set(buffer, ATTRIB_BUFFER_BUFFERDATA_ID, 3, 9.0f); // past the end
    const std::uint8_t* data = buffer->UInt8Array(ATTRIB_BUFFER_BUFFERDATA_ID, 0, nullptr, GRAPH_NONE);
    ASSERT_NE(data, nullptr);
    // The byte at index 1 wraps as colours do: 300.5 is cut to 300, and 300 - 256 = 44.
    EXPECT_EQ((std::vector<int>{data[0], data[1], data[2]}), (std::vector<int>{1, 44, 3}));
    // Three writes give one notice: the second stores the 3 that is already there, and the third
    // lies past the end.
    EXPECT_EQ(log.calls.size(), 1u);
    // The trigger and its log are locals, and the hub outlives them, so the trigger has to be
    // unregistered before the test returns.
    kernel->GetElementHub()->UnregisterTrigger(TYPE_BUFFER, ATTRIB_BUFFER_BUFFERDATA_ID, &trigger);

    set(track, ATTRIB_ANIMATIONTRACK_ATKEYVALUE_ID, 1, 0.75f);
    set(track, ATTRIB_ANIMATIONTRACK_ATKEYVALUE_ID, -1, 0.75f);
    const float* values = track->FloatArray(ATTRIB_ANIMATIONTRACK_ATKEYVALUE_ID, 0, nullptr, GRAPH_NONE);
    ASSERT_NE(values, nullptr);
    // Index 1 is written in place, and the negative index is ignored.
    EXPECT_EQ((std::vector<float>{values[0], values[1]}), (std::vector<float>{0, 0.75f}));
}

TEST_F(AnimationTrack, AnInheritedValueIsCopiedOntoTheAnimatedElementFirst)
{
    CPresentation* p = Presentation();
    CElement* group = Add(p, "group", "g");
    CElement* model = Add(p, "model", "m", group);
    group->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{1, 2, 3, 4});
    // The model has no position of its own, so the group's {1, 2, 3, 4} is copied to it and then x
    // is replaced. Writing through to the group would move its other children too.
    animation->Set(*model, ATTRIB_NODE_POSITION_ID, 0, 9.0f);
    const _VECTOR4 own = Vector(model, ATTRIB_NODE_POSITION_ID);
    const _VECTOR4 parent = Vector(group, ATTRIB_NODE_POSITION_ID);
    EXPECT_EQ((std::vector<float>{own.x, own.y, own.z, own.w}), (std::vector<float>{9, 2, 3, 4}));
    EXPECT_EQ((std::vector<float>{parent.x, parent.y, parent.z, parent.w}), (std::vector<float>{1, 2, 3, 4}));
}

TEST_F(AnimationTrack, VelocitiesMoveNodesByPresentationTimeOnceSet)
{
    CPresentation* p = Presentation();
    CElement* model = Add(p, "model", "m");
    model->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{0, 0, 0, 1});
    model->Set(ATTRIB_NODE_ROTATION_ID, _VECTOR4{0, 0, 0, 0});
    CElement* off = Add(p, "model", "off");
    off->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{0, 0, 0, 1});
    off->Set(ATTRIB_ELEMENT_ACTIVE_ID, false);
    // A velocity the element holds when it is loaded is not integrated.
    CAttributeMap* map =
        CAttributeMapFactory().Create(TYPEID_MODEL, kernel->GetElementHub()->GetVariantHeap());
    map->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{0, 0, 0, 1}, true);
    map->Set(ATTRIB_NODE_POSITIONVELOCITY_ID, _VECTOR4{1, 0, 0, 0}, true);
    void* loadedId = p->CreateElement("model", map);
    // The map still belongs to the caller after CreateElement, so it is destroyed by hand and its
    // memory is returned through CMemoryFilter.
    map->~CAttributeMap();
    CMemoryFilter::Free(map);
    p->Attach(loadedId, p->GetRoot());
    CElement* loaded = kernel->GetElement(loadedId);

    Update(0);
    // Set after the update at 0, so the first step covers 0 to 1000 ms: 10 units a second for one
    // second gives 10.
    model->Set(ATTRIB_NODE_POSITIONVELOCITY_ID, _VECTOR4{10, 0, 0, 0});
    off->Set(ATTRIB_NODE_POSITIONVELOCITY_ID, _VECTOR4{10, 0, 0, 0});
    Update(1000);
    EXPECT_NEAR(X(model), 10.0f, 1e-4f);
    // Pausing the root's clock does not stop velocities, as they use presentation time: 500 ms
    // more at 10 a second takes x from 10 to 15.
    Fire(p, "pause", kernel->GetElement(p->GetRoot()));
    Update(1500);
    EXPECT_NEAR(X(model), 15.0f, 1e-4f);

    model->Set(ATTRIB_NODE_ROTATIONVELOCITY_ID, _VECTOR4{0, 180, 0, 0});
    Update(2000);
    EXPECT_NEAR(X(model), 20.0f, 1e-4f);
    // Rotation velocity is in degrees a second, but rotation is stored in radians. 180 degrees a
    // second for 500 ms is 90 degrees, or 1.5707963.
    EXPECT_NEAR(Vector(model, ATTRIB_NODE_ROTATION_ID).y, 1.5707963f, 1e-5f);

    // With x, y and z at zero the position stops, while the rotation goes on for another second:
    // 1.5707963 + 3.1415927 = 4.712389.
    model->Set(ATTRIB_NODE_POSITIONVELOCITY_ID, _VECTOR4{0, 0, 0, 5}); // w does not count
    Update(3000);
    EXPECT_NEAR(X(model), 20.0f, 1e-4f);
    EXPECT_NEAR(Vector(model, ATTRIB_NODE_ROTATION_ID).y, 4.712389f, 1e-5f);
    EXPECT_EQ(X(off), 0.0f);
    EXPECT_EQ(X(loaded), 0.0f);
}

TEST_F(AnimationTrack, BindingsAndVelocitiesLeaveWithTheirElements)
{
    CPresentation* p = Presentation();
    CElement* a = Add(p, "model", "a");
    CElement* b = Add(p, "model", "b");
    for (CElement* m : {a, b})
    {
        m->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{0, 0, 0, 1});
        m->Set(ATTRIB_NODE_POSITIONVELOCITY_ID, _VECTOR4{1, 0, 0, 0});
    }
    CElement* shared = Track(p, Line(0, 10));
    Animate(p, a, "position", {shared, Track(p, Line(0, 10))});
    Animate(p, b, "position", {shared});
    Animate(p, nullptr, "position", {shared});
    CElement* gone = Add(p, "model", "gone");
    Animate(p, gone, "position", {shared});
    // Destroyed while its animate event is still waiting, so the update finds no target and makes
    // no binding.
    kernel->GetElementHub()->DestroyElement(gone->GetID());
    Update(0);
    // Two bindings for a and one for b. The events with no target and with a destroyed target add
    // none.
    EXPECT_EQ(Data(p).tracks.size(), 3u);
    EXPECT_EQ(Data(p).velocities.size(), 2u);

    kernel->GetElementHub()->DestroyElement(a->GetID());
    EXPECT_EQ(Data(p).tracks.size(), 1u);
    EXPECT_EQ(Data(p).velocities.size(), 1u);
    // Destroying a track removes the bindings that use it, just as destroying a target does, so b
    // loses its last one.
    kernel->GetElementHub()->DestroyElement(shared->GetID());
    EXPECT_EQ(Data(p).tracks.size(), 0u);
    Update(500);
    // One unit a second for 500 ms gives 0.5; had the track still been bound, it would have
    // written 5.
    EXPECT_NEAR(X(b), 0.5f, 1e-4f); // moved by its velocity only

    // A velocity set on an element of no presentation, with none focused.
    CElement* stray = kernel->GetElementHub()->CreateElement("model", 999);
    stray->Set(ATTRIB_NODE_POSITIONVELOCITY_ID, _VECTOR4{1, 0, 0, 0});
    EXPECT_EQ(Data(p).velocities.size(), 1u);
    kernel->GetElementHub()->DestroyElement(stray->GetID());
}

// A handler of an animated write destroys the target: its other bindings
// are not written, and the other targets go on.
TEST_F(AnimationTrack, AHandlerOfAnAnimatedWriteDestroysTheTarget)
{
    CPresentation* p = Presentation();
    CElement* clock = Add(p, "component", "c");
    CElement* model = Add(p, "model", "m", clock);
    CElement* other = Add(p, "model", "o", clock);
    for (CElement* m : {model, other})
    {
        m->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{0, 0, 0, 1});
    }
    Animate(p, model, "position", {Track(p, Line(0, 10)), Track(p, Line(0, 30))});
    Animate(p, other, "position", {Track(p, Line(0, 10))});
    // Carries the hub and the victim's ID to the trigger, whose captureless lambda can reach them
    // only through its user pointer.
    struct SKill
    {
        CElementHub* hub = nullptr;
        void* victim = nullptr;
    } kill;
    kill.hub = kernel->GetElementHub();
    kill.victim = model->GetID();
    CElementAttributeTrigger trigger(
        [](CElement& e, const std::uint32_t&, void* k)
        {
            auto* self = static_cast<SKill*>(k);
            // The trigger is registered for the whole element type and so hears writes to both
            // models; the ID check spares the other one.
            if (e.GetID() == self->victim)
            {
                self->hub->DestroyElement(e.GetID());
            }
            return true;
        },
        &kill);
    // Registered after the starting positions are set, since those writes would otherwise destroy
    // the model before the animation runs.
    ASSERT_TRUE(kill.hub->RegisterTrigger(TYPE_MODEL, ATTRIB_NODE_POSITION_ID, &trigger));
    Update(0);
    Update(500);
    kill.hub->UnregisterTrigger(TYPE_MODEL, ATTRIB_NODE_POSITION_ID, &trigger);
    EXPECT_FALSE(kernel->HasElement(kill.victim));
    EXPECT_NEAR(X(other), 5.0f, 1e-4f);
    // Both of the model's bindings left with it, including the one for y that was still to be
    // written; only the other model's remains.
    EXPECT_EQ(Data(p).tracks.size(), 1u);
}

} // namespace
