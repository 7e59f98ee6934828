#pragma once
// Hand-built records of the content classes (properties, geometry data and
// leaves) in the layout of a given file version, and loading or saving them
// through a stream.
#include <array>
#include <string>
#include <vector>

#include "NiMain_RenderTestObjects.h"
#include "NiTestSupport.h"
#include "platform/Disc/plDisc_Sim.h"
#include "scenegraph/main/NiMain_PixelData.h"
#include "stream/NiStream_Fixtures.h"

// The NiObject and NiObjectNET parts of a record that is no AV object:
// group (5.0.0.6 to 10.1.0.113), empty name (string 0 from 20.1.0.1), no
// extra data, no controller.
inline NifBytes NetPrefix(std::uint32_t version, bool big = false)
{
    NifBytes r(big);
    if (version >= NiStream::GetVersion(5, 0, 0, 6) && version <= NiStream::GetVersion(10, 1, 0, 113))
        r.U32(0);
    if (version >= NiStream::GetVersion(20, 1, 0, 1))
        r.U32(0);
    else
        r.Str("");
    if (version >= NiStream::GetVersion(5, 0, 0, 11))
        r.U32(0);
    else
        r.U32(NiStream::NULL_LINKID);
    r.U32(NiStream::NULL_LINKID);
    return r;
}

// A property's prefix: the NET part and, before 10.0.1.2, the base part's
// flags word.
inline NifBytes PropertyPrefix(std::uint32_t version, std::uint16_t oldFlags = 0, bool big = false)
{
    NifBytes r = NetPrefix(version, big);
    if (version < NiStream::GetVersion(10, 0, 1, 2))
        r.U16(oldFlags);
    return r;
}

// A pixel data record of the version with the given level rows (width,
// height, offset), face size and pixel bytes; the palette link is given.
inline NifBytes PixelDataRecord(std::uint32_t version, const NiPixelFormat& format, std::uint32_t paletteLink,
                                std::vector<std::array<std::uint32_t, 3>> levels, std::uint32_t faceSize,
                                std::uint32_t faces, std::uint32_t pixelBytes)
{
    NifBytes r;
    if (version <= NiStream::GetVersion(10, 1, 0, 113))
        r.U32(0);
    r.U32(format.GetFormat()).U8(format.GetBitsPerPixel()).U32(0xFFFFFFFF).U32(0).U8(1).U32(0);
    if (version == NiStream::GetKestruneVersion())
        r.U32(0);
    for (unsigned i = 0; i < 4; ++i)
    {
        const auto& c = format.GetComponent(i);
        r.U32(c.m_eComponent).U32(c.m_eRepresentation).U8(c.m_ucBPC).U8(c.m_bSigned ? 1 : 0);
    }
    r.U32(paletteLink).U32(static_cast<std::uint32_t>(levels.size())).U32(format.GetBitsPerPixel() / 8);
    for (const auto& l : levels)
        r.U32(l[0]).U32(l[1]).U32(l[2]);
    r.U32(faceSize);
    if (version >= NiStream::GetVersion(10, 3, 0, 6))
        r.U32(faces);
    for (std::uint32_t i = 0; i < pixelBytes; ++i)
        r.U8(static_cast<std::uint8_t>(i));
    return r;
}

inline std::string VersionText(std::uint32_t v)
{
    return std::to_string(v >> 24) + "." + std::to_string((v >> 16) & 0xFF) + "." +
           std::to_string((v >> 8) & 0xFF) + "." + std::to_string(v & 0xFF);
}

// A file of the version holding the objects (class name and record each);
// the first is the top-level object.
struct ContentFile
{
    std::uint32_t version;
    std::vector<std::pair<std::string, NifBytes>> objects;
    std::vector<std::string> strings = {""};
    std::vector<std::uint32_t> groups = {};

    std::vector<char> Build() const
    {
        HandFile f;
        f.version = version;
        f.headerLine = (version == NiStream::GetVersion(20, 2, 1, 7) ? "SceneGraph" : "Scene") +
                       std::string(" File Format, Version ") + VersionText(version);
        for (const auto& [name, record] : objects)
        {
            std::uint16_t index = 0;
            while (index < f.classes.size() && f.classes[index] != name)
                ++index;
            if (index == f.classes.size())
                f.classes.push_back(name);
            f.objects.push_back({index, record});
        }
        if (version >= NiStream::GetVersion(20, 1, 0, 1))
            f.strings = strings;
        f.groups = groups;
        f.topLevel = {0};
        return f.Build();
    }
};

// The top-level object of the file; null (with the stream's message
// reported) when the load fails.
inline NiObjectPtr LoadContent(const ContentFile& file)
{
    NiStream stream;
    if (!LoadBytes(stream, file.Build()))
    {
        ADD_FAILURE() << "load failed: " << stream.GetLastErrorMessage();
        return nullptr;
    }
    return stream.GetTopLevelObjectCount() ? stream.GetTopLevelObjectAt(0) : nullptr;
}

// Saves the object and loads it back.
inline NiObjectPtr RoundTrip(NiObject* object)
{
    std::vector<char> bytes = SaveToBytes(object);
    NiStream stream;
    if (!LoadBytes(stream, bytes))
    {
        ADD_FAILURE() << "reload failed: " << stream.GetLastErrorMessage();
        return nullptr;
    }
    return stream.GetTopLevelObjectAt(0);
}

// The bytes a property's record holds after its NET part, as saved.
inline std::vector<std::uint8_t> SavedTail(NiObject* object, std::size_t tailBytes)
{
    std::vector<char> bytes = SaveToBytes(object);
    // The record is the last object before the top-level list (count, one id).
    const std::size_t end = bytes.size() - 8;
    return std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(end - tailBytes),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(end));
}

// The scene graph started with an empty simulated disc, emptied again at
// the end.
class NiDiscStartup : public NiStartup
{
protected:
    void SetUp() override
    {
        NiStartup::SetUp();
        pl::discRemoveAllFiles();
    }
    void TearDown() override
    {
        pl::discRemoveAllFiles();
        NiStartup::TearDown();
    }
};
