#pragma once
// What demoplan's trace prints of the story gallery (tools/level/gallery_story.h),
// only in a level whose first player is one of the story's heroes:
//
//   FRAME hero-in NAME TYPE X Y Z HEALTH MAX OUT OX OY OZ QX QY QZ QW
//                                         the first player changed (the act's
//                                         start, or a swap): its object name,
//                                         class, position, health and
//                                         maximum, then the hero it replaced
//                                         ("-" at the start) as last seen:
//                                         its name, position and rotation
//   FRAME hero-double-jump V              the first player's state machine's
//                                         "canDoubleJump" (1 or 0), when it
//                                         changes or the player does
//   FRAME hero-waiting NAME HEALTH MAX ... the waiting heroes after it, in
//                                         their order, read through their
//                                         snapshots' HUD queries
//   FRAME hud-player NAME HEALTH MAX      the health the HUD holds for a
//                                         player name, when it first holds
//                                         one or it changes
//   FRAME hero-invincible NAME...         the first player's invincibility
//                                         timers by name, when the set
//                                         changes ("-" for none)
//   FRAME hero-mega-damage SECONDS        the first player's mega-damage
//                                         time when it starts or grows, and
//                                         0 when it has run out
//   FRAME pickup-taken NAME X Y Z         a pickup of the pickups gallery
//                                         (tools/level/gallery_plimm.h)
//                                         gone from the level, and where
//                                         the first player then stood
//   FRAME skins COUNT NAME                the campaign's collected skins
//                                         when their count changes, with the
//                                         last one's name
//   FRAME hero-cheats INVISIBLE INVINCIBLE AMMO POWER
//                                         the cheats on the first player (1
//                                         or 0 each: hidden for good,
//                                         invincible for good, unlimited
//                                         ammunition, unlimited power), at
//                                         its start and when they change
//   FRAME hero-power LEVEL POINTS         the first player's power level and
//                                         points, at its start and when they
//                                         change
//   FRAME hero-effects DDF@BONE...        the effects riding on the first
//                                         player (their records and the
//                                         bones they are attached at), when
//                                         that changes ("-" once none is
//                                         left; nothing while none came)
//   FRAME hero-state STATE IDLE PROP RARE its state machine's state, when it
//                                         changes, with the idle clip and
//                                         prop attachment the hero chose
//                                         last ("-" for none) and whether
//                                         a speech idle is due (1 or 0)
//   FRAME hero-at X Y Z FX FY             where the first player stands and
//                                         the way he faces (his front, -y
//                                         turned by his rotation), with
//                                         each hero-state line
//   FRAME hero-arms MELEE GUN SHOWN AMMO RUN FIRE TRACES CLIP
//                                         a standard hero's weapons, when
//                                         they change: the melee weapon's
//                                         draw state (0 out, 1 growing, 2
//                                         stowed, 3 shrinking), the gun's
//                                         weapon name, its visibility (0
//                                         shown, 1 growing, 2 hidden, 3
//                                         shrinking) and shots left ("-"
//                                         each without a gun), whether run-
//                                         and-shoot is on and the gun's
//                                         automatic fire (1 or 0, "-"
//                                         without a gun), and whether his
//                                         weapon traces are on ("-" for a
//                                         hero without traces), and the
//                                         clip its melee weapon's props
//                                         last started
//   FRAME hero-shot ID X Y Z              a shot of the first player's
//                                         first seen, and where
//   FRAME story-barrel STATE X Y Z       the story gallery's barrel
//                                         (tools/level/gallery_story.h):
//                                         "resting", "held", "flying" or
//                                         "landed", when that changes, and
//                                         where it is
//   FRAME hero-dead NAME INSTANT SX SY SZ QX QY QZ QW
//                                         the first player died: whether he
//                                         was killed instantly (1 or 0), and
//                                         his last safe place's position and
//                                         rotation
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"
#include "framework/StateSystem/kStateEngineSystem_State.h"
#include "framework/StateSystem/kStateEngineSystem_WorkingData.h"
#include "game/HeroSystem/aHeroSystem_HeroBase.h"
#include "game/HeroSystem/aHeroSystem_StandardHero.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerMemento.h"
#include "framework/GameObjectSystem/kGameObjectSystem_AttachmentPoint.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "game/AvatarSystem/aAvatarSystem_TraceComponent.h"
#include "game/EffectSystem/aEffectSystem_Effect.h"
#include "game/PlayStates/aPlayStates_HudComponentImp.h"
#include "game/ProjectileSystem/aProjectileSystem_ProjectileBase.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeapon.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponData.h"
#include "game/PlayStates/aPlayStates_PlayState.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "game/PlayStates/aPlayStates_PlayerManager.h"
#include "game/PlayStates/aPlayStates_GameWorkingData.h"
#include "game/PlayStates/aPlayStates_LevelWorkingData.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/ThrowableSystem/aThrowableSystem_ThrowableObject.h"
#include "tools/demoplan/effectson.h"
#include "tools/level/gallery_plimm.h"
#include "tools/level/gallery_story.h"

namespace demohero
{
class tHeroTracer
{
public:
    // play: the play state on the stack (null when none).
    void see(aPlayState* play, int frame, std::FILE* out)
    {
        aPlayWorkingData* data = play ? play->getWorkingData() : nullptr;
        auto* hero = tessan_cast<aHeroBase>(data ? data->m_level.getLogicalPlayer(0) : nullptr);
        if (!hero || !storyHero(*hero))
        {
            m_hero = nullptr;
            m_name[0] = '\0';
            m_hudSeen.clear();
            return;
        }
        if (hero != m_hero)
        {
            const kVectorF3 p = hero->getPosition();
            std::fprintf(out, "%d hero-in %s %s %.4f %.4f %.4f %g %g %s %.4f %.4f %.4f %.4f %.4f %.4f %.4f\n",
                         frame, hero->getName().str(), hero->typeinfo()->getName(), p.x, p.y, p.z,
                         hero->getLife().getHealth(), hero->getLife().getMaxHealth(),
                         m_name[0] ? m_name : "-", m_last.getTranslate().x, m_last.getTranslate().y,
                         m_last.getTranslate().z, m_last.getRotate().x, m_last.getRotate().y,
                         m_last.getRotate().z, m_last.getRotate().w);
            std::fprintf(out, "%d hero-waiting", frame);
            for (const auto& waiting : play->getPlayerManager().getStoredCharacters())
            {
                const aiPlayerHud& hud = waiting.data();
                float health = 0.0f, maximum = 0.0f;
                hud.getHealthData(health, maximum);
                std::fprintf(out, " %s %g %g", hud.getName().str(), health, maximum);
            }
            std::fprintf(out, "\n");
            m_hero = hero;
            m_doubleJump = -1;
            m_dead = false;
            m_cheats.clear();
            m_state.clear();
            m_arms.clear();
            m_power = {-1, -1};
            m_effects.clear();
            std::snprintf(m_name, sizeof m_name, "%s", hero->getName().str());
        }
        m_last = hero->getTransform();
        if (hero->isPlayerDead() && !m_dead)
        {
            const kTransform& safe = hero->getLastSafePosition();
            std::fprintf(out, "%d hero-dead %s %d %.4f %.4f %.4f %.4f %.4f %.4f %.4f\n", frame, hero->getName().str(),
                         hero->wasInstiKilled() ? 1 : 0, safe.getTranslate().x, safe.getTranslate().y,
                         safe.getTranslate().z, safe.getRotate().x, safe.getRotate().y, safe.getRotate().z,
                         safe.getRotate().w);
        }
        m_dead = hero->isPlayerDead();
        seePickups(*data, *hero, frame, out);
        seeBarrel(*data, frame, out);
        bool doubleJump = false;
        static const kToken CAN_DOUBLE_JUMP("canDoubleJump");
        if (hero->getStateEngine())
            hero->getStateEngine()->getVariable(CAN_DOUBLE_JUMP, doubleJump);
        if (int(doubleJump) != m_doubleJump)
        {
            m_doubleJump = int(doubleJump);
            std::fprintf(out, "%d hero-double-jump %d\n", frame, m_doubleJump);
        }
        const auto* standard = tessan_cast<aStandardHero>(hero);
        char cheats[16];
        std::snprintf(cheats, sizeof cheats, "%d %d %d %d", int(hero->getVisuals().isInvisible()),
                      int(hero->getLife().isInvincible()), int(standard && standard->hasCheatUnlimitedAmmo()),
                      int(hero->getPowerUp().isUnlimited()));
        if (m_cheats != cheats)
        {
            m_cheats = cheats;
            std::fprintf(out, "%d hero-cheats %s\n", frame, cheats);
        }
        const std::pair<int, int> power = {hero->getHappySuperPowerLevel(), hero->getHappySuperPowerPoints()};
        if (power != m_power)
        {
            m_power = power;
            std::fprintf(out, "%d hero-power %d %d\n", frame, power.first, power.second);
        }
        const std::string effects = demoeffects::effectsOn(*hero);
        if (effects != m_effects)
        {
            std::fprintf(out, "%d hero-effects%s\n", frame, effects.empty() ? " -" : effects.c_str());
            m_effects = effects;
        }
        const kStateEngine* engine = hero->getStateEngine();
        const kStateEngineWorkingData* working = engine ? engine->getWorkingData() : nullptr;
        if (working && working->getCurrentState())
        {
            static const kToken IDLE("idleAnimationName"), PROP("propIdleAttachment"), RARE("shouldPlayRareIdle");
            kToken idle, prop;
            bool rare = false;
            working->getVariable(IDLE, idle, false);
            working->getVariable(PROP, prop, false);
            working->getVariable(RARE, rare, false);
            char state[160];
            std::snprintf(state, sizeof state, "%s %s %s %d", working->getCurrentState()->getName().str(),
                          idle.isEmpty() ? "-" : idle.str(), prop.isEmpty() ? "-" : prop.str(), int(rare));
            if (m_state != state)
            {
                m_state = state;
                std::fprintf(out, "%d hero-state %s\n", frame, state);
                const kVectorF3 p = hero->getPosition();
                const kVectorF3 f = hero->getTransform().getRotate().rotate(kVectorF3(0.0f, -1.0f, 0.0f));
                std::fprintf(out, "%d hero-at %.4f %.4f %.4f %.4f %.4f\n", frame, p.x, p.y, p.z, f.x, f.y);
            }
        }
        if (auto* armed = tessan_cast<aStandardHero>(hero))
            seeArms(*data, *armed, frame, out);
        seeHud(*play, frame, out);
    }

private:
    void seeArms(const aPlayWorkingData& data, aStandardHero& hero, int frame, std::FILE* out)
    {
        const aRangedWeapon* gun = hero.getRangedWeapon();
        const aTraceComponent* traces = hero.getVisuals().getTraces();
        const aPoweredWeapon& melee = hero.getPoweredWeapon();
        const char* clip = melee.getCurrentAnimation().isEmpty() ? "-" : melee.getCurrentAnimation().str();
        char arms[200];
        if (gun)
            std::snprintf(arms, sizeof arms, "%d %s %d %d %d %d %s %s", int(melee.getDrawState()),
                          gun->getData()->getWeaponName().str(), int(gun->getVisibility()), gun->getCurrentAmmo(),
                          int(hero.isRunningAndShooting()), int(gun->isAutoFiring()),
                          traces ? (traces->isActive() ? "1" : "0") : "-", clip);
        else
            std::snprintf(arms, sizeof arms, "%d - - - %d - %s %s", int(melee.getDrawState()),
                          int(hero.isRunningAndShooting()), traces ? (traces->isActive() ? "1" : "0") : "-", clip);
        if (m_arms != arms)
        {
            m_arms = arms;
            std::fprintf(out, "%d hero-arms %s\n", frame, arms);
        }
        if (!gun)
            return;
        const kGameObjectManager& objects = data.m_level.getGameObjectManager();
        std::vector<std::int32_t> shots;
        for (std::int32_t order = 0; order < kGameObjectManager::UPDATE_ORDER_COUNT; ++order)
            for (const kGameObject& object : objects.getActiveList(order))
                if (const auto* shot = tessan_cast<aProjectileBase>(&object); shot && shot->getCreator() == &hero)
                {
                    shots.push_back(object.getID());
                    if (std::find(m_shots.begin(), m_shots.end(), object.getID()) == m_shots.end())
                    {
                        const kVectorF3 p = object.getPosition();
                        std::fprintf(out, "%d hero-shot %d %.4f %.4f %.4f\n", frame, object.getID(), p.x, p.y, p.z);
                    }
                }
        m_shots = std::move(shots);
    }
    void seeHud(aPlayState& play, int frame, std::FILE* out)
    {
        aHudComponentImp* hud = play.getHud().getImp();
        if (!hud)
            return;
        const std::int32_t count = hud->getPlayers().getCount() < hud->getPlayerNames().getCount()
                                       ? hud->getPlayers().getCount()
                                       : hud->getPlayerNames().getCount();
        for (std::int32_t slot = 0; slot < count; ++slot)
        {
            const aHudComponentPlayerData& data = hud->getPlayers().playerDataGet(slot);
            if (slot < static_cast<std::int32_t>(m_hudSeen.size()) && m_hudSeen[slot].first == data.getHealth() &&
                m_hudSeen[slot].second == data.getMaximumHealth())
                continue;
            if (slot >= static_cast<std::int32_t>(m_hudSeen.size()))
                m_hudSeen.resize(slot + 1);
            m_hudSeen[slot] = {data.getHealth(), data.getMaximumHealth()};
            std::fprintf(out, "%d hud-player %s %g %g\n", frame, hud->getPlayerNames().getName(slot).str(),
                         data.getHealth(), data.getMaximumHealth());
        }
    }
    // What the pickups left on the first player and the campaign.
    void seePickups(const aPlayWorkingData& data, const aHeroBase& hero, int frame, std::FILE* out)
    {
        std::vector<std::string> names;
        for (const auto& timer : hero.getLife().getInvincibilityTimers())
            names.push_back(timer.key().str());
        std::sort(names.begin(), names.end());
        std::string timers;
        for (const std::string& name : names)
            timers += " " + name;
        if (timers.empty())
            timers = " -";
        if (timers != m_timers)
        {
            m_timers = timers;
            std::fprintf(out, "%d hero-invincible%s\n", frame, timers.c_str());
        }
        // A hero's reset (as his object goes) clears the time too: only a
        // time that ran out is printed as 0.
        const float mega = hero.getMegaDamageTime();
        if (mega > 0.0f && mega > m_mega)
            std::fprintf(out, "%d hero-mega-damage %g\n", frame, mega);
        else if (mega <= 0.0f && m_mega > 0.0f)
            std::fprintf(out, "%d hero-mega-damage 0\n", frame);
        m_mega = mega > 0.0f ? mega : 0.0f;
        const kGameObjectManager& objects = data.m_level.getGameObjectManager();
        for (std::size_t i = 0; i < std::size(galleryplimm::PICKUPS); ++i)
        {
            const galleryplimm::tPickup& pickup = galleryplimm::PICKUPS[i];
            const bool there = objects.getGameObject(kToken(pickup.name)) != nullptr;
            if (m_pickups[i] && !there)
            {
                const kVectorF3 p = hero.getPosition();
                std::fprintf(out, "%d pickup-taken %s %.4f %.4f %.4f\n", frame, pickup.name, p.x, p.y, p.z);
            }
            m_pickups[i] = there;
        }
        const ktArray<kToken>& skins = data.getLevelData()->getGameData().m_skinsCollected;
        if (skins.getCount() != m_skins)
        {
            m_skins = skins.getCount();
            std::fprintf(out, "%d skins %d %s\n", frame, m_skins, m_skins ? skins[m_skins - 1].str() : "-");
        }
    }
    void seeBarrel(const aPlayWorkingData& data, int frame, std::FILE* out)
    {
        const auto* barrel = tessan_cast<aThrowableProp>(
            data.m_level.getGameObjectManager().getGameObject(kToken(gallerystory::BARREL_NAME)));
        if (!barrel)
            return;
        const char* state = barrel->getCarryState() == aThrowableProp::CARRY_HELD ? "held"
                            : barrel->getProjectile().isInFlight()                ? "flying"
                            : barrel->getCarryState() == aThrowableProp::CARRY_THROWN ? "landed"
                                                                                      : "resting";
        if (m_barrel == state)
            return;
        m_barrel = state;
        const kVectorF3 p = barrel->getPosition();
        std::fprintf(out, "%d story-barrel %s %.4f %.4f %.4f\n", frame, state, p.x, p.y, p.z);
    }
    static bool storyHero(const aHeroBase& hero)
    {
        static const char* const CLASSES[] = {"aRuko",    "aBFGRuko", "aPlimm", "aKestrum",
                                              "aPCHulvak", "aVorlan",  "aGrix",  "aOgreHero"};
        for (const char* name : CLASSES)
            if (std::strcmp(hero.typeinfo()->getName(), name) == 0)
                return true;
        return false;
    }
    const aHeroBase* m_hero = nullptr;
    char m_name[64] = {};
    int m_doubleJump = -1;
    std::string m_cheats, m_state, m_arms, m_effects;
    std::vector<std::int32_t> m_shots; // the first player's shots seen last frame
    std::pair<int, int> m_power = {-1, -1};
    bool m_dead = false;
    kTransform m_last;
    // The HUD's health and maximum per player slot, as last printed.
    std::vector<std::pair<float, float>> m_hudSeen;
    std::string m_timers, m_barrel;
    float m_mega = 0.0f;
    int m_skins = -1;
    bool m_pickups[std::size(galleryplimm::PICKUPS)] = {};
};
} // namespace demohero
