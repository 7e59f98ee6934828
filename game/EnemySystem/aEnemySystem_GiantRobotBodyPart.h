#pragma once
// aGiantRobotBodyPart: a platform on a giant robot's bone: a visible prop
// that objects attached to it follow, and a solid box (a moving solid and a
// floor) that the players stand on. It tells the robot, its owner, when an
// object gets onto it or off it ("message_zoneStatusChanged" with its bone
// as the zone). The box is built on "message_setCollisionInstance", which
// the robot sends right after creating the part, so the part answers that
// message from its creation on, not only once active.
// aGiantRobotBodyPartArchetype: the prop element of "propFileName".
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "framework/GameObjectSystem/kGameObjectSystem_ReferenceManager.h"

class kPropElement;
class kPropInstance;

class aGiantRobotBodyPartArchetype : public kGameObjectArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

public:
    static const char* const ERROR_PROP_INSTANCE;

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    void onLoad() const override;
    void onDeload() const override;
    kPropElement* getPropElement() const { return m_propElement; }

private:
    kPropElement* m_propElement = nullptr;
};
void registerFactory_aGiantRobotBodyPartArchetype();

class aGiantRobotBodyPart : public kGameObject, public kABCCollisionListener, public kiGameObjectReferent
{
public:
    static const kTypeInfo s_typeinfo;
    static const kToken MESSAGE_SET_COLLISION_INSTANCE;
    static const kToken MESSAGE_ZONE_STATUS_CHANGED;
    // The box's object types: "MovingSolid" and "Floor".
    static constexpr kMask BOX_MASK = 6;

    aGiantRobotBodyPart() = default;
    ~aGiantRobotBodyPart() override;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    std::ptrdiff_t getThunk(const char* name) const override;
    // The prop, and the handler of "message_setCollisionInstance"; false
    // with err set when the prop cannot be made.
    bool initialise(const kGameObjectRecord& record, const aGiantRobotBodyPartArchetype& archetype,
                    kString& err);
    void tick(float seconds) override;
    void onFinalizeTransform(const kTransform& transform) override;
    void onAttach(kGameObject& attached, kAttachmentPoint& point) override;
    void onDetach(kGameObject& attached, kAttachmentPoint& point) override;
    void onCollide(kCollisionInstance&, kCollisionInstance&, kABCCollisionListener*,
                   const kContactData&) override
    {
    }
    void detachReference(kGameObject& object) override;

    void message_setCollisionInstance(const kToken& bone, const kVectorF3& extents, std::int32_t ownerId);

    kPropInstance* getPropInstance() const { return m_prop; }
    kCollisionInstance* getCollisionInstance() const { return m_collision; }
    const kToken& getBoneName() const { return m_boneName; }
    kGameObject* getOwner() const { return m_owner.get(); }
    const kVectorF3& getExtents() const { return m_extents; }

private:
    void releaseCollision();
    void tellOwner(const kGameObject& object, bool entered);

    kPropInstance* m_prop = nullptr;
    kCollisionInstance* m_collision = nullptr;
    kToken m_boneName;
    // By handle: detachReference forgets the robot as it goes, and one gone
    // without it answers null and is told nothing.
    kGameObjectHandle m_owner;
    kVectorF3 m_extents;
};
