/*
 * Builds the world the effect tests run in and turns what happens to their targets into text that
 * can be compared. SetUp() registers the classes and creates the light system; startEffects() then
 * writes the type texts, starts the level and loads the types, and has to succeed before target()
 * can make anything. Messages sent to a target become lines in one shared list, which stays filled
 * until a test empties it or the next SetUp() clears it. typeError() stops at the type's load and
 * returns its error.
 */
#include "aEffectSystem_EffectSupport.h"

// The base named here has to agree with the one each class derives from in the header.
TESSAN_DEFINE_TYPEINFO(tListenedEffectArchetype, aEffectArchetype)
TESSAN_DEFINE_FACTORY(tListenedEffectArchetype, aEffectArchetype)
TESSAN_DEFINE_TYPEINFO(tTargetArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_FACTORY(tTargetArchetype, objtest::kTestThingArchetype)

namespace fxtest
{
// One line per message: the target's name, the message, then the arguments in order, as in "T1
// message_slideBack 0.5 2 (-0.6 -0.8 -0)". It answers true to every message and does not call the
// base class.
bool tTarget::processMessage(const kToken& message, const kMessageVariantArray& args)
{
    std::string text = std::string(getName().str()) + " " + message.str();
    for (const kMessageVariant& arg : args)
    {
        // The cast gives null for an argument of another type, which then goes to the general
        // description.
        if (const auto* v = arg.CastFromBase<kVectorF3>())
            text += " (" + rendertest::number(v->m_value.x) + " " + rendertest::number(v->m_value.y) + " " +
                    rendertest::number(v->m_value.z) + ")";
        else
        {
            // describe() takes an array, so the argument is wrapped alone to keep its place among
            // the vectors.
            kMessageVariantArray one;
            one.add(arg);
            text += proptest::describe(one);
        }
    }
    g_messages.push_back(text);
    return true;
}

std::string effectDDF(const std::map<std::string, std::string>& replace, const char* typeName,
                      const char* mask)
{
    std::string text = objtest::ddfText(typeName, "", "", mask);
    // The damage items are written for every type, plain effects included, so one list serves both
    // classes.
    for (const char* d : {"int loopTimes = 1;",
                          "bool lightReceiver = false;",
                          "string effectAnimation = \"once\";",
                          "element propElement = null;",
                          "string effectMesh = \"LAMP.XML\";",
                          "float cameraShakeDuration = 1.0;",
                          "float cameraShakeIntensity = 1.0;",
                          "float cameraShakeTerminalThresholdDistance = 10.0;",
                          "float controllerShakeDuration = 0.5;",
                          "float controllerShakeIntensity = 0.8;",
                          "float controllerShakeTerminalThresholdDistance = 4.0;",
                          "string soundCueNameSpawn = \"\";",
                          "bool isPersistent = false;",
                          "float defaultRadius = 3.0;",
                          "float maxScale = 1.0;",
                          "string[] vulnerableMask = {\"Player\"};",
                          "float innerRadius = 0.0;",
                          "float height = 0.0;",
                          "float damage = 5.0;",
                          "float proceduralKnockBackDurationFactor = 0.0;",
                          "float proceduralKnockBackSpeedScale = 0.0;",
                          "string scaleNodeName = \"\";",
                          "string[] immuneMask = {};",
                          "string[] damageMask = {\"Blunt\"};"})
        text += avatartest::declarationWith(d, replace);
    return text;
}

void EffectFixture::SetUp()
{
    PropFixture::SetUp();
    // The list is global and would otherwise carry messages over from the test before.
    g_messages.clear();
    registerFactory_kLightElement();
    registerFactory_kLightInstance();
    registerFactory_kLightComponent();
    registerFactory_aEffectArchetype();
    registerFactory_aDamageEffectArchetype();
    registerFactory_tListenedEffectArchetype();
    registerFactory_tTargetArchetype();
    // Has to come before the light component is made; a failure here leaves SetUp() before that
    // happens.
    ASSERT_TRUE(kLightSystem::create(kString("kLightSystem"), *kMemorySystem::get().getDefaultHeap()));
    lights = new kLightComponent(*world);
    world->addWorldComponent(lights);
}

void EffectFixture::TearDown()
{
    // The order matters: objects first, then the base fixture with the world that holds the light
    // component, and the light system only after both.
    manager.clear();
    flush();
    PropFixture::TearDown();
    kLightSystem::destroy();
}

bool EffectFixture::startEffects(const std::map<std::string, std::string>& replace, const char* typeName)
{
    // These are raw pointers to targets of an earlier start, which a test that starts several
    // times would leave behind.
    propLevel.players.clear();
    // The target's "Player" class matches the default vulnerableMask, so a target can be hit
    // unless the test changes the masks.
    setDDFs({{"Fx", effectDDF(replace, typeName)},
             {"Target", objtest::ddfText("tTarget", "", "", "\"Player\"")},
             {"Thing", objtest::ddfText("kTestThing")}});
    if (startProps() != K_RESULT_SUCCEEDED)
        return false;
    // "Target" is not tried when "Fx" fails, so the load error still describes the effect.
    return manager.loadArchetype(kToken("Fx")) && manager.loadArchetype(kToken("Target"));
}

std::string EffectFixture::typeError(const std::map<std::string, std::string>& replace, const char* typeName)
{
    setDDFs({{"Fx", effectDDF(replace, typeName)}, {"Thing", objtest::ddfText("kTestThing")}});
    // The result is ignored because the load below decides the answer.
    startProps();
    if (manager.loadArchetype(kToken("Fx")))
        return "";
    return manager.getLoadArchetypeError().c_str();
}

tTarget& EffectFixture::target(const char* name, const kVectorF3& at, float radius, bool player)
{
    auto* t = static_cast<tTarget*>(
        manager.createGameObjectWithName(kToken("Target"), kTransform(at, 1.0f, kQuatF4()), kToken(name)));
    EXPECT_NE(t, nullptr) << name;
    // The sphere is placed separately, at the same point as the object, with the radius the test
    // asked for.
    t->placeSphere(*bodyCollision, at, radius);
    if (player)
        propLevel.players.push_back(t);
    flush();
    return *t;
}
} // namespace fxtest
