/*
 * Keeps one counted foundation per body data path and makes body components from it. The first
 * request for a path reads its XML and that of its parents into a new foundation, lets the
 * foundation make its elements for the world and only then caches it with a count of one. Later
 * requests raise the count and get the same object. Components and their parts keep plain pointers
 * into the foundation, so a reference has to be held for as long as its components are in use.
 */
#include "game/BodySystem/aBodySystem.h"

#include <cmath>
#include <cstdio>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "platform/Log/plLog_Channel.h"

aBodySystem::aBodySystem()
{
    m_cache.reserve(CACHE_RESERVE);
}

aBodySystem::~aBodySystem()
{
    clearCache();
}

void aBodySystem::clearCache()
{
    // The map holds plain pointers, so the foundations are deleted before the entries go. The
    // counts are not looked at here.
    for (auto& entry : m_cache)
        delete entry.data().foundation;
    m_cache.clear();
}

long aBodySystem::getReferenceCount(const kTokenPath& path) const
{
    const auto* found = m_cache.find(path);
    return found != m_cache.end() ? found->data().count : 0;
}

const aBodyComponentFoundation* aBodySystem::createBodyComponentFoundation(const kTokenPath& path,
                                                                           kWorld& world,
                                                                           const kObjectMask& mask,
                                                                           float scaling, kString& error)
{
    // Tested ahead of the cache, so even a path that is already cached fails while no pak is
    // loaded.
    if (!isPakLoaded())
    {
        error = "TextPak hasn't finished loading so aBodySystem can't open file ";
        error.add(path.asString('\\'));
        return nullptr;
    }
    if (auto* found = m_cache.find(path); found != m_cache.end())
    {
        tBodyFoundationReference& reference = found->data();
        // Counted even when the values below differ: the caller gets the foundation all the same
        // and owes a release for it.
        ++reference.count;
        // The scale has a tolerance, the mask has none: 1.0 against 1.00001 is about 1e-5 apart
        // and is logged.
        if (std::fabs(reference.foundation->scale - scaling) > 1e-6f ||
            reference.foundation->ownerMask != mask.toMask())
            pl::logLine(pl::LogLevel::Warning, "BodySystem",
                        "warning: body data %s is shared with the scale %g and object mask 0x%x of its first "
                        "user (asked for %g and 0x%x)\n",
                        path.asString('\\').c_str(), static_cast<double>(reference.foundation->scale),
                        reference.foundation->ownerMask, static_cast<double>(scaling), mask.toMask());
        return reference.foundation;
    }
    auto* foundation = new (getHeap()) aBodyComponentFoundation();
    if (!foundation)
    {
        error = "Unable to allocate memory for a new body foundation";
        return nullptr;
    }
    foundation->ownerMask = mask.toMask();
    // The order matters: finaliseLoading needs the data of all inherited files, and the insert
    // comes last so that a failed foundation never enters the cache. The first step that fails
    // skips the others.
    if (!loadBodyFoundationFromFile(path, *foundation, mask, error) ||
        !foundation->finaliseLoading(world, scaling, error) ||
        m_cache.insert(path, tBodyFoundationReference{1, foundation}) == m_cache.end())
    {
        // Reading and finalising both give a reason when they fail, so an empty error points to
        // the insert.
        if (error.isEmpty())
            error = "Unable to allocate memory for a new body foundation";
        // The foundation's destructor also destroys the elements finaliseLoading may have made by
        // now.
        delete foundation;
        return nullptr;
    }
    return foundation;
}

void aBodySystem::releaseBodyComponentFoundation(const aBodyComponentFoundation& foundation)
{
    for (auto& entry : m_cache)
        if (entry.data().foundation == &foundation)
        {
            // With two requests for a path the first release leaves a count of 1 and the second
            // reaches 0. The foundation is deleted while the entry still holds its pointer, and
            // the loop ends at once because the entry it stands on is gone.
            if (--entry.data().count <= 0)
            {
                delete entry.data().foundation;
                m_cache.remove(&entry);
            }
            return;
        }
}

bool aBodySystem::loadBodyFoundationFromFile(const kTokenPath& path, aBodyComponentFoundation& foundation,
                                             const kObjectMask& mask, kString& error)
{
    ktArray<kTokenPath> chain;
    return loadFile(path, foundation, mask, chain, error);
}

bool aBodySystem::loadFile(const kTokenPath& path, aBodyComponentFoundation& foundation,
                           const kObjectMask& mask, ktArray<kTokenPath>& chain, kString& error)
{
    const kString name = path.asString('\\');
    // The chain holds the files whose parents are being read. If A inherits from B and B from A,
    // the third call finds A in the chain of A and B and stops the recursion.
    for (const kTokenPath& reading : chain)
        if (reading == path)
        {
            error.printf("ERROR: The body data file %s inherits from itself", name.c_str());
            return false;
        }
    kString text;
    kiTextPak* pak = getPak();
    if (!pak || !pak->getFile(path, text) || text.isEmpty())
    {
        error.printf("ERROR: Unable to find the file %s in the aBodySystem textPak for reading of body data",
                     name.c_str());
        return false;
    }
    kXmlDocument document;
    document.SetValue(name.c_str());
    if (!document.LoadMemory(static_cast<unsigned long>(text.length()), text.c_str()) || document.Error())
    {
        error.printf(
            "ERROR: Unable to load the file %s in the aBodySystem textPak for reading of body data (%s)",
            name.c_str(), document.getLoadMessage().c_str());
        return false;
    }
    TiXmlElement* root = document.FirstChildElement();
    if (!root)
    {
        error.printf(
            "ERROR: Unable to get the root element from body data file %s. Please ensure the file begins "
            "and ends with <BodyData> tags.",
            name.c_str());
        return false;
    }
    // Only the first parent counts.
    if (TiXmlElement* inherit = root->FirstChildElement("Inherit"))
        if (TiXmlElement* file = inherit->FirstChildElement("File"))
        {
            const char* parent = file->Attribute("value");
            // On the chain only while the parent is read, and taken off again whether or not that
            // worked.
            chain.add(path);
            const bool read = loadFile(kTokenPath(parent ? parent : ""), foundation, mask, chain, error);
            chain.delTail();
            if (!read)
                return false;
        }
    // Runs after the parent, so this file's values win: a Radius of 2 here replaces the parent's
    // 1.5 in the same part.
    if (!foundation.loadSomeFileData(root, mask, error))
    {
        error.add(" Error in aBodySystem, file: ");
        error.add(name);
        error.add(".");
        return false;
    }
    // Set on the way out of the recursion, so the path of the file asked for is the one that
    // stays.
    foundation.path = path;
    return true;
}

aBodyComponent* aBodySystem::createBodyComponent(const aBodyComponentFoundation& foundation,
                                                 const kTransform& transform, aiBodyComponentOwner& owner,
                                                 kString& error)
{
    auto* component = new (getHeap()) aBodyComponent();
    if (!component)
    {
        error = "Unable to allocate memory for a new body component";
        return nullptr;
    }
    if (!component->initialise(foundation, transform, owner, error))
    {
        // A failed initialise can leave some parts made; the component's destructor destroys their
        // instances.
        delete component;
        return nullptr;
    }
    return component;
}

void aBodySystem::releaseBodyComponent(aBodyComponent& component)
{
    delete &component;
}
