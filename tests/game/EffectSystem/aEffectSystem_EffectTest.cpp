// Effects made by their archetypes in a world with animation, collision
// and lights, their animation callbacks driven by the test: the type's
// items, the shakes at the start and at the loops, removal, persistence,
// the controller strengths by distance, the light tags and the light bone,
// and the spawn cue at each activation.
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include "support/kTestSupport_ArchetypeError.h"
#include "aEffectSystem_EffectSupport.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLLight.h"
#include "scenegraph/main/NiMain_Light.h"

using namespace fxtest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{

// Builds an effect type from description items, spawns the effect and calls its animation
// callbacks by hand, so starts, loops, ends and tags come exactly when a test wants them. Results
// are read back as text lines for shakes and cues, as the model's animation state, and from the
// light instance. A second world within one test needs fresh() first, and taken() is called after
// spawning to drop what was recorded up to then. Tags only change the effect's light description
// or ask for a light, so a test has to run a frame before it looks for a new one.
class Effects : public EffectFixture
{
protected:
    // The level's events and the targets' messages since the last call.
    std::vector<std::string> taken()
    {
        // The level's events go in front of the targets' messages whatever order they were sent
        // in, so expected lists put the camera line before the player lines.
        std::vector<std::string> all = takeEvents();
        all.insert(all.end(), g_messages.begin(), g_messages.end());
        g_messages.clear();
        return all;
    }
    // The tag goes straight to the callback, so a test can give several tags between two ticks and
    // in an order of its own.
    void tag(aEffect& fx, const char* name) { fx.onAnimationTag(ANIM, kToken(name), 0.0f); }
    float dimmer(const kLightInstance& light)
    {
        // A light without a renderer light gives -1, which matches none of the positive strengths
        // expected below, so the check fails instead of reading through a null pointer.
        auto* ndl = static_cast<kNDLLight*>(light.getRendererLight());
        return ndl ? ndl->getLight()->GetDimmer() : -1.0f;
    }
};

// ---------------------------------------------------------------------------
// The type

TEST_F(Effects, EachMissingItemAndEachFailedCheckFailsTheTypeWithItsText)
{
    struct tCase
    {
        const char* type;
        // Item name paired with the text that takes its place in the description; an empty list
        // leaves the standard items as they are.
        tItems replace;
        // The reason expected in the load error; empty for a type that loads.
        const char* error;
    };
    // A limit is tried from just outside where there is one side, as with maxScale 0.99 against
    // 1.0. The inner radius has two sides, below zero and not below the default radius, and both
    // -0.5 and 3.0 must bring the same text.
    const tCase cases[] = {
        {"aEffect", {}, ""},
        {"aDamageEffect", {}, ""},
        {"aEffect", {{"loopTimes", ""}}, "Could not get item: loopTimes"},
        {"aEffect", {{"effectAnimation", ""}}, "Could not get item: effectAnimation"},
        {"aEffect", {{"effectMesh", ""}}, "Could not get item: effectMesh"},
        {"aEffect", {{"effectMesh", "string effectMesh = \"\";"}}, "Failed to create the Prop Element."},
        {"aEffect",
         {{"cameraShakeTerminalThresholdDistance", ""}},
         "Could not get item: cameraShakeTerminalThresholdDistance"},
        {"aEffect", {{"controllerShakeIntensity", ""}}, "Could not get item: controllerShakeIntensity"},
        {"aEffect", {{"isPersistent", ""}}, "Could not get item: isPersistent"},
        // A plain effect needs none of the damage items.
        {"aEffect", {{"defaultRadius", ""}, {"damageMask", ""}}, ""},
        {"aDamageEffect", {{"defaultRadius", ""}}, "Could not get item: defaultRadius"},
        {"aDamageEffect",
         {{"maxScale", "float maxScale = 0.99;"}},
         "Failed to load collision element. Max Scale must be at least 1.0"},
        {"aDamageEffect", {{"vulnerableMask", ""}}, "Could not get item: vulnerableMask"},
        {"aDamageEffect",
         {{"innerRadius", "float innerRadius = -0.5;"}},
         "Failed to set inner radius. Must be less then the default radius and cannot be negative"},
        {"aDamageEffect",
         {{"innerRadius", "float innerRadius = 3.0;"}},
         "Failed to set inner radius. Must be less then the default radius and cannot be negative"},
        {"aDamageEffect",
         {{"height", "float height = -1.0;"}},
         "Failed to set the height. Cannot be negative, if you do not wish to test for height set to 0"},
        {"aDamageEffect",
         {{"damage", "float damage = -1.0;"}},
         "Failed to load the damage value. Cannot be negative."},
        {"aDamageEffect",
         {{"proceduralKnockBackSpeedScale", ""}},
         "Could not get item: proceduralKnockBackSpeedScale"},
        {"aDamageEffect", {{"scaleNodeName", ""}}, "Could not get item: scaleNodeName"},
        {"aDamageEffect", {{"damageMask", ""}}, "Could not get item: damageMask"},
    };
    for (const tCase& c : cases)
    {
        // Every row loads a type under the same name "Fx", so what the row before left has to be
        // cleared first.
        fresh();
        // The rows that load rely on itemError giving an empty text for an empty reason, since
        // typeError returns "" on success.
        EXPECT_EQ(typeError(c.replace, c.type), archetypetest::itemError("Fx", c.error))
            << c.type << " " << c.error;
    }
}

// The same three values go into the camera items and the controller items, so one table checks
// both switches.
TEST_F(Effects, AShakeIsOnOnlyWhenAllThreeValuesAreAboveZero)
{
    struct tCase
    {
        const char* duration;
        const char* intensity;
        const char* threshold;
        bool on;
    };
    // The last two rows sit on either side of the float epsilon, about 0.00000012: 0.0000001 is
    // below it and counts as zero, 0.000001 is above it and turns the shake on.
    const tCase cases[] = {
        {"1.0", "1.0", "10.0", true},
        {"0.0", "1.0", "10.0", false},
        {"1.0", "0.0", "10.0", false},
        {"1.0", "1.0", "0.0", false},
        // Negatives count as 0.
        {"-1.0", "1.0", "10.0", false},
        {"1.0", "1.0", "-10.0", false},
        // Within the float epsilon of zero.
        {"0.0000001", "1.0", "10.0", false},
        {"0.000001", "1.0", "10.0", true},
    };
    for (const tCase& c : cases)
    {
        fresh();
        // Held as std::string so that the + below joins text; two plain character pointers cannot
        // be added.
        const std::string d = c.duration, i = c.intensity, t = c.threshold;
        // Zero and negative values are no load error. The type must load, with the shake merely
        // off.
        ASSERT_EQ(typeError({{"cameraShakeDuration", "float cameraShakeDuration = " + d + ";"},
                             {"cameraShakeIntensity", "float cameraShakeIntensity = " + i + ";"},
                             {"cameraShakeTerminalThresholdDistance",
                              "float cameraShakeTerminalThresholdDistance = " + t + ";"},
                             {"controllerShakeDuration", "float controllerShakeDuration = " + d + ";"},
                             {"controllerShakeIntensity", "float controllerShakeIntensity = " + i + ";"},
                             {"controllerShakeTerminalThresholdDistance",
                              "float controllerShakeTerminalThresholdDistance = " + t + ";"}}),
                  "");
        // The assertion above has shown that the type loads, so the pointer is used without a null
        // check.
        auto* type = static_cast<aEffectArchetype*>(manager.loadArchetype(kToken("Fx")));
        EXPECT_EQ(type->isCameraShakeOn(), c.on) << d << " " << i << " " << t;
        EXPECT_EQ(type->isControllerShakeOn(), c.on) << d << " " << i << " " << t;
    }
}

// ---------------------------------------------------------------------------
// Playing, shaking, removal

TEST_F(Effects, ShakesAtTheStartAndAtEachLoopThatDoesNotEndIt)
{
    // loopTimes counts plays, not repeats: 3 means the start and two shaking loops, and the third
    // loop callback removes the effect. With 1 the animation is not looped at all, and 0 or less
    // goes on without end.
    struct tCase
    {
        const char* loopTimes;
        bool looping;
        int shakingLoops; // loops that shake; -1: every loop, never removed
    };
    const tCase cases[] = {{"1", false, 0}, {"3", true, 2}, {"0", true, -1}, {"-1", true, -1}};
    for (const tCase& c : cases)
    {
        fresh();
        ASSERT_TRUE(startEffects({{"loopTimes", std::string("int loopTimes = ") + c.loopTimes + ";"}}))
            << initialiseError;
        // The player stands where the effect is spawned, so the controller strength is the full
        // 0.8 with nothing taken off for distance.
        target("P1", kVectorF3(0.0f, 0.0f, 0.0f), 0.5f, true);
        aEffect* fx = spawn();
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(fx->getModel()->getCurrentAnimation(), ANIM);
        EXPECT_EQ(fx->getModel()->getCurrentParams().m_loop, c.looping) << c.loopTimes;
        // Drops what spawning recorded, so that the next comparison sees the start callback alone.
        taken();
        const std::vector<std::string> shake = {"level message_shakeCamera 1 1",
                                                "P1 message_shakeMyController 0.5 0.8"};
        fx->onAnimationStart(ANIM);
        EXPECT_EQ(taken(), shake) << c.loopTimes;
        // Five loops stand in for "without end"; a finite effect gets exactly the loops that
        // should shake.
        const int loops = c.shakingLoops < 0 ? 5 : c.shakingLoops;
        for (int i = 0; i < loops; ++i)
        {
            fx->onAnimationLoop(ANIM);
            EXPECT_EQ(taken(), shake) << c.loopTimes << " loop " << i + 1;
            EXPECT_FALSE(fx->isDying());
        }
        // An endless effect has no last pass, so there is no removal to check.
        if (c.shakingLoops < 0)
            continue;
        // A looped animation reports its last pass through the loop callback, one played once
        // through the end callback. Either way the effect must start dying without another shake.
        if (c.looping)
            fx->onAnimationLoop(ANIM);
        else
            fx->onAnimationEnd(ANIM);
        EXPECT_THAT(taken(), IsEmpty()) << c.loopTimes;
        EXPECT_TRUE(fx->isDying()) << c.loopTimes;
    }
}

TEST_F(Effects, APersistentEffectNeverPlaysItsAnimation)
{
    ASSERT_TRUE(startEffects({{"isPersistent", "bool isPersistent = true;"}})) << initialiseError;
    aEffect* fx = spawn();
    ASSERT_NE(fx, nullptr);
    // Two frames give the effect its chance to start. An ordinary effect has ANIM as its current
    // animation straight after spawning, while this one must still have none and must not have
    // shaken anything.
    frame();
    frame();
    EXPECT_TRUE(fx->getModel()->getCurrentAnimation().isEmpty());
    EXPECT_THAT(taken(), IsEmpty());
}

TEST_F(Effects, ControllersRumbleByDistanceUnclampedAndOnlyForTheFirstTwoPlayers)
{
    // Strength falls in a straight line from 0.8 and is not held at zero: 0.8 * (1 - distance /
    // 4). Distance 4 gives 0 and distance 8 gives -0.8, which is sent all the same.
    ASSERT_TRUE(startEffects({})) << initialiseError;
    // The threshold is 4: at it the strength is 0, at twice it -0.8.
    target("P1", kVectorF3(4.0f, 0.0f, 0.0f), 0.5f, true);
    target("P2", kVectorF3(0.0f, 8.0f, 0.0f), 0.5f, true);
    // P3 and P4 are nearer than the first two and would get 0.6 by distance, so their missing
    // lines show that the order of the players decides, not the distance.
    target("P3", kVectorF3(1.0f, 0.0f, 0.0f), 0.5f, true);
    target("P4", kVectorF3(1.0f, 0.0f, 0.0f), 0.5f, true);
    aEffect* fx = spawn();
    ASSERT_NE(fx, nullptr);
    taken();
    fx->onAnimationStart(ANIM);
    EXPECT_THAT(taken(), ElementsAre("level message_shakeCamera 1 1", "P1 message_shakeMyController 0.5 0",
                                     "P2 message_shakeMyController 0.5 -0.8"));

    // The camera shake off does not stop the rumble, and the other way round.
    fresh();
    ASSERT_TRUE(startEffects({{"cameraShakeDuration", "float cameraShakeDuration = 0.0;"}}));
    // At distance 1 the strength is 0.8 * (1 - 1 / 4) = 0.6.
    target("P1", kVectorF3(1.0f, 0.0f, 0.0f), 0.5f, true);
    fx = spawn();
    taken();
    fx->onAnimationStart(ANIM);
    EXPECT_THAT(taken(), ElementsAre("P1 message_shakeMyController 0.5 0.6"));
}

TEST_F(Effects, TheSpawnCuePlaysAndTheAnimationRestartsAtEveryActivation)
{
    // tListenedEffect is used in place of the plain effect so that its sound cues end up in
    // avatartest::g_calls, where the test can read them.
    setDDFs({{"Fx",
              effectDDF({{"soundCueNameSpawn", "string soundCueNameSpawn = \"Boom\";"}}, "tListenedEffect")},
             {"Thing", objtest::ddfText("kTestThing")}});
    ASSERT_EQ(startProps(), K_RESULT_SUCCEEDED) << initialiseError;
    ASSERT_NE(manager.loadArchetype(kToken("Fx")), nullptr) << manager.getLoadArchetypeError().c_str();
    auto* fx = spawn<tListenedEffect>();
    ASSERT_NE(fx, nullptr);
    // Recording has to be on before the first frame, because that frame activates the effect and
    // plays the cue.
    fx->recordAudio();
    avatartest::g_calls.clear();
    // Taken before the activation, so that a higher count afterwards proves the animation was
    // queued again.
    const std::int32_t queued = fx->getModel()->getQueueCount();
    frame();
    EXPECT_THAT(avatartest::g_calls, ElementsAre("cue Boom"));
    EXPECT_GT(fx->getModel()->getQueueCount(), queued);
    // The players go out of its reach and come back.
    ktArray<kVectorF3> far;
    // A player position 100 units away, beyond the effect's reach.
    far.add(kVectorF3(100.0f, 0.0f, 0.0f));
    for (int i = 0; i < 2; ++i)
    {
        // Called directly instead of through frame(), because the test has to give its own player
        // positions here.
        manager.update(1.0f / 60.0f, far, nullptr);
        flush();
    }
    EXPECT_FALSE(fx->isActive());
    // Back to ordinary frames: the effect becomes active again, and the second "cue Boom" must
    // come from that activation.
    frame();
    frame();
    EXPECT_TRUE(fx->isActive());
    EXPECT_THAT(avatartest::g_calls, ElementsAre("cue Boom", "cue Boom"));
}

// ---------------------------------------------------------------------------
// The light

TEST_F(Effects, LightTagsAreReadInTheirFixedForms)
{
    struct tCase
    {
        const char* tag;
        aeLightTag result;
        // The values the light must hold after the tag. White, radius 5 and strength 0.5 are a new
        // light's own values, so rows with LIGHT_TAG_NONE also check that a refused tag leaves the
        // light as it was.
        float red, green, blue, radius, strength;
    };
    // Colour parts are given as 0 to 255 and stored as 0 to 1, so 128 becomes about 0.502.
    const float g = 128.0f / 255.0f;
    // The forms are strict. A colour needs three numbers with a separator between them, radius and
    // strength need a decimal point ("2.5" is read, "2" is not), capitals matter, and LIGHT_ONE is
    // not taken for LIGHT_ON with something after it.
    const tCase cases[] = {
        {"LIGHT_ON", LIGHT_TAG_ON, 1, 1, 1, 5, 0.5f},
        {"LIGHT_OFF", LIGHT_TAG_OFF, 1, 1, 1, 5, 0.5f},
        {"LIGHT_COLOUR_255_128_0", LIGHT_TAG_CHANGED, 1, g, 0, 5, 0.5f},
        {"LIGHT_COLOUR_255128_0", LIGHT_TAG_NONE, 1, 1, 1, 5, 0.5f},
        {"LIGHT_COLOUR_255_0", LIGHT_TAG_NONE, 1, 1, 1, 5, 0.5f},
        {"LIGHT_RADIUS_2.5", LIGHT_TAG_CHANGED, 1, 1, 1, 2.5f, 0.5f},
        {"LIGHT_RADIUS_2", LIGHT_TAG_NONE, 1, 1, 1, 5, 0.5f},
        {"LIGHT_STR_1.5", LIGHT_TAG_CHANGED, 1, 1, 1, 5, 1.5f},
        {"LIGHT_STR_2", LIGHT_TAG_NONE, 1, 1, 1, 5, 0.5f},
        {"LIGHT_STR_x", LIGHT_TAG_NONE, 1, 1, 1, 5, 0.5f},
        {"LIGHT_ONE", LIGHT_TAG_NONE, 1, 1, 1, 5, 0.5f},
        {"light_ON", LIGHT_TAG_NONE, 1, 1, 1, 5, 0.5f},
        {"CONTACTON", LIGHT_TAG_NONE, 1, 1, 1, 5, 0.5f},
        {"LIGHT_", LIGHT_TAG_NONE, 1, 1, 1, 5, 0.5f},
    };
    for (const tCase& c : cases)
    {
        // A new light for each row, so a change made by one tag cannot hide in the next.
        kLight light;
        EXPECT_EQ(aReadLightTag(c.tag, light), c.result) << c.tag;
        // One colour tag sets the ambient, diffuse and specular colours alike, and leaves alpha at
        // 1.
        for (const kColour* colour : {&light.m_ambient, &light.m_diffuse, &light.m_specular})
        {
            EXPECT_FLOAT_EQ(colour->r, c.red) << c.tag;
            EXPECT_FLOAT_EQ(colour->g, c.green) << c.tag;
            EXPECT_FLOAT_EQ(colour->b, c.blue) << c.tag;
            EXPECT_FLOAT_EQ(colour->a, 1.0f) << c.tag;
        }
        EXPECT_FLOAT_EQ(light.m_radius, c.radius) << c.tag;
        EXPECT_FLOAT_EQ(light.m_strength, c.strength) << c.tag;
    }
}

TEST_F(Effects, TheLightIsMadeAtTheNextTickOnceAndPutOut)
{
    ASSERT_TRUE(startEffects({})) << initialiseError;
    aEffect* fx = spawn();
    ASSERT_NE(fx, nullptr);
    // The description is filled in at spawning, before there is any light instance.
    EXPECT_EQ(fx->getLight().m_type, kLight::LIGHT_POINT);
    EXPECT_FLOAT_EQ(fx->getLight().m_linearAttenuation, 0.01f);

    // Two ONs before the tick make one light, with the colour and radius of
    // the description when it is made.
    tag(*fx, "LIGHT_COLOUR_0_255_0");
    tag(*fx, "LIGHT_ON");
    tag(*fx, "LIGHT_ON");
    tag(*fx, "LIGHT_RADIUS_2.5");
    // LIGHT_ON only notes a request; the light itself is made by the next tick.
    EXPECT_EQ(fx->getLightInstance(), nullptr);
    frame();
    // Kept so that the later comparison can tell the same light from one made again.
    kLightInstance* first = fx->getLightInstance();
    ASSERT_NE(first, nullptr);
    // Making the light uses up the request, otherwise the next tick would have another to answer.
    EXPECT_FALSE(fx->isLightRequested());
    // The radius tag came after LIGHT_ON and still counts, because the description is read when
    // the light is made and not when it is asked for.
    EXPECT_FLOAT_EQ(first->getLight().m_radius, 2.5f);
    EXPECT_FLOAT_EQ(first->getLight().m_diffuse.r, 0.0f);
    EXPECT_FLOAT_EQ(first->getLight().m_diffuse.g, 1.0f);
    EXPECT_EQ(first->getLight().m_type, kLight::LIGHT_POINT);
    // An ON while the light is on does nothing; a radius change waits for
    // the next light.
    tag(*fx, "LIGHT_ON");
    tag(*fx, "LIGHT_RADIUS_4.0");
    EXPECT_FALSE(fx->isLightRequested());
    frame();
    EXPECT_EQ(fx->getLightInstance(), first);
    EXPECT_FLOAT_EQ(first->getLight().m_radius, 2.5f);

    // OFF then ON within one tick: a new light at the next tick.
    tag(*fx, "LIGHT_OFF");
    // LIGHT_OFF acts at once, without waiting for a tick.
    EXPECT_EQ(fx->getLightInstance(), nullptr);
    tag(*fx, "LIGHT_ON");
    frame();
    ASSERT_NE(fx->getLightInstance(), nullptr);
    // The radius shows that this is a new light: 4.0 was set aside while the old one stayed at
    // 2.5. An address would prove nothing, as a freed one can be used again.
    EXPECT_FLOAT_EQ(fx->getLightInstance()->getLight().m_radius, 4.0f);
    tag(*fx, "LIGHT_OFF");
    EXPECT_EQ(fx->getLightInstance(), nullptr);
    EXPECT_FALSE(fx->isLightRequested());
}

TEST_F(Effects, TheLightFollowsTheLightBoneAndItsScale)
{
    ASSERT_TRUE(startEffects({})) << initialiseError;
    aEffect* fx = spawn(kTransform(kVectorF3(1.0f, 0.0f, 0.0f), 1.0f, kQuatF4()));
    ASSERT_NE(fx, nullptr);
    // Waits, for at most 30 frames, until the model is active, since its bones are needed next.
    // The qualified name calls kInstance's own isActive even if a derived class overrides it.
    for (int i = 0; i < 30 && !fx->getModel()->kInstance::isActive(); ++i)
        frame();
    fx->onAnimationStart(ANIM);
    ASSERT_NE(fx->getLightBone(), kAnimationInstance::INVALID_BONE);
    tag(*fx, "LIGHT_ON");
    frame();
    ASSERT_NE(fx->getLightInstance(), nullptr);
    // The frame before made the light; this one lets it be moved to the bone.
    frame();
    // The bone is 2 up at scale 2: the light 2 above the effect, twice as
    // strong as its description.
    kLightInstance& light = *fx->getLightInstance();
    EXPECT_EQ(light.getTransform().getTranslate(), kVectorF3(1.0f, 0.0f, 2.0f));
    // Strength 0.5 times the bone's scale 2 gives 1.0.
    EXPECT_FLOAT_EQ(dimmer(light), 1.0f);
    // Unlike the radius, a new strength reaches the light that is already on: 1.5 * 2 = 3.0 below.
    tag(*fx, "LIGHT_STR_1.5");
    fx->setPosition(kVectorF3(0.0f, 3.0f, 0.0f));
    frame();
    frame();
    // The effect's new place (0, 3, 0) plus the bone's 2 up.
    EXPECT_EQ(light.getTransform().getTranslate(), kVectorF3(0.0f, 3.0f, 2.0f));
    EXPECT_FLOAT_EQ(dimmer(light), 3.0f);
}

TEST_F(Effects, WithoutALightBoneTheLightStaysWhereItWasMade)
{
    // Another mesh, whose model has no light bone, which the INVALID_BONE check below confirms.
    ASSERT_TRUE(startEffects({{"effectMesh", "string effectMesh = \"HERO.XML\";"}})) << initialiseError;
    aEffect* fx = spawn(kTransform(kVectorF3(1.0f, 0.0f, 0.0f), 1.0f, kQuatF4()));
    ASSERT_NE(fx, nullptr);
    for (int i = 0; i < 30 && !fx->getModel()->kInstance::isActive(); ++i)
        frame();
    fx->onAnimationStart(ANIM);
    EXPECT_EQ(fx->getLightBone(), kAnimationInstance::INVALID_BONE);
    tag(*fx, "LIGHT_ON");
    frame();
    ASSERT_NE(fx->getLightInstance(), nullptr);
    kLightInstance& light = *fx->getLightInstance();
    // Measured rather than worked out, because the point is that it does not change afterwards.
    const float made = dimmer(light);
    fx->setPosition(kVectorF3(0.0f, 3.0f, 0.0f));
    tag(*fx, "LIGHT_STR_1.5");
    frame();
    frame();
    // Neither the move nor the strength tag reaches the light: with no bone to follow, it keeps
    // the place and strength it was made with.
    EXPECT_EQ(light.getTransform().getTranslate(), kVectorF3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(dimmer(light), made);
}
} // namespace
