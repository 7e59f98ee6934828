/*
 * Turns the bytes of a file into an asset's payload, either at once or over several ticks.
 * loadSynchronous reads the whole file on the spot, while loadAsynchronous only marks the asset
 * LOADING and the manager's tick then polls updateAsynchronousLoad until it answers true. Both
 * paths end in load, which unpacks a packed file and passes the plain bytes to the type's
 * onLoadComplete. The result is left in the load state, error and message, which the manager reads
 * to decide whether the asset is kept, idled or destroyed. References to prerequisites are taken
 * before an asynchronous load and given back on failure or destruction.
 */
#include "engine/AssetSystem/kAssetSystem_Asset.h"

#include "engine/AssetSystem/kAssetSystem.h"
#include "engine/AssetSystem/kAssetSystem_Compressed.h"
#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/FileSystem/kFileSystem.h"
#include "engine/FileSystem/kFileSystem_PAK.h"

// Each record names its direct base, because the manager's type check walks this chain: a geometry
// asset also answers a request for kAssetVisual or kAssetBase.
TESSAN_DEFINE_ROOT_TYPEINFO(kAssetBase)
TESSAN_DEFINE_TYPEINFO(kAssetBlob, kAssetBase)
TESSAN_DEFINE_TYPEINFO(kAssetVisual, kAssetBase)
TESSAN_DEFINE_TYPEINFO(kAssetGeometry, kAssetVisual)
TESSAN_DEFINE_TYPEINFO(kAssetMaterial, kAssetBase)
TESSAN_DEFINE_TYPEINFO(kAssetModel, kAssetBase)
TESSAN_DEFINE_TYPEINFO(kAssetTexture, kAssetBase)
TESSAN_DEFINE_TYPEINFO(kAssetXml, kAssetBase)

kAssetBase::kAssetBase(const kTokenPath& path, unsigned long size)
    : m_path(path), m_size(static_cast<std::uint32_t>(size))
{
}

// The derived destructor has already released the payload by now. Unlinking here keeps the
// manager's lists from pointing at a destroyed asset.
kAssetBase::~kAssetBase()
{
    returnPrerequisites();
    ktCircList<kAssetBase>::unlink(*this);
    freeBuffer(m_pending);
    m_pending = nullptr;
}

// The caller owns the result and gives it to freeBuffer. Sizes above 32 bits are refused, as
// m_size could not hold them.
unsigned char* kAssetBase::createBuffer(unsigned long size)
{
    // An empty file still gets a (one-byte) buffer, so that null always
    // means no memory.
    if (size > 0xFFFFFFFFul)
        return nullptr;
    return static_cast<unsigned char*>(
        kMemorySystem::get().malloc(size ? size : 1, 64, &getHeap(), __FILE__, __LINE__));
}

void kAssetBase::freeBuffer(unsigned char* buffer)
{
    if (buffer)
        kMemorySystem::get().free(buffer);
}

// Going back to NOT_LOADED lets a later load call try again. The prerequisites are returned
// because such a retry requests them afresh. Callers write m_loadMessage themselves.
void kAssetBase::failLoad(std::int32_t error)
{
    m_loadState = NOT_LOADED;
    m_loadError = error;
    returnPrerequisites();
}

void kAssetBase::returnPrerequisites()
{
    if (m_prerequisites.isEmpty())
        return;
    // Emptied first: giving one back may destroy it, and its owner may ask
    // this asset about its own prerequisites meanwhile.
    ktArray<kAssetBase*> held;
    for (kAssetBase* p : m_prerequisites)
        held.add(p);
    m_prerequisites.clear();
    // Once the asset system is gone there is nobody to return the references to, so they are
    // simply dropped.
    kAssetSystem* assets = kAssetSystem::get();
    for (kAssetBase* p : held)
        if (assets && p)
            assets->returnAsset(*p, false);
}

// On success the caller owns the buffer and m_size is the file's size; on failure m_size keeps its
// old value.
unsigned char* kAssetBase::loadIntoBuffer()
{
    kFileSystem* fs = kFileSystem::get();
    if (!fs)
        return nullptr;
    kFile* file = fs->open(m_path, FILE_OPEN_READ, FILE_OPEN_MODE);
    if (!file)
    {
        m_loadMessage.printf("%s: cannot be opened", m_path.asString().c_str());
        return nullptr;
    }
    // A negative size skips the allocation and ends in the same failure branch as a refused one.
    const std::int64_t size = file->size();
    unsigned char* buffer = size >= 0 ? createBuffer(static_cast<unsigned long>(size)) : nullptr;
    if (!buffer)
    {
        m_loadMessage.printf("%s: no memory for %lld bytes", m_path.asString().c_str(), static_cast<long long>(size));
        delete file;
        return nullptr;
    }
    // The count must match exactly. With a 100-byte file, 60 bytes read reports offset 60, and a
    // negative result reports offset 0.
    const std::int32_t got = file->read(buffer, static_cast<unsigned long>(size));
    delete file;
    if (got != size)
    {
        m_loadMessage.printf("%s: short read at offset %d of %lld bytes", m_path.asString().c_str(), got < 0 ? 0 : got,
                             static_cast<long long>(size));
        freeBuffer(buffer);
        return nullptr;
    }
    m_size = static_cast<std::uint32_t>(size);
    return buffer;
}

// Answers whether the bytes were packed, not whether they loaded: a corrupt packed file also gives
// true, so that load does not hand its raw bytes to the type step.
bool kAssetBase::loadCompressed(const void* data, unsigned long size)
{
    kCompressedHeader header;
    if (!kCompressedHeader::read(data, size, header))
        return false;
    kString why;
    unsigned char* buffer = nullptr;
    // The header's sizes are checked before they decide an allocation. The subtraction cannot
    // wrap, as read accepts only more than SIZE bytes.
    if (header.packedSize <= size - kCompressedHeader::SIZE && header.unpackedSize <= kCompressedHeader::MAX_UNPACKED)
    {
        buffer = createBuffer(header.unpackedSize + kCompressedHeader::OUTPUT_SLACK);
        if (!buffer)
            why.printf("no memory for %u unpacked bytes", header.unpackedSize);
    }
    // A null buffer with an empty message means that the sizes were refused above.
    // kUnpackCompressed is then called only for its message: it rejects the same sizes before it
    // touches the output. After a failed allocation the message is already set and the call is
    // skipped.
    if (buffer || why.isEmpty())
    {
        if (kUnpackCompressed(header, data, size, buffer, &why))
        {
            m_size = header.unpackedSize;
            // The buffer is freed right after the type step, so a payload must not point into it.
            onLoad(buffer, header.unpackedSize);
            freeBuffer(buffer);
            return true;
        }
    }
    freeBuffer(buffer);
    m_loadMessage.printf("%s: %s", m_path.asString().c_str(), why.c_str());
    failLoad(ERROR_LOAD_FAILED);
    return true;
}

// Sets the final state for both load paths. The state becomes LOADED only when the type step
// succeeds; otherwise the type is asked for a cause, and a general message stands in when it has
// none.
void kAssetBase::onLoad(const void* data, unsigned long size)
{
    if (onLoadComplete(data, size))
    {
        m_loadState = LOADED;
        m_loadError = ERROR_NONE;
        m_loadMessage = "";
    }
    else
    {
        const kString cause = typeStepFailure();
        if (cause.isEmpty())
            m_loadMessage.printf("%s: the type step failed", m_path.asString().c_str());
        else
            m_loadMessage.printf("%s: %s", m_path.asString().c_str(), cause.c_str());
        failLoad(ERROR_LOAD_FAILED);
    }
}

void kAssetBase::load(const void* data, unsigned long size)
{
    if (!loadCompressed(data, size))
        onLoad(data, size);
}

// Requests no prerequisites; only the asynchronous path does.
bool kAssetBase::loadSynchronous()
{
    if (m_loadState != NOT_LOADED)
        return true;
    unsigned char* buffer = loadIntoBuffer();
    if (!buffer)
    {
        m_loadError = ERROR_LOAD_FAILED;
        return false;
    }
    // load may replace m_size with the unpacked size; the file size was passed by value, so that
    // does not disturb it.
    load(buffer, m_size);
    freeBuffer(buffer);
    // Only a type step that made its payload counts as loaded.
    return m_loadState == LOADED;
}

// Reads nothing itself. The LOADING state is what makes updateListState put the asset in the list
// that tick polls.
bool kAssetBase::loadAsynchronous()
{
    if (m_loadState != NOT_LOADED)
        return true;
    if (!loadPrerequisites())
    {
        m_loadError = ERROR_PREREQUISITE_FAILED;
        m_loadState = NOT_LOADED;
        return false;
    }
    // An error left from an earlier attempt has to go, because an asset waiting on this one takes
    // any error as a failed prerequisite.
    m_loadError = ERROR_NONE;
    m_loadState = LOADING;
    return true;
}

// All or nothing: either a reference is held on each listed asset or none is kept. An asset
// without settings has no prerequisites and succeeds.
bool kAssetBase::loadPrerequisites()
{
    kAssetSystem* assets = kAssetSystem::get();
    kAssetSettings* settings = ktSingleton<kAssetSettings>::get();
    if (!assets || !settings)
        return true;
    ktArray<kAssetSettings::kPrerequisite> list;
    if (!settings->getPrerequisites(m_path, list))
        return true;
    // Room is reserved before any reference is taken, since the result of add below is not
    // checked.
    if (!m_prerequisites.reserve(m_prerequisites.getCount() + list.getCount()))
        return false;
    for (const kAssetSettings::kPrerequisite& p : list)
    {
        kAssetBase* asset = assets->loadAssetAsynchronous(p.path, static_cast<keAssetType>(p.type));
        if (!asset)
        {
            returnPrerequisites();
            return false;
        }
        m_prerequisites.add(asset);
    }
    return true;
}

// Stops at the first prerequisite that is not loaded. With one still loading followed by one that
// failed, both answers are false until the first has finished. An empty list counts as all loaded.
void kAssetBase::arePrerequisitesLoaded(bool& allLoaded, bool& anyFailed) const
{
    allLoaded = true;
    anyFailed = false;
    for (const kAssetBase* p : m_prerequisites)
    {
        if (p->m_loadError != ERROR_NONE)
        {
            allLoaded = false;
            anyFailed = true;
            return;
        }
        if (p->m_loadState != LOADED)
        {
            allLoaded = false;
            return;
        }
    }
}

// True means finished, whether LOADED or failed; the manager then takes the asset off the loading
// list. False means poll again next tick.
bool kAssetBase::updateAsynchronousLoad()
{
    kFileSystem* fs = kFileSystem::get();
    bool allLoaded, anyFailed;
    arePrerequisitesLoaded(allLoaded, anyFailed);
    if (anyFailed)
    {
        if (fs)
            fs->releaseAsyncFileData(m_path);
        freeBuffer(m_pending);
        m_pending = nullptr;
        m_loadMessage.printf("%s: a prerequisite failed", m_path.asString().c_str());
        failLoad(ERROR_PREREQUISITE_FAILED);
        return true;
    }
    // An earlier poll already kept the file's bytes, so only the prerequisites are still awaited.
    if (m_pending)
    {
        if (!allLoaded)
            return false;
        // The member is cleared first, so the buffer has one owner while load runs.
        unsigned char* pending = m_pending;
        m_pending = nullptr;
        load(pending, m_size);
        freeBuffer(pending);
        return true;
    }
    // Without a file system the code falls to the default case and fails the load, so fs is not
    // null in the ready case.
    const std::int32_t code = fs ? fs->requestAsyncLoad(m_path) : kFileSystemPAK::ASYNC_NOT_FOUND;
    switch (code)
    {
    case kFileSystemPAK::ASYNC_READY:
    {
        unsigned long count = 0;
        const void* data = fs->getAsyncFileData(m_path, &count);
        if (!data)
        {
            m_loadMessage.printf("%s: the read cache gave no data", m_path.asString().c_str());
            failLoad(ERROR_LOAD_FAILED);
            return true;
        }
        // The bytes are used straight from the read cache, which is released only after load has
        // finished with them.
        if (allLoaded)
        {
            m_size = static_cast<std::uint32_t>(count);
            load(data, count);
            fs->releaseAsyncFileData(m_path);
            return true;
        }
        // The prerequisites are not ready, so the bytes are copied and the cache entry is
        // released. Even an empty file gives a non-null buffer, so m_pending still marks the data
        // as held.
        m_pending = createBuffer(count);
        if (!m_pending)
        {
            fs->releaseAsyncFileData(m_path);
            m_loadMessage.printf("%s: no memory to keep %lu bytes", m_path.asString().c_str(), count);
            failLoad(ERROR_LOAD_FAILED);
            return true;
        }
        kMemcpy(m_pending, data, count);
        m_size = static_cast<std::uint32_t>(count);
        fs->releaseAsyncFileData(m_path);
        return false;
    }
    case kFileSystemPAK::ASYNC_REQUESTED:
    case kFileSystemPAK::ASYNC_SHUTTING_DOWN:
    case kFileSystemPAK::ASYNC_PENDING:
        return false;
    default:
        m_loadMessage.printf("%s: not in the archive or cannot be read from it (code %d)", m_path.asString().c_str(),
                             code);
        failLoad(ERROR_LOAD_FAILED);
        return true;
    }
}

// ---------------------------------------------------------------------------
// The six types

kAssetBlob::~kAssetBlob() { freeBuffer(static_cast<unsigned char*>(m_payload)); }

// Copies the bytes because the caller releases its own buffer after this step. An empty file still
// loads, with a one-byte buffer as payload.
bool kAssetBlob::onLoadComplete(const void* data, unsigned long size)
{
    freeBuffer(static_cast<unsigned char*>(m_payload));
    unsigned char* copy = createBuffer(size);
    m_payload = copy;
    if (!copy)
        return false;
    if (size)
        kMemcpy(copy, data, size);
    return true;
}

// The payload is the renderer's object, so the renderer destroys it. This runs before the base
// destructor returns the prerequisites.
kAssetGeometry::~kAssetGeometry()
{
    if (m_payload)
        if (kABCRenderer* r = kRenderer::get())
            r->destroyGeometryData(getData());
}

// Without a renderer the payload stays null, the step fails, and typeStepFailure reports "no
// renderer".
bool kAssetGeometry::onLoadComplete(const void* data, unsigned long size)
{
    kABCRenderer* r = kRenderer::get();
    m_payload = r ? r->createGeometryData(data, size, m_path, getHeap()) : nullptr;
    return m_payload != nullptr;
}

namespace
{
// Why the renderer refused the bytes of its geometry, model or texture.
kString rendererDataFailure()
{
    const kABCRenderer* r = kRenderer::get();
    return r ? r->getLastDataError() : kString("no renderer");
}
} // namespace

kString kAssetGeometry::typeStepFailure() const
{
    return rendererDataFailure();
}

kString kAssetModel::typeStepFailure() const
{
    return rendererDataFailure();
}

kString kAssetTexture::typeStepFailure() const
{
    return rendererDataFailure();
}

kAssetMaterial::~kAssetMaterial()
{
    if (m_payload)
        if (kABCRenderer* r = kRenderer::get())
            r->destroyMaterialData(getData());
}

// This type does not override typeStepFailure, so a refusal gets the general "type step failed"
// message.
bool kAssetMaterial::onLoadComplete(const void* data, unsigned long size)
{
    kABCRenderer* r = kRenderer::get();
    m_payload = r ? r->createMaterialData(data, size, m_path, getHeap()) : nullptr;
    return m_payload != nullptr;
}

kAssetModel::~kAssetModel()
{
    if (m_payload)
        if (kABCRenderer* r = kRenderer::get())
            r->destroyModelData(getData());
}

bool kAssetModel::onLoadComplete(const void* data, unsigned long size)
{
    kABCRenderer* r = kRenderer::get();
    m_payload = r ? r->createModelData(data, size, m_path, getHeap()) : nullptr;
    return m_payload != nullptr;
}

kAssetTexture::~kAssetTexture()
{
    if (m_payload)
        if (kABCRenderer* r = kRenderer::get())
            r->destroyTextureData(getData());
}

// Both load calls turn away an asset that is already LOADED, so no earlier payload is overwritten
// here.
bool kAssetTexture::onLoadComplete(const void* data, unsigned long size)
{
    kABCRenderer* r = kRenderer::get();
    m_payload = r ? r->createTextureData(data, size, m_path, getHeap()) : nullptr;
    return m_payload != nullptr;
}

// getData restores the real type of the void pointer, which delete needs to run the document's
// destructor.
kAssetXml::~kAssetXml() { delete getData(); }

bool kAssetXml::onLoadComplete(const void* data, unsigned long size)
{
    delete getData();
    // Cleared at once, so that a failure below leaves no pointer for the destructor to delete
    // again.
    m_payload = nullptr;
    auto* document = new (getHeap()) kXmlDocument();
    if (!document)
        return false;
    // Named by its file, so that a parse error says where it is.
    document->SetValue(m_path.asString('\\').c_str());
    if (!document->LoadMemory(size, static_cast<const char*>(data), TIXML_DEFAULT_ENCODING))
    {
        delete document;
        return false;
    }
    // Stored only after a successful parse; getData never gives a half-read document.
    m_payload = document;
    return true;
}
