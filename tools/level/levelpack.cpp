// levelpack: writes the demo disc's level: a level file holding the level's
// world (see levelworld.h) and a record manager with the level's game objects
// (levelrecords.cpp), the world's geometry files in a folder named after the
// level beside it (LEVELS/DEMO.TBW: LEVELS/DEMO/), and optionally a sky world
// file. With --gallery it writes a gallery level instead, with its own
// objects (LEVELS/G1TEX.TBW for "g1tex", see gallery_g1tex.h, with the
// demo level's objects; LEVELS/G2LIGHT.TBW for "g2light", see gallery_light.h;
// LEVELS/G3ANIM.TBW for "g3anim", see gallery_g3anim.h; LEVELS/G4TOWN.TBW
// for "g4town", see gallery_town.h; the systems' galleries "g5arms" to
// "g12cams", see gallery_arms.h, gallery_props.h, gallery_foes.h,
// gallery_boss.h, gallery_paths.h, gallery_ride.h, gallery_duel.h and
// gallery_cams.h; "g13story" and "g14tutor", see gallery_story.h and
// gallery_tutor.h; "g15ruko", "g16plimm" and "g17hulvk", see gallery_ruko.h,
// gallery_plimm.h and gallery_hulvak.h; the developer disc's XDEV/PROFILE.TBW for "devprofile",
// see devprofile.h; the battle arena, ZLEVELS/ARENA.TBW, for "arena": the demo
// level with camera rows of its own, see levelrecords.h). With --hud it writes the HUD world an
// act's HUD loads (WORLDS/HUD.TBR, see hudworld.h). With --worldui it writes
// the town gallery's world UI (WORLDS/MDFUI/LEVELS/G4TOWN.TBR, see worldui_town.h).
//
//   levelpack <level file> [<sky world file>]
//   levelpack --gallery <name> <level file>
//   levelpack --hud <HUD file>
//   levelpack --worldui <world UI file>
//
// The extension chooses the form, as the game's reader does: "TBR" and "TBW"
// are binary archives, anything else text. The files are written with the
// engine's own archive writer, so they always match its reader.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/AnimationSystem/kAnimationSystem.h"
#include "engine/Application/kApplication_RegisterClasses.h"
#include "engine/CollisionSystem/kCollisionSystem.h"
#include "engine/LightSystem/kLightSystem.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/VisualSystem/kVisualSystem.h"
#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/BrevindoSystems/kBrevindoSystems_BrevindoSystems.h"
#include "framework/GameLevelSystem/kGameLevelSystem_GameLevel.h"
#include "framework/RecordSystem/kRecordSystem_GameLevelRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "scenegraph/system/NiSystem_Allocator.h"
#include "scenegraph/system/NiSystem_InitOptions.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"
#include "tools/common/archivefile.h"
#include "tools/level/gallery_g3anim.h"
#include "tools/level/gallery_light.h"
#include "tools/level/gallery_g1tex.h"
#include "tools/level/hudworld.h"
#include "tools/level/worldui_town.h"
#include "tools/level/devprofile.h"
#include "tools/level/gallery_town.h"
#include "tools/level/gallery_arms.h"
#include "tools/level/gallery_props.h"
#include "tools/level/gallery_foes.h"
#include "tools/level/gallery_boss.h"
#include "tools/level/gallery_paths.h"
#include "tools/level/gallery_ride.h"
#include "tools/level/gallery_duel.h"
#include "tools/level/gallery_cams.h"
#include "tools/level/gallery_story.h"
#include "tools/level/gallery_tutor.h"
#include "tools/level/gallery_ruko.h"
#include "tools/level/gallery_plimm.h"
#include "tools/level/gallery_hulvak.h"
#include "tools/level/levelworld.h"
#include "tools/level/levelrecords.h"

namespace
{
// What a level file holds: its geometry files, its world's elements and
// its game objects.
struct tLevelWorld
{
    bool (*writeGeometry)(const std::string& folder, std::string& error);
    bool (*buildWorld)(kWorld& world, std::string& error);
    bool (*addObjects)(kRecordManager& records, kABCHeap& heap, std::string& error);
};
const tLevelWorld DEMO_WORLD = {&levelworld::writeGeometry, &levelworld::buildWorld,
                                &levelrecords::addDemoLevelObjects};
// A gallery that stands in the demo level writes no geometry: the demo
// level's files are on the disc already.
bool inTheDemoLevel(const std::string&, std::string&)
{
    return true;
}
// The galleries, by the name --gallery takes.
struct tGallery
{
    const char* name;
    tLevelWorld world;
};
const tGallery GALLERIES[] = {
    {"g1tex", {&galleryg1tex::writeGeometry, &galleryg1tex::buildWorld, &galleryg1tex::addObjects}},
    {"g3anim", {&inTheDemoLevel, &galleryg3anim::buildWorld, &galleryg3anim::addObjects}},
    {"g2light", {&gallerylight::writeGeometry, &gallerylight::buildWorld, &gallerylight::addObjects}},
    {"g4town", {&inTheDemoLevel, &levelworld::buildWorld, &gallerytown::addObjects}},
    {"g5arms", {&inTheDemoLevel, &levelworld::buildWorld, &galleryarms::addObjects}},
    {"g6props", {&inTheDemoLevel, &levelworld::buildWorld, &galleryprops::addObjects}},
    {"g7foes", {&inTheDemoLevel, &levelworld::buildWorld, &galleryfoes::addObjects}},
    {"g8boss", {&inTheDemoLevel, &levelworld::buildWorld, &galleryboss::addObjects}},
    {"g9paths", {&inTheDemoLevel, &gallerypaths::buildWorld, &gallerypaths::addObjects}},
    {"g10ride", {&inTheDemoLevel, &galleryride::buildWorld, &galleryride::addObjects}},
    {"g11duel", {&inTheDemoLevel, &galleryduel::buildWorld, &galleryduel::addObjects}},
    {"g12cams", {&inTheDemoLevel, &levelworld::buildWorld, &gallerycams::addObjects}},
    {"g13story", {&inTheDemoLevel, &levelworld::buildWorld, &gallerystory::addObjects}},
    {"g14tutor", {&inTheDemoLevel, &levelworld::buildWorld, &gallerytutor::addObjects}},
    {"g15ruko", {&inTheDemoLevel, &levelworld::buildWorld, &galleryruko::addObjects}},
    {"g16plimm", {&inTheDemoLevel, &levelworld::buildWorld, &galleryplimm::addObjects}},
    {"g17hulvk", {&inTheDemoLevel, &levelworld::buildWorld, &galleryhulvak::addObjects}},
    {"devprofile", {&inTheDemoLevel, &devprofile::buildWorld, &devprofile::addObjects}},
    // Not a gallery: the battle arena, the demo level with its own cameras.
    {"arena", {&inTheDemoLevel, &levelworld::buildWorld, &levelrecords::addArenaObjects}},
};
const tLevelWorld HUD_WORLD = {&hudworld::writeGeometry, &hudworld::buildWorld, &hudworld::addObjects};
// The world UI's glyphs are written by objectmeshes.
const tLevelWorld WORLD_UI = {&inTheDemoLevel, &worlduitown::buildWorld, &worlduitown::addObjects};

// The form follows the file's extension. Only the file's own name is made a
// token path: a host folder's name may hold dots, which a token path reads
// as an extension.
kScribe::keScribeMode modeFor(const char* file)
{
    const kTokenPath name(std::filesystem::path(file).filename().string().c_str());
    return kGameLevel::isBinary(name) ? kScribe::BINARY_WRITE : kScribe::TEXT_WRITE;
}

// The level's geometry goes into the folder named after the level file.
bool writeGeometry(const tLevelWorld& content, const char* levelFile)
{
    std::filesystem::path folder(levelFile);
    folder.replace_extension();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::string error;
    if (!content.writeGeometry(folder.string(), error))
    {
        std::fprintf(stderr, "levelpack: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool writeLevel(const tLevelWorld& content, const char* file, kABCHeap& heap)
{
    kGameLevelRecord level;
    kWorld* world = new (heap) kWorld();
    if (!world || !kWorldSystem::get()->addWorld(world))
        return false;
    level.setWorld(world);
    std::string error;
    if (!content.buildWorld(*world, error))
    {
        std::fprintf(stderr, "levelpack: %s\n", error.c_str());
        return false;
    }
    kRecordManager* records = new (heap) kRecordManager();
    level.setRecordManager(records);
    std::string why;
    if (!records || !content.addObjects(*records, heap, why))
    {
        std::fprintf(stderr, "levelpack: %s\n", records ? why.c_str() : "out of memory");
        return false;
    }
    kScribe scribe(kTokenPath(), modeFor(file), false);
    if (!scribe.failed())
        scribe.transcribe("GameLevelRecord", level);
    return toolarchive::write(scribe, file, "levelpack");
}

bool writeSky(const char* file)
{
    kWorld sky;
    kScribe scribe(kTokenPath(), modeFor(file));
    if (!kWorldSystem::get()->saveWorld(sky, scribe) && !scribe.failed())
        scribe.flagFailure("cannot write the sky");
    return toolarchive::write(scribe, file, "levelpack");
}
} // namespace

int main(int argc, char** argv)
{
    const tLevelWorld* content = &DEMO_WORLD;
    if (argc == 4 && std::string(argv[1]) == "--gallery")
    {
        content = nullptr;
        for (const tGallery& gallery : GALLERIES)
            if (std::string(argv[2]) == gallery.name)
                content = &gallery.world;
        argv += 2;
        argc -= 2;
    }
    else if (argc == 3 && (std::string(argv[1]) == "--hud" || std::string(argv[1]) == "--worldui"))
    {
        content = std::string(argv[1]) == "--hud" ? &HUD_WORLD : &WORLD_UI;
        ++argv;
        --argc;
    }
    if (!content || argc < 2 || argc > 3)
    {
        std::fprintf(stderr,
                     "usage: levelpack <level file> [<sky world file>]\n"
                     "       levelpack --gallery g1tex|g2light|g3anim|g4town|g5arms|g6props|g7foes|g8boss|\n"
                     "                           g9paths|g10ride|g11duel|g12cams|g13story|g14tutor|\n"
                     "                           g15ruko|g16plimm|g17hulvk|\n"
                     "                           devprofile|arena <level file>\n"
                     "       levelpack --hud <HUD file>\n"
                     "       levelpack --worldui <world UI file>\n");
        return 2;
    }
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    registerTessanClasses();
    registerBrevindoClasses();
    // The collision masks stored in the world have the bits the game gives them.
    registerBrevindoObjectMasks();
    NiStandardAllocator allocator;
    NiInitOptions options{&allocator};
    NiStaticDataManager::Init(&options);
    bool ok = kWorldSystem::create("kWorldSystem", heap) &&
              kCollisionSystem::create(kString("kCollisionSystem"), heap) &&
              kLightSystem::create(kString("kLightSystem"), heap) &&
              kVisualSystem::create(kString("kVisualSystem"), heap) &&
              kAnimationSystem::create(kString("kAnimationSystem"), heap);
    if (ok)
    {
        kWorldSystem& worlds = *kWorldSystem::get();
        worlds.registerWorldableSystem(*kCollisionSystem::get());
        worlds.registerWorldableSystem(*kLightSystem::get());
        worlds.registerWorldableSystem(*kVisualSystem::get());
        // Not a worldable system of every level: a level that wants animated
        // things in its world file gives its world the component itself.
        ok = writeGeometry(*content, argv[1]) && writeLevel(*content, argv[1], heap) &&
             (argc < 3 || writeSky(argv[2]));
        worlds.releaseAllWorlds();
    }
    kAnimationSystem::destroy();
    kVisualSystem::destroy();
    kLightSystem::destroy();
    kCollisionSystem::destroy();
    kWorldSystem::destroy();
    NiStaticDataManager::Shutdown();
    return ok ? 0 : 1;
}
