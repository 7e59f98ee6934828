// The scene-graph benchmarks' shared entry point: the library's static data
// is set up around the run, with the standard allocator, which here also
// serves physical memory (texture blocks) from the same heap.
#include <benchmark/benchmark.h>

#include "scenegraph/system/NiSystem_Allocator.h"
#include "scenegraph/system/NiSystem_InitOptions.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"

namespace
{

class BenchAllocator : public NiStandardAllocator
{
public:
    void* PhysicalAlloc(std::size_t size, unsigned int, unsigned int alignment, unsigned int,
                        const NiMemObject* owner, const char* file, int line) override
    {
        return Allocate(size, alignment, owner, file, line);
    }
    void PhysicalFree(void* block) override { Deallocate(block); }
};

} // namespace

int main(int argc, char** argv)
{
    BenchAllocator allocator;
    NiInitOptions options(&allocator);
    NiStaticDataManager::Init(&options);
    benchmark::Initialize(&argc, argv);
    // The scene graph is shut down on every way out: its static data left
    // behind was released after the allocator it came from, at exit.
    const bool refused = benchmark::ReportUnrecognizedArguments(argc, argv);
    if (!refused)
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    NiStaticDataManager::Shutdown();
    return refused ? 1 : 0;
}
