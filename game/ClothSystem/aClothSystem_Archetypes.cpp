/*
 * Turns an archetype record into one shared geometry element for cloth sheets. initialise reads
 * the items, has checkGrid refuse unusable grids, and only then calls createGeometry, which fills
 * a setup through buildGeometry and loads it into the world's visual component. The element stays
 * in m_geometry, from which each aCloth makes its own instance. Vertices, texture coordinates and
 * triangles all follow one row-by-row numbering, where vertex r * columns + c belongs to row r and
 * column c.
 */
#include "game/ClothSystem/aClothSystem_Archetypes.h"

#include <algorithm>
#include <cstdio>

#include "engine/DisplaySystem/kDisplaySystem_GeometrySetup.h"
#include "engine/VisualSystem/kVisualSystem.h"
#include "engine/VisualSystem/kVisualSystem_Component.h"
#include "engine/VisualSystem/kVisualSystem_Geometry.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/ClothSystem/aClothSystem_Cloth.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"
#include "game/UtilitySystem/aUtilitySystem_ModelItem.h"

TESSAN_DEFINE_TYPEINFO(aClothArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aClothArchetype, kGameObjectArchetype)

kGameObject* aClothArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return aInstantiateObject<aCloth>(*this, record, err);
}

bool aClothArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                 kiGameLevel& level, kString& err)
{
    if (!kGameObjectArchetype::initialise(record, manager, level, err))
        return false;
    kToken base;
    kToken normal;
    kVectorF3 dimensions;
    float mass = 0.0f;
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    float alpha = 0.0f;
    // All seven items are required; reading stops at the first one that fails, and err is left as
    // that read set it.
    if (!aReadRecordItem(record, kToken("baseTextureFilename"), base, err) ||
        !aReadRecordItem(record, kToken("normalTextureFilename"), normal, err) ||
        !aReadRecordItem(record, kToken("dimensions"), dimensions, err) ||
        !aReadRecordItem(record, kToken("mass"), mass, err) ||
        !aReadRecordItem(record, kToken("rows"), rows, err) ||
        !aReadRecordItem(record, kToken("columns"), columns, err) ||
        !aReadRecordItem(record, kToken("alpha"), alpha, err))
        return false;
    // Must come before createGeometry: buildGeometry divides by rows - 1 and columns - 1 and
    // narrows its indices without checking again.
    if (const char* problem = checkGrid(rows, columns))
    {
        err = problem;
        return false;
    }
    kWorld* world = level.getWorld();
    // An empty file name becomes a default path instead of a path made from an empty token.
    // buildGeometry looks at the base path's count to decide whether texture coordinates are
    // needed.
    const kTokenPath basePath = base.length() > 0 ? kTokenPath(base) : kTokenPath();
    const kTokenPath normalPath = normal.length() > 0 ? kTokenPath(normal) : kTokenPath();
    // The null test comes first, so the world is not dereferenced when the level has none;
    // createCloth below relies on the same test.
    if (!world || !createGeometry(*world, basePath, normalPath, dimensions, rows, columns, alpha))
    {
        err = "Failed to create geometry element.";
        return false;
    }
    if (!createCloth(*world, dimensions, mass, rows, columns))
    {
        err = "Failed to create cloth element.";
        return false;
    }
    return true;
}

// The reasons are string literals, so the returned pointer stays valid and the caller has nothing
// to free.
const char* aClothArchetype::checkGrid(std::int32_t rows, std::int32_t columns)
{
    // Texture coordinates divide by rows - 1 and columns - 1, and every
    // vertex must be reachable through a 16-bit index.
    if (rows < 2)
        return "the item \"rows\" must be at least 2";
    if (columns < 2)
        return "the item \"columns\" must be at least 2";
    // Widened to 64 bits before multiplying, since 65536 x 65536 would overflow 32 bits and could
    // slip past the limit. A grid of 256 x 256 gives exactly 65536 vertices and passes, its
    // highest index being 65535; 256 x 257 gives 65792 and is refused.
    if (static_cast<std::int64_t>(rows) * columns > MAX_VERTICES)
        return "the items \"rows\" x \"columns\" must give at most 65536 vertices";
    return nullptr;
}

void aClothArchetype::buildGeometry(kGeometrySetup& setup, const kTokenPath& base, const kTokenPath& normal,
                                    const kVectorF3& dimensions, std::int32_t rows, std::int32_t columns,
                                    float alpha)
{
    const std::int32_t count = rows * columns;
    // Each array is cleared before it is filled, so a setup that was used before keeps nothing of
    // its old grid.
    setup.m_vertices.clear();
    setup.m_vertices.reserve(count);
    for (std::int32_t i = 0; i < count; ++i)
        setup.m_vertices.add(kVectorF3(0.0f, 0.0f, 0.0f));
    setup.m_textureCoords.clear();
    if (base.getCount() > 0)
    {
        setup.m_textureCoords.reserve(count);
        // Coordinates run from 0 to 1 across the sheet, the column giving the first and the row
        // the second. With 3 rows and 5 columns, the vertex at row 1, column 1 gets (0.25, 0.5).
        // The order must match the vertex numbering, as both arrays share one index.
        for (std::int32_t r = 0; r < rows; ++r)
            for (std::int32_t c = 0; c < columns; ++c)
                setup.m_textureCoords.add(kUVCoordF2{static_cast<float>(c) / static_cast<float>(columns - 1),
                                                     static_cast<float>(r) / static_cast<float>(rows - 1)});
    }
    setup.m_triangles.clear();
    // There is one cell fewer than vertices in each direction: 3 rows and 5 columns make 2 x 4
    // cells, so 16 triangles.
    setup.m_triangles.reserve(2 * (rows - 1) * (columns - 1));
    // The narrowing loses nothing, because checkGrid keeps the highest index at 65535 or below.
    const auto index = [](std::int32_t i) { return static_cast<std::uint16_t>(i); };
    for (std::int32_t r = 0; r + 1 < rows; ++r)
        for (std::int32_t c = 0; c + 1 < columns; ++c)
        {
            // i is the cell's first corner. With 5 columns, cell 0 gives (0, 5, 1) and (5, 6, 1),
            // which share the edge 5-1 and wind the same way. The loop limits keep i + columns + 1
            // inside the grid: with 3 rows the last cell has i = 8 and reaches vertex 14, the last
            // of 15.
            const std::int32_t i = r * columns + c;
            setup.m_triangles.add(kTriangleI3{index(i), index(i + columns), index(i + 1)});
            setup.m_triangles.add(kTriangleI3{index(i + columns), index(i + columns + 1), index(i + 1)});
        }
    // The size has to come from the dimensions, since vertices that all lie at the origin have no
    // extent of their own. Dimensions of (2, 3, 0.1) give a radius of 3.
    setup.m_radius = std::max({dimensions.x, dimensions.y, dimensions.z});
    setup.m_dynamic = true;
    setup.m_twoSided = true;
    setup.m_baseTexture = base;
    setup.m_normalTexture = normal;
    setup.m_alpha = alpha;
}

bool aClothArchetype::createGeometry(kWorld& world, const kTokenPath& base, const kTokenPath& normal,
                                     const kVectorF3& dimensions, std::int32_t rows, std::int32_t columns,
                                     float alpha)
{
    kVisualSystem* visuals = kVisualSystem::get();
    kVisualComponent* component = visuals ? world.getWorldComponentAs<kVisualComponent>(*visuals) : nullptr;
    if (!component)
        return false;
    kGeometrySetup setup;
    buildGeometry(setup, base, normal, dimensions, rows, columns, alpha);
    m_geometry = component->loadGeometryElement(setup);
    return m_geometry != nullptr;
}

bool aClothArchetype::createCloth(kWorld&, const kVectorF3&, float, std::int32_t, std::int32_t)
{
    return true;
}
