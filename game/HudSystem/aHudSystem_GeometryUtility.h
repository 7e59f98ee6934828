#pragma once
// aGeometryUtility: flat procedural meshes for screen furniture (rectangles, bevelled rectangles, tiled
// grids, frames, drop shadows, a pointer triangle, a cross, a tick and a dashed arrow) appended to arrays the
// caller owns, and the hand-over of those arrays to renderer geometry data. Shapes lie in a plane of constant
// y (the depth): x runs to the right and z up. Nothing is checked: cell sizes must be positive and one
// geometry addresses at most 65,536 vertices.
#include <cstdint>

#include "engine/DisplaySystem/kDisplaySystem_GeometrySetup.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class kABCGeometryData;
class kABCTextureData;

class aGeometryUtility
{
public:
    struct tCornerBevelFlag
    {
        enum tEnum : std::int32_t
        {
            LEFT_TOP = 1,
            RIGHT_TOP = 2,
            LEFT_BOTTOM = 4,
            RIGHT_BOTTOM = 8,
            ALL = 15,
        };
    };

    using Vertices = ktArray<kVectorF3>;
    using Triangles = ktArray<kTriangleI3>;
    using UVs = ktArray<kUVCoordF2>;

    // The whole-array generators below (all but generateTriangle and generateGrid) scale every vertex of the
    // array and index their triangles from 0, so they are meant for empty arrays.
    static void generateRectangle(Vertices& v, Triangles& t, float xScale, float zScale, float left,
                                  float right, float top, float bottom, float depth, UVs* uvs);
    static void generateRectangleBevel(Vertices& v, Triangles& t, float xScale, float zScale, float left,
                                       float right, float top, float bottom, float bevel,
                                       tCornerBevelFlag::tEnum corners, float depth);
    // The scales are ignored: coordinates are taken as final.
    static void generateGrid(Vertices& v, Triangles& t, float xScale, float zScale, float left, float right,
                             float top, float bottom, float cellWidth, float cellHeight, std::int32_t repeat,
                             UVs* uvs);
    static void generateBorder(Vertices& v, Triangles& t, float xScale, float zScale, float left, float right,
                               float top, float bottom, float thickness, float depth);
    static void generateBorderBevel(Vertices& v, Triangles& t, float xScale, float zScale, float left,
                                    float right, float top, float bottom, float thickness, float bevel,
                                    float depth);
    static void generateShadow(Vertices& v, Triangles& t, float xScale, float zScale, float left, float right,
                               float top, float bottom, float drop, float offset, float depth);
    static void generateShadowBevel(Vertices& v, Triangles& t, float xScale, float zScale, float left,
                                    float right, float top, float bottom, float drop, float offset,
                                    float bevel, float depth);
    // Appends to whatever the arrays hold, scaling only its own three vertices.
    static void generateTriangle(Vertices& v, Triangles& t, float xScale, float zScale, float left,
                                 float right, float top, float bottom, float depth);
    static void generateCross(Vertices& v, Triangles& t, float xScale, float zScale, float left, float right,
                              float top, float bottom, float depth);
    static void generateTick(Vertices& v, Triangles& t, float xScale, float zScale, float left, float right,
                             float top, float bottom, float depth);
    // Points to the left, and its triangles wind the other way from every other shape's.
    static void generateArrow(Vertices& v, Triangles& t, float xScale, float zScale, float left, float right,
                              float top, float bottom, float depth);

    static void addQuad(Vertices& v, Triangles& t, const kVectorF3& a, const kVectorF3& b, const kVectorF3& c,
                        const kVectorF3& d);
    // z scale first, x scale second.
    static void scaleVertexs(Vertices& v, float zScale, float xScale);
    static void putGeometryData(const Vertices& v, const Triangles& t, kABCGeometryData& geometryData,
                                const kColour& emissive, float alpha, bool noDepthWrite,
                                kABCTextureData* baseTexture, UVs* uvs, const kColour* colours,
                                std::uint32_t colourCount);
};
