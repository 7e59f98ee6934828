#pragma once
// kAnimationElement: the shared definition behind every animated instance.
// It binds an actor template and builds from it the model, the clips by
// name and the texture entries by name, taking part in the world's
// two-stage loading (first its own definition, then its assets): the first
// failed or unfinished item decides what a load hook answers. Once all is
// loaded, each clip's maps are checked against the model; a clip whose maps
// do not fit it fails the element, with a line on the log naming the clip.
// kActorElement and kPropElement differ only in the instance they make, a
// prop's default animation and their replication messages (a kind byte, the
// id, the system name, the template path and, for in-memory templates only,
// the template data; all big-endian with u32-counted strings).
#include <cstdint>

#include "engine/AnimationSystem/kAnimationSystem_Animation.h"
#include "engine/AnimationSystem/kAnimationSystem_Model.h"
#include "engine/AnimationSystem/kAnimationSystem_Template.h"
#include "engine/AnimationSystem/kAnimationSystem_Texture.h"
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/WorldSystem/kWorldSystem_Element.h"

class kSink;

class kAnimationElement : public kElement
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t CURRENT_REVISION = 5;
    static constexpr std::int32_t MINIMUM_REVISION = 3;
    static constexpr std::uint8_t ACTOR_MESSAGE = 1;
    static constexpr std::uint8_t PROP_MESSAGE = 2;

    using tAnimationMap = ktHashMap<kToken, kAnimation*, 1, 31, 32>;
    using tTextureMap = ktHashMap<kToken, kTexture*, 1, 31, 32>;

    kAnimationElement() = default;
    explicit kAnimationElement(kWorldComponent& component) : kElement(component) {}
    ~kAnimationElement() override;

    // Binds the template: an in-memory one is parsed at once, a file starts loading.
    void loadElement(const kAnimationTemplate& tmpl);
    kAnimation* getAnimation(const kToken& name) const;
    kTexture* getTexture(const kToken& name) const;
    // Model, clips and texture entries from the template's data; false
    // (nothing built) when the model's files are missing.
    bool parseTemplate();

    bool isReplicable() const override { return true; }
    std::uint32_t onElementUpdateLoad() override;
    std::uint32_t onAssetLoad() override;
    void onAssetUnload() override;
    std::uint32_t onAssetUpdateLoad() override;

    // "kElement", then "kAnimationElement" (3 to 5) with this part.
    void scribecall_transcribe(kScribe& scribe) override;
    void scribecall_onPostLoad(kScribe& scribe) override;
    void transcribeAnimation(kScribe& scribe, std::int32_t revision);
    void onPostLoad(kScribe& scribe);

    const kAnimationTemplate& getTemplate() const { return m_template; }
    kModel* getModel() const { return m_model; }
    const tAnimationMap& getAnimations() const { return m_animations; }
    const tTextureMap& getTextures() const { return m_textures; }
    float getRadius() const { return m_radius; }
    std::int32_t getMaxRing() const { return m_maxRing; }

    // The message body shared by both kinds; prop messages add their default
    // animation after it.
    bool writeReplication(kSink& sink, std::uint8_t kind, std::uint16_t id) const;

protected:
    void bindTemplate();

    kAnimationTemplate m_template;
    kModel* m_model = nullptr;
    tAnimationMap m_animations;
    tTextureMap m_textures;
    float m_radius = kAnimationTemplateData::DEFAULT_RADIUS;
    std::int32_t m_maxRing = 0;
};

class kActorElement : public kAnimationElement
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t CURRENT_REVISION = 1;

    kActorElement() = default;
    explicit kActorElement(kWorldComponent& component) : kAnimationElement(component) {}

    // A new kActorInstance at the transform, 64-byte aligned, properties 0x1001E.
    kInstance* createInstance(const kTransform& transform) override;
    bool generateReplicationMessage(kSink& sink, std::uint16_t id) const override;
    void scribecall_transcribe(kScribe& scribe) override;
};

class kPropElement : public kAnimationElement
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t CURRENT_REVISION = 1;
    static const kToken& DEFAULT_ANIMATION();

    kPropElement() = default;
    explicit kPropElement(kWorldComponent& component) : kAnimationElement(component) {}

    void loadElement(const kAnimationTemplate& tmpl, const kToken& defaultAnimation);
    kInstance* createInstance(const kTransform& transform) override;
    bool generateReplicationMessage(kSink& sink, std::uint16_t id) const override;
    void scribecall_transcribe(kScribe& scribe) override;
    const kToken& getDefaultAnimation() const { return m_defaultAnimation; }

private:
    kToken m_defaultAnimation;
};

// A replication message read back: the element id, the system name, the
// template (with data when the path is empty) and, for props, the default
// animation. False when the bytes run out or the kind is unknown.
struct kAnimationElementSeed
{
    std::uint8_t m_kind = 0;
    std::uint16_t m_elementId = 0;
    kString m_systemName;
    kAnimationTemplate m_template;
    kToken m_defaultAnimation;
    bool read(kSink& sink);
};

void registerFactory_kActorElement();
void registerFactory_kPropElement();
