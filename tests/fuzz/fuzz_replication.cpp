// Fuzz target: animation element replication messages. The input is read
// back into a seed (kind, id, system name, template path or data, default
// animation), which must fail cleanly on any cut or damage.
#include <cstddef>
#include <cstdint>

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/NetworkSystem/kNetworkSystem_Sink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 16))
        return 0;
    kSink sink(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size));
    kAnimationElementSeed seed;
    if (seed.read(sink) && seed.m_template.getPath().isEmpty() && !seed.m_template.getData())
        __builtin_trap(); // an in-memory template always comes with its data
    return 0;
}
