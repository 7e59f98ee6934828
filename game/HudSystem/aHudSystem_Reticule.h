#pragma once
// aHudReticule: the aiming mark of one viewport, one model placed over the projection of the aimed-at world
// position. It is shown only while the game wants it, the target lies in front of the camera and the
// viewport's HUD is not hidden. The HUD component clones it once per viewport, keeps it, and projects it
// every frame.
#include "engine/Math/kMath_Vector.h"
#include "game/HudSystem/aHudSystem_HudBase.h"

class kCameraParams;
class kElement;
class kInstance;
class kToken;

class aHudReticuleArchetype : public aHudBaseArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static const kToken DDFVALUE_HUD_RETICULE_ELEMENT;

    aHudBase* instantiateHudElement(const kGameObjectRecord& record, kString& err) const override;
    // The reticule element is optional: without it the archetype still loads.
    bool initialise(const kArchetypeRecord& record, kString& err) override;
    using aHudBaseArchetype::initialise;
    void onLoad() const override;
    void onDeload() const override;

    kElement* getReticuleElement() const { return m_reticule; }
    void setReticuleElement(kElement* element) { m_reticule = element; }

private:
    kElement* m_reticule = nullptr;
};

class aHudReticule : public aHudBase
{
    TESSAN_DECLARE_TYPEINFO();

    aHudReticule() = default;
    ~aHudReticule() override { releaseInstance(); }

    aHudBase* clone() override { return cloneAs<aHudReticule>(); }
    void onSetAlpha(float alpha) override;
    void onActivate() override;
    void onDeactivate() override;

    void hide(bool hidden);
    void setReticuleVisible(bool visible);
    // Takes effect at the next updateScreenPosition.
    void updateWorldPosition(const kVectorF3& position) { m_worldPosition = position; }
    // width and height: the viewport's size in HUD units.
    void updateScreenPosition(const kTransform& viewportTransform, float width, float height,
                              const kCameraParams& camera);
    void animationSet(const kToken& name, bool loop);
    bool isVisible() const { return !m_hidden && m_targetVisible && !m_behind; }
    void updateVisiblity();
    void releaseInstance();

    kInstance* getInstance() const { return m_instance; }
    const aHudReticuleArchetype* getArchetype() const;

private:
    kInstance* m_instance = nullptr;
    kVectorF3 m_worldPosition;
    bool m_hidden = false;
    bool m_targetVisible = false;
    bool m_behind = false;
};

void registerFactory_aHudReticuleArchetype();
