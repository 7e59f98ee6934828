#pragma once
// The GUI system's default font for discs of tests that start it: a glyph
// image ("UI/FONT.NIF", one grey pixel image of 64 x 32) and a template
// ("UI/FONT.XML") with the glyphs of 'A' and 'B'. The scene graph's static
// data must be set up (NiStaticDataManager::Init) to make the image;
// putOnPlainDisc sets it up and shuts it down again itself, for tests that
// start it later with the engine.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "scenegraph/main/NiMain_PixelData.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "platform/Disc/plDisc_Sim.h"
#include "scenegraph/system/NiSystem_Allocator.h"
#include "scenegraph/system/NiSystem_InitOptions.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"

namespace guifonttest
{

inline std::vector<std::uint8_t> image()
{
    NiPixelDataPtr pixels = new NiPixelData(64, 32, NiPixelFormat::RGBA32, 1);
    std::memset(pixels->GetPixels(), 0x40, pixels->GetFaceSize());
    NiStream stream;
    stream.InsertObject(pixels);
    char* buffer = nullptr;
    int size = 0;
    if (!stream.Save(buffer, size))
        return {};
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    _NiFree(buffer);
    return bytes;
}

inline std::vector<std::uint8_t> xml()
{
    const std::string text = "<Font>\n"
                             "  <Char Code=\"65\" X=\"0\" Y=\"0\" Width=\"16\" Height=\"16\" VPad=\"0\"/>\n"
                             "  <Char Code=\"66\" X=\"16\" Y=\"0\" Width=\"16\" Height=\"16\" VPad=\"0\"/>\n"
                             "</Font>\n";
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Both files as loose files of the simulated disc; false when the disc
// refuses them.
inline bool putOnPlainDisc()
{
    NiStandardAllocator allocator;
    NiInitOptions options{&allocator};
    NiStaticDataManager::Init(&options);
    const std::vector<std::uint8_t> picture = image();
    NiStaticDataManager::Shutdown();
    const std::vector<std::uint8_t> text = xml();
    return pl::discAddFile("UI/FONT.NIF", picture.data(), picture.size()) &&
           pl::discAddFile("UI/FONT.XML", text.data(), text.size());
}

} // namespace guifonttest
