#pragma once
// A texture-coordinate transform: translate, rotate and scale about a
// centre, and the 3x3 matrix they make. Three methods order the steps
// differently (the third also flips v, for tools whose v axis points the
// other way). After loading the matrix is out of date until UpdateMatrix.
#include <cstdint>

#include "scenegraph/main/NiMain_Matrix3.h"
#include "scenegraph/main/NiMain_Point2.h"
#include "scenegraph/system/NiSystem_MemoryManager.h"

class NiStream;

class NiTextureTransform : public NiMemObject
{
public:
    enum TransformMethod : std::uint32_t
    {
        MAYA_DEPRECATED_TRANSFORM = 0,
        MAX_TRANSFORM = 1,
        MAYA_TRANSFORM = 2,
    };

    NiTextureTransform(const NiPoint2& translate = NiPoint2(0.0f, 0.0f), float rotation = 0.0f,
                       const NiPoint2& scale = NiPoint2(1.0f, 1.0f),
                       const NiPoint2& centre = NiPoint2(0.5f, 0.5f),
                       TransformMethod method = MAYA_TRANSFORM);
    // A new transform from the parameters; its matrix is computed afresh.
    NiTextureTransform(const NiTextureTransform& other)
        : NiTextureTransform(other.m_kTranslate, other.m_fRotate, other.m_kScale, other.m_kCenter,
                             other.m_eMethod)
    {
    }
    NiTextureTransform& operator=(const NiTextureTransform&) = delete;

    const NiPoint2& GetTranslate() const { return m_kTranslate; }
    void SetTranslate(const NiPoint2& t) { m_kTranslate = t, m_bMatrixDirty = true; }
    float GetRotate() const { return m_fRotate; }
    void SetRotate(float r) { m_fRotate = r, m_bMatrixDirty = true; }
    const NiPoint2& GetScale() const { return m_kScale; }
    void SetScale(const NiPoint2& s) { m_kScale = s, m_bMatrixDirty = true; }
    const NiPoint2& GetCenter() const { return m_kCenter; }
    void SetCenter(const NiPoint2& c) { m_kCenter = c, m_bMatrixDirty = true; }
    TransformMethod GetTransformMethod() const { return m_eMethod; }
    void SetTransformMethod(TransformMethod m) { m_eMethod = m, m_bMatrixDirty = true; }
    bool IsMatrixDirty() const { return m_bMatrixDirty; }
    // The matrix as last computed; call UpdateMatrix first when dirty.
    const NiMatrix3& GetMatrix() const { return m_kMatrix; }

    // Recomputes the matrix (an unknown method keeps the old one) and marks
    // it current.
    void UpdateMatrix() const;

    bool operator!=(const NiTextureTransform& other) const;
    bool operator==(const NiTextureTransform& other) const { return !(*this != other); }

    // Marks the matrix out of date.
    void LoadBinary(NiStream& stream);
    void SaveBinary(NiStream& stream) const;

    static const NiTextureTransform IDENTITY;

private:
    NiPoint2 m_kTranslate;
    float m_fRotate;
    NiPoint2 m_kScale;
    NiPoint2 m_kCenter;
    mutable bool m_bMatrixDirty = true;
    mutable NiMatrix3 m_kMatrix;
    TransformMethod m_eMethod;
};
