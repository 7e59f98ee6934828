#pragma once
// The concrete hero types, each a hero class and its archetype class: the
// story heroes on the standard hero (aBFGRuko, aRuko, aPlimm, aKestrum,
// aVorlan, aGrix, aPCHulvak), their battle variants on the story hero they
// copy (aDeathmatchRuko, aDeathmatchPlimm, aDeathmatchKestrum,
// aDeathmatchVorlan, aDeathmatchGrix) and the ogre hero on the hero base.
// Most add only their names and type records: Grix plays spin sounds while
// charging, and the ogre never double jumps and lifts heavy objects like
// throwables. Each archetype's factory sits under its base archetype's, so
// every ancestor factory finds every name.
#include "game/HeroSystem/aHeroSystem_StandardHero.h"

// A hero class that adds nothing but its type record, with its archetype.
#define A_HERO_CLASS(HERO, HERO_BASE, ARCHETYPE, ARCHETYPE_BASE)                                             \
    class HERO : public HERO_BASE                                                                            \
    {                                                                                                        \
    public:                                                                                                  \
        static const kTypeInfo s_typeinfo;                                                                   \
        const kTypeInfo* typeinfo() const override { return &s_typeinfo; }                                   \
    };                                                                                                       \
    class ARCHETYPE : public ARCHETYPE_BASE                                                                  \
    {                                                                                                        \
        TESSAN_DECLARE_TYPEINFO();                                                                           \
        TESSAN_DECLARE_FACTORY();                                                                            \
        kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override           \
        {                                                                                                    \
            return makeHero<HERO>(record, err);                                                              \
        }                                                                                                    \
    };                                                                                                       \
    void registerFactory_##ARCHETYPE()

A_HERO_CLASS(aBFGRuko, aStandardHero, aBFGRukoArchetype, aStandardHeroArchetype);
A_HERO_CLASS(aRuko, aStandardHero, aRukoArchetype, aStandardHeroArchetype);
A_HERO_CLASS(aPlimm, aStandardHero, aPlimmArchetype, aStandardHeroArchetype);
A_HERO_CLASS(aKestrum, aStandardHero, aKestrumArchetype, aStandardHeroArchetype);
A_HERO_CLASS(aPCHulvak, aStandardHero, aPCHulvakArchetype, aStandardHeroArchetype);
A_HERO_CLASS(aDeathmatchRuko, aRuko, aDeathmatchRukoArchetype, aRukoArchetype);
A_HERO_CLASS(aDeathmatchPlimm, aPlimm, aDeathmatchPlimmArchetype, aPlimmArchetype);
A_HERO_CLASS(aDeathmatchKestrum, aKestrum, aDeathmatchKestrumArchetype, aKestrumArchetype);

class aVorlan : public aStandardHero
{
public:
    static const kTypeInfo s_typeinfo;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    void onPostCreate(const kGameObjectRecord& record, kString& err) override
    {
        aStandardHero::onPostCreate(record, err);
    }
    void onFinalizeTransform(const kTransform& transform) override
    {
        aStandardHero::onFinalizeTransform(transform);
    }
    bool initialise(const kGameObjectRecord& record, const aStandardHeroArchetype& archetype, kString& err)
    {
        return aAvatar::initialise(record, archetype, err);
    }
};
class aVorlanArchetype : public aStandardHeroArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;

protected:
    template <class T> kGameObject* makeVorlan(const kGameObjectRecord& record, kString& err)
    {
        T* hero = new (getHeap()) T();
        if (!hero)
            return nullptr;
        if (!hero->aVorlan::initialise(record, *this, err))
        {
            delete hero;
            return nullptr;
        }
        return hero;
    }
};
void registerFactory_aVorlanArchetype();
class aDeathmatchVorlan : public aVorlan
{
public:
    static const kTypeInfo s_typeinfo;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
};
class aDeathmatchVorlanArchetype : public aVorlanArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return makeVorlan<aDeathmatchVorlan>(record, err);
    }
};
void registerFactory_aDeathmatchVorlanArchetype();

// Grix spins up while charging: a cue, then a looping track on channel 0,
// faded in and out over the type's crossfade time.
class aGrix : public aStandardHero
{
public:
    static const kTypeInfo s_typeinfo;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    void onStartCharging() override;
    void onStopCharging() override;
};
class aGrixArchetype : public aStandardHeroArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static const kToken DDFVALUE_SOUND_CUE_NAME_GRIX_SPIN_UP;
    static const kToken DDFVALUE_SOUND_CUE_NAME_GRIX_SPIN_LOOP;
    static const kToken DDFVALUE_SOUND_CUE_NAME_GRIX_SPIN_DOWN;
    static const kToken DDFVALUE_SPIN_SOUND_LOOP_CROSSFADE_TIME;

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return makeHero<aGrix>(record, err);
    }
    // The standard hero's data, then the four spin items, all required.
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;

    const kToken& getSpinUpCue() const { return m_spinUp; }
    const kToken& getSpinLoopCue() const { return m_spinLoop; }
    const kToken& getSpinDownCue() const { return m_spinDown; }
    float getSpinLoopCrossfadeTime() const { return m_crossfade; }

private:
    kToken m_spinUp;
    kToken m_spinLoop;
    kToken m_spinDown;
    float m_crossfade = 0.0f;
};
void registerFactory_aGrixArchetype();
class aDeathmatchGrix : public aGrix
{
public:
    static const kTypeInfo s_typeinfo;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
};
class aDeathmatchGrixArchetype : public aGrixArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return makeHero<aDeathmatchGrix>(record, err);
    }
};
void registerFactory_aDeathmatchGrixArchetype();

// The ogre: no weapons, never a double jump, heavy objects lifted as the
// hero base lifts throwables.
class aOgreHero : public aHeroBase
{
public:
    static const kTypeInfo s_typeinfo;
    static const kToken CAN_DOUBLE_JUMP_BOOL;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    void onPostCreate(const kGameObjectRecord& record, kString& err) override
    {
        aHeroBase::onPostCreate(record, err);
    }
    bool doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                      kString& error) override;
    void doProcessResetMessage(bool keep) override;
    bool canPickUpHeavyObject(const aiThrowableObject& object) override
    {
        return aHeroBase::canPickUpThrowableObject(object);
    }
};
class aOgreHeroArchetype : public aHeroBaseArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return makeHero<aOgreHero>(record, err);
    }
};
void registerFactory_aOgreHeroArchetype();
