// Entry point of the game. The application shell (main loop, engine systems)
// is not in place yet: the program starts on the engine's heaps and exits.
#include <cstdio>
#include <cstring>

#include "engine/MemorySystem/kMemorySystem.h"

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0)
        {
            std::puts("usage: quorvel [--data <folder>]");
            return 0;
        }
    kMemorySystem& memory = kMemorySystem::get();
    std::printf("Quorvel: engine memory ready (%zu bytes of console memory, default heap \"%s\").\n",
                memory.getTotalOSMemory(), memory.getDefaultHeap()->getName());
    std::puts("The application shell is not built yet; exiting.");
    return 0;
}
