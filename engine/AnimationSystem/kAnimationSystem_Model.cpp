/*
 * Loads an actor's model file and optional mesh, then serves bones and groups straight from the
 * file's bytes. load only starts the requests; isLoaded must then be polled, and it notices
 * errors, has parseModel check the file and sets the loaded flag. Since validate has vetted the
 * offsets once, the getters test only their index. The record pointers lead into the blob's
 * memory, so they are cleared when it is returned.
 */
#include "engine/AnimationSystem/kAnimationSystem_Model.h"

#include <cstring>

#include "engine/AnimationSystem/kAnimationSystem_Read.h"
#include "engine/AssetSystem/kAssetSystem.h"

namespace
{
using namespace kAnimationRead;

// A rest transform as stored: position, uniform scale, rotation.
kTransform pose(const unsigned char* p)
{
    // Eight floats, 32 bytes: a bone's pose at +32 ends where its parent field starts at +64.
    kTransform t;
    t.x = beF(p);
    t.y = beF(p + 4);
    t.z = beF(p + 8);
    t.scale = beF(p + 12);
    t.rotation = kQuatF4(beF(p + 16), beF(p + 20), beF(p + 24), beF(p + 28));
    return t;
}
} // namespace

kModel::kModel(const kTokenPath& model, const kTokenPath& mesh) : m_modelPath(model), m_meshPath(mesh) {}

kModel::kModel(const kTokenPath& model) : m_modelPath(model) {}

kModel::~kModel()
{
    unload();
}

// Requests only what is not already held, so a repeated call does not load twice. Nothing is ready
// on return.
void kModel::load()
{
    m_failed = false;
    m_message = "";
    kAssetSystem* assets = kAssetSystem::get();
    if (!m_blob)
        m_blob = assets ? assets->loadBlobAsynchronous(m_modelPath) : nullptr;
    if (!m_blob)
    {
        kString message;
        message.printf("%s: the load could not start", m_modelPath.asString().c_str());
        fail(message);
        return;
    }
    if (!m_meshPath.isEmpty() && !m_mesh)
    {
        m_mesh = assets->loadModelAsynchronous(m_meshPath);
        if (!m_mesh)
        {
            kString message;
            message.printf("%s: the load could not start", m_meshPath.asString().c_str());
            // This also gives back the model blob, so no half-requested model stays behind.
            fail(message);
        }
    }
}

// The failed flag and message are left alone, so the reason can still be read after fail or
// unload.
void kModel::returnAssets()
{
    kAssetSystem* assets = kAssetSystem::get();
    if (m_blob && assets)
        assets->returnAsset(*m_blob, false);
    if (m_mesh && assets)
        assets->returnAsset(*m_mesh, false);
    m_blob = nullptr;
    m_mesh = nullptr;
    m_header = m_bones = m_skinned = m_rigid = nullptr;
    m_loaded = false;
}

void kModel::unload()
{
    returnAssets();
}

void kModel::fail(const kString& message)
{
    // isLoaded can pass m_message itself, so the text is copied before any member changes.
    const kString copy = message;
    returnAssets();
    m_failed = true;
    m_message = copy;
}

// Errors are tested before load states. A failure drops both assets, so later calls return false
// until load is called again.
bool kModel::isLoaded()
{
    if (m_loaded)
        return true;
    if (m_blob)
    {
        if (m_blob->getLoadError() != kAssetBase::ERROR_NONE)
        {
            kString message = m_blob->getLoadMessage();
            if (message.isEmpty())
                message.printf("%s: the file did not load", m_modelPath.asString().c_str());
            fail(message);
            return false;
        }
        // Reached on each poll while the mesh is still loading; parseModel returns at once when
        // the header is set.
        if (m_blob->getLoadState() == kAssetBase::LOADED && !parseModel())
        {
            fail(m_message);
            return false;
        }
    }
    if (m_mesh)
    {
        if (m_mesh->getLoadError() != kAssetBase::ERROR_NONE)
        {
            kString message = m_mesh->getLoadMessage();
            if (message.isEmpty())
                message.printf("%s: the mesh did not load", m_meshPath.asString().c_str());
            fail(message);
            return false;
        }
        // The mesh may arrive first, so the parsed header is required too.
        if (m_mesh->getLoadState() == kAssetBase::LOADED && m_header)
        {
            m_loaded = true;
            return true;
        }
    }
    if (m_header && m_meshPath.isEmpty())
    {
        m_loaded = true;
        return true;
    }
    return false;
}

// Each check relies on those before it: header size before header fields, table bounds before
// records, block bounds before skin bytes. The first problem ends the check.
bool kModel::validate(const unsigned char* f, std::uint32_t size, kString& message)
{
    if (!f || size < HEADER_SIZE)
    {
        message.printf("offset 0: %u bytes, shorter than the %u-byte header", size, HEADER_SIZE);
        return false;
    }
    if (std::memcmp(f, "TMFY", 4) != 0)
        return failAt(message, 0, "not a model file (no \"TMFY\")");
    const std::uint32_t version = be32(f + 4);
    if (version != 5)
    {
        message.printf("offset 4: version %u (5 is read)", version);
        return false;
    }
    const std::uint32_t bones = be32(f + 8), skinned = be32(f + 12), rigid = be32(f + 16);
    // Indices then stop at 254, which keeps 255 free to mean no bone.
    if (bones > MAX_BONES)
        return failAt(message, 8, "more than 255 bones");
    const std::uint32_t boneAt = be32(f + 20), skinnedAt = be32(f + 24), rigidAt = be32(f + 28);
    if (!inside(boneAt, static_cast<std::uint64_t>(BONE_SIZE) * bones, size))
        return failAt(message, 20, "bone records past the end");
    // The count comes from the file, so the product needs 64 bits: 48 * 0x06000000 is 0x120000000,
    // which 32 bits would cut to 0x20000000.
    if (!inside(skinnedAt, static_cast<std::uint64_t>(GROUP_SIZE) * skinned, size))
        return failAt(message, 24, "skinned-group records past the end");
    if (!inside(rigidAt, static_cast<std::uint64_t>(GROUP_SIZE) * rigid, size))
        return failAt(message, 28, "rigid-group records past the end");
    for (std::uint32_t i = 0; i < bones; ++i)
    {
        const std::uint32_t at = boneAt + BONE_SIZE * i;
        // getBoneName hands this out as a C string, so the terminator must lie inside the name
        // field.
        if (!std::memchr(f + at, 0, 32))
            return failAt(message, at, "bone name not ended within 32 bytes");
        const std::uint32_t parent = be32(f + at + 64);
        // Parents below their bones rule out cycles and let a walk in index order meet parents
        // first. Bone 0 can only have 255.
        if (parent != NO_BONE && parent >= i)
            return failAt(message, at + 64, "parent neither 255 nor below the bone");
    }
    for (std::uint32_t i = 0; i < skinned; ++i)
    {
        const std::uint32_t at = skinnedAt + GROUP_SIZE * i;
        const std::uint32_t blockSize = be32(f + at + 32), blockAt = be32(f + at + 36);
        if (!inside(blockAt, blockSize, size))
            return failAt(message, at + 32, "skin block past the end");
        for (std::uint32_t b = 0; b < blockSize; ++b)
            if (f[blockAt + b] >= bones)
                return failAt(message, blockAt + b, "skin bone not below the bone count");
    }
    // The renderer is handed the span from the first block's start to the
    // last block's end (getSkinBones): bytes between blocks count too.
    if (skinned > 0)
    {
        // With a first block of 20 bytes at 1000 and a last of 10 at 1024, bytes 1000 to 1033 are
        // checked, including the gap 1020 to 1023. If end is below first the loop does not run.
        const std::uint32_t first = be32(f + skinnedAt + 36);
        const std::uint32_t lastAt = skinnedAt + GROUP_SIZE * (skinned - 1);
        const std::uint32_t end = be32(f + lastAt + 36) + be32(f + lastAt + 32);
        for (std::uint32_t at = first; at < end; ++at)
            if (f[at] >= bones)
                return failAt(message, at, "skin bone not below the bone count");
    }
    for (std::uint32_t i = 0; i < rigid; ++i)
    {
        const std::uint32_t at = rigidAt + GROUP_SIZE * i;
        // Without bones, no rigid group passes.
        if ((be32(f + at + 32) & 0xFFu) >= bones)
            return failAt(message, at + 32, "group bone not below the bone count");
    }
    return true;
}

bool kModel::parseModel()
{
    if (m_header)
        return true;
    const unsigned char* f = m_blob ? m_blob->getData() : nullptr;
    const std::uint32_t size = m_blob ? m_blob->getSize() : 0;
    kString message;
    if (!validate(f, size, message))
    {
        m_message.printf("%s: %s", m_modelPath.asString().c_str(), message.c_str());
        return false;
    }
    // Set only once validate has passed, and before the billboard loop, whose getters read through
    // these pointers.
    m_header = f;
    m_bones = f + be32(f + 20);
    m_skinned = f + be32(f + 24);
    m_rigid = f + be32(f + 28);
    m_hasBillboards = false;
    for (std::uint32_t i = 0; i < getBoneCount(); ++i)
        if (getBoneBillboardMode(i) != 0)
            m_hasBillboards = true;
    return true;
}

const kABCModelData* kModel::getMeshData() const
{
    return m_mesh && m_mesh->getLoadState() == kAssetBase::LOADED ? m_mesh->getData() : nullptr;
}

std::uint32_t kModel::getBoneCount() const
{
    return m_header ? be32(m_header + 8) : 0;
}

std::uint32_t kModel::getSkinnedGroupCount() const
{
    return m_header ? be32(m_header + 12) : 0;
}

std::uint32_t kModel::getRigidGroupCount() const
{
    return m_header ? be32(m_header + 16) : 0;
}

// Before parsing the bone count is 0, so the index test also keeps the null record pointer from
// being read. The getters below guard themselves the same way.
const char* kModel::getBoneName(std::uint32_t bone) const
{
    return bone < getBoneCount() ? reinterpret_cast<const char*>(m_bones + BONE_SIZE * bone) : "";
}

kTransform kModel::getBoneBindPose(std::uint32_t bone) const
{
    return bone < getBoneCount() ? pose(m_bones + BONE_SIZE * bone + 32) : kTransform();
}

std::uint32_t kModel::getBoneParent(std::uint32_t bone) const
{
    return bone < getBoneCount() ? be32(m_bones + BONE_SIZE * bone + 64) : NO_BONE;
}

std::uint32_t kModel::getBoneBillboardMode(std::uint32_t bone) const
{
    return bone < getBoneCount() ? be32(m_bones + BONE_SIZE * bone + 68) : 0;
}

kTransform kModel::getSkinnedGroupTransform(std::uint32_t group) const
{
    return group < getSkinnedGroupCount() ? pose(m_skinned + GROUP_SIZE * group) : kTransform();
}

kTransform kModel::getRigidGroupTransform(std::uint32_t group) const
{
    return group < getRigidGroupCount() ? pose(m_rigid + GROUP_SIZE * group) : kTransform();
}

unsigned char kModel::getRigidGroupBone(std::uint32_t group) const
{
    // Byte 35 is the low byte of the big-endian word at 32.
    return group < getRigidGroupCount() ? m_rigid[GROUP_SIZE * group + 35]
                                        : static_cast<unsigned char>(NO_BONE);
}

// The result points into the blob, so it is valid only while the model holds it. A null result
// comes with a count of 0.
const unsigned char* kModel::getSkinBones(std::uint32_t& count) const
{
    count = 0;
    const std::uint32_t groups = getSkinnedGroupCount();
    if (groups == 0)
        return nullptr;
    const unsigned char* last = m_skinned + GROUP_SIZE * (groups - 1);
    const std::uint32_t first = be32(m_skinned + 36);
    const std::uint32_t end = be32(last + 36) + be32(last + 32);
    // Blocks laid out of order give no span.
    if (end < first)
        return nullptr;
    count = end - first;
    return m_header + first;
}
