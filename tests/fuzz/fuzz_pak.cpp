// Fuzz target: mounting an archive from arbitrary bytes, then reading every
// entry it accepted. A mount either fails with a message or yields entries
// whose data lies inside the archive.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/FileSystem/kFileSystem.h"
#include "engine/FileSystem/kFileSystem_PAK.h"
#include "platform/Disc/plDisc_Drive.h"
#include "platform/Disc/plDisc_Sim.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    static const bool ready = kFileSystem::create(kString("kFileSystem"), heap);
    if (!ready)
        return 0;
    pl::discAddFile("MAIN.PAK", data, size);
    auto* pak = new (heap) kFileSystemPAK();
    if (!pak)
        return 0;
    if (pak->initialise(kString("MAIN.PAK")))
    {
        if (!pak->getError().isEmpty())
            std::abort();
        unsigned char buffer[512];
        const std::uint32_t count = pak->getEntryCount();
        for (std::uint32_t i = 0; i < count && i < 64; ++i)
        {
            kFileDirectoryFile* entry = pak->getEntry(i);
            const std::uint64_t end = std::uint64_t(entry->sector) * 2048 + entry->offset + entry->size;
            if (end > size)
                std::abort(); // mounted an entry whose data is not in the archive
            kFilePAK file;
            file.initialise(entry, pak);
            std::int64_t total = 0;
            for (std::int32_t n; (n = file.read(buffer, sizeof buffer)) > 0;)
                total += n;
            if (total != entry->size)
                std::abort();
        }
    }
    else if (pak->getError().isEmpty())
        std::abort(); // a refused archive always says why
    delete pak;
    return 0;
}
