#pragma once
// A fuzz input read as a world file: the first byte picks the form ('T':
// text, anything else: binary), the rest is the archive. A failed load must
// say why (the process aborts otherwise) and yields null, as does an input
// that is empty or over a megabyte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"

inline kWorld* fuzzLoadWorld(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > (1u << 20))
        return nullptr;
    const kScribe::keScribeMode mode = data[0] == 'T' ? kScribe::TEXT_READ : kScribe::BINARY_READ;
    kScribe reader(static_cast<std::int32_t>(size - 1), data + 1, mode);
    kWorld* world = kWorldSystem::get()->loadWorld(reader);
    reader.close();
    if (!reader.failed())
        return world;
    if (reader.getErrorMessages().isEmpty())
    {
        std::fprintf(stderr, "a failed load gave no message\n");
        std::abort();
    }
    if (world)
        kWorldSystem::get()->releaseWorld(*world);
    return nullptr;
}
