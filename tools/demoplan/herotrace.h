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
//   FRAME hero-dead NAME INSTANT SX SY SZ QX QY QZ QW
//                                         the first player died: whether he
//                                         was killed instantly (1 or 0), and
//                                         his last safe place's position and
//                                         rotation
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"
#include "game/HeroSystem/aHeroSystem_HeroBase.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerMemento.h"
#include "game/PlayStates/aPlayStates_HudComponentImp.h"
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
        bool doubleJump = false;
        static const kToken CAN_DOUBLE_JUMP("canDoubleJump");
        if (hero->getStateEngine())
            hero->getStateEngine()->getVariable(CAN_DOUBLE_JUMP, doubleJump);
        if (int(doubleJump) != m_doubleJump)
        {
            m_doubleJump = int(doubleJump);
            std::fprintf(out, "%d hero-double-jump %d\n", frame, m_doubleJump);
        }
        seeHud(*play, frame, out);
    }

private:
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
    bool m_dead = false;
    kTransform m_last;
    // The HUD's health and maximum per player slot, as last printed.
    std::vector<std::pair<float, float>> m_hudSeen;
};
} // namespace demohero
