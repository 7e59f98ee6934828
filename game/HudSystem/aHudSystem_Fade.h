#pragma once
// aHudFade: animated models covering one viewport for a transition (an iris, a letter-box, a swipe). A fade
// name selects a set of models from the archetype, each anchored at one of the viewport's layout locations;
// all play "fadeIn" or "fadeOut" together, and the fade counts as finished when the first of them ends. The
// HUD component clones the prototype per viewport and fade name and removes finished fade-outs. A fade is not
// a driver. Locations are kept as the layout's numbers (aHudLayoutType::tLocation), as the archetype's list
// holds them. A model is made in its rest pose (a panel the size of the screen) and takes its first fade
// pose only at the animation tick after it has been activated, so the models stay hidden until their fade
// animation has started: otherwise an iris closing over a death showed one wholly black frame first.
#include <cstdint>

#include "engine/AnimationSystem/kAnimationSystem_AnimationListener.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "game/HudSystem/aHudSystem_HudBase.h"
#include "game/HudSystem/aHudSystem_HudLayout.h"

class kPropElement;
class kPropInstance;

// One fade model: its element, the fade name it belongs to and its layout location.
class aHudFadeData
{
public:
    aHudFadeData() = default;
    aHudFadeData(kPropElement* element, const kToken& name, std::int32_t layout)
        : m_element(element), m_name(name), m_layout(layout)
    {
    }
    virtual ~aHudFadeData() = default;
    aHudFadeData(const aHudFadeData&) = default;
    aHudFadeData& operator=(const aHudFadeData&) = default;
    bool operator!=(const aHudFadeData& o) const
    {
        return m_element != o.m_element || m_name != o.m_name || m_layout != o.m_layout;
    }
    bool operator==(const aHudFadeData& o) const { return !(*this != o); }

    kPropElement* m_element = nullptr;
    kToken m_name;
    std::int32_t m_layout = aHudLayoutType::tLocation::NONE;
};

class aHudFadeArchetype : public aHudBaseArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static const kToken DDFVALUE_HUD_FADE_ELEMENTS;
    static const kToken DDFVALUE_HUD_FADE_NAMES;
    static const kToken DDFVALUE_HUD_FADE_LAYOUTS;

    aHudBase* instantiateHudElement(const kGameObjectRecord& record, kString& err) const override;
    // Three lists of equal length, entry i describing one model; entries whose element is not an animated
    // prop are dropped.
    bool initialise(const kArchetypeRecord& record, kString& err) override;
    using aHudBaseArchetype::initialise;
    void onLoad() const override;
    void onDeload() const override;

    // The n-th entry (from 0) of the fade called name; false, outputs untouched, when there is none.
    bool getData(const kToken& name, std::int32_t n, kPropElement*& element, std::int32_t& layout) const;
    const ktArray<aHudFadeData>& getFades() const { return m_fades; }
    void addFade(const aHudFadeData& data) { m_fades.add(data); }

private:
    ktArray<aHudFadeData> m_fades;
};

class aHudFade : public aHudBase, public kABCAnimationListener
{
    TESSAN_DECLARE_TYPEINFO();

    aHudFade() = default;
    ~aHudFade() override { releaseModels(); }

    aHudBase* clone() override { return cloneAs<aHudFade>(); }
    bool hasFinishedAnimation() const override { return m_finished; }
    void onClone(aHudBase& prototype) override;
    void onActivate() override;
    void onDeactivate() override;

    void onAnimationTag(const kToken&, const kToken&, float) override {}
    // The models are posed from now on: they may be seen.
    void onAnimationStart(const kToken&) override;
    void onAnimationLoop(const kToken&) override {}
    // Whichever model ended, and whatever its animation.
    void onAnimationEnd(const kToken&) override { m_finished = true; }

    void fadeInStart();
    void fadeOutStart();
    void hide(bool hidden);
    std::int32_t getLayoutCount() const;
    // The n-th distinct location in the models' order; NONE past the last.
    std::int32_t getLayout(std::int32_t n) const;
    void setTransformLayout(std::int32_t location, const kTransform& t);

    // Read only at activation.
    void setFadeName(const kToken& name) { m_fadeName = name; }
    const kToken& getFadeName() const { return m_fadeName; }
    // Kept for the owner; the fade never reads it.
    void setFadingOut(bool out) { m_fadingOut = out; }
    bool isFadingOut() const { return m_fadingOut; }
    const ktArray<ktPair<kPropInstance*, std::int32_t>>& getModels() const { return m_models; }

private:
    void startAll(const kToken& animation);
    // The n-th distinct location (NONE when there is none) and the number of distinct locations.
    std::int32_t walkLayouts(std::int32_t n, std::int32_t& count) const;
    void releaseModels();

    ktArray<ktPair<kPropInstance*, std::int32_t>> m_models;
    kToken m_fadeName;
    bool m_finished = true;
    bool m_fadingOut = false;
    // What the owner asked for with hide(), and whether a fade animation has started since activation.
    bool m_hidden = false;
    bool m_posed = false;
};
