// Dynamic effects: the index counter, the node and effect lists kept in step,
// the sorted effect states, gathering down the graph, cloning, equality and
// the effect's stream record.
#include <gtest/gtest.h>

#include <vector>

#include "NiMain_RenderTestObjects.h"
#include "NiTestSupport.h"
#include "scenegraph/main/NiMain_AmbientLight.h"
#include "scenegraph/main/NiMain_DirectionalLight.h"
#include "scenegraph/main/NiMain_SpotLight.h"
#include "scenegraph/main/NiMain_TextureEffect.h"
#include "stream/NiStream_Fixtures.h"

namespace
{

using Item = NiDynamicEffectState::ListItem;

// An empty list, whose head is null, gives an empty vector.
std::vector<std::int32_t> Indices(const Item* pos)
{
    std::vector<std::int32_t> out;
    // GetNext hands back the effect at pos and moves pos on to the next item, so the loop needs no
    // step of its own and ends when pos becomes null.
    while (pos)
        out.push_back(NiDynamicEffectState::GetNext(pos)->GetIndex());
    return out;
}

// A point light with the given index (the counter is class-wide).
NiPointer<NiPointLight> LightWithIndex(std::int32_t index)
{
    // The light's constructor takes this number and moves the counter on: after LightWithIndex(5)
    // the next effect made gets 6, unless the counter is set again.
    NiDynamicEffect::ms_iNextIndex = index;
    return new NiPointLight();
}

// The type is a plain number so that a test can also pass one that no list takes, such as 7.
NiPointer<NiTextureEffect> TextureEffect(std::uint32_t type)
{
    NiPointer<NiTextureEffect> e = new NiTextureEffect();
    e->SetTextureType(type);
    return e;
}

using NiEffects = NiStartup;

TEST_F(NiEffects, EveryEffectTakesTheNextIndexWhateverItsClass)
{
    // The counter is shared by the whole class, so it must be set here for the absolute numbers
    // below to hold whatever ran before.
    NiDynamicEffect::ms_iNextIndex = 1;
    // A braced list is evaluated from left to right, so the four effects take 1, 2, 3 and 4 in the
    // order written.
    NiPointer<NiDynamicEffect> effects[] = {new NiAmbientLight(), new NiTextureEffect(), new NiSpotLight(),
                                            new NiDirectionalLight()};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(effects[i]->GetIndex(), i + 1);
    // The four originals used 1 to 4, so the clone gets 5 and leaves the counter at 6. The
    // NiPointer owns the clone and releases it at the end of the test.
    NiPointer<NiObject> clone = effects[2]->Clone();
    EXPECT_EQ(static_cast<NiDynamicEffect*>(clone.operator->())->GetIndex(), 5) << "a clone gets a fresh index";
    EXPECT_EQ(NiDynamicEffect::ms_iNextIndex, 6);
    // Listed in the order of the array above. The type depends on the class, while the index
    // depends on the time of creation.
    const std::uint8_t types[] = {0, 5, 4, 3};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(effects[i]->GetEffectType(), types[i]);
}

TEST_F(NiEffects, NodeAndEffectListsStayInStep)
{
    NiNodePtr a = new NiNode(0);
    NiNodePtr b = new NiNode(0);
    NiNodePtr c = new NiNode(0);
    NiPointer<NiPointLight> light = new NiPointLight();
    a->AttachEffect(light);        // from the node's side
    light->AttachAffectedNode(b);  // from the effect's side
    light->AttachAffectedNode(b);  // twice: held once
    c->AttachEffect(light);
    // Four attach calls name three different nodes. The second call for b adds nothing on either
    // side, which the loop below confirms with a size of 1 for b.
    EXPECT_EQ(light->GetAffectedNodeList().GetSize(), 3u);
    for (NiNode* n : {a.operator->(), b.operator->(), c.operator->()})
        EXPECT_EQ(n->GetEffectList().GetSize(), 1u);

    // Detaching from the effect's side must also clear the node's own list, otherwise a would go
    // on naming a light that no longer names it.
    light->DetachAffectedNode(a);
    EXPECT_EQ(a->GetEffectList().GetSize(), 0u);
    // The same from the node's side: the light's list goes from b and c to c alone.
    b->DetachEffect(light);
    EXPECT_EQ(light->GetAffectedNodeList().GetSize(), 1u);
    light->DetachAffectedNode(a);  // not attached: nothing
    EXPECT_EQ(light->GetAffectedNodeList().GetSize(), 1u);

    // A node that goes away leaves the effect's list.
    c = nullptr;
    // c was the sole counted reference to its node. The size drops to 0 because the light's list
    // does not count its nodes; a counted entry would have kept the node alive and the size at 1.
    EXPECT_EQ(light->GetAffectedNodeList().GetSize(), 0u);
}

TEST_F(NiEffects, ADestroyedLightLeavesEveryNode)
{
    NiNodePtr nodes[3] = {new NiNode(0), new NiNode(0), new NiNode(0)};
    NiPointer<NiSpotLight> light = new NiSpotLight();
    for (auto& n : nodes)
        n->AttachEffect(light);
    // This node now stands in both lists of the light, affected and unaffected, so the destructor
    // has entries of both kinds to deal with.
    light->AttachUnaffectedNode(nodes[1]);
    // The light goes away here although three nodes still list it, so a node's effect list does
    // not keep an effect alive. Without the clean-up the nodes would be left with dangling
    // pointers.
    light = nullptr;
    for (auto& n : nodes)
        EXPECT_TRUE(n->GetEffectList().IsEmpty());
}

TEST_F(NiEffects, LightsAreKeptSortedByIndexAndHeldOnce)
{
    // Made out of order on purpose, so that neither creation order nor the order of adding matches
    // the sorted result.
    NiPointer<NiPointLight> l5 = LightWithIndex(5);
    NiPointer<NiPointLight> l2 = LightWithIndex(2);
    NiPointer<NiPointLight> l9 = LightWithIndex(9);
    NiDynamicEffectStatePtr state = new NiDynamicEffectState();
    // A braced list in a range-for needs one element type, hence the casts to the base pointer. l2
    // comes twice to test that a repeated effect is not inserted again.
    for (NiDynamicEffect* e : {static_cast<NiDynamicEffect*>(l5), static_cast<NiDynamicEffect*>(l2),
                               static_cast<NiDynamicEffect*>(l9), static_cast<NiDynamicEffect*>(l2)})
        state->AddEffect(e);
    EXPECT_EQ(Indices(state->GetLightHeadPos()), (std::vector<std::int32_t>{2, 5, 9}));
    EXPECT_FALSE(state->GetMultiTexture()) << "lights never set the texture flag";

    // Removal goes by index and stops at a larger one.
    NiPointer<NiPointLight> l7 = LightWithIndex(7);
    // Index 7 is not in the list 2, 5, 9: the search passes 2 and 5, meets 9 and gives up, so no
    // item goes. The null call after it is ignored as well, and l5 is the one real removal.
    state->RemoveEffect(l7);
    state->RemoveEffect(nullptr);
    state->RemoveEffect(l5);
    EXPECT_EQ(Indices(state->GetLightHeadPos()), (std::vector<std::int32_t>{2, 9}));
    // Index 1 goes in before the head and index 10 after the tail, the two ends where an insertion
    // has no neighbour on one side.
    NiPointer<NiPointLight> l1 = LightWithIndex(1);
    state->AddEffect(l1);
    NiPointer<NiPointLight> l10 = LightWithIndex(10);
    state->AddEffect(l10);
    EXPECT_EQ(Indices(state->GetLightHeadPos()), (std::vector<std::int32_t>{1, 2, 9, 10}));
}

TEST_F(NiEffects, TextureEffectsGoWhereTheirTypeSays)
{
    NiDynamicEffectStatePtr state = new NiDynamicEffectState();
    // shadowB is made before shadowA and so has the smaller index, but it is added after it below.
    // The list must therefore come out as B, A.
    NiPointer<NiTextureEffect> shadowB = TextureEffect(NiTextureEffect::PROJECTED_SHADOW);
    NiPointer<NiTextureEffect> shadowA = TextureEffect(NiTextureEffect::PROJECTED_SHADOW);
    NiPointer<NiTextureEffect> projected = TextureEffect(NiTextureEffect::PROJECTED_LIGHT);
    NiPointer<NiTextureEffect> env = TextureEffect(NiTextureEffect::ENVIRONMENT_MAP);
    NiPointer<NiTextureEffect> otherEnv = TextureEffect(NiTextureEffect::ENVIRONMENT_MAP);
    NiPointer<NiTextureEffect> fog = TextureEffect(NiTextureEffect::FOG_MAP);
    NiPointer<NiTextureEffect> odd = TextureEffect(7);
    NiPointer<NiPointLight> light = new NiPointLight();

    // The flag and the count are separate: a texture effect of type 7 raises the flag but has no
    // list or slot to go to, so the count stays at 0. Removing it must still work the flag out
    // again.
    state->AddEffect(odd);
    EXPECT_TRUE(state->GetMultiTexture()) << "a type no list takes still marks the state";
    EXPECT_EQ(state->GetEffectCount(), 0u);
    state->RemoveEffect(odd);
    EXPECT_FALSE(state->GetMultiTexture());

    state->AddEffect(shadowA);
    state->AddEffect(shadowB);
    state->AddEffect(projected);
    state->AddEffect(env);
    state->AddEffect(fog);
    state->AddEffect(light);
    EXPECT_EQ(Indices(state->GetProjShadowHeadPos()),
              (std::vector<std::int32_t>{shadowB->GetIndex(), shadowA->GetIndex()}));
    EXPECT_EQ(state->GetProjLightHeadPos()->m_pkItem, projected);
    EXPECT_EQ(state->GetEnvironmentMap(), env);
    EXPECT_EQ(state->GetFogMap(), fog);
    // Two shadows, one projected light, the environment map, the fog map and one point light: a
    // filled single slot counts as one, just like a list item.
    EXPECT_EQ(state->GetEffectCount(), 6u);

    // The environment map is a single slot rather than a list. Removal has to check that the slot
    // holds the given effect, or taking out otherEnv would clear env.
    state->RemoveEffect(otherEnv);
    EXPECT_EQ(state->GetEnvironmentMap(), env) << "another effect's removal leaves the map";
    // Taking out a light leaves the flag standing, because texture effects are still held.
    state->RemoveEffect(light);
    EXPECT_TRUE(state->GetMultiTexture());
    // After these four the fog map is the last texture effect, so the flag may fall only with the
    // removal that follows.
    for (NiTextureEffect* e : {shadowA.operator->(), shadowB.operator->(), projected.operator->(), env.operator->()})
        state->RemoveEffect(e);
    EXPECT_TRUE(state->GetMultiTexture()) << "the fog map is still held";
    state->RemoveEffect(fog);
    EXPECT_FALSE(state->GetMultiTexture());
    EXPECT_EQ(state->GetEffectCount(), 0u);
}

TEST_F(NiEffects, ACopySharesNoItem)
{
    NiPointer<NiPointLight> a = new NiPointLight();
    NiPointer<NiPointLight> b = new NiPointLight();
    NiPointer<NiTextureEffect> shadow = TextureEffect(NiTextureEffect::PROJECTED_SHADOW);
    NiPointer<NiTextureEffect> env = TextureEffect(NiTextureEffect::ENVIRONMENT_MAP);
    NiDynamicEffectStatePtr state = new NiDynamicEffectState();
    for (NiDynamicEffect* e : {static_cast<NiDynamicEffect*>(a), static_cast<NiDynamicEffect*>(b),
                               static_cast<NiDynamicEffect*>(shadow), static_cast<NiDynamicEffect*>(env)})
        state->AddEffect(e);
    NiDynamicEffectStatePtr copy = state->Copy();
    ASSERT_NE(copy, nullptr);
    // The pointer on the left holds the one reference, so the new state does not come back with an
    // extra count that would leak it.
    EXPECT_EQ(copy->GetRefCount(), 1u);
    // Equal indices with different head items: the copy has its own list items that point to the
    // same effects.
    EXPECT_EQ(Indices(copy->GetLightHeadPos()), Indices(state->GetLightHeadPos()));
    EXPECT_NE(copy->GetLightHeadPos(), state->GetLightHeadPos());
    EXPECT_EQ(copy->GetEnvironmentMap(), env);
    EXPECT_TRUE(copy->GetMultiTexture());
    // One removal from the light list and one from the shadow list of the copy. The original still
    // counts 4, while the copy is left with b and env.
    copy->RemoveEffect(a);
    copy->RemoveEffect(shadow);
    EXPECT_EQ(state->GetEffectCount(), 4u);
    EXPECT_EQ(copy->GetEffectCount(), 2u);

    // Two requests succeed and the next one fails. The copy needs a state and three list items,
    // for two lights and one shadow, so it breaks off half built and has to free what it already
    // took.
    allocator.failAfter = 2;  // the state and one item
    EXPECT_EQ(state->Copy(), nullptr) << "a copy that runs out of memory is given back whole";
    // Lifts the limit again, since later allocations in the process would otherwise fail too.
    allocator.failAfter = -1;
}

// Effects gathered down a graph: each node adds its own, and an effect that
// names a node as unaffected is taken out below it only.
TEST_F(NiEffects, GatheringHonoursUnaffectedNodesForEveryKindOfEffect)
{
    NiNodePtr root = new NiNode(0);
    NiNodePtr inner = new NiNode(0);
    NiPointer<TestGeometry> outerLeaf = new TestGeometry();
    NiPointer<TestGeometry> innerLeaf = new TestGeometry();
    root->AttachChild(outerLeaf);
    root->AttachChild(inner);
    inner->AttachChild(innerLeaf);
    NiPointer<NiDirectionalLight> sun = new NiDirectionalLight();
    NiPointer<NiTextureEffect> env = TextureEffect(NiTextureEffect::ENVIRONMENT_MAP);
    NiPointer<NiPointLight> lamp = new NiPointLight();
    root->AttachEffect(sun);
    root->AttachEffect(env);
    inner->AttachEffect(lamp);
    // env is attached at the root but names inner as unaffected, so it should reach outerLeaf and
    // stop short of innerLeaf.
    env->AttachUnaffectedNode(inner);
    // The leaves get their effect states from this pass, so it must run after the attachments and
    // before the states are read.
    root->UpdateEffects();

    NiDynamicEffectState* outer = outerLeaf->GetEffectState();
    NiDynamicEffectState* below = innerLeaf->GetEffectState();
    ASSERT_TRUE(outer && below);
    EXPECT_EQ(outer->GetEnvironmentMap(), env);
    // The lamp hangs on inner, a sibling of outerLeaf, and so does not appear here.
    EXPECT_EQ(Indices(outer->GetLightHeadPos()), (std::vector<std::int32_t>{sun->GetIndex()}));
    EXPECT_EQ(below->GetEnvironmentMap(), nullptr);
    // env was the sole texture effect in this graph, so the flag must go with it and not just the
    // map.
    EXPECT_FALSE(below->GetMultiTexture());
    // The sun comes from the root and the lamp from inner. They stand in index order, and the sun
    // was made first.
    EXPECT_EQ(Indices(below->GetLightHeadPos()), (std::vector<std::int32_t>{sun->GetIndex(), lamp->GetIndex()}));
}

TEST_F(NiEffects, AClonedLightIsAttachedNowhere)
{
    NiNodePtr node = new NiNode(0);
    NiPointer<NiPointLight> light = new NiPointLight();
    node->AttachEffect(light);
    light->AttachUnaffectedNode(node);
    light->SetSwitch(false);
    light->SetDimmer(0.5f);
    NiPointer<NiObject> copy = light->Clone();
    auto* clone = NiDynamicCast<NiPointLight>(copy.operator->());
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->GetAffectedNodeList().IsEmpty());
    EXPECT_TRUE(clone->GetUnaffectedNodeList().IsEmpty());
    EXPECT_NE(clone->GetIndex(), light->GetIndex());
    EXPECT_EQ(clone->GetRevisionID(), light->GetRevisionID());
    EXPECT_FALSE(clone->GetSwitch());
    // Switch, dimmer and revision already agree at this point. Once both nodes are detached below,
    // the two lights compare equal although their indices still differ, so IsEqual does not look
    // at the index.
    EXPECT_FALSE(light->IsEqual(clone)) << "the node lists differ in length";
    light->DetachUnaffectedNode(node);
    node->DetachEffect(light);
    EXPECT_TRUE(light->IsEqual(clone));
}

// Unaffected nodes come back in file order after a save and a load; the
// switch is streamed.
TEST_F(NiEffects, UnaffectedNodesSurviveSaveAndLoadInOrder)
{
    NiNodePtr root = new NiNode(0);
    NiNodePtr first = new NiNode(0);
    NiNodePtr second = new NiNode(0);
    first->SetName("First");
    second->SetName("Second");
    root->AttachChild(first);
    root->AttachChild(second);
    NiPointer<NiAmbientLight> light = new NiAmbientLight();
    // The light is a child as well as an effect of root. As third child it can be fetched from the
    // loaded graph with GetAt(2).
    root->AttachChild(light);
    root->AttachEffect(light);
    light->AttachUnaffectedNode(first);
    light->AttachUnaffectedNode(second);  // the list is second, first
    light->SetSwitch(false);

    std::vector<char> bytes = SaveToBytes(root);
    ASSERT_FALSE(bytes.empty());
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, bytes)) << stream.GetLastErrorMessage();
    auto* loaded = NiDynamicCast<NiNode>(stream.GetTopLevelObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    auto* copy = NiDynamicCast<NiAmbientLight>(loaded->GetAt(2));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->GetSwitch());
    ASSERT_EQ(copy->GetUnaffectedNodeList().GetSize(), 2u);
    // Attaching puts a node at the head, so a loader that attached the nodes in file order would
    // turn the list round. Head must again be the second child and tail the first.
    EXPECT_EQ(copy->GetUnaffectedNodeList().GetHead(), loaded->GetAt(1));
    EXPECT_EQ(copy->GetUnaffectedNodeList().GetTail(), loaded->GetAt(0));
    // The link between root and light must be back on the light's side too, with the loaded root
    // as its affected node.
    EXPECT_EQ(copy->GetAffectedNodeList().GetHead(), loaded);
    EXPECT_TRUE(root->IsEqual(loaded));
}

// The switch appears from 10.1.0.102, the unaffected nodes from 10.0.1.14;
// older files leave the light on with no unaffected node.
TEST_F(NiEffects, TheRecordsFieldsFollowTheFileVersion)
{
    struct Case
    {
        std::uint32_t version;
        bool hasSwitch;
        bool hasNodes;
    };
    // The first two rows lie on either side of the version that adds the node list, the third is
    // the first with a switch, and the last stands for late files.
    const Case cases[] = {
        {NiStream::GetVersion(10, 0, 1, 13), false, false},
        {NiStream::GetVersion(10, 0, 1, 14), false, true},
        {NiStream::GetVersion(10, 1, 0, 102), true, true},
        {NiStream::GetVersion(20, 2, 1, 7), true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        HandFile f;
        f.version = c.version;
        f.classes = {"NiAmbientLight", "NiNode"};
        f.strings = {"L"};
        NifBytes light = AVRecordPrefix(c.version);
        // Written as off, so that a switch that was read can be told from the default, which is
        // on. That is why the check below expects !hasSwitch.
        if (c.hasSwitch)
            light.U8(0);
        // A count of 2, then a link to object 1, which is the node, and a null link that must not
        // become an entry.
        if (c.hasNodes)
            light.U32(2).U32(1).U32(NiStream::NULL_LINKID);
        light.F32(0.25f);  // dimmer
        // Nine floats make three colours of three channels.
        for (int i = 0; i < 9; ++i)
            light.F32(0.5f);
        f.objects.push_back({0, light});
        NifBytes node = AVRecordPrefix(c.version);
        node.U32(0).U32(0);  // no children, no effects
        f.objects.push_back({1, node});
        // The node is no child of anything in this file, so it is listed as a top-level object
        // next to the light.
        f.topLevel = {0, 1};
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, f.Build())) << stream.GetLastErrorMessage();
        auto* loaded = NiDynamicCast<NiAmbientLight>(stream.GetTopLevelObjectAt(0));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetSwitch(), !c.hasSwitch);
        EXPECT_EQ(loaded->GetUnaffectedNodeList().GetSize(), c.hasNodes ? 1u : 0u) << "the null link is skipped";
        // The dimmer lies behind the optional fields, so a wrong value here would also reveal a
        // field read or skipped at the wrong version.
        EXPECT_EQ(loaded->GetDimmer(), 0.25f);
        EXPECT_EQ(loaded->GetSpecularColor(), NiColor(0.5f, 0.5f, 0.5f));
    }
}

}  // namespace
