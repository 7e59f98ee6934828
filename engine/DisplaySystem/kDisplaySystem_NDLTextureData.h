#pragma once
// Texture assets of the display renderer: kNDLTextureData holds the
// scene-graph texture made from a NIF file's pixel data; kNDLTexturePalette
// maps the asset path of every loaded texture to its texture and is handed
// to every NIF stream the renderer opens, so that a model or geometry file
// naming an external texture gets the one the engine already loaded.
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "scenegraph/main/NiMain_Texture.h"
#include "scenegraph/main/NiMain_TexturePalette.h"

class NiStream;
class kNDLPropertyPool;

class kNDLTextureData : public kABCTextureData, public kPooledObject
{
public:
    explicit kNDLTextureData(kNDLPropertyPool&) {}
    ~kNDLTextureData() override = default;

    // From a loaded stream whose one top-level object is pixel data; false
    // (and no texture) otherwise.
    bool load(NiStream& stream, const kTokenPath& path);
    unsigned long getWidth() const override { return m_texture ? m_texture->GetWidth() : 0; }
    unsigned long getHeight() const override { return m_texture ? m_texture->GetHeight() : 0; }
    NiTexture* getTexture() const { return m_texture; }

private:
    NiTexturePtr m_texture;
};

class kNDLTexturePalette : public NiTexturePalette
{
public:
    kNDLTexturePalette() = default;
    ~kNDLTexturePalette() override { m_textures.clear(); }

    // Enters or replaces the texture known under path. The palette takes no
    // reference: an entry lives as long as the texture data that made it.
    void addTexture(const kTokenPath& path, NiTexture* texture);
    // Removes every entry showing texture, so none is left dangling.
    void removeTexture(NiTexture* texture);
    // Compacts the table; the entries stay.
    void flush() { m_textures.flush(); }

    // The texture entered under name (letter case ignored), else the asking
    // texture itself.
    NiTexture* GetTexture(const char* name, NiTexture* asking) override;
    // Streams cannot enter textures here.
    void SetTexture(const char*, NiTexture*) override {}

    std::uint32_t getCount() const { return m_textures.getCount(); }

private:
    ktHashMap<kTokenPath, NiTexture*, 1, 31, 32> m_textures;
};

NiSmartPointer(kNDLTexturePalette);
