// Body components: parts in the foundation's order, the hit messages sent
// for a hit (six arguments, the last saying the part is not vulnerable),
// bad part indices, and the blinking of a part's target indicator.
#include "aBodySystem_BodySupport.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/StandardLibrary/kStandardLibrary_TestHeap.h"
#include "tests/support/kTestSupport_MessageArgs.h"
#include "tests/support/kTestSupport_RecordingRenderer.h"
#include "tests/support/kTestSupport_SeededRand.h"
#include "tests/support/kTestSupport_FlatCollision.h"

namespace
{
using namespace bodytest;

// Fixture for one body. makeBody fills the foundation and component; the indicator test never
// calls it and leaves both pointers null.
class BodyComponent : public BodyFixture
{
protected:
    // Gives each part one behaviour that hitWith must tell apart: Torso has two messages, Shield
    // ignores attacks, Tail is vulnerable to HitFire alone, and Mute has an empty message list.
    // The order in the file fixes the indices 0 to 3 used by the tests, so a new part belongs at
    // the end.
    void makeBody()
    {
        const std::string base = value("AttachmentBone", "Bone") + value("Radius", "1");
        files({{"HIT.BDF",
                body(part("Primary",
                          value("Name", "Torso") + base +
                              "<HitMessages><Message value=\"A\"/><Message value=\"B\"/></HitMessages>") +
                     part("Additional", value("Name", "Shield") + value("AttachmentBone", "Arm") +
                                            value("Radius", "0.5") + value("IgnoreAttacks", "true")) +
                     part("Additional",
                          value("Name", "Tail") + base +
                              "<DamageTypeVulnerability><VulnerabilityChange type=\"Remove\" "
                              "value=\"All\"/><VulnerabilityChange type=\"Add\" value=\"HitFire\"/>"
                              "</DamageTypeVulnerability>") +
                     part("Additional", value("Name", "Mute") + base + "<HitMessages/>"))}});
        // Scale 2 makes the scaling visible: a radius of 1 in the file gives a sphere of 2, and
        // Shield's 0.5 gives 1.
        foundation = get("HIT.BDF", 2.0f);
        ASSERT_NE(foundation, nullptr) << error.c_str();
        component = bodies().createBodyComponent(*foundation, kTransform(), owner, error);
        ASSERT_NE(component, nullptr) << error.c_str();
    }
    // The component goes before the foundation it was built from, and both go before the base
    // fixture is torn down. The null checks cover a test that made neither.
    void TearDown() override
    {
        if (component)
            bodies().releaseBodyComponent(*component);
        if (foundation)
            bodies().releaseBodyComponentFoundation(*foundation);
        BodyFixture::TearDown();
    }

    const aBodyComponentFoundation* foundation = nullptr;
    aBodyComponent* component = nullptr;
    // The component is created with this owner. As a member it is still there when TearDown
    // releases the component.
    tRecordingOwner owner;
};

TEST_F(BodyComponent, PartsFollowTheFoundationAndBadIndicesAnswerNothing)
{
    makeBody();
    ASSERT_EQ(component->getBodyPartCount(), 4);
    EXPECT_EQ(component->getPrimaryBodyPartIndex(), 0);
    EXPECT_EQ(component->getBodyPartIndex(kToken("Tail")), 2);
    EXPECT_EQ(component->getBodyPartIndex(kToken("Nothing")), aBodyComponent::INVALID_BODY_PART_INDEX);
    EXPECT_FLOAT_EQ(component->getBodyPartCollisionRadius(1), 1.0f); // 0.5 x scale 2
    // Valid indices run from 0 to 3, so -1 and 4 are the nearest bad values on either side. The
    // radius answers zero, the bone name is empty, and the calls with a bool result answer false.
    EXPECT_FLOAT_EQ(component->getBodyPartCollisionRadius(-1), 0.0f);
    EXPECT_FLOAT_EQ(component->getBodyPartCollisionRadius(4), 0.0f);
    EXPECT_STREQ(component->getBodyPartBoneAttachmentName(1).str(), "Arm");
    EXPECT_TRUE(component->getBodyPartBoneAttachmentName(4).isEmpty());
    kToken name;
    const aBodyPart* bodyPart = nullptr;
    ASSERT_TRUE(component->getBodyPart(0, bodyPart));
    ASSERT_TRUE(component->getBodyPartName(
        static_cast<const kCollisionInstance*>(static_cast<const void*>(bodyPart->getCollisionInstance())),
        name));
    EXPECT_STREQ(name.str(), "Torso");
    // A null pointer selects the overload that takes an instance, and -1 the one that takes an
    // index; both must refuse.
    EXPECT_FALSE(component->getBodyPartName(nullptr, name));
    EXPECT_FALSE(component->getBodyPartName(-1, name));
    // The pointer still holds part 0 from the earlier call, so the null check after this shows
    // that a failed lookup clears its output.
    EXPECT_FALSE(component->getBodyPart(4, bodyPart));
    EXPECT_EQ(bodyPart, nullptr);
    kTransform out;
    EXPECT_FALSE(component->getBodyPartTransform(-1, out));
    EXPECT_FALSE(component->setBodyPartTransform(4, out));
    EXPECT_FALSE(component->setBodyPartIgnoresAttacks(-1, true));
}

// A part the collection cannot list (no memory for the array) has already
// made its shapes: they are destroyed again and building fails, as when a
// sphere cannot be made, rather than answering success with the shapes left
// in the world and no part to destroy them. With memory, the same array gets
// every part and its shapes, which go with the collection.
TEST_F(BodyComponent, APartThatCannotBeListedLeavesNoShapesInTheWorld)
{
    // Counts the instances of the whole world, so results mean something only as differences from
    // an earlier count. The flush comes first so that pending creations and destructions are
    // counted.
    const auto shapes = [&]
    {
        world->flushSceneDatabase();
        ktArray<kInstance*> instances;
        world->getInstances(instances);
        return instances.getCount();
    };
    const std::int32_t empty = shapes();
    makeBody();
    const std::int32_t perBody = shapes() - empty;
    ASSERT_GE(perBody, 4); // a sphere for each of the four parts
    // Built in the heap's region, so that its parts allocate from it.
    tTestHeap heap;
    auto* parts = heap.place<ktArray<aBodyPart>>();
    // The budget drops to zero once the array object itself is in place, so the refusals counted
    // below come from building the parts.
    heap.setBudget(0);
    kString failure;
    EXPECT_FALSE(foundation->createBodyPartCollection(kTransform(), *parts, 0, failure));
    EXPECT_GE(heap.getRefusals(), 1);
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_EQ(parts->getCount(), 0);
    // The fixture's own body is still in the world, so its shapes remain in the count while the
    // failed build adds none.
    EXPECT_EQ(shapes(), empty + perBody);

    // A negative budget lifts the limit, and the same array, still empty after the failure, is
    // filled by the second attempt.
    heap.setBudget(-1);
    kString none;
    EXPECT_TRUE(foundation->createBodyPartCollection(kTransform(), *parts, 0, none)) << none.c_str();
    EXPECT_EQ(parts->getCount(), 4);
    // Two bodies now exist, the component's and the array's. If one body had 4 shapes, the count
    // would be 8 above the start, and destroying the collection would bring it back to 4.
    EXPECT_EQ(shapes(), empty + 2 * perBody);
    aBodyComponentFoundation::destroyBodyPartCollection(*parts);
    EXPECT_EQ(shapes(), empty + perBody);
    EXPECT_EQ(component->getBodyPartCount(), 4);
    // The array was placed in the test heap, so it is destroyed through that heap while the heap
    // is still in scope.
    heap.destroy(parts);
}

TEST_F(BodyComponent, TheDebugColourIsRandomAndTheListenerReachesEverySphere)
{
    // From seed 1 the sequence starts 16838, 5758, 10113.
    const kSeededRand seeded(1);
    // The seed must be set before this call, because the component takes its colour from the first
    // three numbers drawn: 16838 / 32767 is a red of about 0.514. Another draw during creation
    // would shift the sequence and change the expected colour. Alpha is a fixed 0.5.
    makeBody();
    EXPECT_EQ(component->getDebugColour(),
              kColour(16838.0f / 32767.0f, 5758.0f / 32767.0f, 10113.0f / 32767.0f, 0.5f));
    flattest::tPlainListener listener;
    component->setListener(&listener);
    for (std::int32_t i = 0; i < component->getBodyPartCount(); ++i)
    {
        const aBodyPart* bodyPart = nullptr;
        ASSERT_TRUE(component->getBodyPart(i, bodyPart));
        EXPECT_EQ(static_cast<kCollisionInstance*>(bodyPart->getCollisionInstance())->getListener(),
                  &listener);
    }
    // The listener is a local and ends before TearDown releases the component, so it is detached
    // here.
    component->setListener(nullptr);
}

TEST_F(BodyComponent, MovingAPartMovesItsSphereAndDrawsItWhileSpheresAreShown)
{
    makeBody();
    rendertest::RecordingRenderer renderer;
    // The renderer is shared by the whole program. The old one is kept and put back before the
    // recording renderer goes out of scope.
    kABCRenderer* previous = kRenderer::exchange(&renderer);
    const kTransform placed(kVectorF3(3, 4, 5), 1.0f, kQuatF4(0, 0, 0, 1));
    // The same move is made twice, first with drawing off and then with it on. The log must hold a
    // single line, which proves that the first move drew nothing.
    ASSERT_TRUE(component->setBodyPartTransform(1, placed));
    aBodyComponent::DEBUGshouldDrawSpheres(true);
    ASSERT_TRUE(component->setBodyPartTransform(1, placed));
    aBodyComponent::DEBUGshouldDrawSpheres(false);
    kRenderer::exchange(previous);
    // Radius 0.5 x scale 2.
    EXPECT_EQ(renderer.log, std::vector<std::string>({"debugSphere 3 4 5 1 alpha 0.5"}));
    world->flushSceneDatabase();
    kTransform out;
    ASSERT_TRUE(component->getBodyPartTransform(1, out));
    EXPECT_EQ(out, placed);
}

TEST_F(BodyComponent, AHitSendsThePartsMessagesWithSixArguments)
{
    makeBody();
    const kVectorF3 direction(0.0f, 1.0f, 0.0f);
    const kMask fire = aDamageMask::getMaskFromToken(kToken("HitFire"));
    const kMask ice = aDamageMask::getMaskFromToken(kToken("HitIce"));
    // A mask with the top bit set arrives as the same 32-bit word.
    const std::int32_t top = static_cast<std::int32_t>(0x80000000u | fire);
    struct
    {
        const char* part;
        std::int32_t mask;
        std::vector<std::string> messages;
        std::int32_t index;
        bool notVulnerable;
    } cases[] = {
        {"Torso", static_cast<std::int32_t>(fire), {"A", "B"}, 0, false},
        {"Shield", static_cast<std::int32_t>(fire), {"bc_defaultHit"}, 1, true}, // ignores attacks
        {"Tail", static_cast<std::int32_t>(ice), {"bc_defaultHit"}, 2, true},
        {"Tail", top, {"bc_defaultHit"}, 2, false},
        {"Mute", static_cast<std::int32_t>(fire), {}, 3, false},
        {"", static_cast<std::int32_t>(fire), {"bc_defaultHit"}, -1, false},
        {"Nothing", static_cast<std::int32_t>(ice), {"bc_defaultHit"}, -1, false}, // as the empty name
    };
    // Mute expects no messages, so for it the count is the whole check and the argument loop does
    // not run.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.part);
        owner.messages.clear();
        component->hitWith(7, c.mask, direction, 12.5f, kToken(c.part));
        ASSERT_EQ(owner.messages.size(), c.messages.size());
        for (std::size_t i = 0; i < c.messages.size(); ++i)
        {
            EXPECT_EQ(owner.messages[i].first, c.messages[i]);
            EXPECT_TRUE(owner.messages[i].second ==
                        messageArgs(std::int32_t(7), c.mask, direction, 12.5f, c.index, c.notVulnerable));
        }
    }
    // Switched at run time.
    ASSERT_TRUE(component->setBodyPartIgnoresAttacks(0, true));
    owner.messages.clear();
    component->hitWith(7, static_cast<std::int32_t>(fire), direction, 1.0f, kToken("Torso"));
    ASSERT_EQ(owner.messages.size(), 2u);
    EXPECT_TRUE(owner.messages[1].second == messageArgs(std::int32_t(7), static_cast<std::int32_t>(fire),
                                                        direction, 1.0f, std::int32_t(0), true));
}

TEST_F(BodyComponent, AnIndicatorHidesForItsWaitAndShowsForItsDurationCarryingTheRemainder)
{
    // A part whose indicator is any instance of the world.
    kCollisionSphere* element = collision->loadCollisionSphere(1.0f, 1, 0);
    kInstance* sphere = element->createInstance(kTransform());
    kInstance* indicator = element->createInstance(kTransform());
    // The steps below show which number is which: 0.5 is how long the indicator is shown and 1.0
    // is how long it waits hidden.
    aBodyPartFoundation data(kToken("P"), kToken("B"), 1.0f, element, nullptr, 0.5f, 1.0f, 1, kToken(),
                             false);
    aBodyPart part(data, sphere, indicator, false);
    // Reads the pending property mask, so a change of visibility can be seen without a flush.
    auto visible = [&] { return (indicator->getPendingPropertyMask() & kInstance::PROPERTY_VISIBLE) != 0; };
    EXPECT_FALSE(part.isIndicatorShown());
    EXPECT_FALSE(visible());
    // The timer loses the tick, and at zero or below the state flips and the new state's length is
    // added. From 1.0, ticks of 0.75 and 0.25 reach exactly 0, which flips to shown with 0.5.
    // Later 0.75 - 2.0 + 0.5 leaves -0.75, so even a tick of zero flips again, giving -0.75 + 1.0
    // = 0.25.
    struct
    {
        float tick;
        bool shown;
        float timer;
    } steps[] = {
        {0.75f, false, 0.25f}, {0.25f, true, 0.5f},  // hidden for 1.0
        {0.25f, true, 0.25f},  {0.5f, false, 0.75f}, // shown for 0.5; the 0.25 over carries
        {2.0f, true, -0.75f},                        // a long tick flips once
        {0.0f, false, 0.25f},
    };
    for (const auto& s : steps)
    {
        part.tick(s.tick);
        EXPECT_EQ(part.isIndicatorShown(), s.shown);
        EXPECT_EQ(visible(), s.shown);
        EXPECT_FLOAT_EQ(part.getIndicatorTimer(), s.timer);
    }
    part.tick(0.25f);
    EXPECT_TRUE(part.isIndicatorShown());
    // Resetting in the middle of the shown time hides the indicator and restores the full wait of
    // 1.0, dropping what was left of the 0.5.
    part.resetTargetIndicator();
    EXPECT_FALSE(part.isIndicatorShown());
    EXPECT_FALSE(visible());
    EXPECT_FLOAT_EQ(part.getIndicatorTimer(), 1.0f);
    // Both instances are given up before the element they were made from, and the flush then
    // carries out the pending destruction.
    sphere->submitDestroyTransaction();
    indicator->submitDestroyTransaction();
    element->destroy();
    world->flushSceneDatabase();
}
} // namespace
