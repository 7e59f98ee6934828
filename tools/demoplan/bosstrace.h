#pragma once
// demoplan's trace of the bosses gallery (tools/level/gallery_boss.h). While
// a level holding its bosses is played it prints, for each boss by its
// placed name, when it is first seen and whenever its health, its activity
// or its state-machine state changes, with where it and Bolt stand (two
// decimals), and when it is gone:
//
//   FRAME boss NAME health HEALTH MAX active 0|1 state STATE at X Y bolt X Y
//   FRAME boss NAME gone
//
// the bull's dizzy period and its "flagHeld" switch as they change, and
// each half-turn, with its facing (the heading of its -Y axis, in whole
// degrees from +X):
//
//   FRAME bull dizzy 0|1 flag 0|1 heading DEGREES
//
// the Galaxigan formation: the ships once the drones are there (the leader
// first, then the drones in their spawn order, X Y to two decimals, "- -"
// for a ship gone), again every 60 frames while any flies, and each ship as
// it goes down (beaten, or dying with its leader):
//
//   FRAME ships X Y X Y ...
//   FRAME ship-down INDEX
//
// the lanky robot's enemy count as it changes and each time its rare attack
// comes due (its timer set anew):
//
//   FRAME lanky-count COUNT
//   FRAME lanky-rare
//
// the giant robot's zone for the first player as it publishes it:
//
//   FRAME robot-zone ZONE
//
// and what the scribe's verbs do to Bolt (gallery_boss.h): the level's
// running camera shakes as their count changes, each puff of stars
// (BossPuff) as it first shows, where it is and where Bolt is, the names
// of his running invincibilities and the keys of his attachments as they
// change, and each snap turn (more than 30 degrees in one frame) with his
// headings before and after (whole degrees from +X of his -Y axis):
//
//   FRAME shakes COUNT
//   FRAME puff X Y bolt X Y
//   FRAME bolt-invincible NAME... | -
//   FRAME bolt-attached KEY... | -
//   FRAME bolt-snap FROM TO
//
// and, as it changes, whether his scripted controller is the one driving
// him (1) or his own (0), its current action (0 none, 1 an animation, 2 a
// path) and his state machine's "scriptedAnimationToPlay" ("-" for none):
//
//   FRAME bolt-scripted DRIVING ACTION ANIMATION
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <set>
#include <vector>

#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"
#include "framework/StateSystem/kStateEngineSystem_WorkingData.h"
#include "game/AvatarSystem/aAvatarSystem_Avatar.h"
#include "game/AvatarSystem/aAvatarSystem_ScriptedAvatarController.h"
#include "game/EnemySystem/aEnemySystem_Bull.h"
#include "game/EnemySystem/aEnemySystem_GalaxiganEnemy.h"
#include "game/EnemySystem/aEnemySystem_GalaxiganEnemyController.h"
#include "game/EnemySystem/aEnemySystem_GiantRobot.h"
#include "game/EnemySystem/aEnemySystem_GiantRobotLanky.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "tools/demoplan/traceclock.h"
#include "tools/level/gallery_boss.h"

namespace demoboss
{
class tBossTracer
{
public:
    void see(aPlayWorkingData* data, int frame, std::FILE* out)
    {
        if (data != m_data)
        {
            m_data = data;
            m_bosses.clear();
            m_bull.clear();
            m_ships.clear();
            m_shipIds.clear();
            m_shipBeat = -1;
            m_count = -1;
            m_rareTimer = 0.0f;
            m_zone.clear();
            m_shakes = 0;
            m_puffs.clear();
            m_invincible = m_attached = "-";
            m_boltHeading = 1000;
            m_scripted = "0 0 -";
        }
        kGameObjectManager* objects = data ? &data->m_level.getGameObjectManager() : nullptr;
        // The bosses gallery is known by its lanky robot, made at the start.
        if (!objects || (m_bosses.empty() && !objects->getGameObject(kToken(galleryboss::LANKY_NAME))))
            return;
        const kGameObject* hero = data->m_level.getLogicalPlayer(0);
        const kVectorF3 bolt = hero ? hero->getPosition() : kVectorF3(0.0f, 0.0f, 0.0f);
        for (const char* name : {galleryboss::LANKY_NAME, galleryboss::LOGNESS_NAME, galleryboss::BULL_NAME,
                                 galleryboss::SHIP_NAME, galleryboss::ROBOT_NAME})
            seeBoss(*objects, name, bolt, frame, out);
        seeBull(*objects, frame, out);
        seeShips(*objects, frame, out);
        seeLanky(*objects, frame, out);
        seeRobot(*objects, frame, out);
        seeScribe(data->m_level, *objects, hero, frame, out);
    }

private:
    static std::string stateOf(const aAvatar& a)
    {
        const kStateEngine* engine = a.getStateEngine();
        if (!engine || !engine->getWorkingData() || !engine->getWorkingData()->getCurrentState())
            return "-";
        return engine->getWorkingData()->getCurrentState()->getName().str();
    }

    void seeBoss(kGameObjectManager& objects, const char* name, const kVectorF3& bolt, int frame, std::FILE* out)
    {
        const auto* boss = tessan_cast<aAvatar>(objects.getGameObject(kToken(name)));
        auto seen = m_bosses.find(name);
        if (!boss)
        {
            if (seen != m_bosses.end() && !seen->second.empty())
            {
                std::fprintf(out, "%d boss %s gone\n", frame, name);
                seen->second.clear();
            }
            return;
        }
        char line[200];
        std::snprintf(line, sizeof line, "health %g %g active %d state %s", boss->getLife().getHealth(),
                      boss->getLife().getMaxHealth(), boss->isActive() ? 1 : 0, stateOf(*boss).c_str());
        if (seen == m_bosses.end() || seen->second != line)
        {
            const kVectorF3 at = boss->getPosition();
            std::fprintf(out, "%d boss %s %s at %.2f %.2f bolt %.2f %.2f\n", frame, name, line, at.x, at.y,
                         bolt.x, bolt.y);
            m_bosses[name] = line;
        }
    }

    void seeBull(kGameObjectManager& objects, int frame, std::FILE* out)
    {
        const auto* bull = tessan_cast<aBull>(objects.getGameObject(kToken(galleryboss::BULL_NAME)));
        if (!bull)
            return;
        // The model faces -Y: its heading is that axis's, turned into the world.
        const kVectorF3 facing = bull->getTransform().rotation.rotate(kVectorF3(0.0f, -1.0f, 0.0f));
        const long heading = std::lround(std::atan2(facing.y, facing.x) * 180.0 / 3.14159265358979);
        char line[100];
        std::snprintf(line, sizeof line, "dizzy %d flag %d heading %ld", bull->getDizzyTimer() > 0.0f ? 1 : 0,
                      bull->isFlagHeld() ? 1 : 0, heading);
        // The heading while it walks changes every frame: a line is due for
        // a dizzy or flag change, or a half turn (a heading change of more
        // than 150 degrees in one frame).
        const bool turned = !m_bull.empty() && std::abs(std::abs(heading - m_heading) - 180) < 30;
        if (m_bull.empty() || turned || line_head(line) != line_head(m_bull))
            std::fprintf(out, "%d bull %s\n", frame, line);
        m_bull = line;
        m_heading = heading;
    }
    // A bull line without its heading.
    static std::string line_head(const std::string& line) { return line.substr(0, line.find(" heading")); }

    void seeShips(kGameObjectManager& objects, int frame, std::FILE* out)
    {
        if (m_shipIds.empty())
        {
            const auto* leader = tessan_cast<aGalaxiganEnemy>(objects.getGameObject(kToken(galleryboss::SHIP_NAME)));
            const aGalaxiganEnemyController* formation = leader ? leader->getGalaxiganController() : nullptr;
            if (!formation || formation->getDroneIds().getCount() == 0)
                return;
            m_shipIds.push_back(leader->getID());
            for (std::int32_t id : formation->getDroneIds())
                m_shipIds.push_back(id);
            m_ships.assign(m_shipIds.size(), true);
            m_shipBeat = demoframes::beats();
        }
        std::string line;
        bool any = false;
        for (std::size_t i = 0; i < m_shipIds.size(); ++i)
        {
            const kGameObject* ship = objects.getGameObject(m_shipIds[i]);
            const auto* avatar = tessan_cast<aAvatar>(ship);
            // Down: beaten, or told to fall with its leader (dying).
            const std::string state = avatar ? stateOf(*avatar) : "-";
            const bool flying = avatar && !avatar->isDead() && state != "Dying" && state != "Dead";
            if (m_ships[i] && !flying)
                std::fprintf(out, "%d ship-down %zu\n", frame, i);
            m_ships[i] = flying;
            any = any || flying;
            char at[40];
            if (ship)
                std::snprintf(at, sizeof at, " %.2f %.2f", ship->getPosition().x, ship->getPosition().y);
            else
                std::snprintf(at, sizeof at, " - -");
            line += at;
        }
        if ((demoframes::beats() - m_shipBeat) % 60 == 0 && (any || demoframes::beats() == m_shipBeat))
            std::fprintf(out, "%d ships%s\n", frame, line.c_str());
    }

    void seeLanky(kGameObjectManager& objects, int frame, std::FILE* out)
    {
        const auto* lanky = tessan_cast<aGiantRobotLanky>(objects.getGameObject(kToken(galleryboss::LANKY_NAME)));
        if (!lanky)
            return;
        const std::int32_t count = lanky->getCounter().getCount();
        if (count != m_count)
            std::fprintf(out, "%d lanky-count %d\n", frame, static_cast<int>(count));
        m_count = count;
        // Due: the timer went up (a new delay added) where it had fallen.
        const float timer = lanky->getRareAttackTimer();
        if (timer > m_rareTimer + 0.5f && m_rareTimer != 0.0f)
            std::fprintf(out, "%d lanky-rare\n", frame);
        m_rareTimer = timer;
    }

    void seeRobot(kGameObjectManager& objects, int frame, std::FILE* out)
    {
        const auto* robot = tessan_cast<aGiantRobot>(objects.getGameObject(kToken(galleryboss::ROBOT_NAME)));
        if (!robot)
            return;
        const std::string zone = robot->getPlayerZone(0).currentZone.str();
        if (zone != m_zone)
            std::fprintf(out, "%d robot-zone %s\n", frame, zone.c_str());
        m_zone = zone;
    }

    static long headingOf(const kGameObject& o)
    {
        const kVectorF3 facing = o.getTransform().rotation.rotate(kVectorF3(0.0f, -1.0f, 0.0f));
        return std::lround(std::atan2(facing.y, facing.x) * 180.0 / 3.14159265358979);
    }

    void seeScribe(const kGameLevel& level, kGameObjectManager& objects, const kGameObject* hero, int frame,
                   std::FILE* out)
    {
        const std::int32_t shakes = level.getShakeCount();
        if (shakes != m_shakes)
            std::fprintf(out, "%d shakes %d\n", frame, static_cast<int>(shakes));
        m_shakes = shakes;
        const kVectorF3 bolt = hero ? hero->getPosition() : kVectorF3(0.0f, 0.0f, 0.0f);
        const auto see = [&](const kGameObject& o)
        {
            if (!o.getArchetype() || o.getArchetype()->getDDFName() != kToken("BossPuff") ||
                !m_puffs.insert(o.getID()).second)
                return;
            const kVectorF3 p = o.getPosition();
            std::fprintf(out, "%d puff %.2f %.2f bolt %.2f %.2f\n", frame, p.x, p.y, bolt.x, bolt.y);
        };
        for (std::int32_t order = 0; order < kGameObjectManager::UPDATE_ORDER_COUNT; ++order)
            for (const kGameObject& o : objects.getActiveList(order))
                see(o);
        const auto* avatar = tessan_cast<aAvatar>(hero);
        if (!avatar)
            return;
        std::string invincible, attached;
        for (const auto& timer : avatar->getLife().getInvincibilityTimers())
            invincible += std::string(invincible.empty() ? "" : " ") + timer.key().str();
        for (const auto& key : avatar->getVisuals().getAttached())
            attached += std::string(attached.empty() ? "" : " ") + key.key().str();
        if (invincible.empty())
            invincible = "-";
        if (attached.empty())
            attached = "-";
        if (invincible != m_invincible)
            std::fprintf(out, "%d bolt-invincible %s\n", frame, invincible.c_str());
        if (attached != m_attached)
            std::fprintf(out, "%d bolt-attached %s\n", frame, attached.c_str());
        m_invincible = invincible;
        m_attached = attached;
        const long heading = headingOf(*avatar);
        long turn = std::labs(heading - m_boltHeading) % 360;
        turn = std::min(turn, 360 - turn);
        if (m_boltHeading != 1000 && turn > 30)
            std::fprintf(out, "%d bolt-snap %ld %ld\n", frame, m_boltHeading, heading);
        m_boltHeading = heading;
        const aControlManager& control = avatar->getControlManager();
        const auto* scripted = dynamic_cast<const aScriptedAvatarController*>(control.getScriptedController());
        kToken animation;
        if (const kStateEngine* engine = avatar->getStateEngine(); engine && engine->getWorkingData())
            engine->getWorkingData()->getVariable(kToken("scriptedAnimationToPlay"), animation, false);
        char line[120];
        std::snprintf(line, sizeof line, "%d %d %s",
                      scripted && control.getActiveController() == control.getScriptedController() ? 1 : 0,
                      scripted ? static_cast<int>(scripted->getCurrentAction()) : -1,
                      animation.isEmpty() ? "-" : animation.str());
        if (line != m_scripted)
            std::fprintf(out, "%d bolt-scripted %s\n", frame, line);
        m_scripted = line;
    }

    const aPlayWorkingData* m_data = nullptr;
    std::int32_t m_shakes = 0;
    std::set<std::int32_t> m_puffs; // the puffs seen, by id
    std::string m_invincible = "-", m_attached = "-";
    long m_boltHeading = 1000; // none yet
    std::string m_scripted = "0 0 -";
    std::map<std::string, std::string> m_bosses; // name to its last line, empty once gone
    std::string m_bull;
    long m_heading = 0;
    std::vector<std::int32_t> m_shipIds;
    std::vector<bool> m_ships; // flying
    int m_shipBeat = -1;
    std::int32_t m_count = -1;
    float m_rareTimer = 0.0f;
    std::string m_zone;
};
} // namespace demoboss
