#pragma once
// aBodyComponent: the hurt spheres of a character, one per body part, each
// a collision instance that follows a bone of the model; hits are delivered
// to the owner as the messages the struck part lists. A part may carry a
// target indicator model that blinks (hidden for its wait, shown for its
// duration). aBodyComponentFoundation: a body data file as read, shared by
// the components of every object that names it. aiBodyComponentOwner: what
// the component needs of the object it belongs to.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/Foundation/kFoundation_Variant.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "game/DamageSystem/aDamageSystem_DamageMask.h"

class kABCCollisionListener;
class kCollisionInstance;
class kCollisionSphere;
class kElement;
class kInstance;
class kWorld;
class TiXmlElement;

class aiBodyComponentOwner
{
public:
    virtual bool getBodyPartName(const kCollisionInstance* instance, kToken& name) const = 0;
    // The hit messages of the struck parts arrive here.
    virtual bool processMessage(const kToken& name, const kMessageVariantArray& args) = 0;

protected:
    ~aiBodyComponentOwner() = default;
};

class aBodyPartCommon
{
public:
    // One geometry of model 0 that flashes a colour when the part is hit.
    struct tGeometryColourFlash
    {
        unsigned long geometry = 0;
        float duration = 0.2f;
        kColour colour{1.0f, 0.0f, 0.0f, 1.0f};
    };
};

// One part as the data gives it. The collision and target elements belong
// to the foundation that holds the part, which destroys them.
class aBodyPartFoundation
{
public:
    static const kToken UNINITIALISED_STRING; // "UNINITIALISED"

    aBodyPartFoundation() = default;
    aBodyPartFoundation(const kToken& name, const kToken& bone, float radius, kCollisionSphere* collision,
                        kElement* target, float indicatorDuration, float indicatorWait, kMask objectMask,
                        const kToken& messageName, bool ignoresAttacks);
    virtual ~aBodyPartFoundation() = default;

    void setObjectMaskChange(bool add, const kToken& objectClass);
    void setDamageTypeVulnerability(bool add, const kToken& damageType);
    void setAllDamageTypeVulnerabilities(bool vulnerable) { vulnerability = vulnerable ? ~0u : 0u; }
    void setAllGeometryToColourFlash() { flashes.clear(); }
    bool isBodyPartVulnerable(const aDamageMask& mask) const { return (vulnerability & mask.toMask()) != 0; }

    kToken name;
    kToken bone = UNINITIALISED_STRING;
    float radius = 0.0f;
    kCollisionSphere* collision = nullptr;
    kElement* target = nullptr;
    kTokenPath targetPath;
    float indicatorDuration = 0.0f;
    float indicatorWait = 0.0f;
    kMask objectMask = 0;
    kMask vulnerability = ~0u;
    bool ignoresAttacks = false;
    ktArray<aBodyPartCommon::tGeometryColourFlash> flashes;
    ktArray<kToken> hitMessages;
};

class aBodyPart;

class aBodyComponentFoundation : public kPooledObject
{
public:
    static const kToken DEFAULT_PRIMARY_BODY_PART_NAME; // "PRIMARY NAME UNINITIALISED"
    static const kToken DEFAULT_MESSAGE_NAME;           // "bc_defaultHit"
    static const kToken& DEFAULT_HIT_MESSAGE;           // the same name
    static const kColour DEFAULT_BODY_PART_COLOUR_FLASH_COLOUR;

    aBodyComponentFoundation() = default;
    virtual ~aBodyComponentFoundation();
    aBodyComponentFoundation(const aBodyComponentFoundation&) = delete;
    aBodyComponentFoundation& operator=(const aBodyComponentFoundation&) = delete;

    // Every CollisionMask, then every BodyParts child of root; false with
    // the first error.
    bool loadSomeFileData(TiXmlElement* root, const kObjectMask& objectMask, kString& error);
    // The primary's checks, then the parts' spheres (radius x scale) and
    // indicator models in the world.
    bool finaliseLoading(kWorld& world, float scale, kString& error);
    bool getBodyPart(const kToken& name, const aBodyPartFoundation*& part) const;
    std::int32_t getPrimaryBodyPartIndex() const;

    // The run-time parts of one component at the start transform; false
    // when a sphere cannot be made (the parts made so far stay).
    bool createBodyPartCollection(const kTransform& start, ktArray<aBodyPart>& parts, long,
                                  kString& error) const;
    static void destroyBodyPartCollection(ktArray<aBodyPart>& parts);

    kTokenPath path;
    kToken primaryPartName = DEFAULT_PRIMARY_BODY_PART_NAME;
    ktArray<aBodyPartFoundation> parts;
    float allPartsFlashDuration = 0.2f;
    kColour allPartsFlashColour = DEFAULT_BODY_PART_COLOUR_FLASH_COLOUR;
    kMask collisionMask = 0;
    // The scale and owner mask the spheres were made with.
    float scale = 1.0f;
    kMask ownerMask = 0;

private:
    bool loadCollisionMaskData(TiXmlElement& element, kString& error);
    bool loadBodyPartsData(TiXmlElement& element, const kObjectMask& objectMask, kString& error);
    bool loadBodyPart(TiXmlElement& element, bool primary, const kObjectMask& objectMask, kString& error);
    aBodyPartFoundation* findPart(const kToken& name);
};

// One part of one component: its sphere in the world and its indicator.
class aBodyPart
{
public:
    aBodyPart() = default;
    aBodyPart(const aBodyPartFoundation& foundation, kInstance* collision, kInstance* target,
              bool ignoresAttacks);
    virtual ~aBodyPart() = default;

    const kToken& getName() const { return m_foundation->name; }
    const kToken& getBoneAttachmentName() const { return m_foundation->bone; }
    kInstance* getCollisionInstance() const { return m_collision; }
    kInstance* getTargetInstance() const { return m_target; }
    const ktArray<aBodyPartCommon::tGeometryColourFlash>& getGeometryColourFlashes() const
    {
        return m_foundation->flashes;
    }
    const ktArray<kToken>& getMessageNames() const { return m_foundation->hitMessages; }
    const aBodyPartFoundation& getFoundation() const { return *m_foundation; }

    // Blinks the indicator; a tick longer than a phase flips once and
    // carries the remainder.
    void tick(float seconds);
    void resetTargetIndicator();
    bool isBodyPartVulnerable(const aDamageMask& mask) const
    {
        return !m_ignoresAttacks && m_foundation->isBodyPartVulnerable(mask);
    }
    bool ignoresAttacks() const { return m_ignoresAttacks; }
    void setIgnoresAttacks(bool ignores) { m_ignoresAttacks = ignores; }
    bool isIndicatorShown() const { return m_indicatorShown; }
    float getIndicatorTimer() const { return m_indicatorTimer; }

private:
    const aBodyPartFoundation* m_foundation = nullptr;
    kInstance* m_collision = nullptr;
    kInstance* m_target = nullptr;
    bool m_ignoresAttacks = false;
    float m_indicatorTimer = 0.0f;
    bool m_indicatorShown = false;
};

class aBodyComponent : public kPooledObject
{
public:
    static constexpr std::int32_t INVALID_BODY_PART_INDEX = -1;
    using tColourFlash = aBodyPartCommon::tGeometryColourFlash;

    aBodyComponent() = default;
    virtual ~aBodyComponent();
    aBodyComponent(const aBodyComponent&) = delete;
    aBodyComponent& operator=(const aBodyComponent&) = delete;

    bool initialise(const aBodyComponentFoundation& foundation, const kTransform& transform,
                    aiBodyComponentOwner& owner, kString& error);

    virtual void setListener(kABCCollisionListener* listener);
    virtual void tick(float seconds);
    virtual void processResetMessage(bool) {}
    std::int32_t getPrimaryBodyPartIndex() const { return m_foundation->getPrimaryBodyPartIndex(); }
    std::int32_t getBodyPartCount() const { return m_parts.getCount(); }
    // 0 for an index out of range.
    virtual float getBodyPartCollisionRadius(std::int32_t part) const;
    // The part whose collision instance this is; false when none is.
    virtual bool getBodyPartName(const kCollisionInstance* instance, kToken& name) const;
    bool getBodyPartName(std::int32_t part, kToken& name) const;
    std::int32_t getBodyPartIndex(const kToken& name) const;
    virtual bool setBodyPartIgnoresAttacks(std::int32_t part, bool ignores);
    bool getBodyPartIgnoresAttacks(std::int32_t part) const;
    // The empty token for an index out of range.
    const kToken& getBodyPartBoneAttachmentName(std::int32_t part) const;
    virtual bool setBodyPartTransform(std::int32_t part, const kTransform& transform);
    virtual bool getBodyPartTransform(std::int32_t part, kTransform& out) const;
    // Null when the part has no flashes of its own (or there is no such part).
    virtual const ktArray<tColourFlash>* getGeometryColourFlashes(std::int32_t part) const;
    const kColour& getAllBodyPartColourFlashColour() const { return m_foundation->allPartsFlashColour; }
    float getAllBodyPartColourFlashDuration() const { return m_foundation->allPartsFlashDuration; }
    virtual void resetTargetIndicators();
    bool getBodyPart(std::int32_t part, const aBodyPart*& out) const;
    // Named part: each of its hit messages with (attacker, mask, direction,
    // damage, index, not vulnerable); empty name, or one the body does not
    // have: "bc_defaultHit" with index -1 and false. The mask is the 32-bit
    // word carried in a signed argument.
    virtual void hitWith(std::int32_t attackerId, std::int32_t damageMask, const kVectorF3& direction,
                         float damage, const kToken& bodyPart);

    kABCCollisionListener* getListener() const { return m_listener; }
    const kColour& getDebugColour() const { return m_debugColour; }
    static void DEBUGshouldDrawSpheres(bool draw) { s_drawSpheres = draw; }
    static bool DEBUGisDrawingSpheres() { return s_drawSpheres; }

private:
    static bool s_drawSpheres;
    bool validIndex(std::int32_t part) const { return part >= 0 && part < m_parts.getCount(); }

    const aBodyComponentFoundation* m_foundation = nullptr;
    aiBodyComponentOwner* m_owner = nullptr;
    kABCCollisionListener* m_listener = nullptr;
    ktArray<aBodyPart> m_parts;
    kColour m_debugColour;
};
