// Fuzz target: the texts of enemy types. Each line of the input is read as
// a gun wielder's animation set ("set: a, b"), a giant robot's platform
// definition ("bone: x, y, z") and a lanky robot's tag pair ("tag,
// projectile"); each reader must either keep what it read or say why not,
// and never read past a text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_Lines.h"
#include "game/EnemySystem/aEnemySystem_GiantRobot.h"
#include "game/EnemySystem/aEnemySystem_GiantRobotLanky.h"
#include "game/EnemySystem/aEnemySystem_RangedGunWielderEnemy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 12))
        return 0;
    const ktArray<kToken> texts = fuzzTokenLines(data, size);
    aRangedGunWielderEnemyArchetype::tAnimationSets sets;
    aGiantRobotArchetype::tBodyPartDefinitions definitions;
    for (const kToken& text : texts)
    {
        kString error;
        const std::int32_t before = sets.getCount();
        const bool set = aRangedGunWielderEnemyArchetype::parseAnimationSet(text, sets, error);
        if (set != error.isEmpty() || (!set && sets.getCount() != before))
            std::abort(); // a refusal says why and keeps nothing
        kString definitionError;
        const std::int32_t count = definitions.getCount();
        const bool definition = aGiantRobotArchetype::parseBodyPartDefinition(text, definitions, definitionError);
        if (definition != definitionError.isEmpty() || definitions.getCount() != count + (definition ? 1 : 0))
            std::abort();
        if (definition)
        {
            const kVectorF3& e = definitions[count].extents;
            if (std::isnan(e.x) || std::isnan(e.y) || std::isnan(e.z))
                std::abort();
        }
    }
    for (const auto& s : sets)
        if (s.data().getCount() == 0)
            std::abort(); // a set always has an animation
    aGiantRobotLankyArchetype::tTagProjectiles table;
    kString error;
    if (aGiantRobotLankyArchetype::parseTagProjectiles(texts, table, nullptr, error) != error.isEmpty())
        std::abort();
    return 0;
}
