#pragma once
// kElement: the shared definition of a kind of world object (a mesh, an
// actor, a light, a sound, a collision shape). It belongs to one world
// component and counts the users of its assets; its state bits record how
// far its own data and its assets have loaded. Element classes report load
// progress through the four hooks, whose results are ORed into the state.
#include <cstdint>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/ScribeSystem/kScribeSystem_Scribable.h"
#include "engine/StandardLibrary/kStandardLibrary_LiteList.h"

class kInstance;
class kScribe;
class kSink;
class kSceneDatabase;
class kWorldComponent;

class kElement : public kPooledObject, public kScribable
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t CURRENT_REVISION = 1;
    static constexpr std::int32_t MINIMUM_REVISION = 1;

    enum keElementState : std::uint32_t
    {
        ELEMENT_LOADING = 0x01,
        ELEMENT_LOADED = 0x02,
        ASSETS_LOADING = 0x04,
        ASSETS_LOADED = 0x08,
        LOAD_FAILED = 0x10,
        ASSETS_PENDING = 0x20,
    };

    // For loading from an archive: in no database yet.
    kElement() = default;
    // Inserts the element into the component's world's scene database.
    explicit kElement(kWorldComponent& component);
    kElement(const kElement&) = delete;
    kElement& operator=(const kElement&) = delete;
    virtual ~kElement();

    // Each element class makes its own instance class; null here.
    virtual kInstance* createInstance(const kTransform&) { return nullptr; }
    virtual bool isReplicable() const { return false; }
    // Element classes that replicate write a one-byte message kind and a
    // seed record holding id, and answer true; the base writes nothing.
    virtual bool generateReplicationMessage(kSink&, std::uint16_t) const { return false; }

    // Load hooks: 0 while in progress, ELEMENT_LOADED / ASSETS_LOADED when
    // done, LOAD_FAILED on failure; onAssetLoad answers ASSETS_LOADING when
    // it has only started an asynchronous load.
    virtual std::uint32_t onElementUpdateLoad() { return ELEMENT_LOADED; }
    virtual std::uint32_t onAssetLoad() { return ASSETS_LOADED; }
    virtual void onAssetUnload() {}
    virtual std::uint32_t onAssetUpdateLoad() { return ASSETS_LOADED; }

    kWorldComponent* getComponent() const { return m_component; }
    // The component's world's database (held once the element is in it:
    // every request of its instances asks for it).
    kSceneDatabase* getSceneDatabase() const { return m_database ? m_database : findSceneDatabase(); }
    // Only the database sets this, when it takes the element on.
    void setSceneDatabase(kSceneDatabase* database) { m_database = database; }

    // Marks the element's own data as loading and puts it on the database's
    // loading list, where the flush polls it.
    void flagElementLoading();
    bool isElementLoaded();
    // Counted asset protocol: the first loadAssets starts the load, the last
    // unloadAssets (answering true) lets the assets go.
    void loadAssets();
    bool unloadAssets();
    bool areAssetsLoaded();
    void preloadAssets();
    void unPreloadAssets();
    // The element is deleted at the end of the next flush.
    void destroy();

    std::uint32_t getStateFlags() const { return m_state; }
    bool hasState(std::uint32_t bits) const { return (m_state & bits) != 0; }
    void setStateFlags(std::uint32_t bits) { m_state |= bits; }
    std::int32_t getAssetCount() const { return m_assetCount; }
    bool getRegisteredForSaving() const { return m_registeredForSaving; }
    void setRegisteredForSaving(bool saved) { m_registeredForSaving = saved; }

    // Registers for the post-load call, transcribes the revision under
    // "kElement" and, at a supported revision, the element's own data.
    virtual void scribecall_transcribe(kScribe& scribe);
    // Inserts the loaded element into its world's scene database.
    void scribecall_onPostLoad(kScribe& scribe) override;
    // "Component": a reference to the owning world component.
    virtual void transcribe(kScribe& scribe, std::int32_t revision);

    ktLiteLink<kElement> m_loadingLink;

    // Says why an instance of this element is refused: it got no handle
    // slot (made here, or read from a world file).
    void reportInstanceRefused() const;

protected:
    void setComponent(kWorldComponent* component) { m_component = component; }
    // What createInstance answers for a new instance: the instance, or null
    // (the instance deleted, the reason logged) when it has no handle slot:
    // no handle, query or holder could ever find it.
    kInstance* admit(kInstance* instance) const;

private:
    void insertIntoDatabase();
    kSceneDatabase* findSceneDatabase() const;
    void submitForLoading();
    // ORs a hook's answer in; the loading bit ends once loaded or failed.
    void takeLoadAnswer(std::uint32_t answer, std::uint32_t loadingBit, std::uint32_t loadedBit);
    // onAssetLoad, polled on the loading list when it only started.
    void startAssetLoad();

    kWorldComponent* m_component = nullptr;
    kSceneDatabase* m_database = nullptr;
    std::uint32_t m_state = 0;
    std::int32_t m_assetCount = 0;
    bool m_registeredForSaving = true;
};

void registerFactory_kElement();
