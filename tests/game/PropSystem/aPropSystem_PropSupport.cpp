#include "aPropSystem_PropSupport.h"

#include <cstdio>
#include <cstring>

TESSAN_DEFINE_TYPEINFO(tPropPlayerArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_FACTORY(tPropPlayerArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_TYPEINFO(tWatcherArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_FACTORY(tWatcherArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_TYPEINFO(tTestPropArchetype, aPropArchetype)
TESSAN_DEFINE_FACTORY(tTestPropArchetype, aPropArchetype)

namespace proptest
{
// Tries the types one after another and puts a space before each value, so the result can follow
// an event name directly: the arguments 3 and true give " 3 true". A null object prints as "null",
// a type not tried here as "?", and an empty array gives an empty string.
std::string describe(const kMessageVariantArray& args)
{
    std::string text;
    for (const kMessageVariant& arg : args)
    {
        text += " ";
        if (const auto* n = arg.CastFromBase<std::int32_t>())
            text += std::to_string(n->m_value);
        else if (const auto* f = arg.CastFromBase<float>())
            text += rendertest::number(f->m_value);
        else if (const auto* t = arg.CastFromBase<kToken>())
            text += t->m_value.str();
        else if (const auto* b = arg.CastFromBase<bool>())
            text += b->m_value ? "true" : "false";
        else if (const auto* o = arg.CastFromBase<kGameObject*>())
            text += o->m_value ? o->m_value->getName().str() : "null";
        else
            text += "?";
    }
    return text;
}

tPropPlayer::~tPropPlayer()
{
    // A player that was never placed has no sphere. The listener is cleared first, so the
    // collision instance holds no pointer to this player while its destruction is still waiting
    // for a flush.
    if (sphere)
    {
        sphere->setListener(nullptr);
        sphere->submitDestroyTransaction();
    }
}

std::ptrdiff_t tPropPlayer::getThunk(const char* name) const
{
    // The collision listener is a separate base of this class, so its offset within the object is
    // answered here; other names go to the base class.
    if (std::strcmp(name, "kABCCollisionListener") == 0)
        return interfaceOffset<kABCCollisionListener>(this);
    return atStandInPlayer<objtest::kTestThing>::getThunk(name);
}

// The first call creates the sphere with its mask, listener and activation; later calls only move
// it, so a different radius then has no effect. Either change is only submitted here, and
// placePlayer flushes it.
void tPropPlayer::placeSphere(kCollisionComponent& collision, const kVectorF3& position, float radius)
{
    const kTransform at(position, 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f));
    if (!sphere)
    {
        kCollisionSphere* element = collision.loadCollisionSphere(radius, flattest::mask("Player"), 0);
        sphere = static_cast<kCollisionInstance*>(element->createInstance(at));
        sphere->setListener(this);
        sphere->submitActivationTransaction();
        return;
    }
    sphere->submitTransformTransaction(at);
}

namespace
{
template <class... A> void record(const char* what, kGameObject* prop, const std::string& rest)
{
    // The rest brings its own leading space: onHit on a prop named Crate by Hero is stored as
    // "onHit Crate Hero".
    g_events.push_back(std::string(what) + " " + (prop ? prop->getName().str() : "null") + rest);
}
std::string nameOf(kGameObject* object)
{
    return object ? object->getName().str() : "null";
}
} // namespace

void tWatcher::onHitEvent(kGameObject* prop, kGameObject* attacker)
{
    record("onHit", prop, " " + nameOf(attacker));
}
void tWatcher::onActionEvent(kGameObject* prop, kGameObject* actor)
{
    record("onActionButton", prop, " " + nameOf(actor));
}
void tWatcher::onEndEvent(kGameObject* prop, kToken animation)
{
    record("onAnimationEnd", prop, std::string(" ") + animation.str());
}
void tWatcher::onDestroyEvent(kGameObject* prop)
{
    record("onDestroy", prop, "");
}
void tWatcher::onNotEnoughEvent(kGameObject* prop, bool value)
{
    record("onNotEnoughItems", prop, value ? " true" : " false");
}

void tWatcher::watch(kGameObject& prop)
{
    kABCHeap& heap = getHeap();
    tWatcher* self = this;
    const kMessageVariantArray none;
    // Registers one handler with this watcher as the subscriber and no extra arguments. A refused
    // registration fails the test under the event's name, and the remaining events are still
    // tried.
    const auto subscribe = [&](const char* event, const ktMessageFunc& function)
    {
        kEventFuncCallback callback(function);
        EXPECT_TRUE(prop.registerEventCallback(callback, *this, kToken(event), none, true)) << event;
    };
    subscribe("onHit", ktMessageFunc(self, &tWatcher::onHitEvent, heap));
    subscribe("onActionButton", ktMessageFunc(self, &tWatcher::onActionEvent, heap));
    subscribe("onAnimationEnd", ktMessageFunc(self, &tWatcher::onEndEvent, heap));
    subscribe("onDestroy", ktMessageFunc(self, &tWatcher::onDestroyEvent, heap));
    subscribe("onNotEnoughItems", ktMessageFunc(self, &tWatcher::onNotEnoughEvent, heap));
}

// Appends the prop items to the common DDF text, passing each default declaration through
// declarationWith together with the caller's replacements. Every bool defaults to false, so a test
// has to turn on the behaviour it wants.
std::string propDDF(const std::map<std::string, std::string>& replace, const char* typeName, const char* mask)
{
    std::string text = objtest::ddfText(typeName, "", "", mask);
    for (const char* d : {"element propElement = null;",
                          "string propXMLFile = \"HERO.XML\";",
                          "vector actionBounds = (0, 0, 0);",
                          "string[] actionTriggersMask = {\"Player\"};",
                          "string indicatorMeshName = \"SHADOW.XML\";",
                          "vector indicatorOffset = (0, 0, 0);",
                          "vector actionBoundsOffset = (0, 0, 0);",
                          "string[] animationNames = {};",
                          "string idleSoundCueName = \"\";",
                          "string[] animationSoundCueNames = {};",
                          "bool breakable = false;",
                          "bool hasCollision = false;",
                          "bool ledgeGrab = false;",
                          "bool cameraSolid = false;",
                          "bool whackable = false;",
                          "bool explodable = false;",
                          "bool whackablePlayer = false;",
                          "bool whackableNPC = false;",
                          "vector extents = (0.5, 0.5, 0.5);",
                          "string[] damageMask = {\"Blunt\"};",
                          "string spawnName = \"\";",
                          "string[] spawnList = {};",
                          "bool spawnOnHit = false;",
                          "string[] landsOnMask = {\"Floor\"};",
                          "string[] breakWhenLandsOnMask = {};",
                          "bool affectedByGravity = false;",
                          "float environmentalCueRadius = 2.0;",
                          "string breakableCueXmlFile = \"SHADOW.XML\";",
                          "string switchableCueXmlFile = \"SHADOW.XML\";",
                          "string linkedAnimName = \"\";",
                          "string requiredItemName = \"Key\";",
                          "int requiredItemCount = 1;",
                          "bool useConsumesItems = false;"})
        text += avatartest::declarationWith(d, replace);
    return text;
}

void PropFixture::SetUp()
{
    // The base fixture goes first because propLevel takes its world below. The event list is
    // shared between tests and has to start empty.
    AvatarFixture::SetUp();
    g_events.clear();
    registerFactory_aPropArchetype();
    registerFactory_aItemActivatedPropArchetype();
    registerFactory_tTestPropArchetype();
    registerFactory_tPropPlayerArchetype();
    registerFactory_tWatcherArchetype();
    propLevel.world = world;
    propLevel.manager = &manager;
}

void PropFixture::TearDown()
{
    // Clearing the manager can submit more work, such as the destruction of a player's sphere, so
    // the flush follows it and both come before the base fixture's teardown.
    manager.clear();
    flush();
    AvatarFixture::TearDown();
}

keResult PropFixture::startProps()
{
    handedOver = true;
    kString err;
    const keResult result = manager.initialise(records, propLevel, err);
    // Kept in the fixture because the error string is local. The flush below runs whether or not
    // the manager succeeded.
    initialiseError = err.c_str();
    flush();
    return result;
}

void flushWorld(kWorld& world)
{
    kSceneDatabase& database = world.getSceneDatabase();
    // Goes on while requests are queued or elements are still activating, since one round may not
    // finish them. The limit of eight rounds keeps an activation that never completes from hanging
    // the test; work may then still be pending on return.
    for (int i = 0; i < 8 && (database.hasRequests() || database.getActivatingCount() > 0); ++i)
    {
        world.flushSceneDatabase();
        assetdisc::frame();
    }
}

void worldFrame(kWorld& world, kCollisionComponent& collision, kGameObjectManager& manager, float seconds)
{
    // Collision has to see everything submitted since the last frame, and it runs before the
    // update so that objects update after this frame's contacts. The last flush applies what the
    // update submitted before the test looks at the result.
    flushWorld(world);
    collision.collideWorld();
    ktArray<kVectorF3> focus;
    focus.add(kVectorF3());
    manager.update(seconds, focus, nullptr);
    flushWorld(world);
}

void PropFixture::flush()
{
    flushWorld(*world);
}

void PropFixture::frame(float seconds)
{
    worldFrame(*world, *bodyCollision, manager, seconds);
}

void PropFixture::addFloor()
{
    kCollisionBox* box =
        bodyCollision->loadCollisionBox(kVectorF3(100.0f, 100.0f, 1.0f), flattest::mask("Floor"), 0);
    auto* floor = static_cast<kCollisionInstance*>(
        box->createInstance(kTransform(kVectorF3(0.0f, 0.0f, -1.0f), 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f))));
    // Set before activation, so the floor is never active without its listener.
    floor->setListener(&floorListener);
    floor->submitActivationTransaction();
    flush();
}

tPropPlayer& PropFixture::placePlayer(const char* name, const kVectorF3& position)
{
    // The manager must already hold this name, so startProps comes first, and the object must be a
    // tPropPlayer because the cast is not checked.
    auto* player = static_cast<tPropPlayer*>(manager.getGameObject(kToken(name)));
    EXPECT_NE(player, nullptr) << name;
    player->placeSphere(*bodyCollision, position);
    flush();
    return *player;
}

// Takes the last word before " =": "string[] animationNames = {};" is first cut to "string[]
// animationNames" and then gives "animationNames".
std::string itemOf(const char* declaration)
{
    std::string item(declaration);
    item = item.substr(0, item.find(" ="));
    return item.substr(item.rfind(' ') + 1);
}

// Starts the props, then loads the one archetype; an empty string means that it loaded.
std::string PropFixture::typeError(const char* ddf)
{
    startProps();
    if (manager.loadArchetype(kToken(ddf)))
        return "";
    return manager.getLoadArchetypeError().c_str();
}

int PropFixture::countOf(const char* ddf) const
{
    int count = 0;
    // Probes the ids 1 to 4095 one by one, so an object with a higher id is not counted. Dying
    // objects and those without an archetype are left out.
    for (std::int32_t id = 1; id < 4096; ++id)
        if (kGameObject* object = manager.getGameObject(id))
            if (!object->isDying() && object->getArchetype() &&
                object->getArchetype()->getDDFName() == kToken(ddf))
                ++count;
    return count;
}
} // namespace proptest
