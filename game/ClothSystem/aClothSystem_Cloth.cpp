/*
 * Makes one instance of the archetype's shared geometry element at the object's transform and
 * submits its destruction along with the object.
 */
#include "game/ClothSystem/aClothSystem_Cloth.h"

#include "engine/VisualSystem/kVisualSystem_Geometry.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "game/ClothSystem/aClothSystem_Archetypes.h"

TESSAN_DEFINE_TYPEINFO(aCloth, kGameObject)

aCloth::~aCloth()
{
    // Null when initialise failed before making the instance.
    if (m_geometry)
        m_geometry->submitDestroyTransaction();
}

bool aCloth::initialise(const kGameObjectRecord& record, const aClothArchetype& archetype, kString& err)
{
    if (!kGameObject::initialise(record, archetype, err))
        return false;
    kiGameLevel* level = getGameLevel();
    if (!level || !level->usesPhysics())
        return false;
    // The element belongs to the archetype and is only borrowed here; a missing element and a
    // failed instance end in the same message.
    kGeometryElement* element = archetype.getGeometryElement();
    m_geometry = element ? element->createInstance(getTransform()) : nullptr;
    if (!m_geometry)
    {
        err = "Failed to create geometry instance.";
        return false;
    }
    m_geometry->submitPropertyChangeTransaction(kInstance::PROPERTY_SHADOW_CASTER, false);
    m_geometry->submitActivationTransaction();
    return true;
}

