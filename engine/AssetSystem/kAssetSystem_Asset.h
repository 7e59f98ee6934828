#pragma once
// One asset: a data file of the disc read into memory and turned into a
// ready-to-use object (a copy of the bytes, renderer data or an XML
// document), shared by its users and reference-counted by the asset manager.
// A file may be packed behind a "TCFF" header; it is unpacked when loaded.
#include <cstdint>

#include "engine/AssetSystem/kAssetSystem_CircList.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/Foundation/kFoundation_TypeInfo.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class kABCGeometryData;
class kABCMaterialData;
class kABCModelData;
class kABCTextureData;
class kXmlDocument;

// The type record of a class derived from kAssetBase.
#define K_ASSET_DERIVED_TYPEINFO()                                                                         \
public:                                                                                                    \
    static const kTypeInfo s_typeinfo;                                                                     \
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }

class kAssetBase : public kPooledObject
{
    TESSAN_DECLARE_TYPEINFO();

public:
    enum keAssetType : std::int32_t
    {
        ASSET_BLOB = 0,
        ASSET_GEOMETRY = 1,
        ASSET_MATERIAL = 2,
        ASSET_MODEL = 3,
        ASSET_TEXTURE = 4,
        ASSET_XML = 5,
    };
    enum keLoadState : std::int32_t
    {
        NOT_LOADED = 0,
        LOADING = 1,
        LOADED = 2,
    };
    enum keLoadError : std::int32_t
    {
        ERROR_NONE = 0,
        ERROR_LOAD_FAILED = 1,
        ERROR_PREREQUISITE_FAILED = 2,
    };

    kAssetBase(const kTokenPath& path, unsigned long size);
    virtual ~kAssetBase();
    kAssetBase(const kAssetBase&) = delete;
    kAssetBase& operator=(const kAssetBase&) = delete;

    virtual keAssetType getType() const = 0;

    // True when the asset is (or already was) loaded or loading. A load
    // whose file is unreadable or packed wrongly, or whose type step fails,
    // answers false and leaves the asset not loaded with load error 1.
    bool loadSynchronous();
    bool loadAsynchronous();
    // One poll of a load in progress; true when it has finished.
    bool updateAsynchronousLoad();
    void returnPrerequisites();

    const kTokenPath& getPath() const { return m_path; }
    std::uint32_t getSize() const { return m_size; }
    std::int32_t getLoadState() const { return m_loadState; }
    std::int32_t getLoadError() const { return m_loadError; }
    std::int32_t getRefCount() const { return m_refCount; }
    float getIdleSince() const { return m_idleSince; }
    const ktArray<kAssetBase*>& getPrerequisites() const { return m_prerequisites; }
    bool hasPendingData() const { return m_pending != nullptr; }
    // Why the last load failed (file, offset and cause), "" when it did not.
    const kString& getLoadMessage() const { return m_loadMessage; }

    ktCircListNode<kAssetBase>& getListNode() { return m_node; }

protected:
    // The type's step: turns the (unpacked) bytes into the payload.
    virtual bool onLoadComplete(const void* data, unsigned long size) = 0;
    // Why the type's step just failed, for the load message ("" when the
    // type cannot say).
    virtual kString typeStepFailure() const { return kString(); }

    bool loadPrerequisites();
    void arePrerequisitesLoaded(bool& allLoaded, bool& anyFailed) const;
    void load(const void* data, unsigned long size);
    bool loadCompressed(const void* data, unsigned long size);
    void onLoad(const void* data, unsigned long size);
    unsigned char* loadIntoBuffer();
    unsigned char* createBuffer(unsigned long size);
    static void freeBuffer(unsigned char* buffer);
    void failLoad(std::int32_t error);

    ktCircListNode<kAssetBase> m_node;
    kTokenPath m_path;
    std::uint32_t m_size;
    ktArray<kAssetBase*> m_prerequisites;
    std::int32_t m_loadState = NOT_LOADED;
    std::int32_t m_loadError = ERROR_NONE;
    std::int32_t m_refCount = 0;
    float m_idleSince = 0.0f;
    unsigned char* m_pending = nullptr;
    void* m_payload = nullptr;
    kString m_loadMessage;

    friend class kAssetManager;
};

class kAssetBlob : public kAssetBase
{
    K_ASSET_DERIVED_TYPEINFO();

public:
    using kAssetBase::kAssetBase;
    ~kAssetBlob() override;
    static constexpr keAssetType TYPE = ASSET_BLOB;
    keAssetType getType() const override { return TYPE; }
    const unsigned char* getData() const { return static_cast<const unsigned char*>(m_payload); }

protected:
    bool onLoadComplete(const void* data, unsigned long size) override;
};

class kAssetVisual : public kAssetBase
{
    K_ASSET_DERIVED_TYPEINFO();

public:
    using kAssetBase::kAssetBase;
};

class kAssetGeometry : public kAssetVisual
{
    K_ASSET_DERIVED_TYPEINFO();

public:
    using kAssetVisual::kAssetVisual;
    ~kAssetGeometry() override;
    static constexpr keAssetType TYPE = ASSET_GEOMETRY;
    keAssetType getType() const override { return TYPE; }
    kABCGeometryData* getData() const { return static_cast<kABCGeometryData*>(m_payload); }

protected:
    bool onLoadComplete(const void* data, unsigned long size) override;
    kString typeStepFailure() const override;
};

class kAssetMaterial : public kAssetBase
{
    K_ASSET_DERIVED_TYPEINFO();

public:
    using kAssetBase::kAssetBase;
    ~kAssetMaterial() override;
    static constexpr keAssetType TYPE = ASSET_MATERIAL;
    keAssetType getType() const override { return TYPE; }
    kABCMaterialData* getData() const { return static_cast<kABCMaterialData*>(m_payload); }

protected:
    bool onLoadComplete(const void* data, unsigned long size) override;
};

class kAssetModel : public kAssetBase
{
    K_ASSET_DERIVED_TYPEINFO();

public:
    using kAssetBase::kAssetBase;
    ~kAssetModel() override;
    static constexpr keAssetType TYPE = ASSET_MODEL;
    keAssetType getType() const override { return TYPE; }
    kABCModelData* getData() const { return static_cast<kABCModelData*>(m_payload); }

protected:
    bool onLoadComplete(const void* data, unsigned long size) override;
    kString typeStepFailure() const override;
};

class kAssetTexture : public kAssetBase
{
    K_ASSET_DERIVED_TYPEINFO();

public:
    using kAssetBase::kAssetBase;
    ~kAssetTexture() override;
    static constexpr keAssetType TYPE = ASSET_TEXTURE;
    keAssetType getType() const override { return TYPE; }
    kABCTextureData* getData() const { return static_cast<kABCTextureData*>(m_payload); }

protected:
    bool onLoadComplete(const void* data, unsigned long size) override;
    kString typeStepFailure() const override;
};

class kAssetXml : public kAssetBase
{
    K_ASSET_DERIVED_TYPEINFO();

public:
    using kAssetBase::kAssetBase;
    ~kAssetXml() override;
    static constexpr keAssetType TYPE = ASSET_XML;
    keAssetType getType() const override { return TYPE; }
    kXmlDocument* getData() const { return static_cast<kXmlDocument*>(m_payload); }

protected:
    bool onLoadComplete(const void* data, unsigned long size) override;
};
