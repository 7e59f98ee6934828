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
//   FRAME hero-cheats INVISIBLE INVINCIBLE AMMO POWER
//                                         the cheats on the first player (1
//                                         or 0 each: hidden for good,
//                                         invincible for good, unlimited
//                                         ammunition, unlimited power), at
//                                         its start and when they change
//   FRAME hero-power LEVEL POINTS         the first player's power level and
//                                         points, at its start and when they
//                                         change
//   FRAME hero-state STATE IDLE PROP RARE its state machine's state, when it
//                                         changes, with the idle clip and
//                                         prop attachment the hero chose
//                                         last ("-" for none) and whether
//                                         a speech idle is due (1 or 0)
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"
#include "framework/StateSystem/kStateEngineSystem_State.h"
#include "framework/StateSystem/kStateEngineSystem_WorkingData.h"
#include "game/HeroSystem/aHeroSystem_HeroBase.h"
#include "game/HeroSystem/aHeroSystem_StandardHero.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerMemento.h"
#include "game/PlayStates/aPlayStates_PlayState.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "game/PlayStates/aPlayStates_PlayerManager.h"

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
            m_cheats.clear();
            m_state.clear();
            m_power = {-1, -1};
            std::snprintf(m_name, sizeof m_name, "%s", hero->getName().str());
        }
        m_last = hero->getTransform();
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
            }
        }
    }

private:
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
    std::string m_cheats, m_state;
    std::pair<int, int> m_power = {-1, -1};
    kTransform m_last;
};
} // namespace demohero
