#pragma once
// aRangedWeapon: a gun in its holder's hand. It is no game object: the
// holder owns it, ticks it, places it each frame (tilting it up away from
// walls in front of its muzzle), shows and hides it (growing and shrinking
// over 0.2 s), and asks it to shoot; the gun keeps its cool-down and its
// ammunition (at most MAXIMUM_AMMO; a negative count never runs down),
// plays its animations and sounds, greys out when empty and tells the
// holder when its cool-down starts and ends and when its last shot is
// gone. The holder spawns the projectiles itself at the gun's "ProjNode".
// A gun that came from a pickup can be dropped as a pickup again.
#include <cstddef>
#include <cstdint>

#include "engine/AnimationSystem/kAnimationSystem_AnimationListener.h"
#include "engine/CollisionSystem/kCollisionSystem_Geom.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TypeInfo.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class aAudioComponent;
class aRangedWeaponData;
class aiRangedWeaponOwner;
class kCollisionComponent;
class kGameObject;
class kGameObjectArchetype;
class kGameObjectManager;
class kPropInstance;
class kWorld;

class aRangedWeapon : public kPooledObject, public kABCAnimationListener
{
public:
    static const kTypeInfo s_typeinfo;
    static constexpr std::int32_t MAXIMUM_AMMO = 9999;
    // Seconds to grow from nothing to full size, or to shrink back.
    static constexpr float DRAW_TIME = 0.2f;
    static constexpr int WALL_TEST_PASSES = 3;

    enum eVisibility
    {
        VISIBILITY_SHOWN = 0,
        VISIBILITY_GROWING = 1,
        VISIBILITY_HIDDEN = 2,
        VISIBILITY_SHRINKING = 3,
    };

    // A built-in gun: it can never be dropped.
    aRangedWeapon() = default;
    // A gun from a pickup of that archetype, kept loaded while the gun lives.
    aRangedWeapon(const kGameObjectArchetype& pickupArchetype, const kToken& pickupName);
    ~aRangedWeapon() override;
    aRangedWeapon(const aRangedWeapon&) = delete;
    aRangedWeapon& operator=(const aRangedWeapon&) = delete;

    virtual const kTypeInfo* typeinfo() const { return &s_typeinfo; }
    virtual std::ptrdiff_t getThunk(const char*) const { return -1; }

    // Hidden, with its sounds and its model (the holder's own model when the
    // data has one for holderName); false when either cannot be made.
    bool initialise(std::int32_t ammo, const kTransform& at, const aRangedWeaponData& data,
                    aiRangedWeaponOwner& owner, kWorld& world, const kToken& holderName);
    void tick(float dt);
    // One pull of the trigger: nothing while cooling down.
    void shoot();
    // Automatic fire on or off: animation and sounds only.
    void setAutoFire(bool on);
    // More ammunition for a gun that still has some (a positive count).
    void addAmmo(std::int32_t n);
    void setVisible(bool visible);
    // Follows the holder: the holder's transform, the gun's scale, and a
    // tilt up away from a wall ahead.
    void setTransfrom(const kTransform& holderTransform);
    // A pickup of the gun with its ammunition at that place, for the holder
    // to throw; null for a built-in gun or when none could be made.
    kGameObject* spawnPickup(kGameObjectManager& manager, const kTransform& at);
    // The muzzle relative to the model; false without the bone or before the
    // model has loaded.
    bool getProjectileNodeTransform(kTransform& out) const;
    kTransform getTransform() const;

    void onAnimationStart(const kToken& animation) override { m_currentAnimation = animation; }
    void onAnimationEnd(const kToken& animation) override;

    bool isRapidFire() const;
    bool canRunAndFire() const;
    float getKickBackDurationFactor() const;
    float getKickBackSpeedScale() const;
    std::int32_t getCurrentAmmo() const { return m_ammo; }
    const ktArray<kToken>& getProjectiles() const;
    bool isCooldownComplete() const { return m_coolDown <= 0.0f; }
    bool hasAmmo() const { return m_ammo != 0; }
    bool isVisible() const { return m_visibility == VISIBILITY_SHOWN || m_visibility == VISIBILITY_GROWING; }
    void setCheatUnlimitedAmmo(bool on) { m_unlimitedAmmo = on; }
    bool isAutoFiring() const { return m_autoFire; }
    float getScale() const { return m_scale; }
    float getTilt() const { return m_tilt; }
    eVisibility getVisibility() const { return m_visibility; }
    kPropInstance* getModel() const { return m_model; }
    const aRangedWeaponData* getData() const { return m_data; }
    // The pickup a dropped gun turns back into; null for a built-in gun.
    const kGameObjectArchetype* getPickupArchetype() const { return m_pickupArchetype; }
    const kToken& getPickupName() const { return m_pickupName; }

private:
    void updateScale(float dt);
    void playAnimation(const kToken& name, bool loop);

    aAudioComponent* m_audio = nullptr;
    const kGameObjectArchetype* m_pickupArchetype = nullptr;
    kToken m_pickupName;
    const aRangedWeaponData* m_data = nullptr;
    kPropInstance* m_model = nullptr;
    // m_model's muzzle bone, remembered once found: a model still loading
    // has no bones yet.
    mutable std::uint32_t m_projNodeBone = 255;
    aiRangedWeaponOwner* m_owner = nullptr;
    kCollisionComponent* m_collision = nullptr;
    kMask m_wallMask = 0;
    float m_tilt = 0.0f;
    float m_tiltStep = 0.0f;
    std::int32_t m_ammo = 0;
    float m_coolDown = 0.0f;
    kToken m_currentAnimation;
    eVisibility m_visibility = VISIBILITY_HIDDEN;
    float m_scale = 0.0f;
    bool m_autoFire = false;
    bool m_unlimitedAmmo = false;
};
