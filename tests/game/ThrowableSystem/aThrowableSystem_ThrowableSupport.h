#pragma once
// What the throwable and TNT tests share: the prop tests' world and fixture,
// a hero stand-in that offers the throwable handler (its answers and its
// attachment point set by the test, the calls it gets recorded together
// with the pick-up and throw events of the objects it watches), a plain
// throwable type that is no prop, a hero's real hands, and the DDF text of
// a throwable type with every item replaceable.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "aPropSystem_PropSupport.h"
#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"
#include "game/AvatarSystem/aAvatarSystem_MovementComponent.h"
#include "game/AvatarSystem/aAvatarSystem_VisualsComponent.h"
#include "game/HeroSystem/aHeroSystem_ThrowableComponent.h"
#include "game/ThrowableSystem/aThrowableSystem_Archetypes.h"
#include "game/ThrowableSystem/aThrowableSystem_TNT.h"
#include "game/ThrowableSystem/aThrowableSystem_ThrowableObject.h"

namespace throwtest
{
// A hero stand-in: it answers "aiThrowableObjectHandler".
class tHandler : public objtest::kTestThing, public aiThrowableObjectHandler
{
public:
    std::ptrdiff_t getThunk(const char* name) const override;
    void pickUpThrowableObject(aiThrowableObject& object) override;
    void onDeleteThrowableObject(const aiThrowableObject& object) override;
    bool canPickUpThrowableObject(const aiThrowableObject&) override { return canLift; }
    bool canPickUpHeavyObject(const aiThrowableObject&) override { return canLiftHeavy; }
    kVectorF3 getWorldSpaceAttachmentPoint() override { return attachmentPoint; }

    // Subscribes to the object's pick-up, throw and destroy events.
    void watch(kGameObject& object);
    void onPickupEvent(kGameObject* object, kGameObject* holder);
    void onThrowEvent(kGameObject* object);
    void onDestroyEvent(kGameObject* object);

    bool canLift = true;
    bool canLiftHeavy = false;
    kVectorF3 attachmentPoint;
};

// A hero stand-in with real hands: it forwards the handler's calls to its
// throwable component as a hero does.
class tHandsHero : public kGameObject, public aiThrowableObjectHandler
{
public:
    std::ptrdiff_t getThunk(const char* name) const override;
    void pickUpThrowableObject(aiThrowableObject& object) override
    {
        hands.pickUpThrowableObject(getTransform(), object);
    }
    void onDeleteThrowableObject(const aiThrowableObject& object) override
    {
        hands.onDeleteThrowableObject(object);
    }
    bool canPickUpThrowableObject(const aiThrowableObject& object) override
    {
        return hands.canPickUpThrowableObject(object);
    }
    bool canPickUpHeavyObject(const aiThrowableObject&) override { return true; }
    kVectorF3 getWorldSpaceAttachmentPoint() override
    {
        return hands.getWorldSpaceAttachmentPoint(getTransform());
    }

    aThrowableComponent hands;
};

// The DDF text of a throwable type: the prop items, then the throwable,
// flight, small-kind and TNT items, an entry of replace (item -> whole
// declaration, "" leaves it out) taking the default's place.
std::string throwableDDF(const std::map<std::string, std::string>& replace = {},
                         const char* typeName = "aThrowablePropSmall", const char* mask = "\"prop\"");

class ThrowableFixture : public proptest::PropFixture
{
protected:
    void SetUp() override;

    // One throwable "T" of the type at the position and a handler "H", the
    // level started and one frame run; H watches T.
    template <class T = aThrowableProp>
    T* make(const std::map<std::string, std::string>& replace, kVectorF3 at = kVectorF3(),
            const char* typeName = "aThrowablePropSmall", kQuatF4 rotation = kQuatF4())
    {
        if (!start(replace, at, typeName, rotation))
            return nullptr;
        return static_cast<T*>(manager.getGameObject(kToken("T")));
    }
    bool start(const std::map<std::string, std::string>& replace, kVectorF3 at, const char* typeName,
               kQuatF4 rotation);
    // The archetype's load error of the "Throwable" type; "" when it loads.
    std::string typeError(const std::map<std::string, std::string>& replace,
                          const char* typeName = "aThrowablePropSmall");
    void TearDown() override;

    // The hero with real hands, made on first use: its state engine (the
    // avatars' file with the variable the hands read) allows a pick-up.
    tHandsHero& hero();
    // How often the hero's hands raised the event.
    std::int32_t handsEvents(const kToken& event) const;

    tHandler* handler = nullptr;

private:
    struct tHeroParts;
    std::unique_ptr<tHeroParts> m_hero;
};

inline void expectNear(const kVectorF3& got, const kVectorF3& want, float eps = 1e-4f)
{
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

// Equal as turns: q and -q are the same rotation.
inline void expectSameTurn(const kQuatF4& got, const kQuatF4& want, float eps = 1e-4f)
{
    const float sign =
        got.x * want.x + got.y * want.y + got.z * want.z + got.w * want.w < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(got.x * sign, want.x, eps);
    EXPECT_NEAR(got.y * sign, want.y, eps);
    EXPECT_NEAR(got.z * sign, want.z, eps);
    EXPECT_NEAR(got.w * sign, want.w, eps);
}
} // namespace throwtest

class tHandlerArchetype : public objtest::kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return make<throwtest::tHandler>(record, err);
    }
};
void registerFactory_tHandlerArchetype();

// Makes plain throwable objects, which no level names.
class tPlainThrowableArchetype : public aThrowableObjectArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return aInstantiateObject<aThrowableObject>(*this, record, err);
    }
};
void registerFactory_tPlainThrowableArchetype();
