// demoplan's part for the gallery acts (see galleryroute.h).
#include "tools/demoplan/galleryroute.h"

#include <cstring>
#include <utility>

#include "engine/AnimationSystem/kAnimationSystem_AnimationState.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/AvatarSystem/aAvatarSystem_Avatar.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/MenuStates/aMenuStates_BaseUiFaceState.h"
#include "game/MenuStates/aMenuStates_MainMenuState.h"
#include "game/MenuStates/aMenuStates_MenuOptions.h"
#include "game/MenuStates/aMenuStates_MenuServices.h"
#include "game/PlayStates/aPlayStates_PlayState.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "platform/Input/plInput_HostMap.h"

namespace demogallery
{
namespace
{
// The dancers' names in the animation gallery's records.
const char* const DANCERS[] = {"DancerLeft", "DancerMiddle", "DancerRight"};

// How long the main menu shows before the request, and how long the act
// may take to show Bolt.
constexpr int SHOWN_FRAMES = 30;
constexpr int LOAD_LIMIT = 1800;

std::string nameOf(const kAnimationState* state)
{
    return state && !state->getName().isEmpty() ? state->getName().str() : "-";
}
// The play state on top with the first player in its level.
bool boltShown(aGameEngine& engine)
{
    auto* play = dynamic_cast<aPlayState*>(engine.getTop());
    return play && play->getWorkingData() && play->getWorkingData()->m_level.getLogicalPlayer(0);
}
} // namespace

std::string takeActOption(int& argc, char** argv)
{
    std::string act;
    int kept = 0;
    for (int i = 0; i < argc; ++i)
    {
        if (std::strncmp(argv[i], "--act=", 6) == 0)
            act = argv[i] + 6;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return act;
}

tActSession::tActSession(std::string act)
    : m_act(std::move(act)),
      m_menus({{"aTitleState", 0, pl::HOST_PAD_A}, {"aLoadState", 0, pl::HOST_PAD_A},
               {"aLoadState", 0, pl::HOST_PAD_A}, {"aMainMenuState", 0, 0}})
{
}

void tActSession::request(aGameEngine& engine, int frame, std::FILE* out)
{
    if (m_act.empty() || m_requested)
        return;
    aGameState* top = engine.getTop();
    if (top != m_top)
    {
        m_top = top;
        m_topFrames = 0;
    }
    ++m_topFrames;
    auto* menu = dynamic_cast<aMainMenuState*>(top);
    if (!menu || !menu->isPresentationLoaded() || m_topFrames <= SHOWN_FRAMES)
        return;
    m_requested = true;
    aiMenuServices* services = menu->getMenuService();
    if (!services)
    {
        error = "the main menu has no menu services";
        return;
    }
    aMenuOptions options = services->getMenuOptions();
    options.setNumPlayers(1);
    options.clearSelectedCharacters();
    options.m_gameMode = 0;   // the story
    options.m_difficulty = 0; // easy
    std::fprintf(out, "%d act-request %s\n", frame, m_act.c_str());
    if (!services->loadSingleLevel(kToken(m_act.c_str()), options, engine))
        error = "the act " + m_act + " cannot be loaded";
}

bool tActSession::step(aGameEngine& engine, std::uint32_t& buttons)
{
    buttons = 0;
    if (!error.empty())
        return true;
    if (!m_menusDone)
    {
        std::uint32_t both[2] = {0, 0};
        // The route's last press waits for the main menu; the request
        // follows from there.
        m_menusDone = m_menus.step(engine, both) || m_requested;
        buttons = both[0];
        if (!m_menus.error.empty())
            error = m_menus.error;
        return !error.empty();
    }
    if (!m_requested)
        return false;
    if (!boltShown(engine))
    {
        if (++m_waited > LOAD_LIMIT)
            error = "the act did not show Bolt";
        return !error.empty();
    }
    return ++m_stayed >= STAY_FRAMES;
}

void tDancerTracer::see(aPlayWorkingData* data, int frame, std::FILE* out)
{
    if (data != m_data)
    {
        m_data = data;
        m_playing.clear();
    }
    if (!data)
        return;
    for (const char* name : DANCERS)
    {
        auto* dancer = tessan_cast<aAvatar>(data->m_level.getGameObjectManager().getGameObject(kToken(name)));
        const kActorInstance* actor = dancer ? dancer->getVisuals().getActor() : nullptr;
        if (!actor)
            continue;
        const std::string main = nameOf(actor->m_animationState),
                          blended = nameOf(actor->m_blendAnimationState);
        const float weight = blended == "-" ? 0.0f : actor->m_blendWeight;
        char clips[128];
        std::snprintf(clips, sizeof clips, "%s %s %.4f", main.c_str(), blended.c_str(), weight);
        std::string& seen = m_playing[name];
        if (seen == clips)
            continue;
        seen = clips;
        const kVectorF3 p = dancer->getPosition();
        std::fprintf(out, "%d dancer %s %.4f %.4f %.4f %s\n", frame, name, p.x, p.y, p.z, clips);
    }
}
} // namespace demogallery
