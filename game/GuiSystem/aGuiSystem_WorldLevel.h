#pragma once
// aUiFaceWorldLevel: the world UI of one level, made only where the disc's
// world-UI data asks for it, so that a level's designers can put texts,
// prices and states into the 3-D scene without any game object knowing.
//
// The data is a level-record file under the world-UI pak's folder ("MDF_PAK.PAK"
// in the folder the boot names under "MDFPath"), at the level's own path with
// the extension "TBR" (LEVELS/G4TOWN.TBW: <MDF folder>/LEVELS/G4TOWN.TBR). Its world
// holds the fonts' glyph props and any props the UI follows; its records are
// world-UI objects whose archetypes the world-UI pak defines. Each record's
// archetype names its class in "typeName" ("aUiFaceWorldObjectText" makes
// an aUiFaceWorldObjectTextArchetype through the world-UI archetype
// factory); every archetype is loaded (onLoad) before any object is made, so
// that fonts hold their glyphs before the texts lay out at activation.
//
// Each frame the play state calls tick: the container's update (the state
// timer, then every object's onUpdate), then the world's own tick; it draws
// the world with the level's camera right after the level.
//
// A level without such a file has no world UI and nothing changes for it. A
// file that does not load, or a record that makes no object, is logged with
// the file, the record and the reason; the objects that were made still run.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "game/GuiSystem/aGuiSystem_WorldObject.h"

class kRecordManager;
class kWorld;

class aUiFaceWorldLevel : public kPooledObject
{
public:
    aUiFaceWorldLevel() = default;
    ~aUiFaceWorldLevel();
    aUiFaceWorldLevel(const aUiFaceWorldLevel&) = delete;
    aUiFaceWorldLevel& operator=(const aUiFaceWorldLevel&) = delete;

    // The world-UI file of the level, or an empty path without a world-UI
    // pak folder or level file name.
    static kTokenPath recordFileFor(const kTokenPath& levelFile);
    // Whether the disc carries world UI for the level.
    static bool existsFor(const kTokenPath& levelFile);

    // Loads the world-UI pak and the level's file, makes every object and
    // activates the container; false (why in error) when the file cannot be
    // read. Records that fail are logged and left out (error names the
    // last).
    bool load(const kTokenPath& levelFile, kString& error);
    void tick(float seconds);
    void render(std::uint32_t mask);

    // Null until load has made it.
    aUiFaceWorld* getUi() const { return m_ui; }
    kWorld* getWorld() const { return m_world; }
    const kTokenPath& getFile() const { return m_file; }

private:
    struct tArchetype
    {
        kToken name;
        aUiFaceWorldObjectBaseArchetype* archetype = nullptr;
    };
    aUiFaceWorldObjectBaseArchetype* archetypeFor(const kToken& name, kString& error);

    kTokenPath m_file;
    kWorld* m_world = nullptr;
    kRecordManager* m_records = nullptr;
    ktArray<tArchetype> m_archetypes;
    // Its objects go first: they point into the archetypes and the world.
    aUiFaceWorld* m_ui = nullptr;
};
