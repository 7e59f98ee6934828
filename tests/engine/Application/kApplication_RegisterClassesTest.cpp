/*
 * Checks that the engine's classes can be made by name once registerTessanClasses has run. A table
 * lists each class with the factories that must know it, and the first test walks each pairing of
 * class and factory: it looks the name up, creates the object on the default heap, checks its
 * address and heap, then releases it through the last factory of the row. The second test takes
 * single cases by hand: a derived class made by its root, names that yield null, and names a
 * factory must not know.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/AnimationSystem/kAnimationSystem_Component.h"
#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/AnimationSystem/kAnimationSystem_Template.h"
#include "engine/Application/kApplication_RegisterClasses.h"
#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/LightSystem/kLightSystem_Component.h"
#include "engine/LightSystem/kLightSystem_Element.h"
#include "engine/LightSystem/kLightSystem_Instance.h"
#include "engine/SoundSystem/kSoundSystem_Component.h"
#include "engine/SoundSystem/kSoundSystem_Element.h"
#include "engine/SoundSystem/kSoundSystem_Instance.h"
#include "engine/VisualSystem/kVisualSystem_Component.h"
#include "engine/VisualSystem/kVisualSystem_Element.h"
#include "engine/VisualSystem/kVisualSystem_Instance.h"
#include "engine/VisualSystem/kVisualSystem_Setup.h"
#include "engine/WorldSystem/kWorldSystem_Pebble.h"
#include "engine/WorldSystem/kWorldSystem_RingAssets.h"
#include "engine/WorldSystem/kWorldSystem_SphereView.h"
#include "engine/WorldSystem/kWorldSystem_ViewerSetup.h"
#include "engine/WorldSystem/kWorldSystem_World.h"

namespace
{

struct ChainCase
{
    const char* name;
    // The last entry matters beyond being tested, since releaseObject picks the type to delete
    // through from it. A class without a listed parent has one entry, which is then both its own
    // factory and its root.
    std::vector<kFactory*> chain; // own factory first, root last
    // True when the name is registered but create must return null.
    bool abstract;
    // In bytes, and used as a divisor, so never zero.
    std::size_t alignment;
};

std::vector<ChainCase> engineClasses()
{
    return {
        {"kActorElement", {&kActorElement::getFactory(), &kAnimationElement::getFactory(), &kElement::getFactory()}, false, 16},
        {"kActorInstance", {&kActorInstance::getFactory(), &kAnimationInstance::getFactory(), &kRenderableInstance::getFactory(), &kInstance::getFactory()}, false, 64},
        {"kAnimationComponent", {&kAnimationComponent::getFactory(), &kWorldComponent::getFactory()}, false, 16},
        {"kAnimationTemplate", {&kAnimationTemplate::getFactory()}, false, 16},
        {"kAnimationTemplateData", {&kAnimationTemplateData::getFactory()}, false, 16},
        {"kPropElement", {&kPropElement::getFactory(), &kAnimationElement::getFactory(), &kElement::getFactory()}, false, 16},
        {"kPropInstance", {&kPropInstance::getFactory(), &kAnimationInstance::getFactory(), &kRenderableInstance::getFactory(), &kInstance::getFactory()}, false, 64},
        {"kCollisionBox", {&kCollisionBox::getFactory(), &kCollisionElement::getFactory(), &kElement::getFactory()}, false, 16},
        {"kCollisionComponent", {&kCollisionComponent::getFactory(), &kWorldComponent::getFactory()}, false, 16},
        {"kCollisionElement", {&kCollisionElement::getFactory(), &kElement::getFactory()}, true, 16},
        {"kCollisionInstance", {&kCollisionInstance::getFactory(), &kInstance::getFactory()}, false, 16},
        {"kCollisionSphere", {&kCollisionSphere::getFactory(), &kCollisionElement::getFactory(), &kElement::getFactory()}, false, 16},
        {"kLightElement", {&kLightElement::getFactory(), &kElement::getFactory()}, false, 16},
        {"kLightInstance", {&kLightInstance::getFactory(), &kInstance::getFactory()}, false, 16},
        {"kLightComponent", {&kLightComponent::getFactory(), &kWorldComponent::getFactory()}, false, 16},
        {"kSoundComponent", {&kSoundComponent::getFactory(), &kWorldComponent::getFactory()}, false, 16},
        {"kSoundElement", {&kSoundElement::getFactory(), &kElement::getFactory()}, false, 16},
        {"kSoundInstance", {&kSoundInstance::getFactory(), &kInstance::getFactory()}, false, 16},
        {"kSphereView", {&kSphereView::getFactory()}, false, 16},
        {"kVisualComponent", {&kVisualComponent::getFactory(), &kWorldComponent::getFactory()}, false, 16},
        {"kVisualElement", {&kVisualElement::getFactory(), &kElement::getFactory()}, false, 16},
        {"kVisualInstance", {&kVisualInstance::getFactory(), &kRenderableInstance::getFactory(), &kInstance::getFactory()}, false, 64},
        {"kRingAssets", {&kRingAssets::getFactory()}, false, 16},
        {"kVisualSetup", {&kVisualSetup::getFactory()}, false, 16},
        {"kElement", {&kElement::getFactory()}, true, 16},
        {"kInstance", {&kInstance::getFactory()}, true, 16},
        {"kPebble", {&kPebble::getFactory()}, false, 16},
        {"kRenderableInstance", {&kRenderableInstance::getFactory(), &kInstance::getFactory()}, true, 16},
        {"kViewerSetup", {&kViewerSetup::getFactory()}, false, 16},
        {"kWorld", {&kWorld::getFactory()}, false, 16},
        {"kWorldComponent", {&kWorldComponent::getFactory()}, true, 16},
    };
}

// Releases an object through the root class of its chain, so that what its
// constructor made goes with it (a world makes its database and views, a
// viewer setup its first viewer); other classes own nothing yet.
template <class T>
bool deleteAsRoot(const kFactory* root, void* object)
{
    // A void pointer carries no type, so the factory's address stands in for it. For
    // kActorInstance the chain ends in kInstance's factory, so only the kInstance attempt matches.
    if (root != &T::getFactory())
        return false;
    // The cast from void applies no offset, so the T part must lie at the very address that create
    // returned.
    delete static_cast<T*>(object);
    return true;
}

void releaseObject(const kFactory* root, void* object)
{
    // The first match returns true and ends the chain of tests, so an object is deleted at most
    // once.
    if (deleteAsRoot<kWorld>(root, object) || deleteAsRoot<kViewerSetup>(root, object) ||
        deleteAsRoot<kSphereView>(root, object) || deleteAsRoot<kPebble>(root, object) ||
        deleteAsRoot<kElement>(root, object) || deleteAsRoot<kInstance>(root, object) ||
        deleteAsRoot<kWorldComponent>(root, object))
        return;
    // Reached for kAnimationTemplate, kAnimationTemplateData, kRingAssets and kVisualSetup. This
    // gives back the memory without running a destructor, so a root class whose constructor starts
    // to own something needs its own attempt above.
    kPooledObject::operator delete(object);
}

TEST(kFactory, EngineClassesReachEveryFactoryOfTheirChain)
{
    registerTessanClasses();
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    for (const ChainCase& c : engineClasses())
        for (kFactory* f : c.chain)
        {
            ASSERT_TRUE(f->exists(kToken(c.name))) << c.name;
            void* object = f->create(kToken(c.name), heap);
            if (c.abstract)
            {
                // An abstract class passes the exists check above and still gives no object, so
                // the checks below, which need one, are skipped.
                EXPECT_EQ(object, nullptr) << c.name;
                continue;
            }
            ASSERT_NE(object, nullptr) << c.name;
            // With 64, an address ending in hex 40 passes, while one ending in hex 50 leaves 16
            // and fails, though it would do for a class that needs only 16.
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(object) % c.alignment, 0u) << c.name;
            auto* pooled = static_cast<kPooledObject*>(object);
            EXPECT_EQ(&pooled->getHeap(), &heap);
            // Each factory of the chain makes its own object, released here before the next is
            // made; kActorElement goes through this three times.
            releaseObject(c.chain.back(), object);
        }
}

TEST(kFactory, ParentsCreateDerivedClassesButNotTheirAbstractOwn)
{
    // Called in both tests so that either can run alone; when both run in one process,
    // registration has to bear being repeated.
    registerTessanClasses();
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    auto* box = static_cast<kElement*>(kElement::getFactory().create(kToken("kCollisionBox"), heap));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE((tessan_is_type<kCollisionBox>(box)));
    EXPECT_TRUE((tessan_is_kind_of<kCollisionElement>(box)));
    delete box;
    // Null is the answer both for an abstract class and for an unknown name, as the next line
    // shows; only exists tells the two apart.
    EXPECT_EQ(kElement::getFactory().create(kToken("kElement"), heap), nullptr);
    EXPECT_EQ(kElement::getFactory().create(kToken("NoSuchClass"), heap), nullptr);
    // Unlike kCollisionElement, which the table lists as abstract yet known to its own factory,
    // this name is not registered at all.
    EXPECT_FALSE(kAnimationElement::getFactory().exists(kToken("kAnimationElement")));
    EXPECT_FALSE(kCollisionElement::getFactory().exists(kToken("kLightElement"))) << "siblings stay apart";
}

} // namespace
