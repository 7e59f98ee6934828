#pragma once
// aHudIcon: one picture chosen by name, with a short text beside it built
// from 3-D glyph models, one animated prop per character from a fixed glyph
// set with a width per glyph. Characters that change between two texts
// leave with "off" and arrive with "on"; unchanged ones stay and only move.
// Icons are drivers: their models ride the driver model's bone.
// A glyph's clip starts only when its model next ticks in the HUD's world,
// so the icon waits for it: an arriving glyph stays hidden until its "on"
// is running (drawn before, it would show unposed, full size and untinted,
// then drop to its clip's first pose), and a leaving one stays until its
// "off" has been seen running and has ended (a model with no such clip
// shows at once, or goes at the next tick).
#include <cstdint>

#include "engine/Math/kMath_Colour.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/WorldSystem/kWorldSystem_ChildElement.h"
#include "game/HudSystem/aHudSystem_HudDriver.h"

class aHudIconArchetype;

class aHudIcon : public aHudDriver
{
    TESSAN_DECLARE_TYPEINFO();

    using tGlyph = ktPair<kPropInstance*, kVectorF3>;

    ~aHudIcon() override;
    void tick(float seconds) override;
    aHudBase* clone() override { return cloneAs<aHudIcon>(); }
    void onClone(aHudBase& prototype) override;
    void onSetAlpha(float alpha) override;
    void onActivate() override;
    void onDeactivate() override;
    void onHide(bool hidden) override;
    void onUpdateTransform(const kTransform& transform) override;

    bool initialise(const kGameObjectRecord& record, const aHudIconArchetype& archetype, kString& err);
    // The picture shown from the next activation; an unknown name shows
    // none.
    void hudIconSet(const kToken& name);
    // Lays text out, unless it is the text shown and force is not set.
    void hudTextSet(const kString& text, bool force);
    // Taken by the glyphs on the next tick.
    void hudTextColourSet(const kColour& colour);
    // 1 lays the text out from its left end, 0 from its right end (icons in
    // the right column of the screen).
    void setTextAlignment(std::int32_t alignment) { m_textAlignment = alignment; }
    std::int32_t getTextAlignment() const { return m_textAlignment; }
    void releaseInstances();

    std::int32_t getIconIndex() const { return m_iconIndex; }
    kInstance* getIconInstance() const { return m_iconInstance; }
    const ktArray<tGlyph>& getGlyphs() const { return m_glyphs; }
    const ktArray<tGlyph>& getLeavingGlyphs() const { return m_leavingGlyphs; }
    const kString& getText() const { return m_text; }
    const kColour& getTextColour() const { return m_textColour; }
    const aHudIconArchetype* getIconArchetype() const;

    static const kToken ANIM_ON;
    static const kToken ANIM_OFF;

private:
    void activateTextInstance(kPropInstance* instance, const kVectorF3& position, std::int32_t i);
    void deactivateTextInstance(kPropInstance* instance, const kVectorF3& position);
    // The icon's transform with its position replaced by local carried
    // through it.
    static kTransform glyphTransform(const kTransform& icon, const kVectorF3& local);
    // Whether the glyph's model has the clip (the animation system drops a
    // request for a clip its model lacks, and the model never animates).
    static bool hasClip(const kPropInstance& glyph, const kToken& clip);
    static bool isAnimating(const kPropInstance& glyph);
    static bool listed(const ktArray<kPropInstance*>& list, const kPropInstance* glyph);
    static void unlist(ktArray<kPropInstance*>& list, const kPropInstance* glyph);

    kInstance* m_iconInstance = nullptr;
    std::int32_t m_iconIndex = -1;
    ktArray<tGlyph> m_glyphs;
    ktArray<tGlyph> m_leavingGlyphs;
    // Arriving glyphs hidden until their "on" runs; leaving glyphs whose
    // "off" has been seen running.
    ktArray<kPropInstance*> m_arriving;
    ktArray<kPropInstance*> m_offStarted;
    bool m_hidden = false;
    kColour m_textColour = kColour::WHITE;
    kString m_text;
    std::int32_t m_textAlignment = 1;
};

class aHudIconArchetype : public aHudDriverArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    aHudBase* instantiateHudElement(const kGameObjectRecord& record, kString& err) const override
    {
        return makeElement<aHudIcon>(record, *this, err);
    }
    bool initialise(const kArchetypeRecord& record, kString& err) override;
    using kGameObjectArchetype::initialise;
    void onLoad() const override;
    void onDeload() const override;

    std::int32_t getIconIndex(const kToken& name) const;
    // Null outside the list.
    kElement* getIconElement(std::int32_t index) const;
    kTransform getIconTransform(std::int32_t index) const;
    // The character's position in the glyph string; -1 when absent.
    std::int32_t getTextIndex(char c) const;
    kPropElement* getTextElement(std::int32_t index) const;
    float getTextWidth(std::int32_t index) const;
    std::int32_t getTextAlignment() const { return m_textAlignment; }
    const kVectorF3& getTextStart() const { return m_textStart; }

    static const kToken DDFVALUE_HUD_ICON_TEXT_ELEMENTS;
    static const kToken DDFVALUE_HUD_ICON_TEXT_STRING;
    static const kToken DDFVALUE_HUD_ICON_TEXT_WIDTHS;
    static const kToken DDFVALUE_HUD_ICON_TEXT_ALIGNMENT;
    static const kToken DDFVALUE_HUD_ICON_TEXT_START_POS;
    static const kToken DDFVALUE_HUD_ICON_ICON_ELEMENTS;
    static const kToken DDFVALUE_HUD_ICON_ICON_NAMES;

private:
    void holdAssets(bool load) const;

    ktArray<kPropElement*> m_glyphElements;
    kToken m_glyphString;
    ktArray<float> m_glyphWidths;
    std::int32_t m_textAlignment = 1;
    kVectorF3 m_textStart{0.0f, 0.0f, 0.0f};
    ktArray<kChildElement> m_iconElements;
    ktArray<kToken> m_iconNames;
};

void registerFactory_aHudIconArchetype();
