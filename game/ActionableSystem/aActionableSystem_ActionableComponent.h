#pragma once
// The action box of a usable object. aActionableArchetypeComponent holds
// what all objects of one kind share (the box's shape and offset, the
// indicator model and its offset); aActionableComponent, one per object,
// keeps the box at the object, learns each tick who stands in it, asks the
// owner every tick whether each of them may act, and tells those allowed
// (the actionees) that the object is there: the actor gets
// "message_addActionableObject" and the play state shows the prompt in its
// viewport, and both are taken back when it leaves or stops being allowed.
// The box offset turns and scales with the owner; the indicator offset is
// added to the owner's position as it is. The indicator model is made
// hidden, follows the owner and is hidden again when the last actionee
// leaves the level; nothing here shows it.
#include <cstdint>

#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectHandle.h"
#include "framework/GameObjectSystem/kGameObjectSystem_ReferenceManager.h"

class aiActionable;
class kArchetypeRecord;
class kCollisionBox;
class kGameObject;
class kGameObjectArchetype;
class kGameObjectManager;
class kInstance;
class kPropElement;
class kWorld;

class aActionableArchetypeComponent
{
public:
    static const kToken DDFVALUE_ACTION_BOUNDS;
    static const kToken DDFVALUE_ACTION_TRIGGERS_MASK;
    static const kToken DDFVALUE_INDICATOR_MESH_NAME;
    static const kToken DDFVALUE_INDICATOR_OFFSET;
    static const kToken DDFVALUE_ACTION_BOUNDS_OFFSET;
    static const char* const ERROR_ACTION_BOX;
    static const char* const ERROR_INDICATOR;

    aActionableArchetypeComponent() = default;
    virtual ~aActionableArchetypeComponent() = default;
    aActionableArchetypeComponent(const aActionableArchetypeComponent&) = delete;
    aActionableArchetypeComponent& operator=(const aActionableArchetypeComponent&) = delete;

    // Reads the items in order; false with error set at the first missing
    // item or failed box. A failed indicator fails too, but only once the
    // two offsets have been read.
    bool initialise(const kArchetypeRecord& record, kWorld& world, kString& error);
    void onLoad(const kGameObjectArchetype& archetype) const;
    void onDeload(const kGameObjectArchetype& archetype) const;

    bool hasAction() const { return m_hasAction; }
    kCollisionBox* getActionBox() const { return m_actionBox; }
    const kVectorF3& getActionBoxOffset() const { return m_actionBoxOffset; }
    kPropElement* getIndicator() const { return m_indicator; }
    const kVectorF3& getIndicatorOffset() const { return m_indicatorOffset; }

private:
    bool m_hasAction = false;
    kCollisionBox* m_actionBox = nullptr;
    kVectorF3 m_actionBoxOffset;
    kPropElement* m_indicator = nullptr;
    kVectorF3 m_indicatorOffset;
};

class aActionableComponent : public kABCCollisionListener, public kiGameObjectReferent
{
public:
    static const kToken EVENT_PUT_DIALOG;
    static const kToken EVENT_CLEAR_DIALOG;
    static const kToken MESSAGE_ADD_ACTIONABLE;
    static const kToken MESSAGE_REMOVE_ACTIONABLE;
    // The prompt: the button glyph 0xBD, then the words.
    static const kToken PROMPT_TEXT;
    static constexpr float PROMPT_SECONDS = 10.0f;

    aActionableComponent() = default;
    ~aActionableComponent() override;
    aActionableComponent(const aActionableComponent&) = delete;
    aActionableComponent& operator=(const aActionableComponent&) = delete;

    // The component is no game object: it answers no interface name, so
    // nobody takes it for the object behind a collision listener.
    std::ptrdiff_t getThunk(const char*) const override { return -1; }

    // False when the data has an action box but no instance of it could be
    // made.
    bool initialise(aiActionable& owner, const kTransform& transform, kGameObjectManager& manager,
                    const aActionableArchetypeComponent& data);
    void tick(float dt);
    void onFinalizeTransform(const kTransform& transform);
    void enableAction();
    void disableAction();
    void onDeactivate();

    void onCollide(kCollisionInstance& self, kCollisionInstance& other, kABCCollisionListener* otherListener,
                   const kContactData& contact) override;
    void detachReference(kGameObject& object) override;

    std::int32_t getActioneeCount() const { return m_actioneeCount; }
    bool isActionEnabled() const { return m_actionEnabled; }
    const ktArrayMap<kGameObjectHandle, bool>& getCandidates() const { return m_candidates; }
    kCollisionInstance* getActionBoxInstance() const { return m_box; }
    kInstance* getIndicatorInstance() const { return m_indicator; }

    // Where the box and the indicator stand for an owner at transform.
    static kTransform boxTransform(const kTransform& owner, const kVectorF3& offset);
    static kTransform indicatorTransform(const kTransform& owner, const kVectorF3& offset);

private:
    void onEnterRadius(kGameObject& actor);
    void onExitRadius(kGameObject& actor);
    void onAddActionee(kGameObject& actor);
    void onRemoveActionee(kGameObject& actor);
    kGameObject* ownerObject() const;

    void forgetGone();

    bool m_actionEnabled = true;
    std::int32_t m_actioneeCount = 0;
    // Held by handle: the manager's detachReference forgets each object as
    // it goes, and an object gone without it (deleted unregistered) answers
    // null and is dropped at the next tick, never read.
    ktArray<kGameObjectHandle> m_inside;
    ktArray<kGameObjectHandle> m_contacts;
    // Keyed by handle, so the walk order is the handles' and not the
    // addresses': keyed by address, a new character made where a gone one
    // lay would be found as the gone one's entry. Neither order means
    // anything; the handles' is the same from run to run.
    ktArrayMap<kGameObjectHandle, bool> m_candidates;
    aiActionable* m_owner = nullptr;
    kCollisionInstance* m_box = nullptr;
    bool m_hasAction = false;
    kGameObjectManager* m_manager = nullptr;
    kInstance* m_indicator = nullptr;
    const aActionableArchetypeComponent* m_data = nullptr;
    // Scratch of tick, kept so the per-frame bookkeeping allocates nothing;
    // handles, as the owner's callbacks between them may destroy the next.
    ktArray<kGameObjectHandle> m_entered;
    ktArray<kGameObjectHandle> m_left;
    ktArray<kGameObjectHandle> m_asked;
};
