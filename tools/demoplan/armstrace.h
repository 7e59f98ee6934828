#pragma once
// What "trace" prints of the armoury gallery (tools/level/gallery_arms.h),
// only in a level that holds its dummy or its gun, one line each when it
// changes:
//   FRAME arms-gun AMMO NAME | none   the gun the first player holds: its
//                                     shots left and its weapon name
//   FRAME arms-aim NAME | none        the object his auto-aim has picked
//   FRAME arms-pickup NAME X Y Z AMMO a gun lying in the level, when it is
//                                     first seen ("-" for one without a
//                                     name: a dropped gun)
//   FRAME arms-pickup-gone NAME       that gun taken or faded away
//   FRAME arms-shot ID X Y Z          a shot, where it is first seen
//   FRAME arms-shot-gone ID X Y Z     a shot gone, where it was last seen
//   FRAME arms-health NAME HEALTH X Y Z
//                                     a character's health (the dummy's)
//                                     and where it stands
//   FRAME arms-gone NAME              that character gone from the level
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/AvatarSystem/aAvatarSystem_Avatar.h"
#include "game/HeroSystem/aHeroSystem_StandardHero.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "game/ProjectileSystem/aProjectileSystem_ProjectileBase.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponPickup.h"
#include "tools/level/gallery_arms.h"

namespace demoarms
{
class tArmsTracer
{
public:
    // data: the level being played (null when none).
    void see(aPlayWorkingData* data, int frame, std::FILE* out)
    {
        if (data != m_data)
        {
            m_data = data;
            m_armoury = false;
            m_gun.clear();
            m_aim.clear();
            m_pickups.clear();
            m_shots.clear();
            m_health.clear();
        }
        if (!data)
            return;
        const kGameObjectManager& objects = data->m_level.getGameObjectManager();
        m_armoury = m_armoury || objects.getGameObject(kToken(galleryarms::DUMMY_NAME)) ||
                    objects.getGameObject(kToken(galleryarms::GUN_NAME));
        if (!m_armoury)
            return;
        char line[160];
        auto* bolt = tessan_cast<aStandardHero>(data->m_level.getLogicalPlayer(0));
        std::string gun = "none";
        std::string aim = "none";
        if (bolt)
        {
            std::int32_t ammo = 0;
            kToken name;
            bolt->getRangeWeaponData(ammo, name);
            if (!name.isEmpty())
            {
                std::snprintf(line, sizeof line, "%d %s", ammo, name.str());
                gun = line;
            }
            const std::int32_t target = bolt->getAutoAim().getTargetId();
            if (const kGameObject* picked = target >= 0 ? objects.getGameObject(target) : nullptr)
                aim = picked->getName().str();
        }
        if (gun != m_gun)
            std::fprintf(out, "%d arms-gun %s\n", frame, gun.c_str());
        m_gun = gun;
        if (aim != m_aim)
            std::fprintf(out, "%d arms-aim %s\n", frame, aim.c_str());
        m_aim = aim;

        std::map<std::int32_t, std::string> pickups, shots;
        std::map<std::string, std::pair<float, std::string>> health;
        for (std::int32_t order = 0; order < kGameObjectManager::UPDATE_ORDER_COUNT; ++order)
            for (kGameObject& object : objects.getActiveList(order))
            {
                const kVectorF3 p = object.getPosition();
                std::snprintf(line, sizeof line, "%.4f %.4f %.4f", p.x, p.y, p.z);
                if (tessan_cast<aProjectileBase>(&object))
                    shots[object.getID()] = line;
                else if (tessan_cast<aRangedWeaponPickup>(&object))
                    pickups[object.getID()] =
                        (object.getName().isEmpty() ? std::string("-") : object.getName().str()) + " " + line;
                else if (const auto* avatar = tessan_cast<aAvatar>(&object); avatar && avatar != bolt)
                    health[object.getName().str()] = {avatar->getLife().getHealth(), line};
            }
        for (const auto& [id, at] : pickups)
            if (!m_pickups.count(id))
            {
                const auto* pickup = tessan_cast<aRangedWeaponPickup>(objects.getGameObject(id));
                std::fprintf(out, "%d arms-pickup %s %d\n", frame, at.c_str(), pickup ? pickup->getAmmo() : -1);
            }
        for (const auto& [id, at] : m_pickups)
            if (!pickups.count(id))
                std::fprintf(out, "%d arms-pickup-gone %s\n", frame, at.substr(0, at.find(' ')).c_str());
        m_pickups = std::move(pickups);
        for (const auto& [id, at] : shots)
            if (!m_shots.count(id))
                std::fprintf(out, "%d arms-shot %d %s\n", frame, id, at.c_str());
        for (const auto& [id, at] : m_shots)
            if (!shots.count(id))
                std::fprintf(out, "%d arms-shot-gone %d %s\n", frame, id, at.c_str());
        m_shots = std::move(shots);
        for (const auto& [name, life] : health)
            if (auto seen = m_health.find(name); seen == m_health.end() || seen->second.first != life.first)
                std::fprintf(out, "%d arms-health %s %.2f %s\n", frame, name.c_str(), life.first, life.second.c_str());
        for (const auto& [name, life] : m_health)
            if (!health.count(name))
                std::fprintf(out, "%d arms-gone %s\n", frame, name.c_str());
        m_health = std::move(health);
    }

private:
    const aPlayWorkingData* m_data = nullptr;
    bool m_armoury = false;
    std::string m_gun, m_aim;
    std::map<std::int32_t, std::string> m_pickups; // pickup id to its name and place
    std::map<std::int32_t, std::string> m_shots;   // shot id to where it was last seen
    // character name to its health and place
    std::map<std::string, std::pair<float, std::string>> m_health;
};
} // namespace demoarms
