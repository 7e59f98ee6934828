// Fuzz target: loading a scene file (NIF) from arbitrary bytes in memory,
// with the classes the scene graph registers itself. A load either ends in
// one of the stream's refusals with nothing kept, or yields objects that
// survive an update, a clone, a save and their release, leaving no object
// behind. Geometry data found at the top also has every triangle read and
// its normals computed, which index the arrays with what the file holds;
// pixel data found at the top is converted into several formats, for
// each platform, into mip chains, bump maps and planes, and its alpha
// scaled.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "scenegraph/main/NiMain_AVObject.h"
#include "scenegraph/main/NiMain_DevImageConverter.h"
#include "scenegraph/main/NiMain_MainSDM.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_TriBasedGeom.h"
#include "scenegraph/system/NiSystem_InitOptions.h"
#include "scenegraph/system/NiSystem_MemoryManager.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static NiInitOptions* options = []
    {
        auto* o = new NiInitOptions();
        NiStaticDataManager::Init(o);
        return o;
    }();
    (void)options;
    if (size > (1u << 20))
        return 0;
    const std::uint32_t before = NiRefObject::GetTotalObjectCount();
    {
        // The stream reads from a buffer it may not change; a copy of exactly
        // the input's size keeps reads past the end visible.
        std::vector<char> bytes(data, data + size);
        NiStream stream;
        if (!stream.Load(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size())))
        {
            const std::uint32_t code = stream.GetLastError();
            if (code < NiStream::NOT_NIF_FILE || code > NiStream::OUT_OF_MEMORY ||
                stream.GetTopLevelObjectCount() != 0)
                std::abort();
        }
        else
            for (unsigned int i = 0; i < stream.GetTopLevelObjectCount(); ++i)
            {
                NiObject* top = stream.GetTopLevelObjectAt(i);
                if (!top)
                    continue;
                if (auto* av = NiDynamicCast<NiAVObject>(top))
                {
                    av->Update(0.5f);
                    av->UpdateProperties();
                    av->UpdateEffects();
                }
                auto* geomData = NiDynamicCast<NiTriBasedGeomData>(top);
                if (auto* leaf = NiDynamicCast<NiGeometry>(top))
                    geomData = NiDynamicCast<NiTriBasedGeomData>(leaf->GetModelData());
                if (geomData)
                {
                    unsigned int sum = 0;
                    for (std::uint16_t t = 0; t < geomData->GetActiveTriangleCount(); ++t)
                    {
                        std::uint16_t a = 0, b = 0, c = 0;
                        geomData->GetTriangleIndices(t, a, b, c);
                        sum += a + b + c;
                    }
                    geomData->CalculateNormals();
                    if (sum == 0xFFFFFFFFu)
                        std::abort();  // keeps the reads
                }
                if (auto* pixels = NiDynamicCast<NiPixelData>(top))
                {
                    // Pixels are expanded and converted by what the file
                    // says of their levels, faces and palette.
                    NiDevImageConverter converter;
                    const NiPixelFormat* targets[] = {&NiPixelFormat::RGBA32, &NiPixelFormat::RGB24,
                                                      &NiPixelFormat::BGR565, &NiPixelFormat::BGRA4443,
                                                      &NiPixelFormat::PALA8, &NiPixelFormat::BUMPLUMA32};
                    for (const NiPixelFormat* target : targets)
                        if (converter.CanConvertPixelData(pixels->GetPixelFormat(), *target))
                            NiPixelDataPtr converted = converter.ConvertPixelData(*pixels, *target, nullptr, false);
                    // Chains, bump maps, planes and platform choices read
                    // the levels as the file gives them.
                    NiPixelDataPtr chain = converter.GenerateMipmapLevels(pixels, nullptr);
                    NiPixelDataPtr bump = converter.GenerateBumpMap(*pixels, NiPixelFormat::BUMPLUMA32);
                    NiPixelDataPtr planes = converter.ConvertForPS2ThreePass(pixels, 127.0f);
                    NiTexture::FormatPrefs prefs;
                    for (std::int32_t platform = 0; platform <= NiDevImageConverter::DX9; ++platform)
                        for (std::uint32_t layout = 0; layout <= 6; ++layout)
                        {
                            prefs.m_ePixelLayout = layout;
                            NiPixelDataPtr chosen = converter.ConvertForPlatform(
                                static_cast<NiDevImageConverter::Platform>(platform), prefs, pixels,
                                pixels->GetPixelFormat());
                        }
                    converter.ScalePixelDataAlpha(pixels, 100.0f);
                }
                NiObjectPtr clone = top->Clone();
                NiStream saver;
                saver.InsertObject(top);
                char* saved = nullptr;
                int savedSize = 0;
                if (saver.Save(saved, savedSize))
                    _NiFree(saved);
            }
    }
    if (NiRefObject::GetTotalObjectCount() != before)
        std::abort(); // a loaded graph left objects behind
    return 0;
}
