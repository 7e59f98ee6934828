/*
 * Builds a screen transition from the archetype's list of models and runs them as one. On
 * activation the fade collects the entries that carry its name, makes an instance of each, listens
 * to it and keeps it hidden. fadeInStart or fadeOutStart plays an animation on all of them; the
 * start callback lets them be seen and the end callback marks the fade as finished.
 * setTransformLayout positions the models by location, so it has an effect only between activation
 * and deactivation.
 */
#include "game/HudSystem/aHudSystem_Fade.h"

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/HudSystem/aHudSystem_Instances.h"

TESSAN_DEFINE_TYPEINFO(aHudFadeArchetype, aHudBaseArchetype)
TESSAN_DEFINE_FACTORY(aHudFadeArchetype, aHudBaseArchetype)
TESSAN_DEFINE_TYPEINFO(aHudFade, aHudBase)

const kToken aHudFadeArchetype::DDFVALUE_HUD_FADE_ELEMENTS("fadeElements");
const kToken aHudFadeArchetype::DDFVALUE_HUD_FADE_NAMES("fadeNames");
const kToken aHudFadeArchetype::DDFVALUE_HUD_FADE_LAYOUTS("fadeLayouts");

aHudBase* aHudFadeArchetype::instantiateHudElement(const kGameObjectRecord& record, kString& err) const
{
    return makeElement<aHudFade>(record, *this, err);
}

bool aHudFadeArchetype::initialise(const kArchetypeRecord& record, kString& err)
{
    if (!aHudBaseArchetype::initialise(record, err))
        return false;
    const auto& elements = getValueFromRecord<ktArray<kElement*>>(record, DDFVALUE_HUD_FADE_ELEMENTS, err);
    // The read returns a reference, so failure is taken from err, which is tested before the next
    // list is read.
    if (!err.isEmpty())
        return false;
    const auto& names = getValueFromRecord<ktArray<kToken>>(record, DDFVALUE_HUD_FADE_NAMES, err);
    if (!err.isEmpty())
        return false;
    const auto& layouts = getValueFromRecord<ktArray<std::int32_t>>(record, DDFVALUE_HUD_FADE_LAYOUTS, err);
    if (!err.isEmpty())
        return false;
    // The loop below uses one index for all three lists; with 3 elements but 2 layouts, layouts[2]
    // would lie past the end.
    if (elements.getCount() != names.getCount() || names.getCount() != layouts.getCount())
    {
        err = "array count don't match";
        return false;
    }
    // Skipping a whole entry keeps the others paired: if only element 1 is no prop, m_fades gets
    // entries 0 and 2, each with its own name and layout.
    for (std::int32_t i = 0; i < elements.getCount(); ++i)
        if (kPropElement* prop = tessan_cast<kPropElement>(elements[i]))
            m_fades.add(aHudFadeData(prop, names[i], layouts[i]));
    return true;
}

void aHudFadeArchetype::onLoad() const
{
    aHudBaseArchetype::onLoad();
    // onDeload walks the same list with false, so m_fades must not change between the two calls if
    // they are to match.
    for (const aHudFadeData& fade : m_fades)
        aHudInstances::holdAssets(fade.m_element, true);
}

void aHudFadeArchetype::onDeload() const
{
    aHudBaseArchetype::onDeload();
    for (const aHudFadeData& fade : m_fades)
        aHudInstances::holdAssets(fade.m_element, false);
}

bool aHudFadeArchetype::getData(const kToken& name, std::int32_t n, kPropElement*& element,
                                std::int32_t& layout) const
{
    for (const aHudFadeData& fade : m_fades)
    {
        if (fade.m_name != name)
            continue;
        // n counts down at matching names only. For the names iris, swipe, iris and n = 1, the
        // first entry lowers n to 0, the second is skipped and the third is returned.
        if (n-- == 0)
        {
            element = fade.m_element;
            layout = fade.m_layout;
            return true;
        }
    }
    return false;
}

void aHudFade::onClone(aHudBase& prototype)
{
    aHudBase::onClone(prototype);
    // Only the name is copied here, not the models; each fade makes its own in onActivate.
    m_fadeName = static_cast<aHudFade&>(prototype).m_fadeName;
}

void aHudFade::onActivate()
{
    m_posed = false;
    const auto* archetype = static_cast<const aHudFadeArchetype*>(getArchetype());
    kPropElement* element = nullptr;
    std::int32_t layout = aHudLayoutType::tLocation::NONE;
    // Runs until getData has no further entry for the name; without an archetype no model is made.
    for (std::int32_t n = 0; archetype && archetype->getData(m_fadeName, n, element, layout); ++n)
    {
        kInstance* made = element ? element->createInstance(getTransform()) : nullptr;
        kPropInstance* model = tessan_cast<kPropInstance>(made);
        if (model)
        {
            model->registerListener(*this);
            // Hidden whatever the owner asked for; onAnimationStart applies the stored request
            // later.
            aHudInstances::hide(model, true);
            m_models.add(ktPair<kPropInstance*, std::int32_t>(model, layout));
        }
        else if (made)
            made->submitDestroyTransaction();
    }
    aHudBase::onActivate();
}

void aHudFade::onDeactivate()
{
    m_posed = false;
    releaseModels();
    aHudBase::onDeactivate();
}

void aHudFade::releaseModels()
{
    for (auto& model : m_models)
    {
        // Unregistered first, so a model that lives on until its transaction is carried out cannot
        // call back into a fade that may be gone: the destructor comes through here too. The
        // cleared list makes a second call harmless.
        model.first->unregisterListener(*this);
        model.first->submitDestroyTransaction();
    }
    m_models.clear();
}

void aHudFade::startAll(const kToken& animation)
{
    // Cleared before playing, so an end reported from inside playAnimation would not be
    // overwritten.
    m_finished = false;
    for (auto& model : m_models)
        model.first->playAnimation(animation, kAnimationParams());
}

void aHudFade::fadeInStart()
{
    startAll(kToken("fadeIn"));
}

void aHudFade::fadeOutStart()
{
    startAll(kToken("fadeOut"));
}

void aHudFade::hide(bool hidden)
{
    // The request is stored even when it cannot take effect yet: hide(false) before the first pose
    // leaves the models hidden until onAnimationStart.
    m_hidden = hidden;
    for (auto& model : m_models)
        aHudInstances::hide(model.first, hidden || !m_posed);
}

void aHudFade::onAnimationStart(const kToken&)
{
    // All the models start together, in the same animation tick.
    m_posed = true;
    // Applies the stored request again, now that m_posed no longer holds the models back.
    hide(m_hidden);
}

std::int32_t aHudFade::walkLayouts(std::int32_t n, std::int32_t& count) const
{
    // A location is seen once its bit (1 << location, for locations below 32) is set.
    std::uint32_t seen = 0;
    std::int32_t found = aHudLayoutType::tLocation::NONE;
    count = 0;
    for (const auto& model : m_models)
    {
        const std::int32_t l = model.second;
        // Shifting by a negative amount or by 32 or more is undefined, so such a location gets no
        // bit.
        const std::uint32_t bit = (l >= 0 && l < 32) ? 1u << l : 0u;
        if (seen & bit)
            continue;
        seen |= bit;
        // Compares before counting, so n starts at 0. For locations 3, 5, 3, 7 and n = 1, the
        // result is 5 and the count ends at 3. The walk goes on after a match to complete the
        // count.
        if (count++ == n)
            found = l;
    }
    return found;
}

std::int32_t aHudFade::getLayoutCount() const
{
    std::int32_t count = 0;
    // The running count starts at 0 and never equals -1, so no location is picked and only the
    // count matters.
    walkLayouts(-1, count);
    return count;
}

std::int32_t aHudFade::getLayout(std::int32_t n) const
{
    std::int32_t count = 0;
    return n < 0 ? static_cast<std::int32_t>(aHudLayoutType::tLocation::NONE) : walkLayouts(n, count);
}

void aHudFade::setTransformLayout(std::int32_t location, const kTransform& t)
{
    // Several models may share a location, and all of them are placed; a location without models
    // changes nothing.
    for (auto& model : m_models)
        if (model.second == location)
            aHudInstances::place(model.first, t);
}
