#include "tools/demoplan/storyroute.h"

#include <algorithm>

#include "engine/GuiSystem/kGuiSystem_Font.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/AvatarSystem/aAvatarSystem_Avatar.h"

#include "game/GameStates/aGameStates_FadeState.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/MenuStates/aMenuStates_BaseUiFaceState.h"
#include "game/MenuStates/aMenuStates_CharJoinUtility.h"
#include "game/MenuStates/aMenuStates_MenuOptions.h"
#include "game/MenuStates/aMenuStates_MenuState.h"
#include "game/MenuStates/aMenuStates_PostGameState.h"
#include "game/PlayStates/aPlayStates_PlayState.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "platform/Input/plInput_HostMap.h"
#include "tools/demoplan/camerastick.h"

namespace demostory
{
namespace
{

// A press waits this long on its screen, and this long after the previous
// press, so that every screen is seen before it is left.
constexpr int SHOWN_FRAMES = 30;
constexpr int QUIET_FRAMES = 20;
constexpr int HOLD_FRAMES = 6;
// The grunt's reach is 2: the hero stops this far from it.
constexpr float REACH_STOP = 1.2f;
// Frames the fight and the restart after it may take.
constexpr int KILL_LIMIT = 2400;
// With another player alive the act goes on after the hero's death, his
// view closed: the route goes on once it has for this long.
constexpr int GONE_ON_FRAMES = 300;
// Frames a press may wait for its screen before the route gives up.
constexpr int WAIT_LIMIT = 1800;

constexpr std::uint32_t A = pl::HOST_PAD_A, B = pl::HOST_PAD_B, PLUS = pl::HOST_PAD_START,
                        UP = pl::HOST_PAD_UP, DOWN = pl::HOST_PAD_DOWN, RIGHT = pl::HOST_PAD_RIGHT,
                        LEFT = pl::HOST_PAD_LEFT;

const char* const TITLE = "aTitleState";
const char* const LOAD = "aLoadState";
const char* const MAIN = "aMainMenuState";
const char* const PROMPT = "aPromptStateText";
const char* const DIFFICULTY = "aDifficultyState";
const char* const LEVELS = "aLevelSelectState";
const char* const JOIN = "aStoryCharJoinState";
const char* const PLAY = "aStoryPlayState";

// The in-game menu: every entry of every screen once, then leave the act.
// It opens on "Resume" (row 0); Options holds Sound, the two-player screen,
// Controls and Back; Sound, the two-player screen and Controls have their
// Back on row 3; Level information shows on row 3 (Back); Quit asks, Yes on
// row 0 and No on row 1.
void everyIngameEntry(std::vector<tPress>& r)
{
    r.insert(r.end(), {
                          {PLAY, 0, PLUS}, {PLAY, 0, A},                      // open, Resume
                          {PLAY, 0, PLUS}, {PLAY, 0, DOWN},  {PLAY, 0, A},    // Options
                          {PLAY, 0, A},    {PLAY, 0, RIGHT},                  // Sound, music up
                          {PLAY, 0, DOWN}, {PLAY, 0, DOWN},  {PLAY, 0, DOWN}, //
                          {PLAY, 0, A},                                       // Sound's Back
                          {PLAY, 0, DOWN}, {PLAY, 0, A},     {PLAY, 0, A},    // two-player split
                          {PLAY, 0, DOWN}, {PLAY, 0, A},                      // its Back
                          {PLAY, 0, DOWN}, {PLAY, 0, DOWN},  {PLAY, 0, A},    // Controls
                          {PLAY, 0, A},    {PLAY, 0, DOWN},  {PLAY, 0, A},    // invert both
                          {PLAY, 0, DOWN}, {PLAY, 0, A},                      // its Back
                          {PLAY, 0, UP},   {PLAY, 0, A},                      // Options' Back
                          {PLAY, 0, DOWN}, {PLAY, 0, DOWN},  {PLAY, 0, A},    // information
                          {PLAY, 0, A},                                       // its Back
                          {PLAY, 0, UP},   {PLAY, 0, A},     {PLAY, 0, DOWN}, // Quit, to No
                          {PLAY, 0, A},    {PLAY, 0, B},                      // No; close
                      });
}

// Pause, up to Quit, Quit, Yes.
void quitAct(std::vector<tPress>& r)
{
    r.insert(r.end(), {{PLAY, 0, PLUS}, {PLAY, 0, UP}, {PLAY, 0, A}, {PLAY, 0, A}});
}

} // namespace

std::vector<tPress> levelInformation()
{
    return {{PLAY, 0, PLUS}, {PLAY, 0, DOWN}, {PLAY, 0, DOWN}, {PLAY, 0, A}, {PLAY, 0, A}, {PLAY, 0, B}};
}

std::vector<tPress> swingMuteAndQuit()
{
    // The Sound screen opens on the music's row; five steps down reach 0
    // from a new campaign's level (5 of 10). B on Options goes back to the
    // menu's first row, and Up from there wraps round to Quit.
    std::vector<tPress> r = {{PLAY, 0, B}, {PLAY, 0, PLUS}, {PLAY, 0, DOWN}, {PLAY, 0, A}, {PLAY, 0, A}};
    r.insert(r.end(), 5, {PLAY, 0, LEFT});
    r.insert(r.end(), {{PLAY, 0, DOWN}, {PLAY, 0, DOWN}, {PLAY, 0, DOWN}, {PLAY, 0, A}, {PLAY, 0, B}});
    quitAct(r);
    r.push_back({LEVELS, 0, 0});
    return r;
}

std::vector<tPress> route(const std::string& name)
{
    std::vector<tPress> r;
    if (name == "story-ask")
    {
        // A new campaign in the first file: Story offers the training act
        // first; OK plays it (and the in-game menu is toured there), and
        // after it was left, Story again with Cancel goes on to the
        // difficulty, then the level select, which offers the training act
        // alone; B goes back to the main menu.
        r = {{TITLE, 0, A}, {LOAD, 0, A}, {LOAD, 0, A}, {MAIN, 0, DOWN}, {MAIN, 0, A}, {PROMPT, 0, A}};
        everyIngameEntry(r);
        quitAct(r);
        r.insert(r.end(), {{MAIN, 0, DOWN},
                           {MAIN, 0, A},
                           {PROMPT, 0, RIGHT},
                           {PROMPT, 0, A},
                           {DIFFICULTY, 0, DOWN},
                           {DIFFICULTY, 0, A},
                           {LEVELS, 0, B},
                           {MAIN, 0, 0}});
    }
    else if (name == "story")
    {
        // The campaign the demo session saved in the first file (its
        // training act complete): Story goes straight to the difficulty;
        // the level select offers the training act and the first act of
        // chapter 1, proposing the latter; a second player joins on port 1,
        // leaves and joins again, and player 1's + starts the act for two.
        // It is left from the in-game menu, and the level select, back
        // again, starts the training act (not a story act: at once, for
        // one player), left the same way; B goes back to the main menu.
        r = {{TITLE, 0, A},      {LOAD, 0, A},    {MAIN, 0, DOWN},   {MAIN, 0, A},   {DIFFICULTY, 0, UP},
             {DIFFICULTY, 0, A}, {LEVELS, 0, UP}, {LEVELS, 0, DOWN}, {LEVELS, 0, A}, {JOIN, 1, A},
             {JOIN, 1, B},       {JOIN, 1, A},    {JOIN, 0, PLUS}};
        // In the act Bolt runs north between the crates over the coin into
        // the grunt's reach and stands there until its blows have killed
        // him; the act goes on for the second player, and is left.
        r.push_back({PLAY, 0, 0, true});
        quitAct(r);
        r.insert(r.end(), {{LEVELS, 0, UP}, {LEVELS, 0, A}});
        quitAct(r);
        r.insert(r.end(), {{LEVELS, 0, B}, {MAIN, 0, 0}});
    }
    return r;
}

bool tRoute::intoReach(aGameEngine& engine, float* stick)
{
    const auto* play = dynamic_cast<const aPlayState*>(engine.getTop());
    aPlayWorkingData* data = play ? play->getWorkingData() : nullptr;
    m_left = m_left || !data;
    auto* bolt = data ? tessan_cast<aAvatar>(data->m_level.getLogicalPlayer(0)) : nullptr;
    if (m_died)
        return data && bolt && (data != m_died || m_left || ++m_deadFrames >= GONE_ON_FRAMES);
    if (!bolt)
        return false;
    if (bolt->isDead())
    {
        m_died = data;
        m_left = false;
        m_deadFrames = 0;
        return false;
    }
    auto* grunt = tessan_cast<aAvatar>(data->m_level.getGameObjectManager().getGameObject(kToken("Grunt")));
    if (!grunt || !stick)
    {
        error = "no grunt to be killed by";
        return true;
    }
    kVectorF3 gap = grunt->getPosition() - bolt->getPosition();
    gap.z = 0.0f;
    const float d = gap.length();
    if (d > REACH_STOP)
    {
        const demostick::tStick s = demostick::along(data->m_level.getCamera(0), gap.x, gap.y);
        const float push = std::min(1.0f, std::max(0.5f, d - REACH_STOP));
        stick[0] = push * s.h;
        stick[1] = push * s.v;
    }
    return false;
}

bool tRoute::step(aGameEngine& engine, std::uint32_t buttons[2], float* stick)
{
    buttons[0] = buttons[1] = 0;
    if (stick)
        stick[0] = stick[1] = 0.0f;
    const aGameState* top = engine.getTop();
    if (top != m_top)
    {
        m_top = top;
        m_topFrames = 0;
    }
    if (m_next >= m_presses.size())
        return ++m_endFrames >= SHOWN_FRAMES;
    const tPress& press = m_presses[m_next];
    if (press.untilKilled)
    {
        if (intoReach(engine, stick))
        {
            if (stick)
                stick[0] = stick[1] = 0.0f;
            m_quietFrames = 0;
            m_waitFrames = 0;
            ++m_next;
        }
        else if (++m_waitFrames > KILL_LIMIT)
        {
            error = "the grunt did not kill the hero, or the act neither started again nor went on";
            return true;
        }
        return !error.empty();
    }
    if (m_held > 0)
    {
        buttons[press.port] = press.buttons;
        if (--m_held == 0)
        {
            buttons[press.port] = 0;
            m_quietFrames = 0;
            m_waitFrames = 0;
            ++m_next;
        }
        return false;
    }
    ++m_quietFrames;
    const auto* screen = dynamic_cast<const aBaseUiFaceState*>(top);
    const bool shown =
        top && top->typeinfo()->getName() == press.screen && (!screen || screen->isPresentationLoaded());
    m_topFrames = shown ? m_topFrames + 1 : 0;
    if (shown && m_topFrames >= SHOWN_FRAMES && m_quietFrames >= QUIET_FRAMES)
    {
        if (press.buttons == 0)
        {
            ++m_next;
            return false;
        }
        m_held = HOLD_FRAMES;
        buttons[press.port] = press.buttons;
        return false;
    }
    if (++m_waitFrames > WAIT_LIMIT)
    {
        error = "press " + std::to_string(m_next + 1) + " waited too long for " + press.screen;
        return true;
    }
    return false;
}

void tTracer::see(aGameEngine& engine, int frame)
{
    const aGameState* top = engine.getTop();
    aiMenuServices* root = nullptr;
    for (const aGameState* s = top; s; s = engine.getParentState(*s))
        if (const auto* menus = dynamic_cast<const aMenuState*>(s))
            root = const_cast<aMenuState*>(menus);
    const auto* screen = dynamic_cast<const aBaseUiFaceState*>(top);
    const std::string name = top ? top->typeinfo()->getName() : "";

    std::string menu, focus, joined, pick;
    if (screen && screen->isPresentationLoaded())
    {
        long selection = -1;
        if (screen->getProperty(aBaseUiFaceState::UICONTRACT_CLASS, kToken("selection"), selection))
            menu = name + " " + std::to_string(selection);
        kString level;
        if (screen->getProperty(aBaseUiFaceState::UICONTRACT_CLASS, kToken("focusedLevel"), level))
            focus = level.c_str();
        bool p1 = false, p2 = false;
        const kToken players("CharacterSelectContract");
        if (screen->getProperty(players, kToken("p1joined"), p1) &&
            screen->getProperty(players, kToken("p2joined"), p2))
            joined = std::string(p1 ? "1" : "0") + " " + (p2 ? "1" : "0");
        bool active1 = false, active2 = false, canChange = false;
        if (root && screen->getProperty(players, kToken("p1active"), active1) &&
            screen->getProperty(players, kToken("p2active"), active2) &&
            screen->getProperty(players, kToken("p1canChange"), canChange))
        {
            // Each player's marker: the first character of the list he may
            // choose from whose "p1"/"p2" property is set, "-" for none.
            ktArray<kToken> names;
            aCharJoinUtility::storyPlayerNameListGet(*root, names);
            std::string marks;
            for (const char* player : {"p1", "p2"})
            {
                std::string mark = "-";
                for (const kToken& character : names)
                {
                    bool on = false;
                    if (mark == "-" &&
                        screen->getProperty(players, kToken(kString(player) + character.str()), on) && on)
                        mark = character.str();
                }
                marks += " " + mark;
            }
            pick = std::string(active1 ? "1" : active2 ? "2" : "-") + " " + (canChange ? "1" : "0") + marks;
        }
    }
    if (!menu.empty() && menu != m_menu)
        std::fprintf(m_out, "%d menu %s\n", frame, menu.c_str());
    m_menu = menu;
    if (!focus.empty() && focus != m_focus)
        std::fprintf(m_out, "%d focus %s\n", frame, focus.c_str());
    m_focus = focus;
    if (!joined.empty() && joined != m_joined)
        std::fprintf(m_out, "%d joined %s\n", frame, joined.c_str());
    m_joined = joined;
    if (!pick.empty() && pick != m_pick)
        std::fprintf(m_out, "%d pick %s\n", frame, pick.c_str());
    m_pick = pick;

    if (root)
    {
        const aMenuOptions& o = root->getMenuOptions();
        const std::string options = std::to_string(o.m_gameMode) + " " + std::to_string(o.m_difficulty) +
                                    " " + std::to_string(o.getNumPlayers());
        if (options != m_options)
            std::fprintf(m_out, "%d options %s\n", frame, options.c_str());
        m_options = options;
    }

    // The story results: what the screen is given to show, once it has it.
    std::string results;
    if (const auto* post = dynamic_cast<const aPostGameState*>(top); post && post->isPresentationLoaded())
    {
        const kToken contract("PostGameStatsContract");
        for (const char* property : {"p1coins", "p1kills", "p1deaths", "p1time"})
        {
            kString value;
            post->getProperty(contract, kToken(property), value);
            results += std::string(results.empty() ? "" : " ") + (value.isEmpty() ? "-" : value.c_str());
        }
    }
    if (!results.empty() && results != m_results)
        std::fprintf(m_out, "%d results %s\n", frame, results.c_str());
    m_results = results;

    // The in-game menu under the act's opening fade, which ticks the play
    // state beneath it.
    const auto* fade = dynamic_cast<const aFadeState*>(top);
    const auto* faded = fade ? dynamic_cast<const aPlayState*>(engine.getParentState(*fade)) : nullptr;
    std::string underFade;
    if (faded && faded->getWorkingData())
    {
        aIngameMenuComponent& pause = const_cast<aPlayState*>(faded)->getIngameMenu();
        underFade = std::to_string(pause.getScreen()) + " " + std::to_string(pause.getSelection());
    }
    if (!underFade.empty() && underFade != m_underFade)
        std::fprintf(m_out, "%d ingame-under-fade %s\n", frame, underFade.c_str());
    m_underFade = underFade;

    const auto* play = dynamic_cast<const aPlayState*>(top);
    if (!play || !play->getWorkingData())
    {
        m_playing = false;
        m_ingame.clear();
        m_ingameText.clear();
        m_ingameBoxes.clear();
        return;
    }
    if (!m_playing && root)
    {
        kToken level;
        root->lastLevelPlayed(level);
        const std::int32_t players = play->getWorkingData()->m_level.getLogicalPlayerCount();
        std::fprintf(m_out, "%d act %s %d\n", frame, level.str(), static_cast<int>(players));
    }
    m_playing = true;
    aIngameMenuComponent& pause = const_cast<aPlayState*>(play)->getIngameMenu();
    const std::string ingame = std::to_string(pause.getScreen()) + " " + std::to_string(pause.getSelection());
    if (ingame != m_ingame)
        std::fprintf(m_out, "%d ingame %s\n", frame, ingame.c_str());
    m_ingame = ingame;
    // Its texts while it is open: the title, the subtitle, the four rows.
    std::string texts;
    if (pause.getScreen() != aIngameMenuComponent::tState::CLOSED)
        for (std::int32_t i = 0; i < aIngameMenuComponent::TEXT_COUNT; ++i)
        {
            const kGuiText* text = pause.getText(i);
            const bool shown = text && text->m_visible && !text->m_text.isEmpty();
            texts += std::string(texts.empty() ? "" : " | ") + (shown ? text->m_text.c_str() : "-");
        }
    if (!texts.empty() && texts != m_ingameText)
        std::fprintf(m_out, "%d ingame-text %s\n", frame, texts.c_str());
    m_ingameText = texts;
    // Where each of those texts' glyphs stand on the screen.
    std::string boxes;
    if (pause.getScreen() != aIngameMenuComponent::tState::CLOSED)
        for (std::int32_t i = 0; i < aIngameMenuComponent::TEXT_COUNT; ++i)
        {
            const kGuiText* text = pause.getText(i);
            if (!text || !text->m_visible || text->getRectangles().getCount() == 0)
                continue;
            kScreenRect box = text->getRectangles()[0];
            for (const kScreenRect& glyph : text->getRectangles())
            {
                box.left = std::min(box.left, glyph.left);
                box.right = std::max(box.right, glyph.right);
                box.top = std::min(box.top, glyph.top);
                box.bottom = std::max(box.bottom, glyph.bottom);
            }
            char line[96];
            std::snprintf(line, sizeof line, " %d %.4f %.4f %.4f %.4f\n", static_cast<int>(i),
                          static_cast<double>(box.left), static_cast<double>(box.top),
                          static_cast<double>(box.right), static_cast<double>(box.bottom));
            boxes += line;
        }
    if (boxes != m_ingameBoxes)
        for (std::size_t at = 0; at < boxes.size(); at = boxes.find('\n', at) + 1)
            std::fprintf(m_out, "%d ingame-box%s", frame,
                         boxes.substr(at, boxes.find('\n', at) + 1 - at).c_str());
    m_ingameBoxes = boxes;
}

} // namespace demostory
