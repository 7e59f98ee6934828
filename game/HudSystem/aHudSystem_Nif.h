#pragma once
// aHudNif: a model overlay. One animated model chosen by name from the archetype's list plays a named
// animation over and over, until the overlay is removed or, when a duration was given, until that time has
// run out; its owner then sends it out with the driver's exit animation.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "game/HudSystem/aHudSystem_HudDriver.h"

class kAnimationInstance;
class kPropElement;

class aHudNifArchetype : public aHudDriverArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static const kToken DDFVALUE_HUD_NIF_ELEMENTS;
    static const kToken DDFVALUE_HUD_NIF_NAMES;

    aHudBase* instantiateHudElement(const kGameObjectRecord& record, kString& err) const override;
    // The two lists must be as long as each other; a list that cannot be read leaves its message in err but
    // counts as empty.
    bool initialise(const kArchetypeRecord& record, kString& err) override;
    using aHudDriverArchetype::initialise;
    void onLoad() const override;
    void onDeload() const override;

    // -1 for a name that is not listed.
    std::int32_t getNifIndex(const kToken& name) const;
    // Null outside the list.
    kPropElement* getNifElement(std::int32_t index) const;
    void addNif(kPropElement* element, const kToken& name);

private:
    ktArray<kPropElement*> m_models;
    ktArray<kToken> m_names;
};

class aHudNif : public aHudDriver
{
    TESSAN_DECLARE_TYPEINFO();

    aHudNif() = default;
    ~aHudNif() override { releaseInstances(); }

    aHudBase* clone() override { return cloneAs<aHudNif>(); }
    void tick(float seconds) override;
    // Only a timed overlay finishes: once its remaining time is below 0.
    bool hasFinishedAnimation() const override { return m_remaining < 0.0f; }
    void onSetAlpha(float alpha) override;
    void onActivate() override;
    void onDeactivate() override;
    void onHide(bool hidden) override;
    void onUpdateTransform(const kTransform& t) override;

    // Both take effect at the next activation.
    void hudNifSet(const kToken& name, const kToken& animation);
    void durationSet(float seconds);
    void releaseInstances();

    kAnimationInstance* getModel() const { return m_model; }

private:
    const aHudNifArchetype* getNifArchetype() const
    {
        return static_cast<const aHudNifArchetype*>(getArchetype());
    }

    kAnimationInstance* m_model = nullptr;
    kToken m_animation;
    std::int32_t m_modelIndex = -1;
    float m_remaining = 0.0f;
    bool m_timed = false;
};
