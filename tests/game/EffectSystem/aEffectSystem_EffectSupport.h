#pragma once
// What the effect tests share: the prop tests' world with a light
// component, effect and damage-effect types whose every item the test may
// replace, an effect class whose sound the test hears, and targets (game
// objects with a collision sphere) that record the messages they get with
// every argument, vectors included.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "aPropSystem_PropSupport.h"
#include "engine/LightSystem/kLightSystem.h"
#include "engine/LightSystem/kLightSystem_Component.h"
#include "engine/LightSystem/kLightSystem_Element.h"
#include "engine/LightSystem/kLightSystem_Instance.h"
#include "game/EffectSystem/aEffectSystem_DamageEffect.h"
#include "game/EffectSystem/aEffectSystem_Effect.h"

namespace fxtest
{
using tItems = std::map<std::string, std::string>;
inline std::vector<std::string> g_messages;
// The effect animation the tests report starts, loops and tags of.
inline const kToken ANIM("once");

// An effect whose sound component records the cues it plays.
class tListenedEffect : public aEffect
{
public:
    avatartest::tRecordingAudio& recordAudio()
    {
        return avatartest::replaceAudio<avatartest::tRecordingAudio>(m_audio);
    }
};

// A game object with a sphere of its class that records its messages:
// "T1 message_hit 4 1 (0 -1 0) 5 ".
class tTarget : public proptest::tPropPlayer
{
public:
    bool processMessage(const kToken& message, const kMessageVariantArray& args) override;
};

// The text of every effect item, then the damage items, an entry of
// replace (item -> whole declaration, "" leaves it out) taking the
// default's place.
std::string effectDDF(const std::map<std::string, std::string>& replace = {},
                      const char* typeName = "aEffect", const char* mask = "\"effect\"");

class EffectFixture : public proptest::PropFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The level started with the "Fx" type and the targets' type loaded.
    bool startEffects(const std::map<std::string, std::string>& replace, const char* typeName = "aEffect");
    // A new effect of the "Fx" type at the transform.
    template <class T = aEffect> T* spawn(const kTransform& at = kTransform())
    {
        return static_cast<T*>(manager.createGameObject(kToken("Fx"), at));
    }
    // The archetype's load error of the "Fx" type; "" when it loads.
    std::string typeError(const std::map<std::string, std::string>& replace,
                          const char* typeName = "aEffect");
    // A target named name with a sphere of that radius at the position, made
    // a logical player of the level when player is true.
    tTarget& target(const char* name, const kVectorF3& at, float radius = 0.5f, bool player = false);

    kLightComponent* lights = nullptr;
};
} // namespace fxtest

class tListenedEffectArchetype : public aEffectArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return aInstantiateObject<fxtest::tListenedEffect>(*this, record, err);
    }
};
void registerFactory_tListenedEffectArchetype();

class tTargetArchetype : public objtest::kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return make<fxtest::tTarget>(record, err);
    }
};
void registerFactory_tTargetArchetype();
