// Fuzz target: the display renderer's asset loads from arbitrary bytes, the
// way the asset system hands NIF buffers over: the same bytes as geometry
// data, model data and texture data. A load either fails with nothing kept or gives
// renderer data that is destroyed again; loaded geometry data is locked
// (which static data refuses); loaded model data is placed as a model,
// grouped and updated with bone lists shorter than its pieces need.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_NDLRenderer.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/MemorySystem/kMemorySystem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool made = kRenderer::create(*kMemorySystem::get().getDefaultHeap());
    if (!made || size > (1u << 20))
        return 0;
    kABCRenderer& r = *kRenderer::get();
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    // A copy of exactly the input's size keeps reads past the end visible.
    std::vector<char> bytes(data, data + size);
    if (kABCGeometryData* g = r.createGeometryData(bytes.data(), bytes.size(), kTokenPath("fuzz"), heap))
    {
        if (g->updateLock())
            __builtin_trap();
        r.destroyGeometryData(g);
    }
    if (kABCModelData* md = r.createModelData(bytes.data(), bytes.size(), kTokenPath("fuzz"), heap))
    {
        if (kABCModel* m = r.createModel(*md, heap))
        {
            ktArray<unsigned long> group;
            group.add(0);
            group.add(static_cast<unsigned long>(m->getGeometryCount()));
            m->registerGroup(group);
            ktArray<kTransform> bones;
            bones.add(kTransform());
            const unsigned char some[] = {0, 3};
            m->update(kTransform(), bones, some, sizeof(some), some, 1);
            r.destroyModel(m);
        }
        r.destroyModelData(md);
    }
    if (kABCTextureData* t = r.createTextureData(bytes.data(), bytes.size(), kTokenPath("fuzz"), heap))
        r.destroyTextureData(t);
    return 0;
}
