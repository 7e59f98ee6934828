#pragma once
// kGameObject: the base of every run-time object of a level. It carries what
// all objects share: name and id, transform, the archetype that made it, an
// activation radius with its proximity object, a table of message handlers,
// an event broadcaster, an optional dynamics body and position constraint,
// and the links through which one object rides on another.
//
// Transforms change only through the setters, which put the object on the
// manager's dirty list; attachment, constraint and body are settled once per
// pass in finalizeTransform, the attachee before its attachments.
// An object whose "script" item holds a class body gets a script class of
// its own (kGameObjectSystem_GameObjectScript.cpp); its messages and events
// reach the script's functions of the same names first.
//
// In an archive an object is its class revision alone: everything else it
// holds is rebuilt from its level record and archetype. Pointers to objects
// go through kScribe as owned objects (class name, heap, then the object;
// re-created by class name through this class's factory) or as references
// by object id; a reference to an object the archive does not hold loads as
// null.
#include <cstddef>
#include <cstdint>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/Foundation/kFoundation_TypeInfo.h"
#include "engine/Foundation/kFoundation_Variant.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/ScribeSystem/kScribeSystem_Scribable.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_LiteList.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectHandle.h"
#include "framework/MessageSystem/kMessageSystem_MessageFunc.h"
#include "framework/MessageSystem/kMessageSystem_MessageHandler.h"

class kAnimationInstance;
class kAttachmentPoint;
class kDynamicsBody;
class kGameObject;
class kGameObjectArchetype;
class kGameObjectManager;
class kGameObjectRecord;
class kInstance;
class kMessageComponent;
class kMinaret;
class kProximityObject;
class kScribe;
class kScriptInstance;
class kiEventCallback;
class kiGameLevel;

// An object that keeps others within a region (a level mechanic answers
// "kiConstraint" from getThunk).
class kiConstraint
{
public:
    // The constraining object itself.
    virtual kGameObject* getGameObject() const = 0;
    // Moves transform back inside the region, for a body of the given radius.
    virtual void repositionWithinConstraints(float radius, kTransform& transform) const = 0;
    virtual bool isPositionWithinConstraints(const kVectorF3& position) const = 0;

protected:
    ~kiConstraint() = default;
};

// An interface of another game object kept across frames (a constraint, a
// gate): the object's handle and where the interface lies in it, so that it
// answers null once a script or the level destroyed the object, as the
// handle does.
template <class I> class ktInterfaceHandle
{
public:
    ktInterfaceHandle() = default;
    // The interface named name of object; null when the object is null or
    // does not implement it.
    ktInterfaceHandle(const char* name, kGameObject* object) { reset(name, object); }
    void reset(const char* name, kGameObject* object);
    void reset() { *this = ktInterfaceHandle(); }

    // The interface, or null once its object is gone.
    I* get() const
    {
        kGameObject* object = m_object.get();
        return object ? reinterpret_cast<I*>(reinterpret_cast<char*>(object) + m_offset) : nullptr;
    }
    kGameObject* getObject() const { return m_object.get(); }
    // Whether an interface was taken, alive or gone since.
    bool isSet() const { return !(m_object == kGameObjectHandle()); }
    // Whether it was taken from object, by the object's identity: true for
    // an object being torn down too, whose handles no longer answer.
    bool isFrom(kGameObject& object) const { return m_object == kGameObjectHandle(&object); }
    // Equal when taken from the same object (alive or gone), or both unset.
    bool operator==(const ktInterfaceHandle& other) const = default;

private:
    kGameObjectHandle m_object;
    std::ptrdiff_t m_offset = 0;
};

class kGameObject : public kiMessageHandler, public kScribable, public kPooledObject
{
public:
    // What is attached here, by handle: its teardown detaches it (by its
    // point) after its handles have ended, so the entry is found by the
    // point and the object is asked for alive before each use. The point is
    // the attached object's and goes with it.
    struct tAttachment
    {
        kGameObjectHandle object;
        kAttachmentPoint* point;
    };

    static const kToken DDFVALUE_SCRIPT;
    static const kToken DDFVALUE_ACTIVATION_RADIUS;
    static const kToken DDFVALUE_CONSTRAINT_OBJECT;
    static const kToken DDFVALUE_ATTACHEE_NAME;
    static const kToken DDFVALUE_ATTACHEE_BONE_NAME;
    static const kToken DDFVALUE_IGNORE_ATTACHMENT_SCALE;
    static const kToken FUNCNAME_SET_POSITION;
    static const kToken DEFAULT_TOKEN;
    static const kToken NONE_TOKEN;
    static const kToken EVENT_NAME_ON_INITIALISE;

    static const kTypeInfo s_typeinfo;
    // Re-creates objects by class name when an archive owns them; every
    // object class registers here (or in a factory below it).
    TESSAN_DECLARE_FACTORY();

    // The per-object script class around the "script" item's text: printf
    // format of the header (the class name), and the closing text.
    static const char* const SCRIPT_TEXT;
    static const char* const SCRIPT_TEXT_END;
    // Registers the script class "kGameObject" into the current machine.
    static void staticScriptInitFunction();

    kGameObject();
    // An object is one slot of the handle table: it is never copied.
    kGameObject(const kGameObject&) = delete;
    kGameObject& operator=(const kGameObject&) = delete;

    // Virtual operations, in the order of the object's own table.
    virtual const kTypeInfo* typeinfo() const { return &s_typeinfo; }
    // Byte offset of the named interface inside this object, -1 when the
    // object does not implement it.
    virtual std::ptrdiff_t getThunk(const char* interfaceName) const;
    virtual void scribecall_transcribe(kScribe& scribe);
    void scribecall_onPostLoad(kScribe&) override {}
    virtual std::int32_t getBodyType() const { return 0; }
    virtual ~kGameObject();
    // Runs once every object of the level exists (for objects made during
    // play: right after creation): resolves the attachee and constraint
    // named by the record. A missing "constraintObject" is reported in err.
    virtual void onPostCreate(const kGameObjectRecord& record, kString& err);
    virtual void tick(float dt);
    bool processMessage(const kToken& message, const kMessageVariantArray& args) override;
    virtual void onScriptedSequenceStart() {}
    virtual void onScriptedSequenceEnd() {}
    // Moves the proximity object to the new position.
    virtual void onFinalizeTransform(const kTransform& transform);
    virtual void onAttach(kGameObject& attached, kAttachmentPoint& point);
    virtual void onDetach(kGameObject& attached, kAttachmentPoint& point);
    virtual void onActivate() {}
    virtual void onDeactivate() {}
    virtual void onAttachmentMovement(const kTransform&, const kTransform&) {}
    // Called on this object once it no longer rides on its attachee (it was
    // detached, or the attachee went), after the attachee's onDetach.
    virtual void onDetachedFromAttachee() {}
    // Asks the level for a body at the object's position and keeps it.
    virtual void createBody();

    // Reads the base items; derived classes call it first from their own
    // initialise. False, with err set, at the first missing item.
    bool initialise(const kGameObjectRecord& record, const kGameObjectArchetype& archetype, kString& err);

    const kToken& getName() const { return m_name; }
    std::int32_t getID() const { return m_id; }
    kVectorF3 getPosition() const { return m_transform.getTranslate(); }
    const kTransform& getTransform() const { return m_transform; }
    const kGameObjectArchetype* getArchetype() const { return m_archetype; }
    kGameObjectManager* getGameObjectManager() const;
    kiGameLevel* getGameLevel() const;
    ktTokenMask<kObjectMask> getObjectMask() const;
    bool isObjectType(const kToken& typeName) const;

    float getActivationRadius() const { return m_activationRadius; }
    void setActivationRadius(float radius);
    bool isActive() const;
    bool isDying() const { return m_dying; }
    // Every handle to the object answers null from now on; done just before
    // the object is deleted, so that nothing its teardown calls can reach it
    // through a handle. A handle made from it afterwards answers null too,
    // and still equals those made before.
    void expireHandles();
    bool isJumping() const { return m_jump; }
    kDynamicsBody* getBody() const { return m_body; }
    // The constraint the record named while its object lives; null without
    // one and once a script destroyed it.
    kiConstraint* getConstraint() const { return m_constraint.get(); }
    // While off, the constraint (if any) no longer holds the object.
    void setConstraintEnabled(bool on) { m_constraintEnabled = on; }
    bool isConstraintEnabled() const { return m_constraintEnabled; }
    const kProximityObject* getProximityObject() const { return m_proximityObject; }
    // The object's own script instance; null when it has no script.
    kScriptInstance* getScriptInstance() const { return m_scriptInstance; }

    // Transform changes. Only setTransform changes the scale; setPosition and
    // setTransform are jumps (a body is placed, not swept).
    void setPosition(const kVectorF3& position);
    void addImpulse(const kVectorF3& delta);
    void setRotation(const kQuatF4& rotation);
    void setTransform(const kTransform& transform);
    void flagTransformModified(bool jump);
    // Puts the object and, recursively, its attachments on the dirty list;
    // jump raises the jump flag (nothing here lowers it).
    void nudge(bool jump);
    void nudgeAttachments(bool jump);
    // Settles attachment, constraint and body; once per pass. Called by the
    // manager only.
    void finalizeTransform(std::int32_t pass);

    // Registers function for message; the message component is made on
    // first use. False when the name was taken or nothing could be stored.
    bool registerMessage(const kToken& message, const ktMessageFunc& function);
    // The object's broadcast switch is on (as it is from construction) and it
    // has a script, or a broadcaster with at least one listener.
    bool shouldBroadcast() const;
    // Silences (or restores) the object's events without dropping any
    // subscription.
    void setShouldBroadcast(bool on) { m_broadcastEnabled = on; }
    // The event to the object's subscribers; argument 0 is by convention
    // the broadcasting object.
    void broadcastEvent(const kToken& event, const kMessageVariantArray& args);
    // When anyone listens: the event with the arguments [this, values...].
    template <class... T> void broadcastEvent(const kToken& event, const T&... values)
    {
        if (!shouldBroadcast())
            return;
        kMessageVariantArray args;
        if (!args.add(this) || !(args.add(values) && ...))
            return;
        broadcastEvent(event, args);
    }
    // Subscribes listener to event on this object; the broadcaster is made on
    // first use. False when it cannot be made or the subscription stored.
    bool registerEventCallback(kiEventCallback& callback, kGameObject& listener, const kToken& event,
                               const kMessageVariantArray& filter, bool persistent);
    const kMinaret* getMinaret() const { return m_minaret; }

    // Activation by the manager: the archetype's load count follows the
    // active objects; the first activation after onPostCreate broadcasts
    // "onInitialise".
    void activate();
    void deactivate();

    // Attachments: this object is the attachment in attachTo..., detach and
    // getAttachee; the attachee in the others.
    kAttachmentPoint* createAttachmentPoint(const kToken& bone);
    void setAttachmentPointInstance(kAnimationInstance* instance, const kToken& defaultBone);
    // Riding on a point whose owner rides, directly or down a chain, on
    // this object would close a circle that moving either never leaves: such
    // a point is let go and nothing is attached.
    void attachToAttachmentPoint(kAttachmentPoint& point);
    void attachToObjectSpace(kGameObject& target, const kToken& bone);
    void attachRigidlyToObject(kGameObject& target, const kToken& bone, const kTransform& offset);
    // A new object of the archetype, rigidly attached at offset from the
    // point; null (nothing attached) when it cannot be made.
    kGameObject* createAttachment(const kToken& archetypeName, const kToken& bone, const kTransform& offset);
    void detach();
    void detachAttachments();
    // Cuts every link of an object that is going: the object it rides on
    // and its riders are told, while it can still be named; its own
    // onDetach and onDetachedFromAttachee are not reached, as they are not
    // once its destructor has begun.
    void detachAsGone();
    kGameObject* getAttachee() const;
    // Whether riding on attachee would close a circle: attachee is this
    // object or rides, down its chain, on it.
    bool wouldCloseCircle(const kGameObject& attachee) const;
    kAttachmentPoint* getAttachmentPoint() const { return m_attachmentPoint; }
    const ktArray<tAttachment>& getAttachments() const { return m_attachments; }
    kAnimationInstance* getAttachmentPointInstance() const { return m_attachmentPointInstance; }

    // The manager's lists thread through these links.
    ktLiteLink<kGameObject> m_tGameObjectList;
    ktLiteLink<kGameObject> m_tDirtyList;

protected:
    // The offset getThunk answers for interface I of a derived object.
    template <class I, class D> static std::ptrdiff_t interfaceOffset(const D* object)
    {
        return reinterpret_cast<const char*>(static_cast<const I*>(object)) -
               reinterpret_cast<const char*>(static_cast<const kGameObject*>(object));
    }

    // The one way an object takes over an instance the level placed and
    // destroys it with itself (a platform's prop, a scripted camera's): the
    // claim is kept on the instance, which has one owner. Every path that
    // makes an object (the level's load, createGameObject, a spawn, an
    // archetype the level derived) comes here, so a second claim, of any
    // class, is refused: false, with err saying "<kind> "<name>" cannot own
    // the prop its "<item>" names: "<owner>" names it too" (or "... names:
    // it is being destroyed" once its destroy is queued). A claim by the
    // object that holds it already succeeds. While the level's placed
    // records are made, two of them claiming one instance both lose it, as
    // each would have been refused had it seen the other: the owner made
    // first gives it up (giveUpInstance) and the instance is no one's for
    // the rest of the load; a third placed claim names the first owner.
    bool claimInstance(kInstance& instance, const char* kind, const char* item, kString& err);
    // The owner made from a placed record gives up the instance another
    // placed record claims too: it stops using it, releases the claim and
    // sets err as claimInstance would have ("... names: "<claimant>" names it
    // too"). True when the object lives on without it, false when it cannot
    // (the level's load then leaves it out, as if refused at its own
    // creation). An object that claims nothing keeps this default.
    virtual bool giveUpInstance(kInstance& instance, const kString& claimant, kString& err);
    // The refusal text of claimInstance, naming the object that has the
    // instance already.
    void refusalText(const char* kind, const char* item, const kString& other, kString& err) const;
    // The owner's teardown: the instance may be claimed again (unless it is
    // being destroyed); an instance this object does not own is left alone.
    void releaseInstance(kInstance& instance);

    // A derived object that made its own body hands it over here, and takes
    // it back (null) before the base would release it to the level's pool.
    void setBody(kDynamicsBody* body) { m_body = body; }

    kTransform m_transform;
    float m_constraintRadius = 0.0f;

private:
    // Builds the script instance from the "script" item's text; without a
    // class from it the object has no script.
    void createScriptInstance(const kToken& scriptText);
    // Calls the script function name with at most args' count arguments;
    // true when one was called.
    bool callScript(const kToken& name, const kMessageVariantArray& args);
    // The "setPosition" message.
    void onSetPositionMessage(const kVectorF3& position) { setPosition(position); }
    // Deletes the point and tells its owner, then the attached object; the
    // caller forgets the point. Of going (an object being deleted) only the
    // base class's part is told.
    static void releaseAttachmentPoint(kGameObject& attached, kAttachmentPoint& point,
                                       const kGameObject* going = nullptr);
    void cutAttachee(const kGameObject* going);
    void cutAttachments(const kGameObject* going);

    ktArray<tAttachment> m_attachments;
    kAttachmentPoint* m_attachmentPoint = nullptr;
    kToken m_name;
    const kGameObjectArchetype* m_archetype = nullptr;
    kDynamicsBody* m_body = nullptr;
    kProximityObject* m_proximityObject = nullptr;
    kMessageComponent* m_messageComponent = nullptr;
    kScriptInstance* m_scriptInstance = nullptr;
    kMinaret* m_minaret = nullptr;
    kAnimationInstance* m_attachmentPointInstance = nullptr;
    kToken m_attachmentPointDefaultBone;
    // By handle, not by address: level data names the constraint and a
    // script may destroy it; from then on the object moves unconstrained.
    ktInterfaceHandle<kiConstraint> m_constraint;
    // The number this object claims instances by (its handle's key, taken at
    // its first claim: the release in its teardown must find the same one).
    std::uint64_t m_ownerKey = 0;
    bool m_constraintEnabled = true;
    bool m_ignoreAttachmentScale = false;
    float m_activationRadius = 0.0f;
    std::int32_t m_id = -1;
    std::int32_t m_lastFinalisedPass = 0;
    bool m_dying = false;
    bool m_jump = false;
    bool m_initialiseEventSent = true;
    bool m_broadcastEnabled = true;
    // The object's identity in the handle table, kept until the object
    // is gone: its handles answer null once the slot closes, but one made
    // later (while its teardown runs) still equals them.
    std::uint32_t m_handleSlot = 0;
    std::uint32_t m_handleGeneration = 0;

    friend class kGameObjectManager;
    friend class kGameObjectHandle;
    friend class kGameObjectFactory;
};

// The object's interface I named name; null for a null object or an object
// that does not implement it.
template <class I> I* internal_query_interface(const char* name, kGameObject* object)
{
    if (!object)
        return nullptr;
    const std::ptrdiff_t offset = object->getThunk(name);
    if (offset < 0)
        return nullptr;
    return reinterpret_cast<I*>(reinterpret_cast<char*>(object) + offset);
}

template <class I> void ktInterfaceHandle<I>::reset(const char* name, kGameObject* object)
{
    reset();
    const std::ptrdiff_t offset = object ? object->getThunk(name) : -1;
    if (offset < 0)
        return;
    m_object = object;
    m_offset = offset;
}

// The object of class T (or derived from it) that holds p, the interface
// named name; null for a null p, an interface whose owner refuses the name
// or an owner that is no T. Answers of getThunk are measured from the
// owner's kGameObject part, so only game objects may accept a name.
template <class T, class I> T* internal_query_concrete(const char* name, const I* p)
{
    if (!p)
        return nullptr;
    const std::ptrdiff_t offset = p->getThunk(name);
    if (offset < 0)
        return nullptr;
    auto* object =
        reinterpret_cast<kGameObject*>(const_cast<char*>(reinterpret_cast<const char*>(p)) - offset);
    return tessan_cast<T>(object);
}

void registerFactory_kGameObject();
