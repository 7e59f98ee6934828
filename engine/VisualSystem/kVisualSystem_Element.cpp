/*
 * Turns a setup's lists of geometry paths into loaded assets, ring by ring, and hands their data
 * and placements to instances by ring and index. The setup is copied in by loadElement or read by
 * the scribe; onAssetLoad then requests the assets, and onAssetUpdateLoad is polled until they
 * have loaded or one has failed. The loaded rings stay empty until onAssetLoad runs, even though
 * the setup already knows its ring count.
 */
#include "engine/VisualSystem/kVisualSystem_Element.h"

#include "engine/AssetSystem/kAssetSystem.h"
#include "engine/AssetSystem/kAssetSystem_Asset.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/NetworkSystem/kNetworkSystem_Sink.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/VisualSystem/kVisualSystem.h"
#include "engine/VisualSystem/kVisualSystem_Heap.h"
#include "engine/VisualSystem/kVisualSystem_Instance.h"

TESSAN_DEFINE_TYPEINFO(kVisualElement, kElement)
TESSAN_DEFINE_FACTORY(kVisualElement, kElement)

kVisualElement::~kVisualElement()
{
    // Inside a destructor a virtual call reaches this class's returnGeometry, so a subclass that
    // overrides it must call releaseAssets in its own destructor.
    releaseAssets();
}

void kVisualElement::loadElement(const kVisualSetup& setup)
{
    m_setup = setup;
    setStateFlags(ELEMENT_LOADED);
}

std::int32_t kVisualElement::getGeometryCount(std::int32_t ring) const
{
    // Counts requested assets, not the paths in the setup: a ring that isRingValid accepts still
    // gives 0 before onAssetLoad or when its requests were refused.
    return ring >= 0 && ring < m_geometry.getCount() ? m_geometry[ring].getCount() : 0;
}

kABCGeometryData* kVisualElement::getGeometryData(std::int32_t ring, std::int32_t index) const
{
    // This covers a bad ring as well: its count is 0, so no index passes.
    if (index < 0 || index >= getGeometryCount(ring))
        return nullptr;
    return m_geometry[ring][index].asset->getData();
}

const kTransform* kVisualElement::getGeometryTransform(std::int32_t ring, std::int32_t index) const
{
    if (index < 0 || index >= getGeometryCount(ring))
        return nullptr;
    return &m_geometry[ring][index].transform;
}

kInstance* kVisualElement::createInstance(const kTransform& transform)
{
    return admit(new (visualHeapOf(this))
                     kVisualInstance(*this, transform, m_setup.m_radius, INSTANCE_PROPERTIES));
}

bool kVisualElement::generateReplicationMessage(kSink& sink, std::uint16_t id) const
{
    unsigned char kind = REPLICATION_MESSAGE;
    sink.sink(kind);
    sink.sink(id);
    // An element without a component, or a missing visual system, sends an empty name, so the
    // message keeps the same sequence of fields.
    const kVisualSystem* system = getComponent() ? kVisualSystem::get() : nullptr;
    kString systemName = system ? system->getName() : kString();
    sink.sink(systemName);
    m_setup.sink(sink);
    return true;
}

kAssetGeometry* kVisualElement::requestGeometry(const kTokenPath& path)
{
    kAssetSystem* assets = kAssetSystem::get();
    return assets ? assets->loadGeometryAsynchronous(path) : nullptr;
}

void kVisualElement::returnGeometry(kAssetGeometry& asset)
{
    if (kAssetSystem* assets = kAssetSystem::get())
        assets->returnAsset(asset, false);
}

std::uint32_t kVisualElement::onAssetLoad()
{
    // Gives back what an earlier load requested; otherwise the adds below would append to the old
    // rings and hold their assets twice.
    releaseAssets();
    if (!m_geometry.setCount(m_setup.m_rings.getCount()))
        return LOAD_FAILED;
    for (std::int32_t r = 0; r < m_setup.m_rings.getCount(); ++r)
    {
        const kRingAssets& ring = m_setup.m_rings[r];
        for (std::int32_t i = 0; i < ring.getCount(); ++i)
        {
            kAssetGeometry* asset = requestGeometry(ring.getPaths()[i]);
            // A refused path takes no slot, so indices close up: with paths 0, 1, 2 and path 1
            // refused, the ring's index 1 is path 2 with path 2's placement.
            if (!asset)
                continue;
            tPlacedGeometry placed;
            placed.asset = asset;
            // A record whose counts disagree never loads; a setup made in
            // code may still lack placements.
            if (i < ring.getTransforms().getCount())
                placed.transform = ring.getTransforms()[i];
            // An asset that could not be stored must go back here, since releaseAssets finds
            // assets through the rings alone.
            if (!m_geometry[r].add(placed))
                returnGeometry(*asset);
        }
    }
    return ASSETS_LOADING;
}

std::uint32_t kVisualElement::onAssetUpdateLoad()
{
    for (const tRing& ring : m_geometry)
        for (const tPlacedGeometry& placed : ring)
        {
            // Assets are checked in ring order and the first unfinished one ends the call. With
            // loaded, pending, failed the answer is 0; the failure shows once the pending one has
            // loaded. An element with no assets is ASSETS_LOADED at once.
            if (placed.asset->getLoadError() != kAssetBase::ERROR_NONE)
                return LOAD_FAILED;
            if (placed.asset->getLoadState() != kAssetBase::LOADED)
                return 0;
        }
    return ASSETS_LOADED;
}

void kVisualElement::releaseAssets()
{
    for (tRing& ring : m_geometry)
    {
        for (tPlacedGeometry& placed : ring)
            returnGeometry(*placed.asset);
        ring.clear();
    }
}

void kVisualElement::scribecall_transcribe(kScribe& scribe)
{
    kElement::scribecall_transcribe(scribe);
    const std::int32_t revision =
        scribe.transcribeRevision("kVisualElement", CURRENT_REVISION, MINIMUM_REVISION);
    if (revision < MINIMUM_REVISION || revision > CURRENT_REVISION)
        return;
    scribe.transcribe("VisualSetup", m_setup);
    if (revision == 3 && scribe.isReading())
    {
        // Elements no longer choose a memory group.
        kToken group;
        scribe.transcribe("MemoryGroup", group);
    }
}

void kVisualElement::scribecall_onPostLoad(kScribe& scribe)
{
    kElement::scribecall_onPostLoad(scribe);
    // An element read by the scribe does not pass through loadElement, so the same flag is set
    // here.
    setStateFlags(ELEMENT_LOADED);
}
