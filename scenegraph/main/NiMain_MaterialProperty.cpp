/*
 * Gives each material property its index, releases its renderer data on destruction, and supplies
 * the private load, save, copy and compare hooks that the befriended simple-property template can
 * reach.
 */
#include "scenegraph/main/NiMain_MaterialProperty.h"

#include "scenegraph/main/NiMain_Renderer.h"

NiImplementRTTI(NiMaterialProperty, NiProperty);

std::int32_t NiMaterialProperty::ms_iNextIndex = 1;
NiCriticalSection NiMaterialProperty::ms_kCritSec;

NiMaterialProperty::NiMaterialProperty()
{
    // The lock makes reading and advancing the counter one step; without it two threads building
    // materials could draw the same index.
    ms_kCritSec.Lock();
    m_iIndex = ms_iNextIndex++;
    ms_kCritSec.Unlock();
}

NiMaterialProperty::~NiMaterialProperty()
{
    NiRenderer::RemoveMaterial(this);
}

// Reads in the order SaveFields writes. Index and revision are not streamed, so a loaded material
// keeps the index its constructor drew.
void NiMaterialProperty::LoadFields(NiStream& stream)
{
    m_kAmb.LoadBinary(stream);
    m_kDiff.LoadBinary(stream);
    m_kSpec.LoadBinary(stream);
    m_kEmit.LoadBinary(stream);
    stream.Read(m_fShine);
    stream.Read(m_fAlpha);
}

void NiMaterialProperty::SaveFields(NiStream& stream) const
{
    m_kAmb.SaveBinary(stream);
    m_kDiff.SaveBinary(stream);
    m_kSpec.SaveBinary(stream);
    m_kEmit.SaveBinary(stream);
    stream.Write(m_fShine);
    stream.Write(m_fAlpha);
}

// The clone keeps its own index and revision.
void NiMaterialProperty::CopyFields(NiMaterialProperty& clone) const
{
    clone.m_kAmb = m_kAmb;
    clone.m_kDiff = m_kDiff;
    clone.m_kSpec = m_kSpec;
    clone.m_kEmit = m_kEmit;
    clone.m_fShine = m_fShine;
    clone.m_fAlpha = m_fAlpha;
}

// Floats are compared exactly; index and revision do not count.
bool NiMaterialProperty::EqualFields(const NiMaterialProperty& other) const
{
    return other.m_kAmb == m_kAmb && other.m_kDiff == m_kDiff && other.m_kSpec == m_kSpec &&
           other.m_kEmit == m_kEmit && other.m_fShine == m_fShine && other.m_fAlpha == m_fAlpha;
}
