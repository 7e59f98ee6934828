#pragma once
// aHudRadar: a small map beside a player's HUD, a background model and one blob model per tracked position
// within range, each blob placed on the background at a scaled offset. The HUD component hands it the
// positions every frame, relative to the player (x across, y along the player's facing).
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "game/HudSystem/aHudSystem_HudDriver.h"

class kElement;
class kRenderableInstance;

class aHudRadarArchetype : public aHudDriverArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static const kToken DDFVALUE_HUD_RADAR_BACKGROUND;
    static const kToken DDFVALUE_HUD_RADAR_BLOB;
    static const kToken DDFVALUE_HUD_RANGE_SQUARED;
    static const kToken DDFVALUE_HUD_SCEEN_SCALE;

    aHudBase* instantiateHudElement(const kGameObjectRecord& record, kString& err) const override;
    // Background, blob, range squared and screen scale, stopping at the first failed read.
    bool initialise(const kArchetypeRecord& record, kString& err) override;
    using aHudDriverArchetype::initialise;
    void onLoad() const override;
    void onDeload() const override;

    kElement* m_background = nullptr;
    kElement* m_blob = nullptr;
    // The square of the largest distance shown, in the data points' units.
    float m_rangeSquared = 0.0f;
    // How far a blob moves per unit of distance.
    float m_screenScale = 0.0f;
};

class aHudRadar : public aHudDriver
{
    TESSAN_DECLARE_TYPEINFO();

    using Blob = ktPair<kRenderableInstance*, kVectorF3>;

    aHudRadar() = default;
    ~aHudRadar() override { releaseInstances(); }

    aHudBase* clone() override { return cloneAs<aHudRadar>(); }
    void onSetAlpha(float alpha) override;
    void onActivate() override;
    void onDeactivate() override;
    void onHide(bool hidden) override;
    void onUpdateTransform(const kTransform& t) override;

    // One blob per point within range (a point exactly at the range is shown); blob models are reused.
    void dataSet(const ktArray<kVectorF3>& points);
    static void getBlobTransform(float scale, const kVectorF3& point, kTransform& out,
                                 const kTransform& base);
    void releaseInstances();
    void releaseInstancesBlobs();

    const aHudRadarArchetype* getRadarArchetype() const
    {
        return static_cast<const aHudRadarArchetype*>(getArchetype());
    }
    kRenderableInstance* getBackground() const { return m_background; }
    const ktArray<Blob>& getBlobs() const { return m_blobs; }

private:
    kRenderableInstance* m_background = nullptr;
    ktArray<Blob> m_blobs;
};
