/*
 * Builds the 3x3 matrix of a texture-coordinate transform from its parameters. The constructor
 * computes it at once, while setters and LoadBinary only mark it dirty until UpdateMatrix runs.
 * Comparison and streams use the parameters alone, since the matrix follows from them.
 */
#include "scenegraph/main/NiMain_TextureTransform.h"

#include <cmath>

#include "scenegraph/main/NiMain_Stream.h"

// Uses the default MAYA_TRANSFORM, so its matrix is not the identity: it flips v, taking 0.25 to
// 0.75.
const NiTextureTransform NiTextureTransform::IDENTITY;

NiTextureTransform::NiTextureTransform(const NiPoint2& translate, float rotation, const NiPoint2& scale,
                                       const NiPoint2& centre, TransformMethod method)
    : m_kTranslate(translate), m_fRotate(rotation), m_kScale(scale), m_kCenter(centre),
      m_kMatrix(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f), m_eMethod(method)
{
    UpdateMatrix();
}

void NiTextureTransform::UpdateMatrix() const
{
    const float s = static_cast<float>(std::sin(static_cast<double>(m_fRotate)));
    const float c = static_cast<float>(std::cos(static_cast<double>(m_fRotate)));
    const float tx = m_kTranslate.x, ty = m_kTranslate.y;
    const float sx = m_kScale.x, sy = m_kScale.y;
    const float cx = m_kCenter.x, cy = m_kCenter.y;
    switch (m_eMethod)
    {
    case MAYA_DEPRECATED_TRANSFORM:
        // Scales, translates, then rotates about the centre. The offset belongs in the third
        // column, for column vectors (u, v, 1).
        m_kMatrix = NiMatrix3(c * sx, -s * sy, cx + c * (tx - cx) - s * (ty - cy), s * sx, c * sy,
                              cy + s * (tx - cx) + c * (ty - cy), 0.0f, 0.0f, 1.0f);
        break;
    case MAX_TRANSFORM:
        // Scales last, about the centre, and subtracts the u translation: with scale 2, tx 0.25
        // and centre 0.5, u = 0.75 gives 0.5.
        m_kMatrix = NiMatrix3(c * sx, s * sx, cx + sx * (s * (ty - cy) - c * (tx + cx)), -s * sy, c * sy,
                              cy + sy * (s * (tx + cx) + c * (ty - cy)), 0.0f, 0.0f, 1.0f);
        break;
    case MAYA_TRANSFORM:
        // Scales and translates, replaces v by 1 - v, then rotates about the centre.
        m_kMatrix = NiMatrix3(c * sx, -s * sy, cx + c * (tx - cx) + s * (1.0f - ty - cy), -s * sx, -c * sy,
                              cy + s * (cx - tx) + c * (1.0f - ty - cy), 0.0f, 0.0f, 1.0f);
        break;
    }
    m_bMatrixDirty = false;
}

bool NiTextureTransform::operator!=(const NiTextureTransform& other) const
{
    return !(m_fRotate == other.m_fRotate && m_kTranslate == other.m_kTranslate &&
             m_kScale == other.m_kScale && m_eMethod == other.m_eMethod && m_kCenter == other.m_kCenter);
}

void NiTextureTransform::LoadBinary(NiStream& stream)
{
    m_kTranslate.LoadBinary(stream);
    m_kScale.LoadBinary(stream);
    stream.Read(m_fRotate);
    std::uint32_t method = 0;
    stream.Read(method);
    m_eMethod = TransformMethod(method);
    m_kCenter.LoadBinary(stream);
    m_bMatrixDirty = true;
}

void NiTextureTransform::SaveBinary(NiStream& stream) const
{
    m_kTranslate.SaveBinary(stream);
    m_kScale.SaveBinary(stream);
    stream.Write(m_fRotate);
    stream.Write(static_cast<std::uint32_t>(m_eMethod));
    m_kCenter.SaveBinary(stream);
}
