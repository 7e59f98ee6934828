// The scene-graph benchmarks' shared entry point: the library's static data
// is set up around the run, with the standard allocator.
#include <benchmark/benchmark.h>

#include "scenegraph/system/NiSystem_StaticDataManager.h"

int main(int argc, char** argv)
{
    NiStaticDataManager::Init(nullptr);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    NiStaticDataManager::Shutdown();
    return 0;
}
