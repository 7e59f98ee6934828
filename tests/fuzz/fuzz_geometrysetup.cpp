// Fuzz target: reading a geometry-setup record, the description of
// procedural geometry that level and world files store. The first byte
// picks the archive form ('T': text, anything else: binary); the rest is an
// archive holding one record under "Setup". A read either fails with a
// message or yields a setup whose arrays can be walked through a geometry
// description and written out again, and that the renderer builds into
// geometry data as a world's geometry element does when it is drawn.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/DisplaySystem/kDisplaySystem_GeometrySetup.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLRenderer.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool rendererMade = kRenderer::create(*kMemorySystem::get().getDefaultHeap());
    if (!rendererMade)
        std::abort();
    if (size < 1 || size > (1u << 20))
        return 0;
    const kScribe::keScribeMode mode = data[0] == 'T' ? kScribe::TEXT_READ : kScribe::BINARY_READ;
    kGeometrySetup setup;
    {
        kScribe reader(static_cast<std::int32_t>(size - 1), data + 1, mode);
        reader.transcribe("Setup", setup);
        reader.close();
        if (reader.failed())
        {
            if (reader.getErrorMessages().isEmpty())
            {
                std::fprintf(stderr, "a failed read gave no message\n");
                std::abort();
            }
            return 0;
        }
    }
    const kGeometryDataDesc desc(setup);
    float sum = 0.0f;
    for (unsigned long i = 0; i < desc.vertexCount; ++i)
        sum += desc.vertices[i].x;
    for (unsigned long i = 0; i < desc.triangleCount; ++i)
        sum += static_cast<float>(desc.triangles[i].index1 + desc.triangles[i].index3);
    for (unsigned long i = 0; i < desc.uvCount; ++i)
        sum += desc.uvs[i].u;
    kABCRenderer& renderer = *kRenderer::get();
    if (kABCGeometryData* geometry =
            renderer.createGeometryData(nullptr, 0, kTokenPath(), *kMemorySystem::get().getDefaultHeap()))
    {
        geometry->generate(desc);
        renderer.destroyGeometryData(geometry);
    }
    kScribe writer(kScribe::BINARY_WRITE);
    writer.transcribe("Setup", setup);
    writer.close();
    if (writer.failed() || sum == 12345.678f)
        std::abort();
    return 0;
}
