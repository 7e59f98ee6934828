#pragma once
// What "trace" prints of the armoury gallery (tools/level/gallery_arms.h),
// only in a level that holds its dummy or its gun, one line each when it
// changes:
//   FRAME arms-bolt STATE X Y Z       the first player's state (his state
//                                     machine's) when it changes, and where
//                                     he is
//   FRAME arms-bolt-health HEALTH X Y Z
//                                     the first player's health, and where
//                                     he is
//   FRAME arms-turret NAME X Y Z      a turret's facing (its front, -y
//                                     turned by its rotation), when it is
//                                     first seen and whenever a shot leaves
//   FRAME arms-turret-aim NAME TARGET X Y Z | none
//                                     what a turret's auto-aim holds, and
//                                     where the first player is, when it
//                                     changes
//   FRAME arms-gun AMMO NAME | none   the gun the first player holds: its
//                                     shots left and its weapon name
//   FRAME arms-aim NAME | none        the object his auto-aim has picked
//   FRAME arms-pickup NAME X Y Z AMMO a gun lying in the level, when it is
//                                     first seen ("-" for one without a
//                                     name: a dropped gun)
//   FRAME arms-pickup-gone NAME       that gun taken or faded away
//   FRAME arms-shot ID X Y Z VX VY VZ a shot, where it is first seen and
//                                     its velocity then
//   FRAME arms-shot-bounce ID X Y Z   a shot rising again after it fell
//                                     (a bounce), where it is then
//   FRAME arms-shot-gone ID X Y Z     a shot gone, where it was last seen
//   FRAME arms-health NAME HEALTH X Y Z
//                                     a character's health (the dummy's)
//                                     and where it stands
//   FRAME arms-gone NAME              that character gone from the level
//   FRAME arms-throwable NAME STATE X Y Z
//                                     a throwable's state: "resting",
//                                     "held", "flying" or "landed" (thrown
//                                     and come to rest), and where it is;
//                                     "gone" when one that is no TNT crate
//                                     has left the level (broken)
//   FRAME arms-prop NAME FALL STACK FLASH X Y Z
//                                     a throwable as a prop, when any of
//                                     these changes: "falling" or "still",
//                                     "under" while another prop lies on it
//                                     or "top", and "flash" while a blow's
//                                     flash lasts on it or "-"; and where it
//                                     is
//   FRAME arms-hits NAME COUNT broken | whole
//                                     a throwable's blows counted as a
//                                     prop, and whether it is broken, when
//                                     either changes
//   FRAME arms-leaving ID KIND X Y Z  a pickup other than a gun (a coin)
//                                     appears, and where
//   FRAME arms-leaving-gone ID KIND   that pickup taken or gone
//   FRAME arms-tnt NAME lit FUSE | exploded X Y Z
//                                     a TNT crate's fuse lit (the seconds
//                                     it has), and its blast
//   FRAME arms-blast NAME X Y Z       a blast (a damage effect) appears
//   FRAME arms-effect ID KIND X Y Z   another effect or an attachment (KIND
//                                     its type's name) appears, and where
//   FRAME arms-effect-gone ID KIND    that effect gone
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/StateSystem/kStateEngineSystem_State.h"
#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"
#include "game/AvatarSystem/aAvatarSystem_Avatar.h"
#include "game/HeroSystem/aHeroSystem_StandardHero.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "game/ProjectileSystem/aProjectileSystem_ProjectileBase.h"
#include "game/EffectSystem/aEffectSystem_Attachment.h"
#include "game/EffectSystem/aEffectSystem_DamageEffect.h"
#include "game/PickupSystem/aPickupSystem_Pickup.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponPickup.h"
#include "game/ThrowableSystem/aThrowableSystem_TNT.h"
#include "game/Turret/aTurret_Turret.h"
#include "game/ThrowableSystem/aThrowableSystem_ThrowableObject.h"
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
            m_state.clear();
            m_boltHealth = -1.0f;
            m_turrets = false;
            m_gun.clear();
            m_aim.clear();
            m_pickups.clear();
            m_shots.clear();
            m_velocities.clear();
            m_health.clear();
            m_throwables.clear();
            m_lit.clear();
            m_blasts.clear();
            m_effects.clear();
            m_turretAim.clear();
            m_hits.clear();
            m_leavings.clear();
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
        if (const kStateEngine* engine = bolt ? bolt->getStateEngine() : nullptr)
            if (const kStateEngineWorkingData* work = engine->getWorkingData())
                if (const kState* state = work->getCurrentState(); state && state->getName().str() != m_state)
                {
                    m_state = state->getName().str();
                    const kVectorF3 p = bolt->getPosition();
                    std::fprintf(out, "%d arms-bolt %s %.4f %.4f %.4f\n", frame, m_state.c_str(), p.x, p.y, p.z);
                }
        if (bolt && bolt->getLife().getHealth() != m_boltHealth)
        {
            m_boltHealth = bolt->getLife().getHealth();
            const kVectorF3 p = bolt->getPosition();
            std::fprintf(out, "%d arms-bolt-health %.2f %.4f %.4f %.4f\n", frame, m_boltHealth, p.x, p.y, p.z);
        }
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

        std::map<std::int32_t, std::string> pickups, shots, blasts, effects, leavings;
        std::map<std::string, std::string> hits;
        std::map<std::int32_t, kVectorF3> velocities;
        std::map<std::string, std::pair<std::string, std::string>> throwables, props;
        std::map<std::string, std::pair<bool, std::string>> lit;
        std::map<std::string, std::pair<float, std::string>> health;
        std::vector<std::string> turrets;
        for (std::int32_t order = 0; order < kGameObjectManager::UPDATE_ORDER_COUNT; ++order)
            for (kGameObject& object : objects.getActiveList(order))
            {
                const kVectorF3 p = object.getPosition();
                std::snprintf(line, sizeof line, "%.4f %.4f %.4f", p.x, p.y, p.z);
                if (const auto* thrown = tessan_cast<aThrowableProp>(&object))
                {
                    const char* state = thrown->getCarryState() == aThrowableProp::CARRY_HELD ? "held"
                                        : thrown->getProjectile().isInFlight()                ? "flying"
                                        : thrown->getCarryState() == aThrowableProp::CARRY_THROWN ? "landed"
                                                                                                  : "resting";
                    throwables[object.getName().str()] = {state, line};
                    const aPropComponent& prop = tessan_cast<aThrowableProp>(&object)->getPropComponent();
                    props[object.getName().str()] = {std::string(thrown->isFalling() ? "falling" : "still") +
                                                         (prop.isTopOfStack() ? " top" : " under") +
                                                         (prop.getFlashTimer() > 0.0f ? " flash" : " -"),
                                                     line};
                    hits[object.getName().str()] = std::to_string(prop.getHitCount()) +
                                                   (prop.isBroken() ? " broken" : " whole");
                    if (const auto* tnt = tessan_cast<aTNT>(&object))
                    {
                        std::snprintf(line, sizeof line, "%.2f", tnt->getFuseLeft());
                        lit[object.getName().str()] = {tnt->isLit(), line};
                    }
                }
                else if (auto* turret = tessan_cast<aTurret>(&object))
                {
                    kVectorF3 held;
                    std::string holds = "none";
                    if (turret->getAutoAim().getAutoAimTargetPosition(held))
                    {
                        const kGameObject* target = objects.getGameObject(turret->getAutoAim().getTargetId());
                        const kVectorF3 b = bolt ? bolt->getPosition() : kVectorF3();
                        std::snprintf(line, sizeof line, "%s %.4f %.4f %.4f", target ? target->getName().str() : "-",
                                      b.x, b.y, b.z);
                        holds = line;
                    }
                    const std::string holdsName = holds.substr(0, holds.find(' '));
                    if (std::string& seen = m_turretAim[object.getName().str()]; seen != holdsName)
                    {
                        std::fprintf(out, "%d arms-turret-aim %s %s\n", frame, object.getName().str(), holds.c_str());
                        seen = holdsName;
                    }
                    const kVectorF3 front = object.getTransform().getRotate().rotate(kVectorF3(0.0f, -1.0f, 0.0f));
                    std::snprintf(line, sizeof line, "%.4f %.4f %.4f", front.x, front.y, front.z);
                    turrets.push_back(object.getName().str() + std::string(" ") + line);
                }
                else if (tessan_cast<aDamageEffect>(&object))
                    blasts[object.getID()] =
                        (object.getName().isEmpty() ? std::string("-") : std::string(object.getName().str())) +
                        " " + line;
                else if (tessan_cast<aEffect>(&object) || tessan_cast<aAttachment>(&object))
                    effects[object.getID()] = std::string(object.getArchetype()->getDDFName().str()) + " " + line;
                else if (const auto* shot = tessan_cast<aProjectileBase>(&object))
                {
                    shots[object.getID()] = line;
                    velocities[object.getID()] = shot->getProjectileComponent().getVelocity();
                }
                else if (tessan_cast<aRangedWeaponPickup>(&object))
                    pickups[object.getID()] =
                        (object.getName().isEmpty() ? std::string("-") : object.getName().str()) + " " + line;
                else if (tessan_cast<aPickup>(&object))
                    leavings[object.getID()] = std::string(object.getArchetype()->getDDFName().str()) + " " + line;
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
        bool fired = false;
        for (const auto& [id, at] : shots)
        {
            const kVectorF3 v = velocities[id];
            if (!m_shots.count(id))
            {
                std::fprintf(out, "%d arms-shot %d %s %.4f %.4f %.4f\n", frame, id, at.c_str(), v.x, v.y, v.z);
                fired = true;
            }
            else if (m_velocities[id].z < 0.0f && v.z > 0.0f)
                std::fprintf(out, "%d arms-shot-bounce %d %s\n", frame, id, at.c_str());
        }
        for (const std::string& turret : turrets)
            if (fired || !m_turrets)
                std::fprintf(out, "%d arms-turret %s\n", frame, turret.c_str());
        m_turrets = true;
        for (const auto& [id, at] : m_shots)
            if (!shots.count(id))
                std::fprintf(out, "%d arms-shot-gone %d %s\n", frame, id, at.c_str());
        m_shots = std::move(shots);
        m_velocities = std::move(velocities);
        for (const auto& [name, life] : health)
            if (auto seen = m_health.find(name); seen == m_health.end() || seen->second.first != life.first)
                std::fprintf(out, "%d arms-health %s %.2f %s\n", frame, name.c_str(), life.first, life.second.c_str());
        for (const auto& [name, life] : m_health)
            if (!health.count(name))
                std::fprintf(out, "%d arms-gone %s\n", frame, name.c_str());
        m_health = std::move(health);
        for (const auto& [name, seen] : throwables)
            if (m_throwables[name].first != seen.first)
                std::fprintf(out, "%d arms-throwable %s %s %s\n", frame, name.c_str(), seen.first.c_str(),
                             seen.second.c_str());
        for (const auto& [name, seen] : props)
            if (m_props[name] != seen.first)
                std::fprintf(out, "%d arms-prop %s %s %s\n", frame, name.c_str(), seen.first.c_str(),
                             seen.second.c_str());
        m_props.clear();
        for (const auto& [name, seen] : props)
            m_props[name] = seen.first;
        for (const auto& [name, seen] : hits)
            if (auto was = m_hits.find(name); was != m_hits.end() ? was->second != seen : seen != "0 whole")
                std::fprintf(out, "%d arms-hits %s %s\n", frame, name.c_str(), seen.c_str());
        m_hits = std::move(hits);
        for (const auto& [id, at] : leavings)
            if (!m_leavings.count(id))
                std::fprintf(out, "%d arms-leaving %d %s\n", frame, id, at.c_str());
        for (const auto& [id, at] : m_leavings)
            if (!leavings.count(id))
                std::fprintf(out, "%d arms-leaving-gone %d %s\n", frame, id, at.substr(0, at.find(' ')).c_str());
        m_leavings = std::move(leavings);
        for (const auto& [name, seen] : lit)
            if (seen.first && !m_lit[name])
                std::fprintf(out, "%d arms-tnt %s lit %s\n", frame, name.c_str(), seen.second.c_str());
        for (const auto& [name, seen] : m_throwables)
            if (!throwables.count(name) && m_lit.count(name))
                std::fprintf(out, "%d arms-tnt %s exploded %s\n", frame, name.c_str(), seen.second.c_str());
            else if (!throwables.count(name))
                std::fprintf(out, "%d arms-throwable %s gone %s\n", frame, name.c_str(), seen.second.c_str());
        m_throwables = std::move(throwables);
        m_lit.clear();
        for (const auto& [name, seen] : lit)
            m_lit[name] = seen.first;
        for (const auto& [id, at] : blasts)
            if (!m_blasts.count(id))
                std::fprintf(out, "%d arms-blast %s\n", frame, at.c_str());
        m_blasts = std::move(blasts);
        for (const auto& [id, at] : effects)
            if (!m_effects.count(id))
                std::fprintf(out, "%d arms-effect %d %s\n", frame, id, at.c_str());
        for (const auto& [id, at] : m_effects)
            if (!effects.count(id))
                std::fprintf(out, "%d arms-effect-gone %d %s\n", frame, id, at.substr(0, at.find(' ')).c_str());
        m_effects = std::move(effects);
    }

private:
    const aPlayWorkingData* m_data = nullptr;
    bool m_armoury = false;
    std::string m_state, m_gun, m_aim;
    float m_boltHealth = -1.0f;
    bool m_turrets = false; // whether the turrets' first facing was printed
    std::map<std::int32_t, std::string> m_pickups; // pickup id to its name and place
    std::map<std::int32_t, std::string> m_shots;   // shot id to where it was last seen
    std::map<std::int32_t, kVectorF3> m_velocities; // shot id to its velocity when last seen
    // character name to its health and place
    std::map<std::string, std::pair<float, std::string>> m_health;
    // throwable name to its state and place
    std::map<std::string, std::pair<std::string, std::string>> m_throwables;
    std::map<std::string, std::string> m_props; // throwable name to its falling and stacking
    std::map<std::string, bool> m_lit;           // TNT crate name to whether its fuse burns
    std::map<std::int32_t, std::string> m_blasts; // blast id to its name and place
    std::map<std::int32_t, std::string> m_effects; // effect id to its kind and place
    std::map<std::string, std::string> m_turretAim; // turret name to what its auto-aim holds
    std::map<std::string, std::string> m_hits;      // throwable name to its blows and breaking
    std::map<std::int32_t, std::string> m_leavings; // pickup id to its kind and place
};
} // namespace demoarms
