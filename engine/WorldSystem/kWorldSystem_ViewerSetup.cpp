/*
 * Keeps a list of viewer pebbles and the prototype they are copied from in agreement.
 * Construction, copying, assignment and loading each end in adoptFirstPebble(), which takes the
 * prototype from the first viewer or refills an empty list. clonePrototype() works the other way
 * and rebuilds the list from the prototype.
 */
#include "engine/WorldSystem/kWorldSystem_ViewerSetup.h"

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"

TESSAN_DEFINE_ROOT_TYPEINFO(kViewerSetup)
TESSAN_DEFINE_ROOT_FACTORY(kViewerSetup)

kViewerSetup::kViewerSetup()
{
    adoptFirstPebble();
}

kViewerSetup::kViewerSetup(const kViewerSetup& other)
    : kPooledObject(), kScribable(), m_pebbles(other.m_pebbles)
{
    adoptFirstPebble();
}

kViewerSetup& kViewerSetup::operator=(const kViewerSetup& other)
{
    if (this != &other)
    {
        m_pebbles = other.m_pebbles;
        adoptFirstPebble();
    }
    return *this;
}

// On an empty list only the position and the first radius are set to the defaults; further
// radiuses the prototype has stay.
void kViewerSetup::adoptFirstPebble()
{
    if (m_pebbles.getCount() > 0)
    {
        m_prototype = m_pebbles[0];
        return;
    }
    m_prototype.setPosition(kVectorF3(0, 0, 0));
    ktArray<float>& radiuses = m_prototype.getRadiuses();
    if (radiuses.isEmpty())
        radiuses.add(DEFAULT_RADIUS);
    else
        radiuses[0] = DEFAULT_RADIUS;
    m_pebbles.add(m_prototype);
}

void kViewerSetup::clonePrototype(std::int32_t count)
{
    // The current count is taken before clear(), which would turn it into 0. A count of 0 leaves
    // no viewers, but the prototype survives for the next call.
    if (count < 0)
        count = m_pebbles.getCount();
    m_pebbles.clear();
    for (std::int32_t i = 0; i < count; ++i)
        if (!m_pebbles.add(m_prototype))
            return;
}

const kPebble* kViewerSetup::getPebble(std::uint32_t viewer) const
{
    return viewer < getViewerCount() ? &m_pebbles[static_cast<std::int32_t>(viewer)] : nullptr;
}

kPebble* kViewerSetup::getPebble(std::uint32_t viewer)
{
    return viewer < getViewerCount() ? &m_pebbles[static_cast<std::int32_t>(viewer)] : nullptr;
}

void kViewerSetup::scribecall_transcribe(kScribe& scribe)
{
    scribe.registerForPostLoad(*this);
    const std::int32_t revision =
        scribe.transcribeRevision("kViewerSetup", CURRENT_REVISION, MINIMUM_REVISION);
    if (revision >= MINIMUM_REVISION && revision <= CURRENT_REVISION)
        scribe.transcribe("Pebbles", m_pebbles);
}

void kViewerSetup::scribecall_onPostLoad(kScribe&)
{
    adoptFirstPebble();
}
