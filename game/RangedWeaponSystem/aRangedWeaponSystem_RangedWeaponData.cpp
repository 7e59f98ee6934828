/*
 * Reads what a gun is from its record and picks the model that suits its holder. initialise stores
 * the level first, since loadMesh reaches the animation component through that level's world, and
 * then reads the default mesh, the overrides and the plain values. Meshes are loaded by then;
 * onLoad only preloads the ones the present players need and notes them in m_preloaded, the list
 * onDeload works from.
 */
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponData.h"

#include "engine/AnimationSystem/kAnimationSystem.h"
#include "engine/AnimationSystem/kAnimationSystem_Component.h"
#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/BrevindoCommon/kBrevindoCommon_Lexer.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

const kToken aRangedWeaponData::BEING_HELD_ANIMATION_NAME("BeingHeld");
const kToken aRangedWeaponData::SHOOTING_ANIMATION_NAME("Shoot");
const kColour aRangedWeaponData::GRAY_OUT_COLOUR(0.2f, 0.2f, 0.2f, 1.0f);

namespace
{
const char* const ERROR_MESH = "Failed to create mesh for ranged weapon data.";
const char* const ERROR_OVERRIDE_MESHES =
    "Failed to read in and create the override meshes for ranged weapon data";
const char* const ERROR_WEAPON_NAME = "A non empty weapon name must be entered.";
} // namespace

bool aRangedWeaponData::initialise(const kArchetypeRecord& record, kiGameLevel& level, kString& error)
{
    m_level = &level;
    if (!m_audio.initialise(level, error))
        return false;
    kToken defaultMesh;
    if (!aReadRecordItem(record, kToken("defaultMesh"), defaultMesh, error))
        return false;
    m_defaultMesh = loadMesh(kString(defaultMesh.str()));
    // An empty mesh name also ends here, as loadMesh returns null for it.
    if (!m_defaultMesh)
    {
        error = ERROR_MESH;
        return false;
    }
    if (!readInOverrideMeshes(record, error))
    {
        // A malformed entry or a mesh that will not load returns false without a text, so a
        // general one is filled in; a text from the record reader is kept.
        if (error.isEmpty())
            error = ERROR_OVERRIDE_MESHES;
        return false;
    }
    ktArray<kToken> names;
    if (!aReadRecordItem(record, kToken("projectileNames"), names, error))
        return false;
    // Blank entries are dropped, because the pickup archetype adds each name as a prerequisite and
    // fails if one cannot be added.
    for (const kToken& name : names)
        if (!name.isEmpty())
            m_projectileNames.add(name);
    if (!aReadRecordItem(record, kToken("coolDownTime"), m_coolDownTime, error) ||
        !aReadRecordItem(record, kToken("kickBackDurationFactor"), m_kickBackDurationFactor, error) ||
        !aReadRecordItem(record, kToken("kickBackSpeedScale"), m_kickBackSpeedScale, error) ||
        !aReadRecordItem(record, kToken("isRapidFire"), m_isRapidFire, error) ||
        !aReadRecordItem(record, kToken("runAndFire"), m_runAndFire, error) ||
        !aReadRecordItem(record, kToken("length"), m_length, error) ||
        !aReadRecordItem(record, kToken("weaponName"), m_weaponName, error))
        return false;
    if (m_weaponName.isEmpty())
    {
        error = ERROR_WEAPON_NAME;
        return false;
    }
    // Reading stops at the first item that fails, leaving its error in place. A cue that reads as
    // empty is no failure: the gun checks for that before it plays one.
    return aReadRecordItem(record, kToken("soundCueNameFire"), m_fireCue, error) &&
           aReadRecordItem(record, kToken("soundCueNameFireNoAmmo"), m_fireNoAmmoCue, error) &&
           aReadRecordItem(record, kToken("soundCueNameIdleLoop"), m_idleLoopCue, error) &&
           aReadRecordItem(record, kToken("soundCueNameRapidFireLoop"), m_rapidFireLoopCue, error) &&
           aReadRecordItem(record, kToken("soundCueNameRapidFireStart"), m_rapidFireStartCue, error) &&
           aReadRecordItem(record, kToken("soundCueNameRapidFireStop"), m_rapidFireStopCue, error) &&
           aReadRecordItem(record, kToken("rapidFireLoopFadeTime"), m_rapidFireLoopFadeTime, error);
}

// Gives null when the level, world, animation system or component is absent as well as for an
// empty path, so callers have a single result to test.
kPropElement* aRangedWeaponData::loadMesh(const kString& path) const
{
    kWorld* world = m_level ? m_level->getWorld() : nullptr;
    kAnimationSystem* system = kAnimationSystem::get();
    kAnimationComponent* animations =
        world && system ? world->getWorldComponentAs<kAnimationComponent>(*system) : nullptr;
    return animations && !path.isEmpty()
               ? animations->loadPropElement(kTokenPath(path.c_str()), BEING_HELD_ANIMATION_NAME)
               : nullptr;
}

// Splits an entry at its first comma: "Big Red, guns/red.mesh" gives the holder "Big Red" and the
// path "guns/red.mesh". The name may hold word characters, spaces and bars; any other character
// before the comma makes the entry fail, as does a missing comma or path.
bool aRangedWeaponData::parseOverrideMesh(const kString& entry, kString& holderName, kString& meshPath)
{
    enum
    {
        TOKEN_NAME = 1,
        TOKEN_COMMA,
        TOKEN_PATH
    };
    kLexer lexer;
    lexer.registerToken(TOKEN_NAME, kString("[\\w|\\s]*"));
    lexer.registerToken(TOKEN_COMMA, kString(",\\s*"));
    lexer.registerToken(TOKEN_PATH, kString(".+"));
    if (!lexer.loadString(entry) || !lexer.checkToken(TOKEN_NAME))
        return false;
    holderName = lexer.getLastMatch();
    if (!lexer.checkToken(TOKEN_COMMA) || !lexer.checkToken(TOKEN_PATH))
        return false;
    meshPath = lexer.getLastMatch();
    return true;
}

bool aRangedWeaponData::readInOverrideMeshes(const kArchetypeRecord& record, kString& error)
{
    ktArray<kToken> entries;
    if (!aReadRecordItem(record, kToken("overrideMeshes"), entries, error))
        return false;
    for (const kToken& entry : entries)
    {
        kString name;
        kString path;
        if (!parseOverrideMesh(kString(entry.str()), name, path))
            return false;
        // One bad mesh fails the whole list, and with it initialise, rather than quietly falling
        // back to the default for that holder.
        kPropElement* mesh = loadMesh(path);
        if (!mesh)
            return false;
        m_overrideMeshes.replace(kToken(name.c_str()), mesh);
    }
    return true;
}

kPropElement* aRangedWeaponData::getPropElement(const kToken& holderName) const
{
    const auto* found = m_overrideMeshes.find(holderName);
    // A holder without an override gets the default mesh, which is not null once initialise has
    // succeeded.
    return found != m_overrideMeshes.end() ? found->data() : m_defaultMesh;
}

std::uint32_t aRangedWeaponData::getProjNodeID(const kPropInstance& model) const
{
    return model.getBoneId(kString(PROJECTILE_NODE_NAME));
}

// Chooses by the players in the level at this moment. With two players of whom one has an
// override, both that mesh and the default are preloaded; with no players, neither is.
void aRangedWeaponData::onLoad(const kGameObjectArchetype& archetype) const
{
    bool needsDefault = false;
    const std::int32_t players = m_level ? m_level->getActualPlayerObjectCount() : 0;
    for (std::int32_t i = 0; i < players; ++i)
    {
        const kGameObject* player = m_level->getActualPlayerObject(i);
        // A null player counts as having no override, so it asks for the default mesh.
        const auto* found = player ? m_overrideMeshes.find(player->getName()) : m_overrideMeshes.end();
        // Two players may share one mesh; adding it once keeps its preload and its later release
        // at one each.
        if (found != m_overrideMeshes.end())
            m_preloaded.addUnique(found->data());
        else
            needsDefault = true;
    }
    if (needsDefault)
        m_preloaded.addUnique(m_defaultMesh);
    for (kPropElement* mesh : m_preloaded)
        archetype.preloadAssets(mesh);
    m_audio.onLoad(archetype);
}

void aRangedWeaponData::onDeload(const kGameObjectArchetype& archetype) const
{
    // Only what the load held: the players may have changed since.
    for (kPropElement* mesh : m_preloaded)
        archetype.unPreloadAssets(mesh);
    // Emptied so that the next onLoad starts afresh; entries left behind would be preloaded again
    // even for players who have gone.
    m_preloaded.clear();
    m_audio.onDeload(archetype);
}
