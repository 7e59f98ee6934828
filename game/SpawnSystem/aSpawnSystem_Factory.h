#pragma once
// aFactory: a visible machine that makes objects of one archetype, one every
// production time, at its production point, keeping at most a given number
// of them alive. The countdown starts at each activation while there is room
// and again whenever a product leaves the level with the factory idle; it
// does not run while the factory is inactive, and a product that cannot be
// made leaves it idle until one of those restarts it. The products stay in
// the level when the factory goes.
#include <cstdint>

#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_ReferenceManager.h"

class aFactoryArchetype;
class kCollisionInstance;
class kInstance;

class aFactory : public kGameObject, public kiGameObjectReferent
{
public:
    static const kTypeInfo s_typeinfo;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }

    ~aFactory() override;
    // The base, the model and box instances where the archetype has their
    // elements, then "productionPoint", "productionTime",
    // "maximumNumberOfProducts" and "product" from the object's record.
    bool initialise(const kGameObjectRecord& record, const aFactoryArchetype& archetype, kString& err);
    void onActivate() override;
    void tick(float dt) override;
    void onFinalizeTransform(const kTransform& transform) override;
    // A product has left the level.
    void detachReference(kGameObject& object) override;

    const ktArray<kGameObjectHandle>& getProducts() const { return m_products; }
    // Seconds left before the next product; 0 or less when idle.
    float getProductionTimer() const { return m_productionTimer; }
    kCollisionInstance* getCollisionInstance() const { return m_collision; }

private:
    bool hasRoom() const { return m_products.getCount() < m_maximumProducts; }
    void produce();
    // Takes a product out and restarts an idle production.
    void lose(const kGameObjectHandle& product);

    kInstance* m_model = nullptr;
    kCollisionInstance* m_collision = nullptr;
    float m_productionTime = 0.0f;
    std::int32_t m_maximumProducts = 0;
    // By handle: detachReference drops a product as it leaves the level,
    // and one gone without it answers null and is dropped at the next tick.
    ktArray<kGameObjectHandle> m_products;
    float m_productionTimer = 0.0f;
    kVectorF3 m_productionPoint;
    kToken m_product;
};
