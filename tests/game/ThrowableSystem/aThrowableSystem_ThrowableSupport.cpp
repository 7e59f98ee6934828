/*
 * Builds the small world the throwable tests run in and turns what happens there into text they
 * can compare. SetUp registers the factories, then start() writes the type data, creates the
 * throwable "T" and the handler "H", and subscribes H to T's events. The handler's methods append
 * a line to the shared proptest::g_events, which the tests read back and clear with takeEvents().
 * Tests that need real hands call hero(), which builds a state engine and a throwable component on
 * first use. TearDown takes those apart before the base fixture goes.
 */
#include "aThrowableSystem_ThrowableSupport.h"

#include <cstring>

#include "framework/StateSystem/kStateEngineSystem_TestSupport.h"
#include "tests/support/kTestSupport_ItemRecord.h"

TESSAN_DEFINE_TYPEINFO(tHandlerArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_FACTORY(tHandlerArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_TYPEINFO(tPlainThrowableArchetype, aThrowableObjectArchetype)
TESSAN_DEFINE_FACTORY(tPlainThrowableArchetype, aThrowableObjectArchetype)

namespace throwtest
{
namespace
{
// A null object gives the text "null", so an event that carries no object still leaves a readable
// line.
std::string nameOf(const kGameObject* object)
{
    return object ? object->getName().str() : "null";
}
// The interface is first traced back to the game object that implements it; if the query finds
// none, the result is "null" as above.
std::string nameOf(const aiThrowableObject& object)
{
    return nameOf(internal_query_concrete<kGameObject>("aiThrowableObject", &object));
}
} // namespace

// Finds an interface by its name and answers with its offset inside this object. Other names must
// go on to the base, or the interfaces inherited from it could no longer be queried.
std::ptrdiff_t tHandler::getThunk(const char* name) const
{
    if (std::strcmp(name, "aiThrowableObjectHandler") == 0)
        return interfaceOffset<aiThrowableObjectHandler>(this);
    return objtest::kTestThing::getThunk(name);
}

// Same lookup as in tHandler, but the fallback is kGameObject, the base this hero builds on.
std::ptrdiff_t tHandsHero::getThunk(const char* name) const
{
    if (std::strcmp(name, "aiThrowableObjectHandler") == 0)
        return interfaceOffset<aiThrowableObjectHandler>(this);
    return kGameObject::getThunk(name);
}

// Only logs the request and takes hold of nothing, so a test that wants T carried by H calls
// pickUpObject itself after onAction.
void tHandler::pickUpThrowableObject(aiThrowableObject& object)
{
    proptest::g_events.push_back("pickUpThrowableObject " + nameOf(object));
}

void tHandler::onDeleteThrowableObject(const aiThrowableObject& object)
{
    proptest::g_events.push_back("onDeleteThrowableObject " + nameOf(object));
}

// Logs under the event's name, not the method's, with the object before its holder: T picked up by
// H reads "onObjectPickup T H".
void tHandler::onPickupEvent(kGameObject* object, kGameObject* holder)
{
    proptest::g_events.push_back("onObjectPickup " + nameOf(object) + " " + nameOf(holder));
}

void tHandler::onThrowEvent(kGameObject* object)
{
    proptest::g_events.push_back("onObjectThrow " + nameOf(object));
}

void tHandler::onDestroyEvent(kGameObject* object)
{
    proptest::g_events.push_back("onDestroy " + nameOf(object));
}

// Ties three events of the object to the logging methods above. A failed registration is reported
// with the event's name and does not stop the others.
void tHandler::watch(kGameObject& object)
{
    kABCHeap& heap = getHeap();
    tHandler* self = this;
    const kMessageVariantArray none;
    const auto subscribe = [&](const char* event, const ktMessageFunc& function)
    {
        kEventFuncCallback callback(function);
        EXPECT_TRUE(object.registerEventCallback(callback, *this, kToken(event), none, true)) << event;
    };
    subscribe("onObjectPickup", ktMessageFunc(self, &tHandler::onPickupEvent, heap));
    subscribe("onObjectThrow", ktMessageFunc(self, &tHandler::onThrowEvent, heap));
    subscribe("onDestroy", ktMessageFunc(self, &tHandler::onDestroyEvent, heap));
}

// The replacements are keyed by item name and hold the whole declaration: {"fuseTime", "float
// fuseTime = 2.0;"} takes the place of the three-second default. The same map goes to propDDF, so
// one call can change prop items and throwable items alike.
std::string throwableDDF(const std::map<std::string, std::string>& replace, const char* typeName,
                         const char* mask)
{
    std::string text = proptest::propDDF(replace, typeName, mask);
    // One list serves every type name, so the fuse items are written for throwables other than TNT
    // too.
    for (const char* d : {"bool isHeavy = false;",
                          "string[] collidesWithMask = {\"Floor\"};",
                          "string[] noLandingMask = {};",
                          "string[] damageType = {\"Blunt\"};",
                          "float radius = 0.25;",
                          "string collisionEffect = \"\";",
                          "string flashEffect = \"\";",
                          "string trailEffect = \"\";",
                          "string trailNode = \"\";",
                          "float trailFrequency = 0.1;",
                          "float damage = 1.0;",
                          "float proceduralKnockBackDurationFactor = 0.0;",
                          "float proceduralKnockBackSpeedScale = 0.0;",
                          "float life = 0.0;",
                          "float gravity = 0.0;",
                          "float bounce = 0.0;",
                          "float wallContactOffset = 0.0;",
                          "string[] passThroughMask = {};",
                          "bool activatesOnTimeout = false;",
                          "bool playsCollisionEffectOnSolids = false;",
                          "bool dieAtEndOfAnimation = false;",
                          "bool checkForContactTags = false;",
                          "string soundCueNameBounce = \"\";",
                          "string animIdleThrown = \"idleThrown\";",
                          "string animHeld = \"walk\";",
                          "string animThrow = \"once\";",
                          "float fuseTime = 3.0;",
                          "string explosionEffect = \"Blast\";",
                          "string[] numberEffects = {\"One\", \"Two\", \"Three\"};"})
        text += avatartest::declarationWith(d, replace);
    return text;
}

// The base comes first. The factories must be known before start() or typeError() loads a type
// that needs them.
void ThrowableFixture::SetUp()
{
    PropFixture::SetUp();
    registerFactory_aThrowablePropSmallArchetype();
    registerFactory_aThrowablePropLargeArchetype();
    registerFactory_aTNTArchetype();
    registerFactory_tHandlerArchetype();
    registerFactory_tPlainThrowableArchetype();
}

// What the hands are initialised with is declared before the hero, so the hero is destroyed first.
// The engine and its data are plain pointers: deleting this struct does not release them, TearDown
// does.
struct ThrowableFixture::tHeroParts
{
    aThrowableComponentFoundation foundation;
    aVisualsComponent visuals;
    aMovementComponent movement;
    setest::tRecordingOwner owner;
    const kStateEngineCommonData* data = nullptr;
    kStateEngine* engine = nullptr;
    tHandsHero hero;
};

// Built on the first call; later calls return the same hero. Failures are only expectations, so
// after one the hero still comes back, possibly with hands that were never initialised.
tHandsHero& ThrowableFixture::hero()
{
    if (m_hero)
        return m_hero->hero;
    m_hero = std::make_unique<tHeroParts>();
    // The variable has to be declared before the engine is loaded, since it is set by name further
    // down.
    addStateFile("<Variable name=\"canPickUpThrowableObject\" type=\"bool\"/>");
    kString loadError;
    m_hero->data = states().loadStateEngine(kTokenPath("SE\\TESTAVATAR.XML"), loadError);
    EXPECT_NE(m_hero->data, nullptr) << loadError.c_str();
    if (m_hero->data)
        m_hero->engine = states().createStateEngine(*m_hero->data, m_hero->owner);
    EXPECT_NE(m_hero->engine, nullptr);
    // All five velocities get the same value, so a test cannot tell from the speed which kind of
    // throw or drop was chosen.
    kItemArchetypeRecord velocities;
    for (const char* item :
         {"heavyObjectThrowVelocity", "heavyObjectThrowDownVelocity", "heavyObjectDropVelocity",
          "lightObjectThrowVelocity", "lightObjectDropVelocity"})
        setItem(velocities, item, kVectorF3(0.0f, -2.0f, 1.0f));
    kString message;
    EXPECT_TRUE(m_hero->foundation.initialise(velocities, message)) << message.c_str();
    if (m_hero->engine)
    {
        m_hero->engine->tick(0.0f);
        m_hero->engine->tick(0.0f);
        // Allows picking up from the outset; a test need not set it.
        m_hero->engine->setVariable(aThrowableComponent::VAR_CAN_PICKUP_THROWABLE_OBJECT, true);
        m_hero->hero.hands.initialise(m_hero->foundation, m_hero->hero, m_hero->visuals, *m_hero->engine,
                                      m_hero->movement, 1.5f);
    }
    return m_hero->hero;
}

// Gives -1 when there is no hero or no engine, which keeps that apart from an event that occurred
// 0 times.
std::int32_t ThrowableFixture::handsEvents(const kToken& event) const
{
    return m_hero && m_hero->engine ? m_hero->engine->getWorkingData()->eventOccurranceCount(event) : -1;
}

void ThrowableFixture::TearDown()
{
    if (m_hero)
    {
        // The objects go first: one held tells the hands, which tell the
        // engine.
        manager.clear();
        // The hands let go while the engine they were given still exists. The engine is then
        // released before the data it was created from. Both may be null if hero() failed halfway.
        m_hero->hero.hands.reset();
        if (m_hero->engine)
            states().releaseStateEngine(*m_hero->engine);
        if (m_hero->data)
            states().unloadStateEngine(*m_hero->data);
        m_hero.reset();
    }
    // Last, because the steps above still use the manager and the state system.
    PropFixture::TearDown();
}

// Returns false as soon as something is missing, and handler may then be null, so a test must
// check the result before using it.
bool ThrowableFixture::start(const std::map<std::string, std::string>& replace, kVectorF3 at,
                             const char* typeName, kQuatF4 rotation)
{
    setDDFs({{"Throwable", throwableDDF(replace, typeName)},
             {"Handler", objtest::ddfText("tHandler")},
             {"Player", objtest::ddfText("tPropPlayer", "", "", "\"Player\"")},
             {"Blast", objtest::ddfText("kTestThing")},
             {"One", objtest::ddfText("kTestThing")},
             {"Two", objtest::ddfText("kTestThing")},
             {"Three", objtest::ddfText("kTestThing")},
             {"Thing", objtest::ddfText("kTestThing")}});
    addRecord("Throwable", "T", 1, at);
    addRecord("Handler", "H", 2, kVectorF3(0.0f, 2.0f, 0.0f));
    if (startProps() != K_RESULT_SUCCEEDED)
        return false;
    kGameObject* object = manager.getGameObject(kToken("T"));
    // The cast relies on the record "H" being of type "Handler", as added above.
    handler = static_cast<tHandler*>(manager.getGameObject(kToken("H")));
    if (!object || !handler)
        return false;
    // What the tests create by name: the effects, players, plain things.
    for (const char* type : {"Blast", "One", "Two", "Three", "Player", "Thing"})
        if (!manager.loadArchetype(kToken(type)))
            return false;
    if (rotation != kQuatF4())
        object->setRotation(rotation);
    // One frame runs before the handler subscribes, and the log is emptied after, so a test's
    // first takeEvents() holds nothing from the setup.
    frame();
    handler->watch(*object);
    takeEvents();
    return true;
}

// Adds no records, so the type is loaded by name here and the result of startProps() is not
// needed. An empty string means that the type loaded; otherwise the manager's error text is
// returned.
std::string ThrowableFixture::typeError(const std::map<std::string, std::string>& replace,
                                        const char* typeName)
{
    setDDFs({{"Throwable", throwableDDF(replace, typeName)}, {"Thing", objtest::ddfText("kTestThing")}});
    startProps();
    if (manager.loadArchetype(kToken("Throwable")))
        return "";
    return manager.getLoadArchetypeError().c_str();
}
} // namespace throwtest
