/*
 * Holds a colour table in one owned array and sizes, copies, streams and compares it. Each
 * constructor first enters the palette in the shared list, and the destructor takes it out. Resize
 * is the one place that allocates the array, and its callers copy entries in only when it
 * succeeds. The renderer is asked after the entries have been filled in.
 */
#include "scenegraph/main/NiMain_Palette.h"

#include <cstring>

#include "scenegraph/main/NiMain_ObjectList.h"
#include "scenegraph/main/NiMain_Renderer.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/system/NiSystem_MemoryManager.h"

NiImplementRTTI(NiPalette, NiObject);

NiPalette* NiPalette::ms_pkHead = nullptr;
NiPalette* NiPalette::ms_pkTail = nullptr;
NiCriticalSection NiPalette::ms_kPaletteListCriticalSection;

NiPalette::NiPalette()
{
    // No renderer call here, since the table is still empty; LoadBinary makes it once the entries
    // are read.
    AddToList();
}

NiPalette::NiPalette(bool alpha, std::uint32_t count, const PaletteEntry* entries) : m_bAlpha(alpha)
{
    AddToList();
    if (Resize(count) && entries)
        std::memcpy(m_pkPalette, entries, count * sizeof(PaletteEntry));
    AskRenderer();
}

NiPalette::NiPalette(const NiPalette& other) : NiObject()
{
    AddToList();
    *this = other;
    AskRenderer();
}

NiPalette& NiPalette::operator=(const NiPalette& other)
{
    if (this == &other)
        return *this;
    // Only the alpha flag and the entries are taken over. The target keeps its own place in the
    // list, and its revision goes back to 1.
    m_bAlpha = other.m_bAlpha;
    if (Resize(other.m_uiEntries) && other.m_uiEntries)
        std::memcpy(m_pkPalette, other.m_pkPalette, other.m_uiEntries * sizeof(PaletteEntry));
    m_uiRevID = 1;
    return *this;
}

NiPalette::~NiPalette()
{
    deleteNDLArray(m_pkPalette);
    m_pkPalette = nullptr;
    NiObjectListRemove(ms_kPaletteListCriticalSection, ms_pkHead, ms_pkTail, this, &NiPalette::m_pkPrev,
                       &NiPalette::m_pkNext);
}

NiObject* NiPalette::CreateObject(const NiMemObject* owner)
{
    return new (owner) NiPalette();
}

void NiPalette::AddToList()
{
    NiObjectListAppend(ms_kPaletteListCriticalSection, ms_pkHead, ms_pkTail, this, &NiPalette::m_pkPrev,
                       &NiPalette::m_pkNext);
}

bool NiPalette::Resize(std::uint32_t count)
{
    if (count == m_uiEntries && (m_pkPalette || count == 0))
        return true;
    // The old array is freed before the new one is made, and its entries are not carried over. If
    // the allocation fails, the count becomes 0, so it still agrees with the null array.
    deleteNDLArray(m_pkPalette);
    m_pkPalette = count ? newNDLArray<PaletteEntry>(count, 32, this) : nullptr;
    m_uiEntries = m_pkPalette ? count : 0;
    return m_pkPalette || count == 0;
}

void NiPalette::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    std::uint32_t count = 0;
    stream.ReadBool(m_bAlpha);
    stream.Read(count);
    // The count comes from the stream, so it is checked before any memory is asked for.
    if (!stream.CheckCount(count, sizeof(PaletteEntry), "palette entries"))
        return;
    if (!Resize(count))
    {
        stream.SetOutOfMemory();
        return;
    }
    // An entry is four bytes, so 256 entries read 1024 bytes straight into the array.
    if (count)
        stream.ReadBytes(m_pkPalette, count * static_cast<unsigned int>(sizeof(PaletteEntry)));
    AskRenderer();
}

void NiPalette::AskRenderer()
{
    if (NiRenderer::ms_pkRenderer)
        NiRenderer::ms_pkRenderer->CreatePaletteRendererData(this);
}

void NiPalette::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    stream.WriteBool(m_bAlpha);
    stream.Write(m_uiEntries);
    if (m_uiEntries)
        stream.WriteBytes(m_pkPalette, m_uiEntries * static_cast<unsigned int>(sizeof(PaletteEntry)));
}

bool NiPalette::IsEqual(NiObject* other)
{
    if (!NiObject::IsEqual(other))
        return false;
    const auto* o = static_cast<const NiPalette*>(other);
    // The test for zero entries comes before memcmp because empty palettes have no array. The
    // revision and the list links do not count towards equality.
    return m_bAlpha == o->m_bAlpha && m_uiEntries == o->m_uiEntries &&
           (m_uiEntries == 0 ||
            std::memcmp(m_pkPalette, o->m_pkPalette, m_uiEntries * sizeof(PaletteEntry)) == 0);
}
