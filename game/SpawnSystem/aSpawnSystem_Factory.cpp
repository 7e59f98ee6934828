/*
 * Makes game objects at a point relative to itself, one per countdown, as long as hasRoom allows.
 * Activation, a product made with room left, or the loss of a product starts the countdown; tick
 * runs it down and calls produce. Products are followed both by handle and by a registered
 * reference, so a loss is noticed in detachReference or in tick's sweep, and both go through lose.
 */
#include "game/SpawnSystem/aSpawnSystem_Factory.h"

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/Math/kMath_Transform.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/SpawnSystem/aSpawnSystem_Archetypes.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aFactory, kGameObject)

aFactory::~aFactory()
{
    // Either instance may be null, as initialise can fail before making it.
    if (m_model)
        m_model->submitDestroyTransaction();
    if (m_collision)
        m_collision->submitDestroyTransaction();
    // Living products outlast the factory; only the references go, so the manager keeps none to a
    // destroyed object.
    if (kGameObjectManager* manager = getGameObjectManager())
        for (const kGameObjectHandle& handle : m_products)
            if (kGameObject* product = handle.get())
                manager->deregisterReference(*product, *this);
}

bool aFactory::initialise(const kGameObjectRecord& record, const aFactoryArchetype& archetype, kString& err)
{
    if (!kGameObject::initialise(record, archetype, err))
        return false;
    if (kPropElement* element = archetype.getPropElement())
    {
        m_model = element->createInstance(getTransform());
        if (!m_model)
        {
            err = "Failed to initialise the prop.";
            return false;
        }
        m_model->submitActivationTransaction();
    }
    if (kCollisionElement* element = archetype.getCollisionElement())
    {
        m_collision = static_cast<kCollisionInstance*>(element->createInstance(getTransform()));
        if (!m_collision)
        {
            err = "Failed to initialise the collision.";
            return false;
        }
        m_collision->submitActivationTransaction();
    }
    if (!aReadRecordItem(record, kToken("productionPoint"), m_productionPoint, err) ||
        !aReadRecordItem(record, kToken("productionTime"), m_productionTime, err) ||
        !aReadRecordItem(record, kToken("maximumNumberOfProducts"), m_maximumProducts, err) ||
        !aReadRecordItem(record, kToken("product"), m_product, err))
        return false;
    m_productionTimer = 0.0f;
    return true;
}

void aFactory::onActivate()
{
    kGameObject::onActivate();
    if (hasRoom())
        m_productionTimer = m_productionTime;
}

void aFactory::tick(float dt)
{
    kGameObject::tick(dt);
    // Walked from the end because lose removes entries; an ascending index would step past the one
    // moving into the gap.
    for (std::int32_t i = m_products.getCount() - 1; i >= 0; --i)
        if (!m_products[i].get())
            lose(m_products[i]);
    // Zero or below means idle. A loss found just above has already restarted the timer, so a time
    // of 5 with dt 0.1 leaves 4.9 this tick.
    if (m_productionTimer <= 0.0f)
        return;
    m_productionTimer -= dt;
    if (m_productionTimer <= 0.0f && hasRoom())
        produce();
}

void aFactory::produce()
{
    kGameObjectManager* manager = getGameObjectManager();
    if (!manager)
        return;
    kTransform transform = getTransform();
    // The product keeps the factory's rotation. For an unrotated, unscaled factory at (10, 0, 0),
    // a point of (0, 0, 2) gives (10, 0, 2).
    transform.setTranslate(m_productionPoint * getTransform());
    kGameObject* product = manager->createGameObject(m_product, transform);
    if (!product)
        return;
    // A product the factory cannot follow to its end is not made. The
    // reference is given back only when this call took it.
    if (!manager->registerReference(*product, *this))
    {
        manager->destroyGameObject(*product);
        return;
    }
    if (!m_products.add(product))
    {
        manager->deregisterReference(*product, *this);
        manager->destroyGameObject(*product);
        return;
    }
    // Tested after the add, so the new product counts. Without room the timer stays idle until
    // lose restarts it.
    if (hasRoom())
        m_productionTimer = m_productionTime;
}

void aFactory::detachReference(kGameObject& object)
{
    const kGameObjectHandle product(&object);
    // An object not in the list must not reach lose, which would start a countdown for it.
    if (m_products.exists(product))
        lose(product);
}

void aFactory::lose(const kGameObjectHandle& product)
{
    // tick passes a reference into this very list, so product must not be read after the removal.
    m_products.del(product);
    // A running countdown is kept: with 3 of 5 seconds left, another loss does not set it back to
    // 5.
    if (m_productionTimer <= 0.0f)
        m_productionTimer = m_productionTime;
}

void aFactory::onFinalizeTransform(const kTransform& transform)
{
    kGameObject::onFinalizeTransform(transform);
    if (m_model)
        m_model->submitTransformTransaction(transform);
    if (m_collision)
        m_collision->submitTransformTransaction(transform);
}
