#pragma once
// aBodyComponent: the hurt spheres of a character, one per body part, each
// on a bone of the model; hits are delivered to the owner as the messages
// the struck part lists. aBodyComponentFoundation: a type's body data,
// shared by the components of its objects. aiBodyComponentOwner: what the
// component needs of the object it belongs to.
// Limitations: no body data file is read: every type has the one part
// "BODY" (radius DEFAULT_RADIUS times the type's scaling, on no bone,
// hit message "bc_defaultHit", no colour flashes of its own), and the part
// places no collision instance in the world, so nothing collides with it.
// The operations are virtual so that a recording stand-in can take the
// component's place.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_Variant.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kABCCollisionListener;
class kCollisionInstance;

class aiBodyComponentOwner
{
public:
    virtual bool getBodyPartName(const kCollisionInstance* instance, kToken& name) const = 0;
    // The hit messages of the struck parts arrive here.
    virtual bool processMessage(const kToken& name, const kMessageVariantArray& args) = 0;

protected:
    ~aiBodyComponentOwner() = default;
};

class aBodyComponentFoundation : public kPooledObject
{
public:
    struct tColourFlash
    {
        unsigned long geometry = 0;
        float duration = 0.0f;
        kColour colour;
    };
    struct tBodyPart
    {
        kToken name;
        float collisionRadius = 0.0f;
        kToken bone;
        ktArray<kToken> hitMessages;
        ktArray<tColourFlash> flashes;
    };

    static constexpr float DEFAULT_RADIUS = 1.0f;
    static const kToken DEFAULT_PART_NAME;
    static const kToken DEFAULT_HIT_MESSAGE;

    // The one default part, scaled.
    explicit aBodyComponentFoundation(float scaling);

    ktArray<tBodyPart> parts;
    std::int32_t primaryPart = 0;
    kColour allPartsFlashColour{1.0f, 1.0f, 1.0f, 1.0f};
    float allPartsFlashDuration = 0.1f;
};

class aBodyComponent : public kPooledObject
{
public:
    static constexpr std::int32_t INVALID_BODY_PART_INDEX = -1;
    using tColourFlash = aBodyComponentFoundation::tColourFlash;

    aBodyComponent() = default;
    virtual ~aBodyComponent() = default;
    aBodyComponent(const aBodyComponent&) = delete;
    aBodyComponent& operator=(const aBodyComponent&) = delete;

    bool initialise(const aBodyComponentFoundation& foundation, const kTransform& transform,
                    aiBodyComponentOwner& owner, kString& error);

    virtual void setListener(kABCCollisionListener* listener) { m_listener = listener; }
    virtual void tick(float) {}
    virtual void processResetMessage(bool) {}
    std::int32_t getPrimaryBodyPartIndex() const { return m_foundation->primaryPart; }
    std::int32_t getBodyPartCount() const { return m_foundation->parts.getCount(); }
    // 0 for an index out of range.
    virtual float getBodyPartCollisionRadius(std::int32_t part) const;
    // The part whose collision instance this is; false when none is.
    virtual bool getBodyPartName(const kCollisionInstance* instance, kToken& name) const;
    std::int32_t getBodyPartIndex(const kToken& name) const;
    virtual void setBodyPartIgnoresAttacks(std::int32_t part, bool ignores);
    bool getBodyPartIgnoresAttacks(std::int32_t part) const;
    // The empty token for an index out of range.
    const kToken& getBodyPartBoneAttachmentName(std::int32_t part) const;
    virtual void setBodyPartTransform(std::int32_t part, const kTransform& transform);
    virtual bool getBodyPartTransform(std::int32_t part, kTransform& out) const;
    // Null when the part has no flashes of its own.
    virtual const ktArray<tColourFlash>* getGeometryColourFlashes(std::int32_t part) const;
    const kColour& getAllBodyPartColourFlashColour() const { return m_foundation->allPartsFlashColour; }
    float getAllBodyPartColourFlashDuration() const { return m_foundation->allPartsFlashDuration; }
    virtual void resetTargetIndicators() {}
    // Named part: each of its hit messages with (attacker, mask, direction,
    // damage, index, not vulnerable); empty name: "bc_defaultHit" with index
    // -1 and false. A name the body does not have sends nothing.
    virtual void hitWith(std::int32_t attackerId, std::int32_t damageMask, const kVectorF3& direction,
                         float damage, const kToken& bodyPart);

    kABCCollisionListener* getListener() const { return m_listener; }

private:
    const aBodyComponentFoundation* m_foundation = nullptr;
    aiBodyComponentOwner* m_owner = nullptr;
    kABCCollisionListener* m_listener = nullptr;
    ktArray<kTransform> m_partTransforms;
    ktArray<bool> m_ignoresAttacks;
};
