#pragma once
// aClothArchetype: a textured sheet (flag, banner, curtain) built as a grid
// of rows x columns vertices in procedural, dynamic, two-sided geometry of
// the level world's visual component. The grid is laid out for a cloth
// simulation to move; with none attached its vertices stay at the origin.
// Registered by class name in the archetype factories.
// Limitations:
// [ ] cloth simulation: createCloth succeeds without doing anything, so "mass" has no
//     effect and the sheet never moves
#include <cstdint>

#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/Math/kMath_Vector.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"

class kGeometryElement;
class kGeometrySetup;
class kWorld;

class aClothArchetype : public kGameObjectArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    // The largest grid the 16-bit triangle indices can address.
    static constexpr std::int32_t MAX_VERTICES = 65536;

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;

    // The sheet's description: rows x columns vertices at the origin, the
    // texture coordinates (only with a base texture) and two triangles per
    // grid cell. The caller has checked the grid with checkGrid.
    static void buildGeometry(kGeometrySetup& setup, const kTokenPath& base, const kTokenPath& normal,
                              const kVectorF3& dimensions, std::int32_t rows, std::int32_t columns,
                              float alpha);
    // Null when the grid can be built; otherwise the reason, naming the item.
    static const char* checkGrid(std::int32_t rows, std::int32_t columns);
    // False when the world has no visual component or it makes no element.
    bool createGeometry(kWorld& world, const kTokenPath& base, const kTokenPath& normal,
                        const kVectorF3& dimensions, std::int32_t rows, std::int32_t columns, float alpha);
    // The hook of a cloth simulation: nothing to set up, always true.
    bool createCloth(kWorld& world, const kVectorF3& dimensions, float mass, std::int32_t rows,
                     std::int32_t columns);

    kGeometryElement* getGeometryElement() const { return m_geometry; }

private:
    kGeometryElement* m_geometry = nullptr;
};

void registerFactory_aClothArchetype();
