/*
 * Reads and writes a visual setup in two forms: a revisioned record for the scribe and a flat
 * sequence for the network sink. The sink form carries no revision, so its field order is the
 * format.
 */
#include "engine/VisualSystem/kVisualSystem_Setup.h"

#include "engine/NetworkSystem/kNetworkSystem_Sink.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"

TESSAN_DEFINE_ROOT_TYPEINFO(kVisualSetup)
TESSAN_DEFINE_ROOT_FACTORY(kVisualSetup)

void kVisualSetup::scribecall_transcribe(kScribe& scribe)
{
    scribe.registerForPostLoad(*this);
    const std::int32_t revision =
        scribe.transcribeRevision("kVisualSetup", CURRENT_REVISION, MINIMUM_REVISION);
    if (revision < MINIMUM_REVISION || revision > CURRENT_REVISION)
        return;
    scribe.transcribe("Rings", m_rings);
    // Revision 1 records have no radius, so they get the default.
    if (revision >= 2)
        scribe.transcribe("Radius", m_radius);
    else
        m_radius = DEFAULT_RADIUS;
}

void kVisualSetup::sink(kSink& s) const
{
    std::int32_t rings = m_rings.getCount();
    s.sink(rings);
    for (const kRingAssets& ring : m_rings)
    {
        kSinkImp::sink(s, const_cast<ktArray<kTokenPath>&>(ring.getPaths()));
        // Placements carry their own count because it may differ from the number of paths. Each is
        // eight floats, position, rotation, scale, so two placements send 2 and then 16 floats.
        std::int32_t count = ring.getTransforms().getCount();
        s.sink(count);
        for (kTransform t : ring.getTransforms())
        {
            kQuatF4 q = t.getRotate();
            float values[8] = {t.x, t.y, t.z, q.x, q.y, q.z, q.w, t.scale};
            for (float& v : values)
                s.sink(v);
        }
    }
    float radius = m_radius;
    s.sink(radius);
}
