/*
 * Takes an element through two loads, its own data and then its assets, recording progress as bits
 * in m_state. Nothing here waits: isElementLoaded and areAssetsLoaded poll a hook at most once per
 * call, and flagElementLoading or an unfinished asset load puts the element on the scene
 * database's loading list. A use count decides when assets load and unload. Without a component or
 * world there is no database, and requests to it are dropped.
 */
#include "engine/WorldSystem/kWorldSystem_Element.h"

#include "engine/WorldSystem/kWorldSystem_Instance.h"

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/WorldSystem/kWorldSystem_SceneDatabase.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "engine/WorldSystem/kWorldSystem_WorldComponent.h"
#include "platform/Log/plLog_Channel.h"

TESSAN_DEFINE_ROOT_TYPEINFO(kElement)
TESSAN_DEFINE_ABSTRACT_ROOT_FACTORY(kElement)

kElement::kElement(kWorldComponent& component) : m_component(&component)
{
    insertIntoDatabase();
}

kInstance* kElement::admit(kInstance* instance) const
{
    // Slot 0 means the instance got no handle. Its constructor then returned before submitting an
    // insert request, so it can be deleted at once.
    if (!instance || instance->getHandleSlot() != 0)
        return instance;
    reportInstanceRefused();
    delete instance;
    return nullptr;
}

void kElement::reportInstanceRefused() const
{
    pl::logLine(pl::LogLevel::Error, "WorldSystem",
                "quorvel: no instance of a %s can be made: the table of instance handles cannot grow\n",
                typeinfo()->getName());
}

kElement::~kElement()
{
    // The loading list must not keep a link into a deleted element.
    ktLiteList<kElement, &kElement::m_loadingLink>::remove(this);
}

kSceneDatabase* kElement::findSceneDatabase() const
{
    kWorld* world = m_component ? m_component->getWorld() : nullptr;
    return world ? &world->getSceneDatabase() : nullptr;
}

void kElement::insertIntoDatabase()
{
    if (kSceneDatabase* database = getSceneDatabase())
        database->insertElement(*this);
}

void kElement::submitForLoading()
{
    if (kSceneDatabase* database = getSceneDatabase())
        database->submitLoadingTransaction(*this);
}

void kElement::takeLoadAnswer(std::uint32_t answer, std::uint32_t loadingBit, std::uint32_t loadedBit)
{
    // With state 0x04, an answer of 0 keeps the loading bit and polling goes on; an answer of 0x08
    // gives 0x0C, then 0x08. LOAD_FAILED ends loading as well, and nothing in this class clears it
    // again.
    m_state |= answer;
    if (m_state & (loadedBit | LOAD_FAILED))
        m_state &= ~loadingBit;
}

void kElement::startAssetLoad()
{
    m_state |= onAssetLoad();
    if (m_state & ASSETS_LOADING)
        submitForLoading();
}

void kElement::flagElementLoading()
{
    m_state |= ELEMENT_LOADING;
    submitForLoading();
}

bool kElement::isElementLoaded()
{
    if (m_state & ELEMENT_LOADED)
        return true;
    // Done loading shows in the next call: this one still answers false.
    if (m_state & ELEMENT_LOADING)
        takeLoadAnswer(onElementUpdateLoad(), ELEMENT_LOADING, ELEMENT_LOADED);
    return false;
}

void kElement::loadAssets()
{
    ++m_assetCount;
    // Only the step from 0 to 1 users starts a load. The count rises even after a failure, which
    // keeps it paired with unloadAssets.
    if ((m_state & LOAD_FAILED) || m_assetCount != 1)
        return;
    if (m_state & ELEMENT_LOADED)
    {
        // If onAssetLoad finishes at once, state 0x02 becomes 0x0A and nothing is queued.
        startAssetLoad();
        return;
    }
    // The asset load starts once the element's own data is there.
    m_state |= ASSETS_PENDING | ASSETS_LOADING;
}

bool kElement::unloadAssets()
{
    --m_assetCount;
    if (m_state & LOAD_FAILED)
        return true;
    if (m_assetCount != 0)
        return false;
    // While this bit is set onAssetLoad has not run for the present users, so there is nothing for
    // onAssetUnload to undo.
    if (m_state & ASSETS_PENDING)
    {
        m_state &= ~static_cast<std::uint32_t>(ASSETS_PENDING);
        return true;
    }
    onAssetUnload();
    if (kSceneDatabase* database = getSceneDatabase())
        database->submitUnloadingTransaction(*this);
    m_state &= ~static_cast<std::uint32_t>(ASSETS_LOADING | ASSETS_LOADED);
    return true;
}

bool kElement::areAssetsLoaded()
{
    if (m_state & ASSETS_PENDING)
    {
        if (m_state & ELEMENT_LOADED)
        {
            // Cleared before the start, so that the next call polls the load instead of starting
            // it a second time.
            m_state &= ~static_cast<std::uint32_t>(ASSETS_PENDING);
            startAssetLoad();
        }
        return false;
    }
    if (m_state & ASSETS_LOADED)
        return true;
    if (m_state & ASSETS_LOADING)
        takeLoadAnswer(onAssetUpdateLoad(), ASSETS_LOADING, ASSETS_LOADED);
    return false;
}

void kElement::preloadAssets()
{
    if (kSceneDatabase* database = getSceneDatabase())
        database->preloadElement(*this);
}

void kElement::unPreloadAssets()
{
    if (kSceneDatabase* database = getSceneDatabase())
        database->unPreloadElement(*this);
}

void kElement::destroy()
{
    if (kSceneDatabase* database = getSceneDatabase())
        database->destroyElement(*this);
}

void kElement::scribecall_transcribe(kScribe& scribe)
{
    scribe.registerForPostLoad(*this);
    const std::int32_t revision = scribe.transcribeRevision("kElement", CURRENT_REVISION, MINIMUM_REVISION);
    if (revision >= MINIMUM_REVISION && revision <= CURRENT_REVISION)
        transcribe(scribe, revision);
}

void kElement::scribecall_onPostLoad(kScribe&)
{
    // An element made for loading has no component until transcribe has read it, and without one
    // the database cannot be found, so insertion waits until now.
    insertIntoDatabase();
}

void kElement::transcribe(kScribe& scribe, std::int32_t)
{
    scribe.transcribe("Component", m_component);
}
