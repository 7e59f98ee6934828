#pragma once
// The HUD's bars: a fraction (a player's health or power, a boss's health)
// shown by scrubbing the front model's "range" animation to it, with a
// backing model and an icon. The health bar keeps reacting while below one
// tenth; the power bar swaps its icon by power level. Bars are drivers:
// their models ride the driver model's bone.
#include <cstdint>

#include "engine/WorldSystem/kWorldSystem_ChildElement.h"
#include "game/HudSystem/aHudSystem_HudDriver.h"

class aHudBarArchetype;
class kRenderableInstance;

class aHudBar : public aHudDriver
{
    TESSAN_DECLARE_TYPEINFO();

    ~aHudBar() override;
    void tick(float seconds) override;
    void onSetAlpha(float alpha) override;
    void onActivate() override;
    void onDeactivate() override;
    void onHide(bool hidden) override;
    void onUpdateTransform(const kTransform& transform) override;
    // The icon to show now.
    virtual const kChildElement& getHudIcon() const;

    bool initialise(const kGameObjectRecord& record, const aHudBarArchetype& archetype, kString& err);
    // Clamped to 0 ... 0.999, so that the scrubbed animation never reaches
    // its end; a change makes the bar react.
    void setAmount(float amount);
    float getAmount() const { return m_amount; }
    // Replaces the icon instance with one of getHudIcon(), when that names
    // an element.
    void createHudIcon();

    kRenderableInstance* getIconInstance() const { return m_iconInstance; }
    kRenderableInstance* getBackInstance() const { return m_backInstance; }
    kPropInstance* getBarInstance() const { return m_barInstance; }
    const aHudBarArchetype* getBarArchetype() const;

    static const kToken ANIM_RANGE;

private:
    kRenderableInstance* m_iconInstance = nullptr;
    kRenderableInstance* m_backInstance = nullptr;
    kPropInstance* m_barInstance = nullptr;
    float m_amount = 0.0f;
};

class aHudBarHealth : public aHudBar
{
    TESSAN_DECLARE_TYPEINFO();

    aHudBase* clone() override { return cloneAs<aHudBarHealth>(); }
    // Below one tenth the bar stays opaque and keeps getting excited.
    void tick(float seconds) override;
};

class aHudBarPower : public aHudBar
{
    TESSAN_DECLARE_TYPEINFO();

    aHudBase* clone() override { return cloneAs<aHudBarPower>(); }
    const kChildElement& getHudIcon() const override;
    void changePowerLevel(std::int32_t level);
    std::int32_t getPowerLevel() const { return m_powerLevel; }

private:
    std::int32_t m_powerLevel = 0;
};

class aHudBarBoss : public aHudBar
{
    TESSAN_DECLARE_TYPEINFO();

    aHudBase* clone() override { return cloneAs<aHudBarBoss>(); }
};

class aHudBarArchetype : public aHudDriverArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    // The driver's items, then the icon, front and back, each optional.
    bool initialise(const kArchetypeRecord& record, kString& err) override;
    using kGameObjectArchetype::initialise;
    void onLoad() const override;
    void onDeload() const override;

    const kChildElement& getIcon() const { return m_icon; }
    kElement* getIconElement() const { return m_icon.m_element; }
    kPropElement* getBarElement() const { return m_frontElement; }
    const kTransform& getBarTransform() const { return m_frontTransform; }
    kElement* getBackElement() const { return m_back.m_element; }
    const kTransform& getBackTransform() const { return m_back.m_localTransform; }

    static const kToken DDFVALUE_HUD_BAR_FRONT;
    static const kToken DDFVALUE_HUD_BAR_ICON;
    static const kToken DDFVALUE_HUD_BAR_BACK;
    static const kToken DDFVALUE_HUD_BAR_FADE_START;
    static const kToken DDFVALUE_HUD_BAR_FADE_END;

protected:
    // An optional child element: empty, and no error, when it is missing.
    static kChildElement readOptional(const kArchetypeRecord& record, const kToken& item, kString& err);

private:
    void holdAssets(bool load) const;

    kPropElement* m_frontElement = nullptr;
    kTransform m_frontTransform;
    kChildElement m_icon;
    kChildElement m_back;
};

class aHudBarHealthArchetype : public aHudBarArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    aHudBase* instantiateHudElement(const kGameObjectRecord& record, kString& err) const override
    {
        return makeElement<aHudBarHealth>(record, *this, err);
    }
};

class aHudBarBossArchetype : public aHudBarArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    aHudBase* instantiateHudElement(const kGameObjectRecord& record, kString& err) const override
    {
        return makeElement<aHudBarBoss>(record, *this, err);
    }
};

class aHudBarPowerArchetype : public aHudBarArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    aHudBase* instantiateHudElement(const kGameObjectRecord& record, kString& err) const override
    {
        return makeElement<aHudBarPower>(record, *this, err);
    }
    bool initialise(const kArchetypeRecord& record, kString& err) override;
    using kGameObjectArchetype::initialise;
    void onLoad() const override;
    void onDeload() const override;
    // Level 1 or 2: that level's icon; any other level: the plain icon.
    const kChildElement& getIcon(std::int32_t level) const;
    kElement* getIconElement(std::int32_t level) const { return getIcon(level).m_element; }

    static const kToken DDFVALUE_HUD_BAR_ICON_1;
    static const kToken DDFVALUE_HUD_BAR_ICON_2;

private:
    kChildElement m_icon1;
    kChildElement m_icon2;
};

void registerFactory_aHudBarArchetype();
void registerFactory_aHudBarHealthArchetype();
void registerFactory_aHudBarBossArchetype();
void registerFactory_aHudBarPowerArchetype();
