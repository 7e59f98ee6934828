#pragma once
// kInstance: one placed object of a world, an element with a transform, a
// radius, a property mask and an active flag. Nothing changes an instance
// directly: callers submit requests that record the wanted value, and the
// scene database commits them all at its next flush and tells its views.
// kRenderableInstance is the base of every drawable instance.
// Its material changes and model groups go to the renderer objects it holds
// and are told to the world's replicator, when there is one.
// The ring, render and model/geometry hooks default to doing nothing (the
// visual, light, collision, animation and sound instance classes override
// them).
// An instance whose handle slot cannot open (the table of instances full)
// is refused, made (kElement::admit) or read (kWorld::scribecall_onPostLoad).
#include <cstdint>

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Math/kMath_Geometry.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/ScribeSystem/kScribeSystem_Scribable.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_LiteList.h"
#include "engine/WorldSystem/kWorldSystem_Element.h"

class kABCGeometry;
class kABCLight;
class kABCModel;
class kElement;
class kFrustum;
class kScribe;
class kSceneDatabase;
class kWorld;

class kInstance : public kPooledObject, public kScribable
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t CURRENT_REVISION = 1;
    static constexpr std::int32_t MINIMUM_REVISION = 1;

    enum keStateFlags : std::uint32_t
    {
        INSTANCE_ACTIVE = 0x1,
        INSTANCE_ACTIVE_REQUESTED = 0x2,
        INSTANCE_SAVED = 0x4,
    };

    // The request bits; the same values form a transaction's change mask.
    enum keRequest : std::uint32_t
    {
        REQUEST_INSERT = 0x01,
        REQUEST_TRANSFORM = 0x02,
        REQUEST_RADIUS = 0x04,
        REQUEST_PROPERTY = 0x08,
        REQUEST_ACTIVE = 0x10,
        REQUEST_DESTROY = 0x20,
    };

    enum kePropertyFlags : std::uint32_t
    {
        PROPERTY_VISIBLE = 0x0002,
        PROPERTY_LIT = 0x0004,
        PROPERTY_SHADOW_CASTER = 0x0008,
        PROPERTY_RESERVED_10 = 0x0010,
        PROPERTY_COLLISION = 0x0020,
        PROPERTY_MOVING = 0x0080,
        PROPERTY_UNTICKED = 0x0200,
        PROPERTY_STATIC = 0x0400,
        PROPERTY_ANIMATING = 0x0800,
        PROPERTY_CHARACTER = 0x1000,
        PROPERTY_RESERVED_2000 = 0x2000,
        PROPERTY_PROJECTED_SHADOW = 0x4000,
        PROPERTY_SHADOW_RECEIVER = 0x8000,
        PROPERTY_OCCLUSION_CULLING = 0x10000,
        PROPERTY_RESERVED_20000 = 0x20000,
    };

    // For loading: identity transform, radius 0, mask 0, no element.
    kInstance() = default;
    // Submits the insert request at once; the instance starts inactive.
    kInstance(kElement& element, const kTransform& transform, float radius, std::uint32_t properties);
    kInstance(const kInstance&) = delete;
    // Instances start on a cache line: what a request and its commit touch
    // (the first 128 bytes) is then two lines, not three.
    static constexpr std::size_t ALIGNMENT = 64;
    using kPooledObject::operator new;
    static void* operator new(std::size_t size) noexcept;
    static void* operator new(std::size_t size, kABCHeap& heap) noexcept;
    static void* operator new(std::size_t size, kABCHeap& heap, const char* file, int line) noexcept;
    using kPooledObject::operator delete;
    static void operator delete(void* block) noexcept;
    static void operator delete(void* block, kABCHeap& heap) noexcept;
    static void operator delete(void* block, kABCHeap& heap, const char* file, int line) noexcept;
    kInstance& operator=(const kInstance&) = delete;
    // Leaves every list that holds it, and ends its handles.
    virtual ~kInstance();

    virtual void tick(float) {}
    // The distance ring changed from oldRing to newRing (-1: outside every ring).
    virtual void ring(std::int32_t, std::int32_t) {}
    virtual void onActivate() {}
    virtual void onDeactivate() {}
    virtual void onTransformModified() {}
    virtual void onRadiusModified() {}
    virtual void onPropertyModified() {}

    kWorld* getWorld() const;
    kSceneDatabase* getSceneDatabase() const { return m_element ? m_element->getSceneDatabase() : nullptr; }
    kElement* getElement() const { return m_element; }
    std::uint32_t getPropertyMask() const { return m_properties; }
    const kTransform& getTransform() const { return m_transform; }
    float getRadius() const { return m_radius; }
    // The world-space bounding sphere: the transform's position, radius x scale.
    kSphere getSphere() const
    {
        return kSphere(m_transform.getTranslate(), m_radius * m_transform.getScale());
    }
    bool isActive() const { return (m_state & INSTANCE_ACTIVE) != 0; }
    bool isActiveRequested() const { return (m_state & INSTANCE_ACTIVE_REQUESTED) != 0; }
    std::uint32_t getStateFlags() const { return m_state; }
    std::uint32_t getRequests() const { return m_requests; }
    const kTransform& getPendingTransform() const { return m_pendingTransform; }
    float getPendingRadius() const { return m_pendingRadius; }
    std::uint32_t getPendingPropertyMask() const { return m_pendingProperties; }

    // Ignored for a committed static instance.
    void submitTransformTransaction(const kTransform& transform);
    void submitRadiusTransaction(float radius);
    void submitPropertyChangeTransaction(std::uint32_t flags, bool on);
    void submitActivationTransaction();
    void submitDeactivationTransaction();
    // The database deletes the instance at its next flush: drop every pointer to it.
    void submitDestroyTransaction();

    // Only the scene database commits.
    void commitTransform();
    void commitRadius();
    void commitPropertyMask();
    void commitActive();

    void setRegisteredForSaving(bool saved);
    bool getRegisteredForSaving() const;

    virtual void scribecall_transcribe(kScribe& scribe);
    // Copies the committed values into the pending ones and submits the insert.
    void scribecall_onPostLoad(kScribe& scribe) override;
    // "Transform", "Radius", "PropertyMask", "Element" (a reference).
    virtual void transcribe(kScribe& scribe, std::int32_t revision);

    // What the scene database may change directly.
    void setRequests(std::uint32_t requests) { m_requests = requests; }
    void setPendingTransform(const kTransform& t) { m_pendingTransform = t; }
    void setPendingRadius(float r) { m_pendingRadius = r; }
    void setPendingPropertyMask(std::uint32_t mask) { m_pendingProperties = mask; }
    void setActiveRequested(bool active);

    // The instance's slot in the handle table (kInstanceHandle), 0 when it
    // has none; closeHandles ends every handle to it (the scene database
    // calls it before deleting the instance, so handles answer null while
    // its destructors run).
    std::uint32_t getHandleSlot() const { return m_handleSlot; }
    std::uint32_t getHandleGeneration() const { return m_handleGeneration; }
    void closeHandles();

    // The one owner level data may give a placed instance (the object that
    // takes it over and destroys it when it goes). The owner is a number
    // the world does not read (the owner's handle as a key): a claim
    // succeeds only while no owner holds the instance and no destroy is
    // queued for it; the owner releases it in its teardown, and a release
    // by another key is ignored.
    bool claimOwner(std::uint64_t owner);
    void releaseOwner(std::uint64_t owner);
    std::uint64_t getOwner() const { return m_owner; }

    // What a request and its commit touch lies in the first two cache
    // lines: the bits, the request and sphere-view links and the element,
    // then the committed and pending transforms. A flush of many instances
    // is bound by the lines it has to bring in.
private:
    std::uint32_t m_state = INSTANCE_SAVED;
    std::uint32_t m_properties = 0;
    std::uint32_t m_requests = 0;
    std::uint32_t m_pendingProperties = 0;

public:
    ktLiteLink<kInstance> m_requestLink;
    ktLiteLink<kInstance> m_sphereViewLink;

private:
    kElement* m_element = nullptr;
    kTransform m_transform;
    kTransform m_pendingTransform;
    float m_radius = 0.0f;
    float m_pendingRadius = 0.0f;

public:
    ktLiteLink<kInstance> m_databaseLink;
    ktLiteLink<kInstance> m_activeLink;
    ktLiteLink<kInstance> m_activatingLink;

private:
    std::uint32_t openHandleSlot();
    std::uint32_t openedGeneration() const;
    // Opened by every constructor, the loading one included; slot and
    // generation stay the instance's identity after the slot closes.
    std::uint32_t m_handleSlot = openHandleSlot();
    std::uint32_t m_handleGeneration = openedGeneration();

    // 0 while no one owns the instance (claimOwner).
    std::uint64_t m_owner = 0;
};

class kRenderableInstance : public kInstance
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kRenderableInstance() = default;
    kRenderableInstance(kElement& element, const kTransform& transform, float radius,
                        std::uint32_t properties)
        : kInstance(element, transform, radius, properties)
    {
    }

    // inside: the instance's sphere lies wholly inside the frustum.
    virtual void render(const kFrustum&, bool) {}
    // The renderer objects the instance holds now.
    virtual std::uint32_t getGeometryCount() const { return 0; }
    virtual std::uint32_t getModelCount() const { return 0; }
    virtual kABCGeometry* getGeometry(std::uint32_t) { return nullptr; }
    virtual kABCModel* getModel(std::uint32_t) { return nullptr; }

    // The renderer lights that reach the instance (not owned): a light
    // added lights every geometry and model the instance holds; instance
    // classes hand the lights what they make or destroy while lit.
    void addLight(kABCLight& light);
    void removeLight(kABCLight& light);
    void addGeometryToLights(kABCGeometry& geometry);
    void removeGeometryFromLights(kABCGeometry& geometry);
    void addModelToLights(kABCModel& model);
    void removeModelFromLights(kABCModel& model);
    const ktArray<kABCLight*>& getLights() const { return m_lights; }

    // A group of the model's pieces for the colour and value changes by
    // group: the model's group number, -1 for a model index not below the
    // model count.
    std::int32_t registerGroup(std::uint32_t model, const ktArray<unsigned long>& group);
    // Material changes of one model (of one geometry group of it) or of one
    // geometry; an index not below the matching count, or group -1, changes
    // nothing.
    void setModelColour(keMaterialColour kind, std::uint32_t model, const kColour& colour);
    void setModelColour(keMaterialColour kind, std::uint32_t model, std::int32_t geometry,
                        const kColour& colour);
    void restoreModelColour(keMaterialColour kind, std::uint32_t model);
    void setModelValue(keMaterialValue kind, std::uint32_t model, float value);
    void setGeometryColour(keMaterialColour kind, std::uint32_t geometry, const kColour& colour);
    void setGeometryValue(keMaterialValue kind, std::uint32_t geometry, float value);

    // The "kInstance" section, then an empty "kRenderableInstance" one.
    // (No `override`: the type-information macro above declares its own
    // virtual without one, and clang wants them consistent.)
    virtual void scribecall_transcribe(kScribe& scribe);

private:
    ktArray<kABCLight*> m_lights;
};

void registerFactory_kInstance();
void registerFactory_kRenderableInstance();
