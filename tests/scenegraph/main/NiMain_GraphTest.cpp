/*
 * Exercises the scene graph through small trees built by hand, then checks names, slots, reference
 * counts, bounds and counters after each operation. The cases go from extra data, cloning and
 * class records on single objects, through transforms and bounds, to nodes with children,
 * selective updates, properties, effects and cloned subtrees. World transforms, bounds and
 * gathered states are read after an explicit update call on some object of the tree, because
 * attaching or setting a local value is a separate step. Objects that must outlive a detach are
 * held in smart pointers; raw pointers serve where an owner already holds the object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NiSceneTestObjects.h"
#include "NiSceneTestObjects.inl"
#include "NiTestSupport.h"
#include "scenegraph/main/NiMain_PointLight.h"

namespace
{

using NiGraph = NiStartup;

// ---------------------------------------------------------------- extra data

class TestNamedThing : public NiObjectNET
{
    NiDeclareRTTI

public:
    // Builds an object of this same class, so the result of Clone can be cast back to
    // TestNamedThing. The copying itself is left to CopyMembers, which receives the cloning
    // process and with it the copy type and append character. The caller has to put the result
    // into a smart pointer.
    NiObject* CreateClone(NiCloningProcess& process) override
    {
        auto* clone = new TestNamedThing();
        if (clone)
            CopyMembers(clone, process);
        return clone;
    }
};

// Stands in for a class whose record name differs from its C++ name: the record defined at the end
// is called NiVertWeightsExtraData, and the generated default name is built from that string.
class TestVertWeights : public NiExtraData
{
    NiDeclareRTTI
};

// A generated name is the class's record name with ExtraData shortened to ED, followed by a
// three-digit number. The number runs on across classes within one owner: three plain entries take
// 000 to 002, so the binary entry gets 003 and the next class 004.
TEST_F(NiGraph, UnnamedExtraDataGetDefaultNames)
{
    NiPointer<TestNamedThing> owner = new TestNamedThing();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(owner->AddExtraData(new NiExtraData()));
    for (const char* name : {"NiED000", "NiED001", "NiED002"})
        EXPECT_NE(owner->GetExtraData(NiFixedString(name)), nullptr) << name;
    auto* binary = new NiBinaryExtraData();
    ASSERT_TRUE(owner->AddExtraData(binary));
    EXPECT_STREQ(binary->GetName(), "NiBinaryED003");
    auto* weights = new TestVertWeights();
    ASSERT_TRUE(owner->AddExtraData(weights));
    EXPECT_STREQ(weights->GetName(), "NiVertWeightsED004");
}

// Entries are ordered by the address of their name's characters, not alphabetically, so the names
// go in shuffled and no particular text order may be expected back.
TEST_F(NiGraph, ExtraDataStaySortedAndRefuseDuplicates)
{
    NiPointer<TestNamedThing> owner = new TestNamedThing();
    std::vector<NiExtraDataPtr> held;
    for (const char* name : {"m", "c", "x", "a", "q", "b"})
    {
        held.push_back(new NiExtraData());
        held.back()->SetName(name);
        ASSERT_TRUE(owner->AddExtraData(held.back()));
    }
    // Starts at 1 because each step compares an entry with the one before it, five comparisons for
    // six entries. The strict less-than also rules out two entries sharing one name string.
    for (std::uint16_t i = 1; i < owner->GetExtraDataSize(); ++i)
        EXPECT_LT(static_cast<const void*>(static_cast<const char*>(owner->GetExtraDataAt(i - 1)->GetName())),
                  static_cast<const void*>(static_cast<const char*>(owner->GetExtraDataAt(i)->GetName())));
    // A duplicate is refused without touching the caller's object: it stays
    // alive with no reference taken.
    auto* duplicate = new NiExtraData();
    duplicate->SetName("q");
    EXPECT_FALSE(owner->AddExtraData(duplicate));
    EXPECT_EQ(owner->GetExtraDataSize(), 6u);
    EXPECT_EQ(duplicate->GetRefCount(), 0u);
    // A plain delete is right here because the refusal left the count at 0. Had AddExtraData taken
    // a reference and dropped it again, the object would already be gone and this would free it
    // twice.
    delete duplicate;
    EXPECT_FALSE(owner->AddExtraData(nullptr));
}

// Covers what a clone shares and what it duplicates, then how the three copy types treat the name:
// COPY_NONE drops it, COPY_UNIQUE appends the character, COPY_EXACT keeps it.
TEST_F(NiGraph, CloningNamesByCopyType)
{
    NiPointer<TestNamedThing> owner = new TestNamedThing();
    owner->SetName("Thing");
    auto* tag = new NiExtraData();
    tag->SetName("Tag");
    owner->AddExtraData(tag);
    auto* blob = new NiBinaryExtraData();
    blob->SetData("abc", 3);
    owner->AddExtraData(blob);
    owner->SetControllers(new TestController(7));

    NiPointer<TestNamedThing> plain = NiDynamicCast<TestNamedThing>(owner->Clone());
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->GetName().Exists()) << "the default copy type carries no name";
    EXPECT_EQ(plain->GetExtraData(NiFixedString("Tag")), tag) << "plain extra data are shared";
    // The blob was given its name on being attached. Looking it up in the clone by that name shows
    // that extra data keep their names even when the owner's own name is dropped.
    auto* copy = NiDynamicCast<NiBinaryExtraData>(plain->GetExtraData(blob->GetName()));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, blob) << "binary extra data copy themselves";
    EXPECT_TRUE(copy->IsEqual(blob));
    ASSERT_NE(plain->GetControllers(), nullptr);
    EXPECT_NE(plain->GetControllers(), owner->GetControllers());

    // Does by hand what a clone needs in two steps: CreateClone makes the object, then
    // ProcessClone runs on the original with the same process object. A second process would know
    // nothing of the first step.
    NiCloningProcess unique(NiCloningProcess::COPY_UNIQUE, '$');
    NiPointer<NiObject> renamed = owner->CreateClone(unique);
    owner->ProcessClone(unique);
    EXPECT_STREQ(static_cast<TestNamedThing*>(static_cast<NiObject*>(renamed))->GetName(), "Thing$");
    NiCloningProcess exact(NiCloningProcess::COPY_EXACT, '$');
    NiPointer<NiObject> same = owner->CreateClone(exact);
    EXPECT_TRUE(owner->IsEqual(same));

    // Clone follows the class-wide copy type and append character.
    NiObjectNET::ms_eCopyType = NiCloningProcess::COPY_UNIQUE;
    NiObjectNET::ms_cAppendCharacter = '#';
    NiPointer<TestNamedThing> tagged = NiDynamicCast<TestNamedThing>(owner->Clone());
    // Both settings are static and would leak into later tests, so they go back to their defaults
    // before the assertion below, which leaves the function when it fails.
    NiObjectNET::ms_eCopyType = NiCloningProcess::COPY_NONE;
    NiObjectNET::ms_cAppendCharacter = '$';
    ASSERT_NE(tagged, nullptr);
    EXPECT_STREQ(tagged->GetName(), "Thing#");
}

// Checks the class records alone, without creating objects. Names are compared as text but bases
// by address, so a second record with the same base name would not pass.
TEST_F(NiGraph, RecordOnlyClassesHaveTheirPlaceInTheTree)
{
    struct Row
    {
        const NiRTTI* record;
        const char* name;
        const NiRTTI* base;
    };
    const Row rows[] = {
        {&NiBSPNode::ms_RTTI, "NiBSPNode", &NiNode::ms_RTTI},
        {&NiCollisionObject::ms_RTTI, "NiCollisionObject", &NiObject::ms_RTTI},
        {&NiDefaultAVObjectPalette::ms_RTTI, "NiDefaultAVObjectPalette", &NiAVObjectPalette::ms_RTTI},
        {&NiTimeController::ms_RTTI, "NiTimeController", &NiObject::ms_RTTI},
        {&NiVertWeightsExtraData::ms_RTTI, "NiVertWeightsExtraData", &NiExtraData::ms_RTTI},
    };
    for (const Row& row : rows)
    {
        EXPECT_STREQ(row.record->GetName(), row.name);
        EXPECT_EQ(row.record->GetBaseRTTI(), row.base) << row.name;
        EXPECT_FALSE(NiStream::IsLoaderRegistered(row.name)) << "no file makes a " << row.name;
    }
}

// Steps one difference at a time: one controller against none, then values 1 and 2, then equal
// values, then a name on one side only. Returning to equality in between shows that the
// controllers are compared by content, since the two objects stay distinct.
TEST_F(NiGraph, EqualityComparesNamesExtraDataAndControllers)
{
    NiPointer<TestNamedThing> a = new TestNamedThing();
    NiPointer<TestNamedThing> b = new TestNamedThing();
    EXPECT_TRUE(a->IsEqual(b));
    a->SetControllers(new TestController(1));
    EXPECT_FALSE(a->IsEqual(b)) << "controller counts differ";
    b->SetControllers(new TestController(2));
    EXPECT_FALSE(a->IsEqual(b)) << "controllers differ";
    static_cast<TestController*>(b->GetControllers())->m_iValue = 1;
    EXPECT_TRUE(a->IsEqual(b));
    a->SetName("A");
    EXPECT_FALSE(a->IsEqual(b));
}

// ---------------------------------------------------------------- AV objects

TEST_F(NiGraph, WorldTransformsComposeDownward)
{
    NiNodePtr parent = new NiNode(0);
    parent->SetScale(3.0f);
    // The three points are the columns of the matrix, a quarter turn about z that takes x to y.
    // The leaf's local (1, 0, 0) becomes (0, 1, 0), is scaled by 3 to (0, 3, 0) and moved by 5
    // along x, giving (5, 3, 0).
    parent->SetRotate(NiMatrix3(NiPoint3(0, 1, 0), NiPoint3(-1, 0, 0), NiPoint3(0, 0, 1)));
    parent->SetTranslate(NiPoint3(5, 0, 0));
    NiPointer<TestAVLeaf> leaf = new TestAVLeaf();
    EXPECT_EQ(leaf->GetFlags(), 0x0010);
    leaf->SetScale(2.0f);
    leaf->SetTranslate(NiPoint3(1, 0, 0));
    parent->AttachChild(leaf);
    parent->Update(0.0f);
    // Scales multiply, 3 x 2 = 6. The leaf's own rotation was left alone, so its world rotation is
    // just the parent's.
    EXPECT_EQ(leaf->GetWorldScale(), 6.0f);
    EXPECT_EQ(leaf->GetWorldTranslate(), NiPoint3(5, 3, 0)) << "parent t + 3 (parent R x local t)";
    EXPECT_EQ(leaf->GetWorldRotate(), parent->GetRotate());

    // Without a parent the world is the local transform.
    NiPointer<TestAVLeaf> alone = new TestAVLeaf();
    alone->SetTranslate(NiPoint3(1, 2, 3));
    alone->Update(0.0f);
    EXPECT_EQ(alone->GetWorldTranslate(), NiPoint3(1, 2, 3));
}

// The last Update is called on the leaf, yet the root's bound is checked two levels up. Each
// ancestor has to rebuild its bound from its children, or the root would keep the sphere at the
// origin from the first pass.
TEST_F(NiGraph, UpdateOfALeafCarriesBoundsUpward)
{
    NiNodePtr root = new NiNode(0);
    NiNodePtr mid = new NiNode(0);
    root->AttachChild(mid);
    NiPointer<TestAVLeaf> leaf = new TestAVLeaf();
    leaf->m_kModelBound = NiBound(NiPoint3::ZERO, 1.0f);
    mid->AttachChild(leaf);
    root->Update(0.0f);
    leaf->SetTranslate(NiPoint3(10, 0, 0));
    leaf->Update(0.0f);
    EXPECT_EQ(root->GetWorldBound(), NiBound(NiPoint3(10, 0, 0), 1.0f));
}

TEST_F(NiGraph, NamesPropertiesAndEquality)
{
    NiPointer<TestAVLeaf> leaf = new TestAVLeaf();
    EXPECT_EQ(leaf->GetObjectByName(NiFixedString()), nullptr) << "even without a name";
    leaf->SetName("Leaf");
    EXPECT_EQ(leaf->GetObjectByName(NiFixedString("Leaf")), leaf);

    NiPropertyStatePtr state = new NiPropertyState();
    EXPECT_EQ(leaf->PushLocalProperties(state, true), state) << "no properties: the same state";
    auto* first = new TestValueProperty(NiProperty::MATERIAL, 1);
    auto* second = new TestValueProperty(NiProperty::MATERIAL, 2);
    // Attaching puts a property at the front, so the list reads second, first. GetProperty stops
    // at the front one, while pushing the whole list leaves the tail one in the state; the two
    // calls therefore disagree when a type occurs twice.
    leaf->AttachProperty(first);
    leaf->AttachProperty(second);
    EXPECT_EQ(leaf->GetProperty(NiProperty::MATERIAL), second) << "the front one";
    NiPropertyStatePtr pushed = leaf->PushLocalProperties(state, true);
    EXPECT_NE(pushed, state);
    EXPECT_EQ(pushed->GetProperty(NiProperty::MATERIAL), first) << "the one attached first ends up in the state";
    EXPECT_EQ(state->GetProperty(NiProperty::MATERIAL), NiProperty::GetDefault(NiProperty::MATERIAL))
        << "copy on change: the parent's state keeps its default";

    NiPointer<TestAVLeaf> other = static_cast<TestAVLeaf*>(leaf->Clone());
    other->SetName("Leaf");
    other->SetFlags(0xFFFE & leaf->GetFlags() ? 0x7FFE : 0x7FFE);
    other->Update(1.0f);
    EXPECT_TRUE(leaf->IsEqual(other)) << "bits 1-15 and world data are not compared";
    // The culled state does count in equality, unlike the flag bits set on the copy above.
    other->SetAppCulled(true);
    EXPECT_FALSE(leaf->IsEqual(other));
}

// ---------------------------------------------------------------- nodes

std::vector<NiAVObject*> Slots(const NiNode* node)
{
    // Keeps empty slots as null entries, so positions can be compared as well as contents. The
    // pointers hold no references and are good only while something else keeps the children alive.
    std::vector<NiAVObject*> slots;
    for (unsigned int i = 0; i < node->GetArrayCount(); ++i)
        slots.push_back(node->GetAt(i));
    return slots;
}

// Follows one child array step by step. The flag of AttachChild picks between the first empty slot
// (true) and a new slot at the end (false); a detach empties the slot without moving the others.
TEST_F(NiGraph, AttachingAndDetachingChildren)
{
    NiNodePtr node = new NiNode(0);
    NiAVObjectPtr a = new TestAVLeaf(), b = new TestAVLeaf(), c = new TestAVLeaf();
    node->AttachChild(a);
    node->AttachChild(c);
    node->AttachChild(b);
    node->AttachChild(c, true);  // [A, c, B] -> c leaves slot 1 and takes it again
    EXPECT_EQ(Slots(node), (std::vector<NiAVObject*>{a, c, b}));
    node->AttachChild(c, false);
    EXPECT_EQ(Slots(node), (std::vector<NiAVObject*>{a, nullptr, b, c}));
    // c sits in the last slot of [a, empty, b, c], so detaching it shortens the array from 4 to 3.
    // An empty slot in the middle stays, which is why c can then return to slot 1.
    EXPECT_EQ(node->DetachChild(c), c);
    EXPECT_EQ(c->GetParent(), nullptr);
    EXPECT_EQ(node->GetArrayCount(), 3u);
    node->AttachChild(c, true);
    EXPECT_EQ(node->GetAt(1), c);
    node->DetachChildAt(1);
    EXPECT_EQ(node->DetachChildAt(2), b);
    EXPECT_EQ(node->GetArrayCount(), 2u) << "the empty slot 1 is not trimmed";
    EXPECT_EQ(node->DetachChildAt(0), a);
    EXPECT_EQ(node->DetachChildAt(7), nullptr);

    // SetAt beyond the size grows to exactly index + 1.
    EXPECT_EQ(node->SetAt(4, a), nullptr);
    EXPECT_EQ(node->GetArrayCount(), 5u);
    EXPECT_EQ(node->GetAllocatedSize(), 5u);
    // SetAt returns the child it pushes out, here a, whose parent link is cleared. The local smart
    // pointer keeps a alive after the node lets go of it.
    EXPECT_EQ(node->SetAt(4, b), a);
    EXPECT_EQ(a->GetParent(), nullptr);

    // A child with another parent leaves it.
    NiNodePtr other = new NiNode(0);
    other->AttachChild(b);
    EXPECT_EQ(node->GetAt(4), nullptr);
    EXPECT_EQ(b->GetParent(), other);
}

// A node may become neither its own child nor the child of its descendant. The refusal is silent
// for AttachChild, so the test reads the child count and the root's parent instead.
TEST_F(NiGraph, TheGraphStaysATree)
{
    NiNodePtr root = new NiNode(0);
    NiNodePtr mid = new NiNode(0);
    root->AttachChild(mid);
    mid->AttachChild(root);
    mid->AttachChild(mid);
    EXPECT_EQ(mid->GetChildCount(), 0u);
    EXPECT_EQ(mid->SetAt(0, root), nullptr);
    EXPECT_EQ(root->GetParent(), nullptr);
    // A cycle let in above would make this downward pass recurse without end.
    root->Update(0.0f);
}

TEST_F(NiGraph, NodeBoundsMergeTheirChildren)
{
    NiNodePtr node = new NiNode(0);
    NiPointer<TestAVLeaf> a = new TestAVLeaf();
    NiPointer<TestAVLeaf> b = new TestAVLeaf();
    a->m_kModelBound = NiBound(NiPoint3::ZERO, 1.0f);
    b->m_kModelBound = NiBound(NiPoint3::ZERO, 1.0f);
    b->SetTranslate(NiPoint3(4, 0, 0));
    node->AttachChild(a);
    node->AttachChild(b);
    node->AttachChild(new TestAVLeaf());  // radius 0: skipped
    node->Update(0.0f);
    // The spheres around x = 0 and x = 4, both of radius 1, span -1 to 5, so the merged one has
    // centre 2 and radius 3. The third leaf would leave that unchanged even at the origin, but is
    // skipped for its zero radius.
    EXPECT_EQ(node->GetWorldBound(), NiBound(NiPoint3(2, 0, 0), 3.0f));

    // Children of radius 0 only: radius 0, and culling goes no deeper.
    NiNodePtr empty = new NiNode(0);
    empty->AttachChild(new TestAVLeaf());
    empty->Update(0.0f);
    EXPECT_EQ(empty->GetWorldBound().GetRadius(), 0.0f);
    TestCuller culler;
    empty->Cull(culler);
    EXPECT_EQ(culler.m_kSeen.size(), 1u);
    node->Cull(culler);
    // The list still holds the one entry from the empty node. This pass adds the node and its
    // three leaves, 1 + 4 = 5; the leaf of radius 0 is still visited, as its parent's bound is not
    // empty.
    EXPECT_EQ(culler.m_kSeen.size(), 5u);
    a->SetAppCulled(true);
    culler.m_kSeen.clear();
    node->Cull(culler);
    EXPECT_EQ(culler.m_kSeen.size(), 3u) << "an app-culled child is skipped";
}

// The selective pass visits children with bit 1 only, rigidly when bit 4 is
// set, and still merges every child's bound.
TEST_F(NiGraph, SelectiveAndRigidPassesVisitWhatTheFlagsSay)
{
    NiNodePtr root = new NiNode(0);
    NiNodePtr animated = new NiNode(0);
    NiPointer<TestAVLeaf> moving = new TestAVLeaf();
    NiPointer<TestAVLeaf> still = new TestAVLeaf();
    NiPointer<TestAVLeaf> underAnimated = new TestAVLeaf();
    moving->SetControllers(new TestController(1, true));
    still->m_kModelBound = NiBound(NiPoint3(50, 0, 0), 1.0f);
    root->AttachChild(moving);
    root->AttachChild(still);
    root->AttachChild(animated);
    animated->AttachChild(underAnimated);
    animated->SetControllers(new TestController(2, true));
    root->Update(0.0f);
    root->UpdateNodeBound();

    // Both variables are passed by reference and start out as the opposite of what is expected, so
    // the checks prove that the call wrote them.
    bool selective = false;
    bool rigid = true;
    root->SetSelectiveUpdateFlags(selective, false, rigid);
    EXPECT_TRUE(selective);
    EXPECT_FALSE(rigid);
    EXPECT_TRUE(moving->GetSelectiveUpdate());
    EXPECT_TRUE(moving->GetSelectiveUpdateTransforms());
    EXPECT_FALSE(still->GetSelectiveUpdate()) << "no controller, nothing above animates it";
    EXPECT_TRUE(animated->GetSelectiveUpdateRigid()) << "rigid itself";
    EXPECT_TRUE(underAnimated->GetSelectiveUpdateTransforms()) << "its parent moves it";
    EXPECT_FALSE(root->GetSelectiveUpdateRigid());

    // The full Update above may already have counted visits, so the counters that are read below
    // start again from 0.
    moving->m_uiSelected = moving->m_uiRigid = still->m_uiSelected = still->m_uiRigid = 0;
    underAnimated->m_uiRigid = 0;
    root->UpdateSelectedDownwardPass(1.0f);
    EXPECT_EQ(moving->m_uiRigid, 1u) << "leaves carry bit 4: the rigid pass";
    EXPECT_EQ(still->m_uiSelected + still->m_uiRigid, 0u);
    EXPECT_EQ(underAnimated->m_uiRigid, 1u);
    // The other leaves have radius 0 and add nothing, so the merged centre is exactly that of the
    // still leaf, x = 50, although the pass never visited it.
    EXPECT_NEAR(root->GetWorldBound().GetCenter().x, 50.0f, 1e-4f) << "the unvisited child's bound still merges";
    EXPECT_EQ(static_cast<TestController*>(moving->GetControllers())->m_fLastTime, 1.0f);
}

// One property sits on the root and one on the inner node. The outer leaf must see only the
// root's, with the default for the other type, while the inner leaf sees both.
TEST_F(NiGraph, PropertiesAndEffectsAreGatheredWithCopyOnChange)
{
    NiNodePtr root = new NiNode(0);
    NiNodePtr inner = new NiNode(0);
    NiPointer<TestAVLeaf> outerLeaf = new TestAVLeaf();
    NiPointer<TestAVLeaf> innerLeaf = new TestAVLeaf();
    root->AttachChild(outerLeaf);
    root->AttachChild(inner);
    inner->AttachChild(innerLeaf);
    auto* material = new TestValueProperty(NiProperty::MATERIAL, 1);
    root->AttachProperty(material);
    auto* alpha = new TestValueProperty(NiProperty::ALPHA, 2);
    inner->AttachProperty(alpha);
    root->UpdateProperties();
    EXPECT_EQ(outerLeaf->m_spPropertyState->GetProperty(NiProperty::MATERIAL), material);
    EXPECT_EQ(outerLeaf->m_spPropertyState->GetProperty(NiProperty::ALPHA), NiProperty::GetDefault(NiProperty::ALPHA));
    EXPECT_EQ(innerLeaf->m_spPropertyState->GetProperty(NiProperty::ALPHA), alpha);
    EXPECT_EQ(innerLeaf->m_spPropertyState->GetProperty(NiProperty::MATERIAL), material);
    // From the middle: the state is gathered from the root down first.
    inner->UpdateProperties();
    EXPECT_EQ(innerLeaf->m_spPropertyState->GetProperty(NiProperty::MATERIAL), material);

    NiPointer<NiPointLight> light = new NiPointLight();
    // The light goes into the root's effect list, not among its children. Attaching also enters
    // the root in the light's own list of affected nodes, and detaching has to clear both ends.
    root->AttachEffect(light);
    EXPECT_EQ(light->GetAffectedNodeList().GetSize(), 1u) << "both lists in step";
    light->AttachUnaffectedNode(inner);
    root->UpdateEffects();
    ASSERT_NE(outerLeaf->m_spEffectState, nullptr);
    EXPECT_EQ(outerLeaf->m_spEffectState->GetEffectCount(), 1u);
    ASSERT_NE(innerLeaf->m_spEffectState, nullptr);
    // The inner leaf still gets a state object, but an empty one: excluding the node takes the
    // light out of the state passed below it, and the outer leaf's state keeps its count of 1.
    EXPECT_EQ(innerLeaf->m_spEffectState->GetEffectCount(), 0u) << "removed below the unaffected node only";
    root->DetachEffect(light);
    EXPECT_EQ(light->GetAffectedNodeList().GetSize(), 0u);
}

TEST_F(NiGraph, ClonesKeepSlotsAndShareProperties)
{
    NiNodePtr root = new NiNode(0);
    root->SetName("Root");
    auto* shared = new TestValueProperty(NiProperty::FOG, 3);
    root->AttachProperty(shared);
    NiNodePtr child = new NiNode(0);
    child->AttachProperty(shared);
    // Slot 2 is used on purpose so that slots 0 and 1 stay empty; the clone must reproduce the
    // gaps rather than close them up.
    root->SetAt(2, child);
    NiPointer<TestEffect> light = new TestEffect();
    root->AttachEffect(light);

    NiNodePtr copy = static_cast<NiNode*>(root->Clone());
    ASSERT_EQ(copy->GetArrayCount(), 3u);
    EXPECT_EQ(copy->GetAt(0), nullptr);
    auto* copiedChild = NiDynamicCast<NiNode>(copy->GetAt(2));
    ASSERT_NE(copiedChild, nullptr);
    EXPECT_EQ(copiedChild->GetParent(), copy);
    EXPECT_NE(copy->GetProperty(NiProperty::FOG), shared);
    // Both nodes refer to the same property, and the clone must keep that relation. Copying it
    // once per holder would give equal values but two separate objects.
    EXPECT_EQ(copy->GetProperty(NiProperty::FOG), copiedChild->GetProperty(NiProperty::FOG))
        << "one copy for both holders";
    EXPECT_EQ(copy->GetEffectList().GetSize(), 1u) << "an effect not cloned is shared";
    // The light is reached through the effect list and not as a child, so no copy is made. The
    // cloned root registers with the same light, which then lists two nodes: the original root and
    // its clone.
    EXPECT_EQ(light->GetAffectedNodeList().GetSize(), 2u);
    EXPECT_TRUE(root->IsEqual(copy) == false) << "the default copy type drops the name";
    copy->SetName("Root");
    EXPECT_TRUE(root->IsEqual(copy));
    EXPECT_EQ(root->GetObjectByName(NiFixedString("Root")), root);
}

} // namespace

NiImplementRTTI(TestNamedThing, NiObjectNET);
// Written out by hand because the record name has to differ from the class name. With constinit
// the record is set up at compile time, so it does not depend on the order in which other static
// objects are initialized.
constinit const NiRTTI TestVertWeights::ms_RTTI("NiVertWeightsExtraData", &NiExtraData::ms_RTTI);
