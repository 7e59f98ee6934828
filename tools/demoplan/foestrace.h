#pragma once
// demoplan's trace of the foes gallery (tools/level/gallery_foes.h), only
// in a level that holds its enemies: one line for each enemy when the
// level is first seen,
//
//   FRAME foe NAME X Y Z health HEALTH MAX STATE
//
// then one whenever its health or its state machine's state changes, when
// it is beaten (its health run out; N the foes beaten so far in the level),
// and when it leaves the level,
//
//   FRAME foe-health NAME HEALTH
//   FRAME foe-state NAME STATE
//   FRAME foe-beaten N NAME
//   FRAME foe-gone NAME
//
// and whenever its being guarded from damage (1, any invincibility) or not
// (0) changes, a foe that starts guarded telling so when first seen:
//
//   FRAME foe-guarded NAME GUARDED
//
// and whenever the count of its body's parts that let blows through
// changes, a foe with such parts from the start telling so when first seen:
//
//   FRAME foe-untouched NAME PARTS
//
// and, every 30 frames while it is there, where it is when it has moved
// since it was last told, and where Bolt is and which way he faces:
//
//   FRAME foe-at NAME X Y Z
//   FRAME foe-bolt X Y Z facing FX FY
//
// A gunner (aRangedGunWielderEnemy) also tells each frame its gun fires
// (its cool-down starts afresh), with the rounds the gun holds then, each
// change of its shooting cycle's "can shoot" and each time its gun is shown
// or hidden (1 or 0):
//
//   FRAME foe-shot NAME AMMO
//   FRAME foe-cycle NAME CANSHOOT
//   FRAME foe-gun NAME SHOWN
//
// A foe whose type describes weapon traces tells, when first seen, how
// many ribbons it carries and each one's rows, and then whenever a
// ribbon's kept rows or its being shown (1) or hidden (0) change:
//
//   FRAME foe-traces NAME COUNT ROWS...
//   FRAME foe-ribbon NAME INDEX LENGTH SHOWN
//
// The power-ups past the gunner (galleryfoes::LUMPS): one line for each
// when the level is first seen, one when it leaves the level (taken), and
// one whenever Bolt's being hidden (1, by a cloak) or not (0) changes, and
// one whenever the effects riding on Bolt change (" DDF@BONE" each, as
// demoeffects::effectsOn gives them, "-" for none):
//
//   FRAME lump NAME X Y Z
//   FRAME lump-gone NAME
//   FRAME bolt-hidden HIDDEN
//   FRAME foe-bolt-effects EFFECT...
//
// and, whenever it changes, how many figures in Bolt's model the first
// player's camera shows: the level's active models made from the actor
// template Bolt wears whose middle stands in front of the camera and
// within the picture (Bolt's own among them while he is in sight):
//
//   FRAME bolt-figures COUNT
//
// The stooge knocked flying (an animation-driven projectile, FOES_FLUNG):
// when it is first seen, its kind, where it is and its velocity, its
// launch direction, its creator's id and whether it still holds the
// creator (1) or has seen it go (0), whether it may strike (1) and the
// animation its model plays; then each frame where it is and its velocity;
// whenever its striking is switched, when its creator goes (none), when a
// hard bounce plays its bounce cue (the cue's name), and when it is gone,
// where it was last:
//
//   FRAME flung ID KIND X Y Z VX VY VZ launch DX DY DZ creator CREATOR held H contact C ANIMATION
//   FRAME flung-at ID X Y Z VX VY VZ
//   FRAME flung-contact ID C
//   FRAME flung-creator ID none
//   FRAME flung-cue ID CUE
//   FRAME flung-gone ID X Y Z
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"
#include "framework/StateSystem/kStateEngineSystem_WorkingData.h"
#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/CameraSystem/kCameraSystem_Camera.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "engine/VisualSystem/kVisualSystem_Geometry.h"
#include "game/AvatarSystem/aAvatarSystem_Avatar.h"
#include "game/AvatarSystem/aAvatarSystem_TraceComponent.h"
#include "game/BodySystem/aBodySystem_BodyComponent.h"
#include "game/EnemySystem/aEnemySystem_RangedGunWielderEnemy.h"
#include "game/ProjectileSystem/aProjectileSystem_ProjectileBase.h"
#include "game/ProjectileSystem/aProjectileSystem_ProjectileFoundationComponent.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "tools/demoplan/effectson.h"
#include "tools/demoplan/traceclock.h"
#include "tools/level/gallery_foes.h"

namespace demofoes
{
class tFoesTracer
{
public:
    // data: the level being played (null when none).
    void see(aPlayWorkingData* data, int frame, std::FILE* out)
    {
        if (data != m_data)
        {
            m_data = data;
            m_seen.clear();
            m_beaten = 0;
            m_inGallery = false;
            m_lumps.clear();
            m_ribbons.clear();
            m_hidden = false;
            m_boltEffects.clear();
            m_figures = 0;
            m_flung.clear();
            if (data)
                for (const galleryfoes::tFoe& foe : galleryfoes::FOES)
                    m_inGallery = m_inGallery || avatarNamed(*data, foe.name);
        }
        if (!data || !m_inGallery)
            return;
        for (const galleryfoes::tFoe& foe : galleryfoes::FOES)
        {
            aAvatar* avatar = avatarNamed(*data, foe.name);
            seeGunner(tessan_cast<aRangedGunWielderEnemy>(avatar), foe.name, frame, out);
            seeTraces(avatar, foe.name, frame, out);
            seeFoe(avatar, foe.name, frame, out);
        }
        for (const galleryfoes::tLump& lump : galleryfoes::LUMPS)
        {
            const kGameObject* thing = data->m_level.getGameObjectManager().getGameObject(kToken(lump.name));
            auto found = m_lumps.find(lump.name);
            if (thing && found == m_lumps.end())
            {
                const kVectorF3 p = thing->getPosition();
                std::fprintf(out, "%d lump %s %.4f %.4f %.4f\n", frame, lump.name, p.x, p.y, p.z);
                m_lumps[lump.name] = true;
            }
            else if (!thing && found != m_lumps.end() && found->second)
            {
                std::fprintf(out, "%d lump-gone %s\n", frame, lump.name);
                found->second = false;
            }
        }
        seeFlung(*data, frame, out);
        kGameObject* bolt = data->m_level.getLogicalPlayer(0);
        if (auto* hero = tessan_cast<aAvatar>(bolt); hero && hero->getVisuals().isInvisible() != m_hidden)
        {
            m_hidden = hero->getVisuals().isInvisible();
            std::fprintf(out, "%d bolt-hidden %d\n", frame, m_hidden ? 1 : 0);
        }
        if (const std::string effects = bolt ? demoeffects::effectsOn(*bolt) : ""; effects != m_boltEffects)
        {
            std::fprintf(out, "%d foe-bolt-effects%s\n", frame, effects.empty() ? " -" : effects.c_str());
            m_boltEffects = effects;
        }
        if (const int figures = boltFigures(*data, bolt); figures != m_figures)
        {
            std::fprintf(out, "%d bolt-figures %d\n", frame, figures);
            m_figures = figures;
        }
        if (bolt && demoframes::beats() % 30 == 0)
        {
            const kVectorF3 p = bolt->getPosition();
            const kVectorF3 f = bolt->getTransform().rotation.rotate(kVectorF3(0.0f, -1.0f, 0.0f));
            std::fprintf(out, "%d foe-bolt %.4f %.4f %.4f facing %.3f %.3f\n", frame, p.x, p.y, p.z, f.x, f.y);
        }
    }

private:
    struct tSeen
    {
        bool there = false, dead = false;
        float health = 0.0f;
        std::string state;
        kVectorF3 at; // where its last foe-at line put it
        bool guarded = false;
        int untouched = 0; // body parts that let blows through
        bool cooled = true, canShoot = true, gunShown = true; // a gunner's, last frame
    };

    // The template path of an animated instance's model ("" for none).
    static std::string templateOf(const kInstance* instance)
    {
        const auto* animated = tessan_cast<kAnimationInstance>(instance);
        const kAnimationElement* element = animated ? animated->getAnimationElement() : nullptr;
        return element ? element->getTemplate().getPath().asString('/').c_str() : "";
    }

    static int boltFigures(aPlayWorkingData& data, const kGameObject* bolt)
    {
        const auto* hero = tessan_cast<aAvatar>(bolt);
        const std::string model = hero ? templateOf(hero->getVisuals().getActor()) : "";
        kWorld* world = data.m_level.getWorld();
        const kCamera* camera = data.m_level.getCamera(0);
        if (model.empty() || !world || !camera)
            return 0;
        const kCameraParams& params = camera->getEffectiveParams();
        ktArray<kInstance*> instances;
        world->getInstances(instances);
        int figures = 0;
        for (const kInstance* instance : instances)
        {
            if (!instance->isActive() || templateOf(instance) != model)
                continue;
            const kVectorF3 s = params.worldToScreen(instance->getTransform().getTranslate());
            figures += s.z > 0.0f && std::fabs(s.x) <= 1.0f && std::fabs(s.y) <= 1.0f ? 1 : 0;
        }
        return figures;
    }

    static aAvatar* avatarNamed(aPlayWorkingData& data, const char* name)
    {
        return tessan_cast<aAvatar>(data.m_level.getGameObjectManager().getGameObject(kToken(name)));
    }
    static std::string stateOf(const aAvatar& a)
    {
        const kStateEngine* engine = a.getStateEngine();
        const kStateEngineWorkingData* working = engine ? engine->getWorkingData() : nullptr;
        return working && working->getCurrentState() ? working->getCurrentState()->getName().str() : "-";
    }

    static int untouchedParts(const aAvatar& a)
    {
        const aBodyComponent* body = a.getBodyComponent();
        int count = 0;
        for (std::int32_t i = 0; body && i < body->getBodyPartCount(); ++i)
            count += body->getBodyPartIgnoresAttacks(i) ? 1 : 0;
        return count;
    }

    struct tFlung
    {
        kVectorF3 at;
        bool contact = false, creator = false;
        float cueTimer = 0.0f;
    };

    void seeFlung(aPlayWorkingData& data, int frame, std::FILE* out)
    {
        kGameObjectManager& objects = data.m_level.getGameObjectManager();
        std::map<std::int32_t, tFlung> now;
        for (std::int32_t order = 0; order < kGameObjectManager::UPDATE_ORDER_COUNT; ++order)
            for (kGameObject& object : objects.getActiveList(order))
            {
                const auto* flung = tessan_cast<aAnimDrivenProjectile>(&object);
                if (!flung)
                    continue;
                const aProjectileComponent& flight = flung->getProjectileComponent();
                const kVectorF3 p = object.getPosition();
                const kVectorF3 v = flight.getVelocity();
                const tFlung seen{p, flight.isContactEnabled(), flung->getCreator() != nullptr,
                                  flight.getBounceSoundTimer()};
                const std::int32_t id = object.getID();
                auto was = m_flung.find(id);
                if (was == m_flung.end())
                {
                    const kVectorF3 d = flung->getLaunchDirection();
                    const kActorInstance* model = flung->getModel();
                    std::fprintf(out,
                                 "%d flung %d %s %.4f %.4f %.4f %.4f %.4f %.4f launch %.4f %.4f %.4f creator %d "
                                 "held %d contact %d %s\n",
                                 frame, id, object.getArchetype()->getDDFName().str(), p.x, p.y, p.z, v.x, v.y, v.z,
                                 d.x, d.y, d.z, static_cast<int>(flight.getCreatorId()), seen.creator ? 1 : 0,
                                 seen.contact ? 1 : 0,
                                 model && !model->getCurrentAnimation().isEmpty()
                                     ? model->getCurrentAnimation().str()
                                     : "-");
                }
                else
                {
                    std::fprintf(out, "%d flung-at %d %.4f %.4f %.4f %.4f %.4f %.4f\n", frame, id, p.x, p.y, p.z,
                                 v.x, v.y, v.z);
                    if (seen.contact != was->second.contact)
                        std::fprintf(out, "%d flung-contact %d %d\n", frame, id, seen.contact ? 1 : 0);
                    if (was->second.creator && !seen.creator)
                        std::fprintf(out, "%d flung-creator %d none\n", frame, id);
                    if (seen.cueTimer > was->second.cueTimer)
                        std::fprintf(out, "%d flung-cue %d %s\n", frame, id,
                                     flight.getFoundation()->getBounceCue().str());
                }
                now[id] = seen;
            }
        for (const auto& [id, seen] : m_flung)
            if (!now.count(id))
                std::fprintf(out, "%d flung-gone %d %.4f %.4f %.4f\n", frame, id, seen.at.x, seen.at.y, seen.at.z);
        m_flung = std::move(now);
    }

    void seeGunner(aRangedGunWielderEnemy* gunner, const char* name, int frame, std::FILE* out)
    {
        auto found = m_seen.find(name);
        if (!gunner || found == m_seen.end())
            return;
        tSeen& seen = found->second;
        const bool cooled = gunner->getGun().isCooldownComplete();
        if (seen.cooled && !cooled)
            std::fprintf(out, "%d foe-shot %s %d\n", frame, name, static_cast<int>(gunner->getGun().getCurrentAmmo()));
        if (gunner->canShoot() != seen.canShoot)
            std::fprintf(out, "%d foe-cycle %s %d\n", frame, name, gunner->canShoot() ? 1 : 0);
        if (gunner->getGun().isVisible() != seen.gunShown)
            std::fprintf(out, "%d foe-gun %s %d\n", frame, name, gunner->getGun().isVisible() ? 1 : 0);
        seen.gunShown = gunner->getGun().isVisible();
        seen.cooled = cooled;
        seen.canShoot = gunner->canShoot();
    }

    void seeTraces(aAvatar* foe, const char* name, int frame, std::FILE* out)
    {
        const aTraceComponent* traces = foe ? foe->getVisuals().getTraces() : nullptr;
        if (!traces)
            return;
        std::vector<std::pair<int, bool>>& ribbons = m_ribbons[name];
        const bool first = m_seen.find(name) == m_seen.end();
        if (first)
        {
            std::fprintf(out, "%d foe-traces %s %d", frame, name, static_cast<int>(traces->traceCountGet()));
            for (std::int32_t i = 0; i < traces->traceCountGet(); ++i)
                std::fprintf(out, " %d", static_cast<int>(traces->getTrace(i).getSegmentCount()));
            std::fprintf(out, "\n");
            ribbons.assign(static_cast<std::size_t>(traces->traceCountGet()), {0, false});
        }
        for (std::int32_t i = 0; i < traces->traceCountGet() && i < static_cast<std::int32_t>(ribbons.size()); ++i)
        {
            const aTraceComponentData& ribbon = traces->getTrace(i);
            const kGeometryInstance* instance = ribbon.getInstance();
            const bool shown =
                instance && (instance->getPropertyMask() & kInstance::PROPERTY_VISIBLE) != 0;
            const std::pair<int, bool> now{static_cast<int>(ribbon.getLength()), shown};
            if (now != ribbons[static_cast<std::size_t>(i)])
                std::fprintf(out, "%d foe-ribbon %s %d %d %d\n", frame, name, static_cast<int>(i), now.first,
                             now.second ? 1 : 0);
            ribbons[static_cast<std::size_t>(i)] = now;
        }
    }

    void seeFoe(const aAvatar* foe, const char* name, int frame, std::FILE* out)
    {
        auto found = m_seen.find(name);
        if (!foe)
        {
            if (found != m_seen.end() && found->second.there)
            {
                std::fprintf(out, "%d foe-gone %s\n", frame, name);
                found->second.there = false;
            }
            return;
        }
        const kVectorF3 p = foe->getPosition();
        const float health = foe->getLife().getHealth();
        const std::string state = stateOf(*foe);
        if (found == m_seen.end())
        {
            std::fprintf(out, "%d foe %s %.4f %.4f %.4f health %g %g %s\n", frame, name, p.x, p.y, p.z, health,
                         foe->getLife().getMaxHealth(), state.c_str());
            m_seen[name] = tSeen{true, foe->isDead(), health, state, p};
            if (foe->getLife().isInvincible())
            {
                std::fprintf(out, "%d foe-guarded %s 1\n", frame, name);
                m_seen[name].guarded = true;
            }
            if (const int untouched = untouchedParts(*foe); untouched != 0)
            {
                std::fprintf(out, "%d foe-untouched %s %d\n", frame, name, untouched);
                m_seen[name].untouched = untouched;
            }
            return;
        }
        tSeen& seen = found->second;
        if (health != seen.health)
            std::fprintf(out, "%d foe-health %s %g\n", frame, name, health);
        if (state != seen.state)
            std::fprintf(out, "%d foe-state %s %s\n", frame, name, state.c_str());
        if (foe->getLife().isInvincible() != seen.guarded)
        {
            seen.guarded = foe->getLife().isInvincible();
            std::fprintf(out, "%d foe-guarded %s %d\n", frame, name, seen.guarded ? 1 : 0);
        }
        if (const int untouched = untouchedParts(*foe); untouched != seen.untouched)
        {
            seen.untouched = untouched;
            std::fprintf(out, "%d foe-untouched %s %d\n", frame, name, untouched);
        }
        if (foe->isDead() && !seen.dead)
            std::fprintf(out, "%d foe-beaten %d %s\n", frame, ++m_beaten, name);
        const bool moved = p.x != seen.at.x || p.y != seen.at.y || p.z != seen.at.z;
        if (demoframes::beats() % 30 == 0 && moved)
        {
            std::fprintf(out, "%d foe-at %s %.4f %.4f %.4f\n", frame, name, p.x, p.y, p.z);
            seen.at = p;
        }
        seen.dead = foe->isDead();
        seen.health = health;
        seen.state = state;
    }

    const aPlayWorkingData* m_data = nullptr;
    bool m_inGallery = false;
    int m_beaten = 0;
    std::map<std::string, tSeen> m_seen;
    std::map<std::string, bool> m_lumps; // seen, and still in the level
    // Each foe's ribbons as last told: kept rows and being shown.
    std::map<std::string, std::vector<std::pair<int, bool>>> m_ribbons;
    bool m_hidden = false;
    std::string m_boltEffects; // as last told
    int m_figures = 0;         // figures in Bolt's model on screen, as last told
    std::map<std::int32_t, tFlung> m_flung; // the flung in flight, as last seen
};
} // namespace demofoes
