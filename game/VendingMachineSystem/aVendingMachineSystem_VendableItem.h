#pragma once
// aVendableItem: one good of a vending machine. Its item text names the
// good's archetype, optionally with numbers in brackets: "Coin",
// "Blaster(25)", "Blaster(25.9, 3)". Only the first number counts: a gun
// pickup takes it, truncated toward zero, as its ammunition. Once stocked
// the good's object floats on an orbit around the machine, pulled toward
// the centre and stopped at the orbit's radius; sold, it is handed to the
// buyer. When its object is destroyed elsewhere the item stays, empty.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_ReferenceManager.h"

class aiVendable;
class kGameObject;
class kGameObjectManager;

class aVendableItem : public kiGameObjectReferent, public kPooledObject
{
public:
    static const char* const ERROR_PARSE;
    // The orbit is drawn stretched this much vertically.
    static constexpr float VERTICAL_STRETCH = 1.6f;

    aVendableItem() = default;
    virtual ~aVendableItem();
    aVendableItem(const aVendableItem&) = delete;
    aVendableItem& operator=(const aVendableItem&) = delete;

    // Reads an item text into its name and numbers; false with err set to
    // the format message when the text does not start with a name.
    static bool parse(const kString& text, kString& name, ktArray<float>& numbers, kString& err);

    // A number truncated toward zero, held to the range of a count (very
    // long digit strings read as infinite).
    static std::int32_t truncated(float number);

    virtual bool initialise(kGameObjectManager& manager, const kToken& itemText, kString& err);
    // Creates the good at transform and puts it on its orbit: the centre 1
    // below the transform, a random offset and velocity (each component in
    // ± the maximum, drawn z, y, x). False when nothing vendable was made.
    virtual bool spawn(const kTransform& transform, float maxOffset, float maxVelocity, float gravity,
                       float radius);
    virtual void tick(float dt);
    void detachReference(kGameObject& object) override;
    // Hands the good to the buyer and lets go of it.
    void vendableSold(kGameObject& buyer);

    const kString& getItemName() const { return m_itemName; }
    const ktArray<float>& getNumbers() const { return m_numbers; }
    kGameObject* getObject() const { return m_vendable.getObject(); }
    const kVectorF3& getCentre() const { return m_centre; }
    const kVectorF3& getOffset() const { return m_offset; }
    const kVectorF3& getVelocity() const { return m_velocity; }

private:
    void release();

    kGameObjectManager* m_manager = nullptr;
    kString m_itemName;
    ktArray<float> m_numbers;
    // The good on its orbit, by handle: detachReference lets go of it as it
    // leaves the level, and one gone without it answers null and is left.
    ktInterfaceHandle<aiVendable> m_vendable;
    float m_gravity = 0.0f;
    kVectorF3 m_velocity;
    kVectorF3 m_centre;
    kVectorF3 m_offset;
    float m_radius = 0.0f;
};
