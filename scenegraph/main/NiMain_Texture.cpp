#include "scenegraph/main/NiMain_Texture.h"

NiImplementRTTI(NiTexture, NiObjectNET);
constinit const NiRTTI NiTexture::RendererData::ms_RTTI("NiTexture::RendererData", &NiObject::ms_RTTI);

NiTexture* NiTexture::ms_pkHead = nullptr;
NiTexture* NiTexture::ms_pkTail = nullptr;
NiCriticalSection NiTexture::ms_kTextureListCriticalSection;
bool NiTexture::ms_bMipmapByDefault = false;

NiTexture::NiTexture()
{
    NiCriticalSectionGuard guard(ms_kTextureListCriticalSection);
    m_pkPrev = ms_pkTail;
    if (ms_pkTail)
        ms_pkTail->m_pkNext = this;
    else
        ms_pkHead = this;
    ms_pkTail = this;
}

NiTexture::~NiTexture()
{
    delete m_pkRendererData;
    m_pkRendererData = nullptr;
    NiCriticalSectionGuard guard(ms_kTextureListCriticalSection);
    if (ms_pkHead == this)
        ms_pkHead = m_pkNext;
    if (ms_pkTail == this)
        ms_pkTail = m_pkPrev;
    if (m_pkPrev)
        m_pkPrev->m_pkNext = m_pkNext;
    if (m_pkNext)
        m_pkNext->m_pkPrev = m_pkPrev;
    m_pkPrev = m_pkNext = nullptr;
}

void NiTexture::SetRendererData(RendererData* data)
{
    if (data == m_pkRendererData)
        return;
    delete m_pkRendererData;
    m_pkRendererData = data;
}
