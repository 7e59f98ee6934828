// Fuzz target: body data files read from arbitrary texts. The input is up to
// three files separated by 0xFF bytes, A.BDF, B.BDF and C.BDF, so that
// parents (and loops of parents) are reached; A.BDF is asked for. A read
// either gives a foundation whose primary part has a bone and a radius, or
// fails with a message; either way the cache holds only what succeeded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/CollisionSystem/kCollisionSystem.h"
#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/TextPakSystem/kTextPakSystem.h"
#include "game/BodySystem/aBodySystem.h"
#include "tests/fuzz/fuzz_SplitFiles.h"
#include "tests/support/aTestSupport_BodyPak.h"
#include "tests/support/kTestSupport_World.h"

namespace
{
kWorld* g_world = nullptr;

bool setUp()
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    worldsupport::registerWorldClasses();
    if (!kTextPakSystem::create(kString("kTextPakSystem"), heap) ||
        !kCollisionSystem::create(kString("kCollisionSystem"), heap) ||
        !aBodySystem::create(kString("aBodySystem"), heap))
        return false;
    g_world = new kWorld();
    g_world->initialise();
    g_world->addWorldComponent(new kCollisionComponent(*g_world));
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = setUp();
    if (!ready)
        std::abort();
    if (size > 16384)
        return 0;
    static const char* const NAMES[] = {"A.BDF", "B.BDF", "C.BDF"};
    std::vector<std::pair<std::string, std::string>> files;
    fuzzSplitFiles(data, size, 3,
                   [&](std::size_t index, const kString& text)
                   { files.emplace_back(NAMES[index], std::string(text.c_str())); });
    aBodySystem& bodies = *aBodySystem::get();
    if (!loadBodyFiles(bodies, files))
        return 0;
    kString error;
    const aBodyComponentFoundation* found =
        bodies.createBodyComponentFoundation(kTokenPath("A.BDF"), *g_world, kObjectMask(1), 1.0f, error);
    if (!found)
    {
        if (error.isEmpty() || bodies.getCachedCount() != 0)
            std::abort();
        return 0;
    }
    const std::int32_t primary = found->getPrimaryBodyPartIndex();
    if (primary < 0 || found->parts[primary].bone == aBodyPartFoundation::UNINITIALISED_STRING ||
        !(found->parts[primary].radius > 0.0f) || bodies.getCachedCount() != 1)
        std::abort();
    bodies.releaseBodyComponentFoundation(*found);
    g_world->flushSceneDatabase();
    if (bodies.getCachedCount() != 0)
        std::abort();
    return 0;
}
