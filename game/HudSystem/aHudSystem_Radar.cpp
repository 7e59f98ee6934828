/*
 * Draws a background model and a pool of blob models, one for each tracked point within range.
 * dataSet matches the pool to the latest points and stores each point beside its blob, so that
 * onUpdateTransform can place the blobs again when the radar itself moves. Both go through
 * getBlobTransform, which keeps the two placements consistent. Activation creates just the
 * background; blobs come with the next dataSet, and deactivation destroys them all.
 */
#include "game/HudSystem/aHudSystem_Radar.h"

#include <initializer_list>

#include "engine/WorldSystem/kWorldSystem_Element.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/HudSystem/aHudSystem_Instances.h"

TESSAN_DEFINE_TYPEINFO(aHudRadarArchetype, aHudDriverArchetype)
TESSAN_DEFINE_FACTORY(aHudRadarArchetype, aHudDriverArchetype)
TESSAN_DEFINE_TYPEINFO(aHudRadar, aHudDriver)

const kToken aHudRadarArchetype::DDFVALUE_HUD_RADAR_BACKGROUND("background");
const kToken aHudRadarArchetype::DDFVALUE_HUD_RADAR_BLOB("blob");
const kToken aHudRadarArchetype::DDFVALUE_HUD_RANGE_SQUARED("rangeSquared");
const kToken aHudRadarArchetype::DDFVALUE_HUD_SCEEN_SCALE("screenScale");

namespace
{
// The background and blobs are drawn smaller than the radar's own transform.
constexpr float MODEL_SCALE = 0.6f;
// How far a blob moves per unit of distance and of screen scale, before the model scale.
constexpr float BLOB_SPREAD = 0.2f;

kRenderableInstance* makeRenderable(kElement& element, const kTransform& t)
{
    // Returns null when the element makes nothing or something that is not renderable; in the
    // second case the instance is destroyed, as the caller gets no pointer to it.
    kInstance* made = element.createInstance(t);
    kRenderableInstance* model = tessan_cast<kRenderableInstance>(made);
    if (!model && made)
        made->submitDestroyTransaction();
    return model;
}

} // namespace

aHudBase* aHudRadarArchetype::instantiateHudElement(const kGameObjectRecord& record, kString& err) const
{
    return makeElement<aHudRadar>(record, *this, err);
}

bool aHudRadarArchetype::initialise(const kArchetypeRecord& record, kString& err)
{
    if (!aHudDriverArchetype::initialise(record, err))
        return false;
    m_background = getValueFromRecord<kElement*>(record, DDFVALUE_HUD_RADAR_BACKGROUND, err);
    if (!err.isEmpty())
        return false;
    m_blob = getValueFromRecord<kElement*>(record, DDFVALUE_HUD_RADAR_BLOB, err);
    if (!err.isEmpty())
        return false;
    m_rangeSquared = getValueFromRecord<float>(record, DDFVALUE_HUD_RANGE_SQUARED, err);
    if (!err.isEmpty())
        return false;
    m_screenScale = getValueFromRecord<float>(record, DDFVALUE_HUD_SCEEN_SCALE, err);
    return err.isEmpty();
}

void aHudRadarArchetype::onLoad() const
{
    aHudDriverArchetype::onLoad();
    // Either element may be null, which holdAssets skips.
    for (kElement* element : {m_background, m_blob})
        aHudInstances::holdAssets(element, true);
}

void aHudRadarArchetype::onDeload() const
{
    aHudDriverArchetype::onDeload();
    for (kElement* element : {m_background, m_blob})
        aHudInstances::holdAssets(element, false);
}

void aHudRadar::getBlobTransform(float scale, const kVectorF3& point, kTransform& out, const kTransform& base)
{
    // The scale has to be set before the offset is carried through out, so that the spread shrinks
    // with the models. With an unrotated base at the origin with scale 1, a screen scale of 0.5
    // and the point (10, 20), the offset is (1, 0, 2) and the blob lands at (0.6, 0, 1.2).
    out = base;
    out.setScale(base.getScale() * MODEL_SCALE);
    // The point's y (along the player's facing) is the HUD's upward z.
    const kVectorF3 offset(BLOB_SPREAD * scale * point.x, 0.0f, BLOB_SPREAD * scale * point.y);
    out.setTranslate(offset * out);
}

void aHudRadar::dataSet(const ktArray<kVectorF3>& points)
{
    const aHudRadarArchetype* archetype = getRadarArchetype();
    // Without a blob element the call changes nothing, and blobs already present stay as they are.
    if (!archetype || !archetype->m_blob)
        return;
    // Counts the points placed in this call. The first n blobs always belong to the points
    // accepted so far, and those from n on are left from the previous call.
    std::int32_t n = 0;
    for (const kVectorF3& p : points)
    {
        // Compares squares, so no root is needed, and ignores the point's z. With a squared range
        // of 25, the point (3, 4) is shown and (4, 4), at 32, is skipped.
        if (p.x * p.x + p.y * p.y > archetype->m_rangeSquared)
            continue;
        kTransform t;
        getBlobTransform(archetype->m_screenScale, p, t, getTransform());
        if (n < m_blobs.getCount())
        {
            // Blobs are reused by position in the list, not by target, so one blob may stand for
            // another target from one call to the next.
            m_blobs[n].first->submitTransformTransaction(t);
            m_blobs[n].second = p;
        }
        else if (kRenderableInstance* blob = makeRenderable(*archetype->m_blob, t))
            m_blobs.add(Blob(blob, p));
        else
            continue;
        // Reached only when a blob was moved or added; a point whose model could not be made is
        // passed over without using a slot.
        ++n;
    }
    // Removes the surplus from the end: with 5 blobs and 3 points placed, the last two are
    // destroyed. An empty list of points removes them all.
    while (m_blobs.getCount() > n)
    {
        m_blobs.tail().first->submitDestroyTransaction();
        m_blobs.delTail();
    }
}

void aHudRadar::onUpdateTransform(const kTransform& t)
{
    if (m_background)
    {
        kTransform back = t;
        back.setScale(t.getScale() * MODEL_SCALE);
        m_background->submitTransformTransaction(back);
    }
    // With no archetype the scale is 0, which puts every blob at the radar's centre.
    const float scale = getRadarArchetype() ? getRadarArchetype()->m_screenScale : 0.0f;
    for (Blob& blob : m_blobs)
    {
        kTransform placed;
        getBlobTransform(scale, blob.second, placed, t);
        blob.first->submitTransformTransaction(placed);
    }
}

void aHudRadar::onActivate()
{
    // Clears what an earlier activation left, blobs included, before m_background is overwritten.
    releaseInstances();
    if (getRadarArchetype() && getRadarArchetype()->m_background)
        m_background = makeRenderable(*getRadarArchetype()->m_background, getTransform());
    aHudDriver::onActivate();
}

void aHudRadar::onDeactivate()
{
    aHudDriver::onDeactivate();
    releaseInstances();
}

void aHudRadar::onHide(bool hidden)
{
    aHudInstances::hide(m_background, hidden);
    for (Blob& blob : m_blobs)
        aHudInstances::hide(blob.first, hidden);
}

void aHudRadar::onSetAlpha(float alpha)
{
    // Sets both the first model and the first geometry, because an instance may have either; the
    // helpers skip whichever is absent.
    aHudInstances::setModelAlpha(m_background, alpha);
    aHudInstances::setGeometryAlpha(m_background, alpha);
    for (Blob& blob : m_blobs)
    {
        aHudInstances::setModelAlpha(blob.first, alpha);
        aHudInstances::setGeometryAlpha(blob.first, alpha);
    }
}

void aHudRadar::releaseInstancesBlobs()
{
    // No null check is needed, since dataSet adds a blob only when its instance was made.
    for (Blob& blob : m_blobs)
        blob.first->submitDestroyTransaction();
    m_blobs.clear();
}

void aHudRadar::releaseInstances()
{
    aHudInstances::destroy(m_background);
    releaseInstancesBlobs();
}
