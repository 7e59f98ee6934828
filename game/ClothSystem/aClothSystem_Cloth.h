#pragma once
// aCloth: one placed sheet of its archetype's geometry. It exists only in
// levels that use physics; elsewhere its creation fails without a message,
// so the level simply has no such object. The sheet stays where it was
// placed.
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"

class aClothArchetype;
class kInstance;

class aCloth : public kGameObject
{
public:
    static const kTypeInfo s_typeinfo;

    aCloth() = default;
    ~aCloth() override;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }

    // False with err empty in a level without physics.
    bool initialise(const kGameObjectRecord& record, const aClothArchetype& archetype, kString& err);

    kInstance* getGeometryInstance() const { return m_geometry; }

private:
    kInstance* m_geometry = nullptr;
};
