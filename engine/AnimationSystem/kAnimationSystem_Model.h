#pragma once
// An actor's model: the model file ("TMFY" version 5, big-endian: a 32-byte
// header, 80-byte bone records with bind pose, parent and billboard mode,
// 48-byte records of the skinned and of the rigid geometry groups, and the
// skin blocks of bone references) and, when it has one, its renderable mesh
// loaded as a model asset. Skinned groups are numbered first, then rigid
// ones. The byte 255 means no bone.
//
// Files come from outside: the file is checked when it loads (size first,
// then magic and version, every table inside the file, at most 255 bones,
// bone names ended within their 32 bytes, each parent 255 or below its own
// index, skin references and rigid-group bones below the bone count); a
// failure sets the failed flag and leaves a message naming the file and the
// offset (getLoadMessage); nothing is printed.
#include <cstdint>

#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kAssetBlob;
class kAssetModel;
class kABCModelData;

class kModel : public kPooledObject
{
public:
    static constexpr std::uint32_t HEADER_SIZE = 32;
    static constexpr std::uint32_t BONE_SIZE = 80;
    static constexpr std::uint32_t GROUP_SIZE = 48;
    static constexpr std::uint32_t NO_BONE = 255;
    static constexpr std::uint32_t MAX_BONES = 255;

    kModel(const kTokenPath& model, const kTokenPath& mesh);
    explicit kModel(const kTokenPath& model);
    ~kModel();
    kModel(const kModel&) = delete;
    kModel& operator=(const kModel&) = delete;

    void load();
    void unload();
    bool isLoaded();
    bool parseModel();

    // Checks a model file held in memory; the message names the offset.
    static bool validate(const unsigned char* file, std::uint32_t size, kString& message);

    const kTokenPath& getModelPath() const { return m_modelPath; }
    const kTokenPath& getMeshPath() const { return m_meshPath; }
    bool isFailed() const { return m_failed; }
    bool hasBillboards() const { return m_hasBillboards; }
    const kString& getLoadMessage() const { return m_message; }
    // The mesh's renderer data, null without a loaded mesh.
    const kABCModelData* getMeshData() const;

    // The parsed file (zero counts and null records before it is parsed).
    std::uint32_t getBoneCount() const;
    std::uint32_t getSkinnedGroupCount() const;
    std::uint32_t getRigidGroupCount() const;
    // Both kinds: the groups a clip's texture and material maps address.
    std::uint32_t getGroupCount() const { return getSkinnedGroupCount() + getRigidGroupCount(); }
    const char* getBoneName(std::uint32_t bone) const;
    kTransform getBoneBindPose(std::uint32_t bone) const;
    std::uint32_t getBoneParent(std::uint32_t bone) const;
    std::uint32_t getBoneBillboardMode(std::uint32_t bone) const;
    kTransform getSkinnedGroupTransform(std::uint32_t group) const;
    kTransform getRigidGroupTransform(std::uint32_t group) const;
    // The bone a rigid group follows (the low 8 bits of its record).
    unsigned char getRigidGroupBone(std::uint32_t group) const;
    // The skin blocks from the first block's start to the last block's end.
    const unsigned char* getSkinBones(std::uint32_t& count) const;

private:
    void fail(const kString& message);
    void returnAssets();

    kTokenPath m_modelPath;
    kTokenPath m_meshPath;
    bool m_loaded = false;
    bool m_failed = false;
    kAssetBlob* m_blob = nullptr;
    kAssetModel* m_mesh = nullptr;
    const unsigned char* m_header = nullptr;
    const unsigned char* m_bones = nullptr;
    const unsigned char* m_skinned = nullptr;
    const unsigned char* m_rigid = nullptr;
    bool m_hasBillboards = false;
    kString m_message;
};
