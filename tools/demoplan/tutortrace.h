#pragma once
// demoplan's trace of the tutorial hero (OBJECTS/TutorialRuko.DDF), only in
// a level whose first player is one: when the level is first seen, where he
// is and which prompts he can show,
//
//   FRAME tutor-hero X Y Z prompts NAME,NAME,...
//
// then one line whenever the move the tutorial asks for changes, a prompt
// is shown (its object made: its id, the bone it rides on, its offset from
// that bone, the hero's place and its models, each at its place) or hidden,
// and when a hidden prompt's object has left the level:
//
//   FRAME tutor-requested NAME
//   FRAME tutor-prompt NAME ID on BONE by OWNER offset X Y Z scale S hero X Y Z at X Y Z
//         models N X Y Z S ...
//   FRAME tutor-prompt-hidden NAME hero X Y Z
//   FRAME tutor-prompt-gone ID
//
// and when every model of a prompt still in the level has been hidden (its
// clips played once to their end):
//
//   FRAME tutor-prompt-faded ID
//
// and of the tutorial gallery's enemy (tools/level/gallery_tutor.h) its
// health and each start and end of its stun:
//
//   FRAME tutor-foe-health HEALTH
//   FRAME tutor-foe-stunned 1|0
//
// A prompt's models are placed as the frame ends, so its line is written a
// frame after it was shown, with the frame it was shown on; hero and prompt
// places are those of the frame it is written on. The foe's lines come
// first in a frame.
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "framework/GameObjectSystem/kGameObjectSystem_AttachmentPoint.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/EffectSystem/aEffectSystem_TutorialAttachment.h"
#include "game/EnemySystem/aEnemySystem_Enemy.h"
#include "game/HeroSystem/aHeroSystem_TutorialRuko.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "tools/demoplan/traceclock.h"
#include "tools/level/gallery_tutor.h"

namespace demotutor
{
class tTutorTracer
{
public:
    // data: the level being played (null when none).
    void see(aPlayWorkingData* data, int frame, std::FILE* out)
    {
        if (data != m_data)
        {
            m_data = data;
            m_hero = nullptr;
            m_shown.clear();
            m_gone.clear();
            m_visible.clear();
            m_pending.clear();
            m_requested.clear();
            m_foeHealth = -1.0f;
            m_foeStunned = false;
        }
        if (!data)
            return;
        kGameObjectManager& objects = data->m_level.getGameObjectManager();
        seeFoe(objects, frame, out);
        auto* hero = tessan_cast<aTutorialRuko>(data->m_level.getLogicalPlayer(0));
        if (hero != m_hero)
        {
            m_hero = hero;
            if (hero)
            {
                const kVectorF3 p = hero->getPosition();
                std::fprintf(out, "%d tutor-hero %.4f %.4f %.4f prompts", frame, p.x, p.y, p.z);
                const char* comma = " ";
                for (const kToken& name : linkedOf(*hero))
                {
                    std::fprintf(out, "%s%s", comma, name.str());
                    comma = ",";
                }
                std::fprintf(out, "\n");
            }
        }
        if (!hero)
            return;
        // Prompts shown last frame: their models have been placed since.
        for (const auto& [id, name] : m_pending)
            if (kGameObject* prompt = objects.getGameObject(id))
                describe(*hero, *prompt, name, demoframes::previousFrame(), out);
        m_pending.clear();
        const std::string requested = hero->getRequestedMove().isEmpty() ? "-" : hero->getRequestedMove().str();
        if (requested != m_requested)
        {
            m_requested = requested;
            std::fprintf(out, "%d tutor-requested %s\n", frame, requested.c_str());
        }
        for (const kToken& name : linkedOf(*hero))
        {
            const aTutorialRuko::aButtonComboData* combo = hero->getButtonCombo(name);
            const std::int32_t id = combo && combo->object ? combo->object.get()->getID() : -1;
            auto seen = m_shown.find(name.str());
            const std::int32_t was = seen == m_shown.end() ? -1 : seen->second;
            if (id == was)
                continue;
            if (was >= 0)
            {
                const kVectorF3 h = hero->getPosition();
                std::fprintf(out, "%d tutor-prompt-hidden %s hero %.4f %.4f %.4f\n", frame, name.str(), h.x, h.y,
                             h.z);
                m_gone.push_back(was);
            }
            if (id >= 0)
            {
                m_pending.emplace_back(id, name.str());
                m_visible[id] = true;
            }
            m_shown[name.str()] = id;
        }
        for (auto& [id, visible] : m_visible)
        {
            const auto* row = tessan_cast<aTutorialAttachment>(objects.getGameObject(id));
            bool now = false;
            if (row)
                for (const kPropInstance* model : row->getModels())
                    now = now || (model->getPropertyMask() & kInstance::PROPERTY_VISIBLE) != 0;
            if (row && visible && !now)
                std::fprintf(out, "%d tutor-prompt-faded %d\n", frame, static_cast<int>(id));
            visible = now;
        }
        for (auto it = m_gone.begin(); it != m_gone.end();)
        {
            if (objects.getGameObject(*it))
            {
                ++it;
                continue;
            }
            std::fprintf(out, "%d tutor-prompt-gone %d\n", frame, static_cast<int>(*it));
            m_visible.erase(*it);
            it = m_gone.erase(it);
        }
    }

private:
    static ktArray<kToken> linkedOf(const aTutorialRuko& hero)
    {
        return static_cast<const aTutorialRukoArchetype&>(hero.getArchetype()).getLinkedAttachments();
    }

    static void describe(const aTutorialRuko& hero, kGameObject& prompt, const std::string& name, int frame,
                         std::FILE* out)
    {
        std::fprintf(out, "%d tutor-prompt %s %d", frame, name.c_str(), static_cast<int>(prompt.getID()));
        const kAttachmentPoint* point = prompt.getAttachmentPoint();
        const kTransform offset = point ? point->getLocalTransform() : kTransform();
        std::fprintf(out, " on %s by %s offset %.4f %.4f %.4f scale %g", point ? point->getBoneName().str() : "-",
                     point && point->getOwner() ? point->getOwner()->getName().str() : "-", offset.x, offset.y,
                     offset.z, offset.scale);
        const kVectorF3 h = hero.getPosition();
        const kVectorF3 p = prompt.getPosition();
        std::fprintf(out, " hero %.4f %.4f %.4f at %.4f %.4f %.4f", h.x, h.y, h.z, p.x, p.y, p.z);
        const auto* row = tessan_cast<aTutorialAttachment>(&prompt);
        std::fprintf(out, " models %d", row ? static_cast<int>(row->getModels().getCount()) : 0);
        if (row)
            for (const kPropInstance* model : row->getModels())
            {
                const kTransform& t = model->getTransform();
                std::fprintf(out, " %.4f %.4f %.4f %g", t.x, t.y, t.z, t.scale);
            }
        std::fprintf(out, "\n");
    }

    void seeFoe(kGameObjectManager& objects, int frame, std::FILE* out)
    {
        const auto* foe = tessan_cast<aEnemy>(objects.getGameObject(kToken(gallerytutor::ENEMY_NAME)));
        if (!foe)
            return;
        const float health = foe->getLife().getHealth();
        if (health != m_foeHealth)
            std::fprintf(out, "%d tutor-foe-health %g\n", frame, health);
        if (foe->isStunned() != m_foeStunned)
            std::fprintf(out, "%d tutor-foe-stunned %d\n", frame, foe->isStunned() ? 1 : 0);
        m_foeHealth = health;
        m_foeStunned = foe->isStunned();
    }

    const aPlayWorkingData* m_data = nullptr;
    const aTutorialRuko* m_hero = nullptr;
    std::map<std::string, std::int32_t> m_shown;                // prompt name to its object's id, -1 hidden
    std::vector<std::int32_t> m_gone;                           // hidden prompts' objects not yet gone
    std::map<std::int32_t, bool> m_visible;                     // shown prompts' objects: a model visible
    std::vector<std::pair<std::int32_t, std::string>> m_pending; // shown last frame: id and name
    std::string m_requested; // "-" for none once told
    float m_foeHealth = -1.0f;
    bool m_foeStunned = false;
};
} // namespace demotutor
