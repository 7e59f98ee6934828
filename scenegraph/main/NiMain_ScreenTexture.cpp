/*
 * Holds a growing array of screen rectangles and a reference to one texturing property, and
 * carries both through saving, loading, comparison and cloning. Loading runs in two stages:
 * LoadBinary rebuilds the rectangles through AddRectangle and reads the property's link, and
 * LinkObject later turns that link into a pointer. The property is therefore not available between
 * the two.
 */
#include "scenegraph/main/NiMain_ScreenTexture.h"

#include "scenegraph/main/NiMain_Renderer.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/system/NiSystem_MemoryManager.h"

NiImplementRTTI(NiScreenTexture, NiObject);

// Colours are compared exactly, with no tolerance.
bool NiScreenTexture::ScreenRect::operator==(const ScreenRect& o) const
{
    return m_sPixTop == o.m_sPixTop && m_sPixLeft == o.m_sPixLeft && m_usPixWidth == o.m_usPixWidth &&
           m_usPixHeight == o.m_usPixHeight && m_usTexTop == o.m_usTexTop && m_usTexLeft == o.m_usTexLeft &&
           m_kColor.r == o.m_kColor.r && m_kColor.g == o.m_kColor.g && m_kColor.b == o.m_kColor.b &&
           m_kColor.a == o.m_kColor.a;
}

NiScreenTexture::~NiScreenTexture()
{
    // The renderer is told first, while the rectangles and the property still exist.
    NiRenderer::RemoveScreenTextureRendererData(this);
    m_spTexProp = nullptr;
    _NiFree(m_pkRects);
}

NiObject* NiScreenTexture::CreateObject(const NiMemObject* owner)
{
    return new (owner) NiScreenTexture();
}

bool NiScreenTexture::AddRectangle(const ScreenRect& given)
{
    // A copy: the rectangle may be one of this list's, which growing frees.
    const ScreenRect rect = given;
    if (m_uiCount == m_uiCapacity)
    {
        const std::uint32_t capacity = m_uiCapacity ? m_uiCapacity * 2 : 1;
        auto* rects = static_cast<ScreenRect*>(_NiMalloc(sizeof(ScreenRect) * capacity, 32, this));
        // On failure the old array and both counts are still intact, so the list stays usable.
        if (!rects)
            return false;
        for (std::uint32_t i = 0; i < m_uiCount; ++i)
            rects[i] = m_pkRects[i];
        // Freed only after the copy; a reference from GetScreenRect does not survive this.
        _NiFree(m_pkRects);
        m_pkRects = rects;
        m_uiCapacity = capacity;
    }
    m_pkRects[m_uiCount++] = rect;
    return true;
}

void NiScreenTexture::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    std::uint32_t count = 0;
    stream.Read(count);
    // Six 16-bit fields and four floats a rectangle.
    if (!stream.CheckCount(count, 28, "screen rectangles"))
        return;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        ScreenRect r;
        stream.Read(r.m_sPixTop);
        stream.Read(r.m_sPixLeft);
        stream.Read(r.m_usPixWidth);
        stream.Read(r.m_usPixHeight);
        stream.Read(r.m_usTexTop);
        stream.Read(r.m_usTexLeft);
        r.m_kColor.LoadBinary(stream);
        if (!AddRectangle(r))
        {
            stream.SetOutOfMemory();
            return;
        }
    }
    // The link follows the last rectangle in the record, so it is read here even though it is
    // resolved later.
    stream.ReadLinkID();
}

void NiScreenTexture::LinkObject(NiStream& stream)
{
    NiObject::LinkObject(stream);
    // A linked object of another type gives null, leaving the screen texture without a property.
    m_spTexProp = NiDynamicCast<NiTexturingProperty>(stream.GetObjectFromLinkID());
}

bool NiScreenTexture::RegisterStreamables(NiStream& stream)
{
    if (!NiObject::RegisterStreamables(stream))
        return false;
    // The property is registered along with this object, since SaveBinary writes a link to it.
    if (m_spTexProp)
        m_spTexProp->RegisterStreamables(stream);
    return true;
}

void NiScreenTexture::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    stream.Write(m_uiCount);
    for (std::uint32_t i = 0; i < m_uiCount; ++i)
    {
        const ScreenRect& r = m_pkRects[i];
        stream.Write(r.m_sPixTop);
        stream.Write(r.m_sPixLeft);
        stream.Write(r.m_usPixWidth);
        stream.Write(r.m_usPixHeight);
        stream.Write(r.m_usTexTop);
        stream.Write(r.m_usTexLeft);
        r.m_kColor.SaveBinary(stream);
    }
    stream.SaveLinkID(m_spTexProp);
}

bool NiScreenTexture::IsEqual(NiObject* other)
{
    if (!NiObject::IsEqual(other))
        return false;
    auto* o = static_cast<NiScreenTexture*>(other);
    if (m_uiCount != o->m_uiCount)
        return false;
    // Order matters: the same rectangles in another sequence are unequal.
    for (std::uint32_t i = 0; i < m_uiCount; ++i)
        if (!(m_pkRects[i] == o->m_pkRects[i]))
            return false;
    // Two missing properties are equal, one missing is not; past this point both can be
    // dereferenced.
    if (!m_spTexProp || !o->m_spTexProp)
        return !m_spTexProp && !o->m_spTexProp;
    return m_spTexProp->IsEqual(o->m_spTexProp);
}

void NiScreenTexture::CopyMembers(NiScreenTexture* clone, NiCloningProcess& process)
{
    NiObject::CopyMembers(clone, process);
    // The clone builds its own array, so later additions to either list do not affect the other.
    for (std::uint32_t i = 0; i < m_uiCount; ++i)
        clone->AddRectangle(m_pkRects[i]);
    // The property itself is shared with the clone, not duplicated, so a change to it shows in
    // both.
    clone->m_spTexProp = m_spTexProp;
}

NiObject* NiScreenTexture::CreateClone(NiCloningProcess& process)
{
    auto* clone = new (this) NiScreenTexture();
    if (clone)
        CopyMembers(clone, process);
    return clone;
}
