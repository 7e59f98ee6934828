/*
 * Builds the small world that the tests work in. The tWorld constructor registers the classes
 * first, then makes and initialises the world and adds one component, to which element() attaches
 * new elements. The destructor deletes just the world, so pointers taken from it must not be used
 * after that.
 */
#include "kWorldSystem_TestWorld.h"

#include "tests/support/kTestSupport_World.h"

namespace worldtest
{
TESSAN_DEFINE_TYPEINFO(tComponent, kWorldComponent)
TESSAN_DEFINE_FACTORY(tComponent, kWorldComponent)
TESSAN_DEFINE_TYPEINFO(tElement, kElement)
TESSAN_DEFINE_FACTORY(tElement, kElement)
TESSAN_DEFINE_TYPEINFO(tInstance, kInstance)
TESSAN_DEFINE_FACTORY(tInstance, kInstance)
TESSAN_DEFINE_TYPEINFO(tRenderable, kRenderableInstance)
TESSAN_DEFINE_FACTORY(tRenderable, kRenderableInstance)

void registerClasses()
{
    worldsupport::registerWorldClasses();
    registerFactory_tComponent();
    registerFactory_tElement();
    registerFactory_tInstance();
    registerFactory_tRenderable();
}

tWorld::tWorld(const kViewerSetup* viewers)
{
    registerClasses();
    world = new kWorld();
    if (viewers)
        world->initialise(*viewers, kWorld::DEFAULT_WIDTH, kTokenPath());
    else
        world->initialise();
    component = new tComponent(*world);
    world->addWorldComponent(component);
}

tWorld::~tWorld()
{
    delete world;
}

kSphereTreeNode& tWorld::bakedRoot(float radius)
{
    kSphereView& view = world->getSphereView();
    // Finalizing makes the view use its tree instead of the flat lists; the root then needs a
    // sphere to measure against.
    view.setFinalized(true);
    view.getRoot().setSphere(kSphere(kVectorF3(0, 0, 0), radius));
    return view.getRoot();
}

tElement* tWorld::element(bool loaded)
{
    tElement* element = new tElement(*component);
    // With loaded false the flag is not set, and the element keeps the state its constructor gave
    // it.
    if (loaded)
        element->setStateFlags(kElement::ELEMENT_LOADED);
    return element;
}
} // namespace worldtest
