#pragma once
// demoplan's trace of the props gallery (tools/level/gallery_props.h), only
// in a level that holds its gate or once the gate is gone from it:
//
//   FRAME props-counter N              the breakable wall and floor props the
//                                      story play state counted while the
//                                      level loaded, at the level's first frame
//   FRAME props-new KIND ID X Y Z      an object of one of the gallery's kinds
//                                      (a crate, a thrown-out coin, a magnet
//                                      coin, the key, the chest, the gate, a
//                                      guard or its shield) came into the
//                                      level
//   FRAME props-gone KIND ID X Y Z     one of the gallery's objects left it,
//                                      where it was last seen
//   FRAME props-gate N                 the gate's live guardians
//   FRAME props-guard ID HEALTH STUNNED STATE X Y
//                                      a guard's health, whether it is
//                                      stunned, its state machine's state and
//                                      where it is, when any changes
//   FRAME props-key N                  the key items in the level's inventory
//   FRAME props-timer RUNNING LOOPS    the timer running or not, and the
//                                      time-outs it has left
//   FRAME props-zone NAME on|off       a zone's enabled switch
//   FRAME props-fall ID 0|1 Z          a crate that gravity pulls started
//                                      (1) or stopped (0) falling, and its
//                                      height
//   FRAME props-bolt X Y               where Bolt stands, whenever it
//                                      changes (to a thousandth)
//
// KIND is the object's DDF name, ID its object id.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/InventorySystem/kInventorySystem_Inventory.h"
#include "game/AvatarSystem/aAvatarSystem_Avatar.h"
#include "game/EnemySystem/aEnemySystem_Enemy.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "game/PlayStates/aPlayStates_StoryPlayState.h"
#include "game/PropSystem/aPropSystem_Prop.h"
#include "game/TimerSystem/aTimerSystem_Timer.h"
#include "game/TriggerSystem/aTriggerSystem_TriggerZone.h"
#include "tools/level/gallery_props.h"

namespace demoprops
{
class tPropsTracer
{
public:
    // data: the level being played (null when none); play: its story play
    // state, if it is one.
    void see(aPlayWorkingData* data, const aStoryPlayState* play, int frame, std::FILE* out)
    {
        if (data != m_data)
        {
            m_data = data;
            m_here = false;
            m_seen.clear();
            m_guards.clear();
            m_gate = m_key = m_loops = -1;
            m_running = false;
            m_zones.clear();
            m_falling.clear();
            m_bolt.clear();
        }
        if (!data)
            return;
        kGameObjectManager& objects = data->m_level.getGameObjectManager();
        const auto* gate = tessan_cast<aProp>(objects.getGameObject(kToken(galleryprops::GATE_NAME)));
        if (!m_here)
        {
            if (!gate)
                return;
            m_here = true;
            std::fprintf(out, "%d props-counter %d\n", frame,
                         play ? static_cast<int>(play->getPropCounter().getPropCount()) : -1);
        }
        seeObjects(objects, frame, out);
        if (const kGameObject* bolt = data->m_level.getLogicalPlayer(0))
        {
            const kVectorF3 p = bolt->getPosition();
            char where[64];
            std::snprintf(where, sizeof where, "%.3f %.3f", p.x, p.y);
            if (m_bolt != where)
                std::fprintf(out, "%d props-bolt %s\n", frame, where);
            m_bolt = where;
        }
        const int live = gate ? static_cast<int>(gate->getLiveGuardianCount()) : 0;
        if (live != m_gate)
            std::fprintf(out, "%d props-gate %d\n", frame, live);
        m_gate = live;
        const kInventory* inventory = data->m_level.getInventory();
        const kInventory::tItemInfo* key = inventory ? inventory->getItem(kToken("PropsKey")) : nullptr;
        const int keys = key ? static_cast<int>(key->count) : 0;
        if (keys != m_key)
            std::fprintf(out, "%d props-key %d\n", frame, keys);
        m_key = keys;
        if (const auto* timer = tessan_cast<aTimer>(objects.getGameObject(kToken(galleryprops::TIMER_NAME))))
        {
            if (timer->isRunning() != m_running || timer->getLoopsRemaining() != m_loops)
                std::fprintf(out, "%d props-timer %d %d\n", frame, timer->isRunning() ? 1 : 0,
                             static_cast<int>(timer->getLoopsRemaining()));
            m_running = timer->isRunning();
            m_loops = timer->getLoopsRemaining();
        }
        for (const char* name : {galleryprops::DAMAGE_ZONE_NAME, galleryprops::JUMP_ZONE_NAME,
                                 galleryprops::DIALOG_ZONE_NAME, galleryprops::TRIPWIRE_NAME})
            if (const auto* zone = tessan_cast<aTriggerZone>(objects.getGameObject(kToken(name))))
            {
                const int on = zone->isEnabled() ? 1 : 0;
                auto it = m_zones.find(name);
                if (it == m_zones.end() || it->second != on)
                    std::fprintf(out, "%d props-zone %s %s\n", frame, name, on ? "on" : "off");
                m_zones[name] = on;
            }
    }

private:
    // The kinds of object the trace follows as they come and go.
    static bool followed(const kToken& kind)
    {
        for (const char* k : {"GoldCoinSpawned", "SilverCoinSpawned", "PROPS_MAGNETCOIN", "PROPS_GUARD",
                              "PROPS_CRATE", "PROPS_TOPCRATE", "PROPS_KEY", "PROPS_GATE", "PROPS_CHEST", "GuardianShield"})
            if (kind == k)
                return true;
        return false;
    }

    void seeObjects(kGameObjectManager& objects, int frame, std::FILE* out)
    {
        std::map<std::int32_t, std::string> now;
        // Spawned objects are numbered on from the level's records.
        for (std::int32_t id = 0, seen = 0; id < 4096 && seen < static_cast<std::int32_t>(objects.getObjectCount());
             ++id)
        {
            kGameObject* object = objects.getGameObject(id);
            if (!object)
                continue;
            ++seen;
            const kToken& kind = object->getArchetype()->getDDFName();
            if (!followed(kind))
                continue;
            const kVectorF3 p = object->getPosition();
            char where[64];
            std::snprintf(where, sizeof where, "%.2f %.2f %.2f", p.x, p.y, p.z);
            now[id] = std::string(kind.str()) + " " + std::to_string(id);
            if (m_seen.find(id) == m_seen.end())
                std::fprintf(out, "%d props-new %s %s\n", frame, now[id].c_str(), where);
            m_where[id] = where;
            if (const auto* crate = kind == "PROPS_TOPCRATE" ? tessan_cast<aProp>(object) : nullptr)
            {
                const int falling = crate->isFalling() ? 1 : 0;
                auto it = m_falling.find(id);
                if (it == m_falling.end() || it->second != falling)
                    std::fprintf(out, "%d props-fall %d %d %.2f\n", frame, static_cast<int>(id), falling, p.z);
                m_falling[id] = falling;
            }
            if (const auto* guard = tessan_cast<aEnemy>(object))
            {
                char state[128];
                const kVectorF3 q = guard->getPosition();
                const auto* engine = guard->getStateEngine();
                const auto* current = engine && engine->getWorkingData() ? engine->getWorkingData()->getCurrentState() : nullptr;
                std::snprintf(state, sizeof state, "%g %d %s %.1f %.1f", guard->getLife().getHealth(), guard->isStunned() ? 1 : 0, current ? current->getName().str() : "-", q.x, q.y);
                std::string& last = m_guards[id];
                if (last != state)
                    std::fprintf(out, "%d props-guard %d %s\n", frame, static_cast<int>(id), state);
                last = state;
            }
        }
        for (const auto& [id, what] : m_seen)
            if (now.find(id) == now.end())
            {
                std::fprintf(out, "%d props-gone %s %s\n", frame, what.c_str(), m_where[id].c_str());
                m_where.erase(id);
            }
        m_seen = std::move(now);
    }

    const aPlayWorkingData* m_data = nullptr;
    bool m_here = false, m_running = false;
    int m_gate = -1, m_key = -1, m_loops = -1;
    std::map<std::int32_t, std::string> m_seen, m_where, m_guards;
    std::map<std::string, int> m_zones;
    std::map<std::int32_t, int> m_falling;
    std::string m_bolt;
};
} // namespace demoprops
