#pragma once
// Actor templates: an XML file ("ActorTemplate") naming an actor's model
// file, its mesh, bounding radius and ring, its animations (name and clip
// file) and its texture replacements, parsed into a kAnimationTemplateData.
// A template built by code or read from an archive carries its data inline
// and no file. Both classes are archivable (kAnimationTemplate revision 2,
// kAnimationTemplateData revision 3; older revisions from 1 are read).
//
// Template XML: only the first "Model", "Mesh", "Radius", "MaxRing",
// "Animations" and "Textures" under the root are read, whatever their
// order; "Radius" defaults to 10.0 and "MaxRing" to 0 when absent, an empty
// "Value" gives 0; an animation lacking "Name" or "File" and a texture
// lacking "Name" with "Restore" or with "Replace" and "File" are skipped; a
// texture with "Restore" is a restoration whatever else it holds. A file
// without a "Model" "File" fails, with a message naming the file and line.
#include <cstdint>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/ScribeSystem/kScribeSystem_Scribable.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kAssetXml;
class kScribe;
class kXmlDocument;

class kAnimationTemplateData : public kPooledObject, public kScribable
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t CURRENT_REVISION = 3;
    static constexpr std::int32_t MINIMUM_REVISION = 1;
    static constexpr float DEFAULT_RADIUS = 10.0f;

    kAnimationTemplateData() = default;
    virtual ~kAnimationTemplateData() = default;
    kAnimationTemplateData(const kAnimationTemplateData&) = default;
    kAnimationTemplateData& operator=(const kAnimationTemplateData&) = default;

    void scribecall_onPostLoad(kScribe&) override {}
    virtual void scribecall_transcribe(kScribe& scribe);
    void transcribe(kScribe& scribe, std::int32_t revision);

    // Append to and read the parallel arrays; indexes are not checked (the
    // caller iterates the counts).
    void addAnimation(const kToken& name, const kTokenPath& file);
    void getAnimation(std::int32_t index, kToken& name, kTokenPath& file) const;
    void addTextureRestoration(const kToken& name, const kToken& restore);
    void getRestoration(std::int32_t index, kToken& name, kToken& restore) const;
    void addTextureSwap(const kToken& name, const kToken& replace, const kTokenPath& file);
    void getSwap(std::int32_t index, kToken& name, kToken& replace, kTokenPath& file) const;

    std::int32_t getAnimationCount() const { return m_animationNames.getCount(); }
    std::int32_t getRestorationCount() const { return m_restorationNames.getCount(); }
    std::int32_t getSwapCount() const { return m_swapNames.getCount(); }

    kTokenPath m_modelFilename;
    kTokenPath m_meshFilename;
    float m_radius = DEFAULT_RADIUS;
    std::int32_t m_maxRing = 0;
    ktArray<kToken> m_animationNames;
    ktArray<kTokenPath> m_animationFilenames;
    ktArray<kToken> m_restorationNames;
    ktArray<kToken> m_restorationTextures;
    ktArray<kToken> m_swapNames;
    ktArray<kToken> m_swapReplaceTextures;
    ktArray<kTokenPath> m_swapWithTextures;
};

class kAnimationTemplate : public kPooledObject, public kScribable
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t CURRENT_REVISION = 2;
    static constexpr std::int32_t MINIMUM_REVISION = 1;

    static constexpr const char* ACTOR_TEMPLATE_TAG = "ActorTemplate";
    static constexpr const char* MODEL_TAG = "Model";
    static constexpr const char* MESH_TAG = "Mesh";
    static constexpr const char* RADIUS_TAG = "Radius";
    static constexpr const char* MAX_RING_TAG = "MaxRing";
    static constexpr const char* ANIMATIONS_TAG = "Animations";
    static constexpr const char* ANIMATION_TAG = "Animation";
    static constexpr const char* TEXTURES_TAG = "Textures";
    static constexpr const char* TEXTURE_TAG = "Texture";
    static constexpr const char* NAME_PROPERTY = "Name";
    static constexpr const char* FILE_PROPERTY = "File";
    static constexpr const char* VALUE_PROPERTY = "Value";
    static constexpr const char* REPLACE_PROPERTY = "Replace";
    static constexpr const char* RESTORE_PROPERTY = "Restore";

    kAnimationTemplate() = default;
    explicit kAnimationTemplate(const kTokenPath& path) : m_path(path) {}
    virtual ~kAnimationTemplate();
    kAnimationTemplate(const kAnimationTemplate&) = delete;
    kAnimationTemplate& operator=(const kAnimationTemplate& other);
    void copyTemplateAndData(const kAnimationTemplate& other);

    void load();
    bool isLoaded();
    bool loadSynchronously();
    void unload();

    void getAnimationNames(ktArray<kToken>& out) const;
    float getRadius() const;

    void scribecall_onPostLoad(kScribe&) override {}
    virtual void scribecall_transcribe(kScribe& scribe);
    void transcribe(kScribe& scribe, std::int32_t revision);

    const kTokenPath& getPath() const { return m_path; }
    void setPath(const kTokenPath& path) { m_path = path; }
    bool isFailed() const { return m_failed; }
    const kAnimationTemplateData* getData() const { return m_data; }
    // The data, made (on the template's heap) when there is none; null when
    // the heap is exhausted.
    kAnimationTemplateData* createData();
    void destroyData();
    // Why the template failed (the file and line), "" when it did not.
    const kString& getLoadMessage() const { return m_message; }

    // The steps of parsing a template document into the data.
    bool loadTemplate(const kXmlDocument& document);

private:
    bool loadModel(const kXmlDocument& document);
    void loadAnimations(const kXmlDocument& document);
    void loadTextures(const kXmlDocument& document);
    void returnXml();

    kTokenPath m_path;
    kAssetXml* m_xml = nullptr;
    bool m_failed = false;
    kAnimationTemplateData* m_data = nullptr;
    kString m_message;
};

void registerFactory_kAnimationTemplate();
void registerFactory_kAnimationTemplateData();
