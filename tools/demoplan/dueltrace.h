#pragma once
// What demoplan's trace prints of the duel gallery (tools/level/gallery_duel.h),
// only in a level that holds its near post, one line each when it changes:
//   FRAME duel POST STATE VALUE X Y Z   the post's duel: its state (start,
//                                       placing, start-anims, struggle,
//                                       succeeding, failing, finished), its
//                                       struggle value, and where Bolt is;
//                                       "none" once the duel is gone
//   FRAME duel-clip WHO CLIP            the clip a post or Bolt plays
//   FRAME duel-held POST|-              what Bolt is held by
//   FRAME duel-sequence 1|0             the level's scripted sequence runs
//   FRAME duel-camera X Y Z DX DY DZ FOV  every frame the scripted camera
//                                       is active, the first player's view: its
//                                       place, view direction and field of
//                                       view (degrees); "duel-camera off"
//                                       once it is not
//   FRAME duel-rig X Y Z DX DY DZ FOV SX SY SZ
//                                       the same for the rig's scripted
//                                       camera (DuelRig), and the place its
//                                       effects (the shake) made of the
//                                       place it had (the camera works its
//                                       effects before the rig moves it in
//                                       the frame); "duel-rig off" once it
//                                       is not
//   FRAME duel-shake 1|0                the rig's camera has a shake running
//   FRAME duel-motor PORT 1|0           a Remote's rumble motor is switched
//                                       on or off (what the game asks of the
//                                       pad library)
//   FRAME duel-scorch 1|0 X Y Z         the hot plate's damage zone is
//                                       switched on or off, and where it is
//   FRAME duel-bolt X Y Z               where Bolt is, when the sequence or
//                                       the camera changes and once a second
//                                       while no duel runs
//   FRAME duel-marker X Y Z             where the crate the scribe's script
//                                       moves stands, when it moves
//   FRAME duel-console N L T R B [BL BT BR BB]
//                                       every frame, each console line text
//                                       N (0 the newest) with glyphs: the
//                                       screen rectangle they cover, then
//                                       Bolt's box (screenbox.h) while the
//                                       first player's camera shows him
//   FRAME duel-console-text N TEXT      that line's text, when it changes
// and, on standard error, where the game's log goes, "duel-frame FRAME"
// before each frame's log lines, so that the lines the level's scripts
// print can be told by their frame.
#include <cstdio>
#include <map>
#include <string>

#include "engine/AnimationSystem/kAnimationSystem_AnimationState.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/CameraSystem/kCameraSystem_Camera.h"
#include "engine/ConsoleSystem/kConsoleSystem.h"
#include "engine/Math/kMath.h"
#include "platform/Input/plInput_ForwardingSource.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/AvatarSystem/aAvatarSystem_Avatar.h"
#include "game/CameraSystem/aCameraSystem_ScriptedCamera.h"
#include "game/PlayStates/aPlayStates_PlayState.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "game/TOWSystem/aTOWSystem.h"
#include "game/TOWSystem/aTOWSystem_TOWManager.h"
#include "game/TOWSystem/aTOWSystem_TugOfWarProp.h"
#include "game/TriggerSystem/aTriggerSystem_DamageZone.h"
#include "tools/demoplan/screenbox.h"
#include "tools/demoplan/traceclock.h"
#include "tools/level/gallery_duel.h"

namespace demoduel
{
// Watches the pad library's motor commands, whoever else the pads come
// from, while it lives.
class tMotorWatch : public pl::ForwardingPadSource
{
public:
    explicit tMotorWatch(pl::PadSource& inner) : pl::ForwardingPadSource(inner), m_inner(inner)
    {
        s_current = this;
        pl::padSetSource(this);
    }
    ~tMotorWatch() override
    {
        pl::padSetSource(&m_inner);
        s_current = nullptr;
    }
    tMotorWatch(const tMotorWatch&) = delete;
    tMotorWatch& operator=(const tMotorWatch&) = delete;
    void setMotor(std::int32_t port, bool on) override
    {
        if (port >= 0 && port < pl::PAD_PORT_COUNT)
            m_on[port] = on;
        pl::ForwardingPadSource::setMotor(port, on);
    }
    static const tMotorWatch* current() { return s_current; }
    bool isOn(std::int32_t port) const { return m_on[port]; }

private:
    pl::PadSource& m_inner;
    bool m_on[pl::PAD_PORT_COUNT] = {};
    static inline tMotorWatch* s_current = nullptr;
};

class tDuelTracer
{
public:
    // data: the level being played (null when none).
    void see(aPlayWorkingData* data, int frame, std::FILE* out)
    {
        if (data != m_data)
        {
            m_data = data;
            m_seen.clear();
        }
        kGameObjectManager* objects = data ? &data->m_level.getGameObjectManager() : nullptr;
        if (!objects || !objects->getGameObject(kToken(galleryduel::NEAR_NAME)))
            return;
        auto* bolt = tessan_cast<aAvatar>(data->m_level.getLogicalPlayer(0));
        const kVectorF3 b = bolt ? bolt->getPosition() : kVectorF3(0.0f, 0.0f, 0.0f);
        bool duelling = false;
        for (const char* name : {galleryduel::NEAR_NAME, galleryduel::FAR_NAME})
        {
            auto* post = tessan_cast<aTugOfWarProp>(objects->getGameObject(kToken(name)));
            if (!post)
                continue;
            const aTOWManager_Standard* duel = duelOf(*post);
            duelling = duelling || duel;
            char line[160];
            if (duel)
                std::snprintf(line, sizeof line, "%s %s %.4f %.4f %.4f %.4f", name, STATES[duel->getState()],
                              duel->getTOWValue(), b.x, b.y, b.z);
            else
                std::snprintf(line, sizeof line, "%s none", name);
            // The value moves every struggle frame: a line for each state,
            // with the value and place it starts with.
            const std::string key = duel ? std::string(name) + " " + STATES[duel->getState()] : line;
            if (changed(std::string("duel ") + name, key))
                std::fprintf(out, "%d duel %s\n", frame, line);
            seeClip(name, post->getModel(), frame, out);
        }
        if (bolt)
        {
            seeClip("Bolt", bolt->getVisuals().getActor(), frame, out);
            const kGameObject* holder = bolt->getAttachee();
            if (changed("held", holder ? holder->getName().str() : "-"))
                std::fprintf(out, "%d duel-held %s\n", frame, holder ? holder->getName().str() : "-");
        }
        bool boltLine = !duelling && demoframes::beats() % 60 == 0;
        const bool sequence = data->m_level.isScriptedSequenceActive();
        if (changed("sequence", sequence ? "1" : "0"))
        {
            std::fprintf(out, "%d duel-sequence %d\n", frame, sequence ? 1 : 0);
            boltLine = true;
        }
        auto* camera = tessan_cast<aCameraScripted>(objects->getGameObject(kToken(galleryduel::CAMERA_NAME)));
        kCamera* view = data->m_level.getCamera(0);
        if (camera && view && camera->isCameraActive())
        {
            const kCameraParams& p = view->getBaseParams();
            std::fprintf(out, "%d duel-camera %.4f %.4f %.4f %.4f %.4f %.4f %.2f\n", frame, p.m_position.x,
                         p.m_position.y, p.m_position.z, p.m_direction.x, p.m_direction.y, p.m_direction.z,
                         p.m_fieldOfView * kMath::K_RAD_TO_DEG);
            boltLine = boltLine || changed("camera", "on");
        }
        else if (changed("camera", "off"))
        {
            std::fprintf(out, "%d duel-camera off\n", frame);
            boltLine = true;
        }
        auto* rig = tessan_cast<aCameraScripted>(objects->getGameObject(kToken(galleryduel::RIG_NAME)));
        if (rig && view && rig->isCameraActive())
        {
            const kCameraParams& p = view->getBaseParams();
            const kVectorF3 shaken = view->getEffectiveParams().m_position;
            std::fprintf(out, "%d duel-rig %.4f %.4f %.4f %.4f %.4f %.4f %.2f %.4f %.4f %.4f\n", frame,
                         p.m_position.x, p.m_position.y, p.m_position.z, p.m_direction.x, p.m_direction.y,
                         p.m_direction.z, p.m_fieldOfView * kMath::K_RAD_TO_DEG, shaken.x, shaken.y,
                         shaken.z);
            changed("rig", "on");
        }
        else if (changed("rig", "off"))
            std::fprintf(out, "%d duel-rig off\n", frame);
        if (rig && changed("shake", rig->getShake() ? "1" : "0"))
            std::fprintf(out, "%d duel-shake %d\n", frame, rig->getShake() ? 1 : 0);
        if (const tMotorWatch* motors = tMotorWatch::current())
            for (std::int32_t port = 0; port < pl::PAD_PORT_COUNT; ++port)
                if (changed("motor " + std::to_string(port), motors->isOn(port) ? "1" : "0"))
                    std::fprintf(out, "%d duel-motor %d %d\n", frame, port, motors->isOn(port) ? 1 : 0);
        if (auto* scorch = tessan_cast<aDamageZone>(objects->getGameObject(kToken(galleryduel::SCORCH_NAME))))
            if (changed("scorch", scorch->isEnabled() ? "1" : "0"))
            {
                const kVectorF3 at = scorch->getPosition();
                std::fprintf(out, "%d duel-scorch %d %.4f %.4f %.4f\n", frame, scorch->isEnabled() ? 1 : 0,
                             at.x, at.y, at.z);
                boltLine = true;
            }
        if (bolt && boltLine)
            std::fprintf(out, "%d duel-bolt %.4f %.4f %.4f\n", frame, b.x, b.y, b.z);
        if (const kGameObject* marker = objects->getGameObject(kToken(galleryduel::MARKER_NAME)))
        {
            char at[96];
            const kVectorF3 m = marker->getPosition();
            std::snprintf(at, sizeof at, "%.4f %.4f %.4f", m.x, m.y, m.z);
            if (changed("marker", at))
                std::fprintf(out, "%d duel-marker %s\n", frame, at);
        }
        if (const kConsoleSystem* console = kConsoleSystem::get())
        {
            // Each console line shown: its rectangle, and Bolt's box in the
            // same frame, so that what the line covers can be told.
            const ktArray<kGuiText*>& texts = console->getLineTexts();
            for (std::int32_t i = 0; i < texts.getCount(); ++i)
            {
                const kGuiText* text = texts[i];
                demoplan::tScreenBox box;
                if (!text || !text->m_visible || !demoplan::textBox(*text, box))
                    continue;
                demoplan::tScreenBox boltAt;
                const bool seen = bolt && view && demoplan::boltBox(*view, b, boltAt);
                std::fprintf(out, "%d duel-console %d %.4f %.4f %.4f %.4f", frame, static_cast<int>(i),
                             box.left, box.top, box.right, box.bottom);
                if (seen)
                    std::fprintf(out, " %.4f %.4f %.4f %.4f", boltAt.left, boltAt.top, boltAt.right,
                                 boltAt.bottom);
                std::fprintf(out, "\n");
                if (changed("console " + std::to_string(i), text->m_text.c_str()))
                    std::fprintf(out, "%d duel-console-text %d %s\n", frame, static_cast<int>(i),
                                 text->m_text.c_str());
            }
        }
    }

    // play: the play state, on top or not (its level ticks under the
    // level's opening fade too). The lines logged while the next frame
    // plays follow the mark (a level's frames follow one another, one
    // heartbeat each).
    static void mark(aPlayState* play, int frame)
    {
        aPlayWorkingData* data = play ? play->getWorkingData() : nullptr;
        if (data && data->m_level.getGameObjectManager().getGameObject(kToken(galleryduel::NEAR_NAME)))
            std::fprintf(stderr, "duel-frame %d\n", frame + 1);
    }

private:
    static constexpr const char* STATES[] = {"start",      "placing", "start-anims", "struggle",
                                             "succeeding", "failing", "finished"};

    // The running duel whose trigger is post, or null.
    static const aTOWManager_Standard* duelOf(aTugOfWarProp& post)
    {
        const aTOWSystem* system = aTOWSystem::get();
        if (!system)
            return nullptr;
        const ktArray<aTOWManager*>& managers = system->getManagers();
        for (std::int32_t i = 0; i < managers.getCount(); ++i)
            if (managers[i]->getTrigger() == static_cast<aiTOWTrigger*>(&post))
                return static_cast<const aTOWManager_Standard*>(managers[i]);
        return nullptr;
    }
    void seeClip(const char* who, const kAnimationInstance* model, int frame, std::FILE* out)
    {
        const kAnimationState* state = model ? model->m_animationState : nullptr;
        const std::string clip = state && !state->getName().isEmpty() ? state->getName().str() : "-";
        if (changed(std::string("clip ") + who, clip))
            std::fprintf(out, "%d duel-clip %s %s\n", frame, who, clip.c_str());
    }
    // Whether what key shows differs from the last time, remembering it.
    bool changed(const std::string& key, const std::string& shown)
    {
        auto [at, added] = m_seen.emplace(key, shown);
        if (added)
            return true;
        if (at->second == shown)
            return false;
        at->second = shown;
        return true;
    }

    const aPlayWorkingData* m_data = nullptr;
    std::map<std::string, std::string> m_seen;
};
} // namespace demoduel
