#pragma once
// One texture entry of an actor template: a restoration (the model's own
// texture named by the entry is put back; nothing to load) or a swap (a
// texture file loaded as a texture asset replaces the named one).
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kAssetTexture;
class kABCTextureData;

class kTexture : public kPooledObject
{
public:
    // A restoration.
    explicit kTexture(const kToken& name);
    // A swap.
    kTexture(const kTokenPath& file, const kToken& name);
    ~kTexture();
    kTexture(const kTexture&) = delete;
    kTexture& operator=(const kTexture&) = delete;

    void load();
    void unload();
    bool isLoaded();
    // The loaded replacement's texture data; null for a restoration or while
    // not loaded.
    const kABCTextureData* getReplacementTexture() const;

    bool isRestoration() const { return m_restoration; }
    const kToken& getName() const { return m_name; }
    const kTokenPath& getFile() const { return m_file; }
    bool isFailed() const { return m_failed; }
    // Why the swap failed (the file and the cause), "" when it did not.
    const kString& getLoadMessage() const { return m_message; }

private:
    void returnAsset();

    bool m_restoration;
    kToken m_name;
    kTokenPath m_file;
    bool m_loaded = false;
    bool m_failed = false;
    kAssetTexture* m_asset = nullptr;
    kString m_message;
};
