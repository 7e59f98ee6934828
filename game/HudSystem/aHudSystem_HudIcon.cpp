/*
 * Shows an icon model and a line of text built from one model per character, both placed by the
 * driver's transform. hudTextSet compares the new text with the old slot by slot, keeps matching
 * glyphs and hands the others to activateTextInstance and deactivateTextInstance. A new glyph with
 * an "on" clip waits hidden in m_arriving until that clip runs; a replaced one moves to
 * m_leavingGlyphs until its "off" clip is over. tick advances both lists, so it must keep running
 * for glyphs to appear and go. The archetype holds parallel tables that turn a character into a
 * model and a width.
 */
#include "game/HudSystem/aHudSystem_HudIcon.h"

#include <cstring>
#include <initializer_list>

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/HudSystem/aHudSystem_Instances.h"

TESSAN_DEFINE_TYPEINFO(aHudIcon, aHudDriver)
TESSAN_DEFINE_TYPEINFO(aHudIconArchetype, aHudDriverArchetype)
TESSAN_DEFINE_FACTORY(aHudIconArchetype, aHudDriverArchetype)

const kToken aHudIcon::ANIM_ON("on");
const kToken aHudIcon::ANIM_OFF("off");

const kToken aHudIconArchetype::DDFVALUE_HUD_ICON_TEXT_ELEMENTS("textElements");
const kToken aHudIconArchetype::DDFVALUE_HUD_ICON_TEXT_STRING("textString");
const kToken aHudIconArchetype::DDFVALUE_HUD_ICON_TEXT_WIDTHS("textWidths");
const kToken aHudIconArchetype::DDFVALUE_HUD_ICON_TEXT_ALIGNMENT("textAlignment");
const kToken aHudIconArchetype::DDFVALUE_HUD_ICON_TEXT_START_POS("startTextPos");
const kToken aHudIconArchetype::DDFVALUE_HUD_ICON_ICON_ELEMENTS("itemElements");
const kToken aHudIconArchetype::DDFVALUE_HUD_ICON_ICON_NAMES("itemElementsNames");

namespace
{
// Right-aligned text starts this far left of the mirrored start.
constexpr float RIGHT_ALIGN_GAP = 0.02f;
// Glyphs are drawn larger than the element's own scale.
constexpr float GLYPH_SCALE = 1.5f;
// The glyphs' tint.
constexpr keMaterialColour TEXT_COLOUR = MATERIAL_COLOUR_EMISSIVE;
} // namespace

aHudIcon::~aHudIcon()
{
    // The base destructor runs after this one and does not reach this class's onDeactivate, so the
    // icon and glyphs are released here.
    releaseInstances();
}

const aHudIconArchetype* aHudIcon::getIconArchetype() const
{
    return static_cast<const aHudIconArchetype*>(getArchetype());
}

bool aHudIcon::initialise(const kGameObjectRecord& record, const aHudIconArchetype& archetype, kString& err)
{
    if (!aHudDriver::initialise(record, archetype, err))
        return false;
    m_textAlignment = archetype.getTextAlignment();
    return true;
}

void aHudIcon::onClone(aHudBase& prototype)
{
    aHudDriver::onClone(prototype);
    // The alignment is set-up data: a clone lays its text out as its
    // prototype would.
    m_textAlignment = static_cast<const aHudIcon&>(prototype).m_textAlignment;
}

void aHudIcon::hudIconSet(const kToken& name)
{
    // An unknown name gives -1, which means no icon. onActivate creates the model from this index,
    // so set the name before activating.
    m_iconIndex = getIconArchetype()->getIconIndex(name);
}

kTransform aHudIcon::glyphTransform(const kTransform& icon, const kVectorF3& local)
{
    kTransform t = icon;
    t.setTranslate(local * icon);
    return t;
}

// Slots count from the aligned edge: slot 0 is the last character when the text runs leftwards,
// the first otherwise. Going leftwards from "5" to "15" therefore keeps the "5" in slot 0 and
// creates just the "1"; rightwards, slot 0 changes to "1" and slot 1 gets a new "5". With force,
// matching glyphs are still kept and merely placed again.
void aHudIcon::hudTextSet(const kString& text, bool force)
{
    if (!force && text == m_text)
        return;
    notifyDataChange();
    const aHudIconArchetype* archetype = getIconArchetype();
    const bool leftwards = m_textAlignment == 0;
    const std::int32_t length = text.length();
    const std::int32_t oldLength = m_text.length();
    const std::int32_t oldEntries = m_glyphs.getCount();
    kVectorF3 pen = archetype->getTextStart();
    // A start x of 0.1 becomes -0.12; a first glyph 0.05 wide is then placed at -0.17.
    if (leftwards)
        pen.x = -pen.x - RIGHT_ALIGN_GAP;
    for (std::int32_t i = 0; i < length; ++i)
    {
        const char c = leftwards ? text[length - 1 - i] : text[i];
        const bool hadOld = i < oldLength;
        const char old = !hadOld ? '\0' : leftwards ? m_text[oldLength - 1 - i] : m_text[i];
        const std::int32_t g = archetype->getTextIndex(c);
        if (g < 0)
        {
            // No glyph and no space; whatever stood here leaves.
            activateTextInstance(nullptr, kVectorF3(), i);
            // The emptied slot still counts, so that slot i goes on matching character i in the
            // next comparison.
            continue;
        }
        const float w = archetype->getTextWidth(g);
        kVectorF3 local;
        if (leftwards)
        {
            // Leftwards the width is taken off before placing, rightwards it is added after, so
            // local is the left side of the glyph's space either way.
            pen.x -= w;
            local = pen;
        }
        else
        {
            local = pen;
            pen.x += w;
        }
        const kTransform at = glyphTransform(m_transform, local);
        // The count is tested as well because releaseInstances() empties m_glyphs but leaves
        // m_text, so a remembered character may have no slot.
        if (!hadOld || c != old || i >= m_glyphs.getCount())
        {
            kPropElement* element = archetype->getTextElement(g);
            kPropInstance* instance = nullptr;
            if (element)
            {
                kInstance* made = element->createInstance(at);
                instance = tessan_cast<kPropInstance>(made);
                if (!instance)
                    aHudInstances::destroy(made);
            }
            activateTextInstance(instance, local, i);
        }
        else
        {
            m_glyphs[i].second = local;
            aHudInstances::place(m_glyphs[i].first, at);
        }
    }
    // Slots beyond a shorter text leave: from "100" to "99", slots 0 and 1 are replaced above and
    // slot 2 goes here.
    for (std::int32_t i = length; i < oldEntries && i < m_glyphs.getCount(); ++i)
    {
        deactivateTextInstance(m_glyphs[i].first, m_glyphs[i].second);
        m_glyphs[i] = tGlyph(nullptr, kVectorF3());
    }
    if (m_glyphs.getCount() > length)
        m_glyphs.setCount(length);
    m_text = text;
}

bool aHudIcon::hasClip(const kPropInstance& glyph, const kToken& clip)
{
    const kAnimationElement* element = glyph.getAnimationElement();
    return element && element->getAnimation(clip);
}

bool aHudIcon::isAnimating(const kPropInstance& glyph)
{
    return (glyph.getPropertyMask() & kInstance::PROPERTY_ANIMATING) != 0;
}

bool aHudIcon::listed(const ktArray<kPropInstance*>& list, const kPropInstance* glyph)
{
    for (const kPropInstance* entry : list)
        if (entry == glyph)
            return true;
    return false;
}

void aHudIcon::unlist(ktArray<kPropInstance*>& list, const kPropInstance* glyph)
{
    for (std::int32_t i = 0; i < list.getCount(); ++i)
        if (list[i] == glyph)
        {
            list.remove(list.begin() + i);
            return;
        }
}

void aHudIcon::activateTextInstance(kPropInstance* instance, const kVectorF3& position, std::int32_t i)
{
    if (i < m_glyphs.getCount())
        deactivateTextInstance(m_glyphs[i].first, m_glyphs[i].second);
    while (m_glyphs.getCount() <= i)
        m_glyphs.add(tGlyph(nullptr, kVectorF3()));
    if (instance)
    {
        instance->playAnimation(ANIM_ON, kAnimationParams{});
        aHudInstances::setModelColour(instance, TEXT_COLOUR, m_textColour);
        // If add() yields false the glyph takes the ordinary path: tick reveals just what is in
        // m_arriving, so an unlisted glyph hidden here could stay hidden.
        if (hasClip(*instance, ANIM_ON) && m_arriving.add(instance))
            aHudInstances::hide(instance, true);
        else
            aHudInstances::hide(instance, m_hidden);
    }
    m_glyphs[i] = tGlyph(instance, position);
}

void aHudIcon::deactivateTextInstance(kPropInstance* instance, const kVectorF3& position)
{
    if (!instance)
        return;
    if (listed(m_arriving, instance))
    {
        // Never seen: nothing to shrink.
        unlist(m_arriving, instance);
        aHudInstances::destroy(instance);
        return;
    }
    instance->playAnimation(ANIM_OFF, kAnimationParams{});
    m_leavingGlyphs.add(tGlyph(instance, position));
}

void aHudIcon::hudTextColourSet(const kColour& colour)
{
    if (colour == m_textColour)
        return;
    notifyDataChange();
    // Stored here; the next tick passes the colour to the glyphs.
    m_textColour = colour;
}

void aHudIcon::releaseInstances()
{
    aHudInstances::destroy(m_iconInstance);
    for (tGlyph& glyph : m_glyphs)
        aHudInstances::destroy(glyph.first);
    for (tGlyph& glyph : m_leavingGlyphs)
        aHudInstances::destroy(glyph.first);
    m_glyphs.clear();
    m_leavingGlyphs.clear();
    // These two lists hold further pointers to glyphs owned by the lists above, so they are
    // cleared without destroying anything.
    m_arriving.clear();
    m_offStarted.clear();
}

void aHudIcon::onActivate()
{
    // With the old text forgotten, the next hudTextSet treats each character as new.
    m_text.empty();
    const aHudIconArchetype* archetype = getIconArchetype();
    // Created before aHudDriver::onActivate, whose onHide(true) has to find the icon to hide it.
    if (kElement* element = archetype->getIconElement(m_iconIndex))
        m_iconInstance = element->createInstance(archetype->getIconTransform(m_iconIndex) * m_transform);
    aHudDriver::onActivate();
}

void aHudIcon::onDeactivate()
{
    aHudDriver::onDeactivate();
    releaseInstances();
}

void aHudIcon::tick(float seconds)
{
    aHudDriver::tick(seconds);
    // The "off" clip may not be running yet when a leaving glyph is first looked at, so a glyph at
    // rest is no proof that the clip is over. A glyph is destroyed once it has been seen animating
    // here and has stopped, or if it has no such clip; otherwise it waits.
    for (std::int32_t i = 0; i < m_leavingGlyphs.getCount();)
    {
        kPropInstance* glyph = m_leavingGlyphs[i].first;
        if (glyph && isAnimating(*glyph))
        {
            if (!listed(m_offStarted, glyph))
                m_offStarted.add(glyph);
            ++i;
        }
        else if (!glyph || listed(m_offStarted, glyph) || !hasClip(*glyph, ANIM_OFF))
        {
            unlist(m_offStarted, glyph);
            aHudInstances::destroy(glyph);
            m_leavingGlyphs.remove(m_leavingGlyphs.begin() + i);
        }
        else
            ++i;
    }
    for (std::int32_t i = 0; i < m_arriving.getCount();)
    {
        // Revealed once the clip is running, so that the glyph is not shown at rest before it;
        // m_hidden still applies.
        if (isAnimating(*m_arriving[i]))
        {
            aHudInstances::hide(m_arriving[i], m_hidden);
            m_arriving.remove(m_arriving.begin() + i);
        }
        else
            ++i;
    }
    for (const ktArray<tGlyph>* list : {&m_glyphs, &m_leavingGlyphs})
        for (const tGlyph& glyph : *list)
            aHudInstances::setModelColour(glyph.first, TEXT_COLOUR, m_textColour);
}

void aHudIcon::onUpdateTransform(const kTransform& transform)
{
    kTransform g = transform;
    // g also places the icon, so the factor applies to it as well: a scale of 0.5 becomes 0.75.
    g.setScale(g.getScale() * GLYPH_SCALE);
    for (const ktArray<tGlyph>* list : {&m_glyphs, &m_leavingGlyphs})
        for (const tGlyph& glyph : *list)
            aHudInstances::place(glyph.first, glyphTransform(g, glyph.second));
    aHudInstances::place(m_iconInstance, getIconArchetype()->getIconTransform(m_iconIndex) * g);
}

void aHudIcon::onSetAlpha(float alpha)
{
    aHudInstances::setGeometryAlpha(m_iconInstance, alpha);
    for (const ktArray<tGlyph>* list : {&m_glyphs, &m_leavingGlyphs})
        for (const tGlyph& glyph : *list)
            aHudInstances::setModelAlpha(glyph.first, alpha);
}

void aHudIcon::onHide(bool hidden)
{
    // Remembered for glyphs created or revealed later.
    m_hidden = hidden;
    if (tessan_cast<kRenderableInstance>(m_iconInstance))
        aHudInstances::hide(m_iconInstance, hidden);
    // Arriving glyphs stay hidden even when the element is shown; tick reveals them.
    for (const ktArray<tGlyph>* list : {&m_glyphs, &m_leavingGlyphs})
        for (const tGlyph& glyph : *list)
            aHudInstances::hide(glyph.first, hidden || listed(m_arriving, glyph.first));
}

bool aHudIconArchetype::initialise(const kArchetypeRecord& record, kString& err)
{
    if (!aHudDriverArchetype::initialise(record, err))
        return false;
    m_glyphElements.clear();
    // A wrong-typed element is added as null rather than skipped, keeping each index in step with
    // its character and width.
    for (kElement* element :
         getValueFromRecord<ktArray<kElement*>>(record, DDFVALUE_HUD_ICON_TEXT_ELEMENTS, err))
        m_glyphElements.add(tessan_cast<kPropElement>(element));
    m_glyphWidths = getValueFromRecord<ktArray<float>>(record, DDFVALUE_HUD_ICON_TEXT_WIDTHS, err);
    m_glyphString = getValueFromRecord<kToken>(record, DDFVALUE_HUD_ICON_TEXT_STRING, err);
    m_textAlignment = getValueFromRecord<std::int32_t>(record, DDFVALUE_HUD_ICON_TEXT_ALIGNMENT, err);
    if (!record.getVariant(DDFVALUE_HUD_ICON_TEXT_ALIGNMENT))
        m_textAlignment = 1;
    // Messages from the text reads are dropped here, so those items are optional; a missing
    // alignment means 1, which runs rightwards.
    err.empty();
    m_iconElements = getValueFromRecord<ktArray<kChildElement>>(record, DDFVALUE_HUD_ICON_ICON_ELEMENTS, err);
    if (!err.isEmpty())
        return false;
    m_iconNames = getValueFromRecord<ktArray<kToken>>(record, DDFVALUE_HUD_ICON_ICON_NAMES, err);
    m_textStart = getValueFromRecord<kVectorF3>(record, DDFVALUE_HUD_ICON_TEXT_START_POS, err);
    err.empty();
    // The string, elements and widths are parallel: "AB" needs two of each. Three empty ones pass
    // and give an icon without text.
    if (m_glyphElements.getCount() != static_cast<std::int32_t>(m_glyphString.length()) ||
        m_glyphElements.getCount() != m_glyphWidths.getCount())
    {
        err = "text count miss-match";
        return false;
    }
    if (m_iconElements.getCount() != m_iconNames.getCount())
    {
        err = "item count miss-match";
        return false;
    }
    return true;
}

void aHudIconArchetype::onLoad() const
{
    aHudDriverArchetype::onLoad();
    holdAssets(true);
}

void aHudIconArchetype::onDeload() const
{
    aHudDriverArchetype::onDeload();
    holdAssets(false);
}

void aHudIconArchetype::holdAssets(bool load) const
{
    // Loading and deloading walk the same lists, so holds and releases balance as long as
    // initialise() does not run between them.
    for (kPropElement* element : m_glyphElements)
        aHudInstances::holdAssets(element, load);
    for (const kChildElement& icon : m_iconElements)
        aHudInstances::holdAssets(icon.m_element, load);
}

std::int32_t aHudIconArchetype::getIconIndex(const kToken& name) const
{
    for (std::int32_t i = 0; i < m_iconNames.getCount(); ++i)
        if (m_iconNames[i] == name)
            return i;
    return -1;
}

kElement* aHudIconArchetype::getIconElement(std::int32_t index) const
{
    return index >= 0 && index < m_iconElements.getCount() ? m_iconElements[index].m_element : nullptr;
}

kTransform aHudIconArchetype::getIconTransform(std::int32_t index) const
{
    // onUpdateTransform passes the index unchecked, so -1 must yield a usable transform.
    return index >= 0 && index < m_iconElements.getCount() ? m_iconElements[index].m_localTransform
                                                           : kTransform();
}

// The index found here selects the character's entry in the element and width tables; -1 makes
// hudTextSet leave the slot empty. Of repeated characters the first is used.
std::int32_t aHudIconArchetype::getTextIndex(char c) const
{
    const char* glyphs = m_glyphString.str();
    const std::int32_t length = static_cast<std::int32_t>(m_glyphString.length());
    for (std::int32_t i = 0; i < length; ++i)
        if (glyphs[i] == c)
            return i;
    return -1;
}

kPropElement* aHudIconArchetype::getTextElement(std::int32_t index) const
{
    // A null element with a width acts as a space: hudTextSet advances the pen and shows nothing.
    return index >= 0 && index < m_glyphElements.getCount() ? m_glyphElements[index] : nullptr;
}

float aHudIconArchetype::getTextWidth(std::int32_t index) const
{
    return index >= 0 && index < m_glyphWidths.getCount() ? m_glyphWidths[index] : 0.0f;
}
