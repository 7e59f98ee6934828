// Cloth sheets: the grid, its texture coordinates and triangles, the
// geometry settings, grids the 16-bit indices cannot hold or the texture
// coordinates cannot divide, the required items, and the sheet that a level
// without physics leaves out.
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include "support/kTestSupport_ArchetypeError.h"
#include "aPropSystem_PropSupport.h"
#include "engine/DisplaySystem/kDisplaySystem_GeometrySetup.h"
#include "engine/VisualSystem/kVisualSystem_Geometry.h"
#include "game/ClothSystem/aClothSystem_Archetypes.h"
#include "game/ClothSystem/aClothSystem_Cloth.h"

using namespace proptest;

namespace
{
// Describes a cloth type as text, one declaration per item, and checks what the type makes of it:
// either the geometry setup it holds or the error it gives. A test swaps or drops single
// declarations through declare(), then starts the level or asks for the type's error alone. Loops
// over several descriptions restart the world after each round, because every round declares the
// same type and the same sheet again. The largest grid is built directly from the static builder,
// without a level.
const char* const CLOTH_ITEMS[] = {"string baseTextureFilename = \"FLAG.TGA\";",
                                   "string normalTextureFilename = \"FLAGN.TGA\";",
                                   "vector dimensions = (2, 5, 3);",
                                   "float mass = 1.0;",
                                   "int rows = 3;",
                                   "int columns = 4;",
                                   "float alpha = 0.5;"};

class ClothTest : public PropFixture
{
protected:
    void SetUp() override
    {
        PropFixture::SetUp();
        registerFactory_aClothArchetype();
    }
    // The "Flag" type with the replaced items, one sheet "F" placed.
    void declare(const std::map<std::string, std::string>& replace = {})
    {
        std::string text = objtest::ddfText("aCloth");
        // A replacement is looked up by item name; items not named in the map keep their line from
        // the table, and an empty replacement leaves the item out.
        for (const char* d : CLOTH_ITEMS)
            text += avatartest::declarationWith(d, replace);
        setDDFs({{"Flag", text}});
        addRecord("Flag", "F", 1, kVectorF3(1.0f, 2.0f, 3.0f));
    }
    const kGeometrySetup& setupOf() const
    {
        // The setup belongs to the type and is reached through the placed sheet, so "F" must
        // exist: call this only after a start that created it.
        const auto* type =
            static_cast<const aClothArchetype*>(manager.getGameObject(kToken("F"))->getArchetype());
        return type->getGeometryElement()->getSetup();
    }
};

// The casts are needed because braces do not allow an int to narrow to 16 bits. A value above
// 65535 would wrap silently, so expected indices must stay within that.
kTriangleI3 tri(int a, int b, int c)
{
    return kTriangleI3{static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b),
                       static_cast<std::uint16_t>(c)};
}

TEST_F(ClothTest, AThreeByFourSheetInTheLevel)
{
    declare();
    ASSERT_EQ(startProps(), K_RESULT_SUCCEEDED) << initialiseError;
    auto* sheet = prop<aCloth>("F");
    ASSERT_NE(sheet, nullptr);
    const kGeometrySetup& setup = setupOf();
    // 3 rows x 4 columns. All the vertices start at the origin, so the dimensions (2, 5, 3) show
    // up in the radius and not here.
    ASSERT_EQ(setup.m_vertices.getCount(), 12);
    for (const kVectorF3& v : setup.m_vertices)
        EXPECT_EQ(v, kVectorF3(0.0f, 0.0f, 0.0f));
    // Row by row, c / (columns - 1) across and r / (rows - 1) down.
    const float third = 1.0f / 3.0f;
    // Vertex 6, for example, is row 1, column 2: u = 2 / 3 and v = 1 / 2.
    const kUVCoordF2 uv[12] = {{0, 0},    {third, 0},    {2 * third, 0},    {1, 0},
                               {0, 0.5f}, {third, 0.5f}, {2 * third, 0.5f}, {1, 0.5f},
                               {0, 1},    {third, 1},    {2 * third, 1},    {1, 1}};
    ASSERT_EQ(setup.m_textureCoords.getCount(), 12);
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_FLOAT_EQ(setup.m_textureCoords[i].u, uv[i].u) << i;
        EXPECT_FLOAT_EQ(setup.m_textureCoords[i].v, uv[i].v) << i;
    }
    // Two triangles per cell: (i, i + 4, i + 1) and (i + 4, i + 5, i + 1).
    const kTriangleI3 triangles[12] = {tri(0, 4, 1), tri(4, 5, 1),  tri(1, 5, 2),  tri(5, 6, 2),
                                       tri(2, 6, 3), tri(6, 7, 3),  tri(4, 8, 5),  tri(8, 9, 5),
                                       tri(5, 9, 6), tri(9, 10, 6), tri(6, 10, 7), tri(10, 11, 7)};
    // 2 x 3 cells with two triangles each. The last vertex of a row starts no cell, which is why
    // the list goes from i = 2 straight to i = 4.
    ASSERT_EQ(setup.m_triangles.getCount(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(setup.m_triangles[i], triangles[i]) << i;
    // The largest dimension is the radius; the sheet is dynamic and two-sided;
    // the rest keeps the description's defaults.
    EXPECT_FLOAT_EQ(setup.m_radius, 5.0f);
    EXPECT_TRUE(setup.m_dynamic);
    EXPECT_TRUE(setup.m_twoSided);
    EXPECT_FLOAT_EQ(setup.m_alpha, 0.5f);
    EXPECT_EQ(setup.m_baseTexture, kTokenPath("FLAG.TGA"));
    EXPECT_EQ(setup.m_normalTexture, kTokenPath("FLAGN.TGA"));
    EXPECT_EQ(setup.m_rings, 4);
    EXPECT_TRUE(setup.m_writeToZ);
    EXPECT_EQ(setup.m_srcBlend, 6);
    EXPECT_EQ(setup.m_destBlend, 7);
    // The sheet stands where it was placed and casts no shadow.
    kInstance* instance = sheet->getGeometryInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getTransform().getTranslate(), kVectorF3(1.0f, 2.0f, 3.0f));
    // One bit must be clear and the other set; the remaining properties are not checked.
    EXPECT_EQ(instance->getPropertyMask() & kInstance::PROPERTY_SHADOW_CASTER, 0u);
    EXPECT_NE(instance->getPropertyMask() & kInstance::PROPERTY_VISIBLE, 0u);
}

TEST_F(ClothTest, WithoutABaseTextureThereAreNoCoordinates)
{
    // The item is still present, only empty, so the type loads. Just the coordinates disappear;
    // the triangles do not depend on the texture.
    declare({{"baseTextureFilename", "string baseTextureFilename = \"\";"}});
    ASSERT_EQ(startProps(), K_RESULT_SUCCEEDED) << initialiseError;
    ASSERT_NE(prop<aCloth>("F"), nullptr);
    EXPECT_EQ(setupOf().m_textureCoords.getCount(), 0);
    EXPECT_EQ(setupOf().m_triangles.getCount(), 12);
}

TEST_F(ClothTest, ALevelWithoutPhysicsSilentlyHasNoSheet)
{
    declare();
    // Must be set before the start, since that is when the sheet would be created.
    propLevel.physics = false;
    // Leaving the sheet out does not count as a failed start, so the missing object and the zero
    // count are the only signs of it.
    EXPECT_EQ(startProps(), K_RESULT_SUCCEEDED) << initialiseError;
    EXPECT_EQ(manager.getGameObject(kToken("F")), nullptr);
    EXPECT_EQ(countOf("Flag"), 0);
}

TEST_F(ClothTest, GridsThatCannotBeBuiltAreRefusedNamingTheItem)
{
    // Indices run from 0 to 65535, so 256 x 256 = 65536 vertices just fit and 257 x 256 = 65792 do
    // not. The case 2 x 2147483647 guards the multiplication: the product is 4294967294, which in
    // 32 signed bits would wrap to -2 and slip under the limit. An empty error means that the type
    // loads.
    const struct
    {
        int rows, columns;
        const char* error;
    } cases[] = {
        {1, 4, "the item \"rows\" must be at least 2"},
        {0, 4, "the item \"rows\" must be at least 2"},
        {-3, 4, "the item \"rows\" must be at least 2"},
        {3, 1, "the item \"columns\" must be at least 2"},
        {257, 256, "the items \"rows\" x \"columns\" must give at most 65536 vertices"},
        {2, 2147483647, "the items \"rows\" x \"columns\" must give at most 65536 vertices"},
        {256, 256, ""},
        {2, 2, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.columns));
        declare({{"rows", "int rows = " + std::to_string(c.rows) + ";"},
                 {"columns", "int columns = " + std::to_string(c.columns) + ";"}});
        EXPECT_EQ(typeError("Flag"), c.error);
        restart();
    }
}

TEST_F(ClothTest, TheLastIndexOfTheLargestGridFitsSixteenBits)
{
    kGeometrySetup setup;
    aClothArchetype::buildGeometry(setup, kTokenPath(), kTokenPath(), kVectorF3(1, 1, 1), 256, 256, 1.0f);
    ASSERT_EQ(setup.m_vertices.getCount(), 65536);
    // 130050 triangles: the 16-bit limit holds for the vertex indices, not for the number of
    // triangles.
    ASSERT_EQ(setup.m_triangles.getCount(), 2 * 255 * 255);
    // The last cell starts at row 254, column 254: i = 254 x 256 + 254 = 65278. Its second
    // triangle is (i + 256, i + 257, i + 1), which uses the highest index, 65535.
    EXPECT_EQ(setup.m_triangles[setup.m_triangles.getCount() - 1], tri(65534, 65535, 65279));
}

TEST_F(ClothTest, EveryItemIsRequired)
{
    for (const char* d : CLOTH_ITEMS)
    {
        const std::string item = itemOf(d);
        SCOPED_TRACE(item);
        // First the item is missing altogether, then it is there with the wrong type. Both must
        // give the same error, so a bool is never converted to a number, vector or string.
        declare({{item, ""}});
        EXPECT_EQ(typeError("Flag"), archetypetest::itemError("Flag", "Could not get item: " + item));
        restart();
        declare({{item, "bool " + item + " = true;"}});
        EXPECT_EQ(typeError("Flag"), archetypetest::itemError("Flag", "Could not get item: " + item));
        restart();
    }
}
} // namespace
