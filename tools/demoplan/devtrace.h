#pragma once
// demoplan's trace of the developer disc's tools: the level hub, the level
// profiler and the actor previewer. Whenever it changes it prints
//
//   FRAME hub CHAPTER ACT NAME       the hub's cursor (chapter and act from
//                                    1) and the chosen act's level name,
//                                    while the hub is on the stack
//   FRAME hub-help LEFT RIGHT TEXT   each help line the hub shows, where
//                                    its glyphs start and end (fractions
//                                    of the screen's width, four decimals)
//                                    and its text (spaces as '_'), when the
//                                    lines shown change
//   FRAME profile STATE CELLS        the profile play state's state (0 to 5)
//                                    when it leaves or enters 0, 5, or
//                                    starts a cell (1), and the cells
//                                    recorded so far
//   FRAME profile-cell COL ROW FLOORS X Y Z
//                                    a cell was entered: its column, row,
//                                    number of floors and first camera
//                                    position (two decimals)
//   FRAME profile-extent X0 Y0 Z0 X1 Y1 Z1
//                                    the extent the grid spans, once known
//   FRAME previewer MODE SELECTED TITLE LINES
//                                    the previewer's menu mode (1 actors,
//                                    2 loading, 3 animations), the selected
//                                    line's text ("-" when none), the title
//                                    and the lines shown, joined by ','
//                                    (spaces as '_')
//   FRAME previewer-actor X Y Z SCALE
//                                    where the actor shown stands and its
//                                    scale (two decimals), when it changes
#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/GuiSystem/kGuiSystem_Font.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/PlayStates/aPlayStates_HubState.h"
#include "game/PlayStates/aPlayStates_ProfilePlayState.h"
#include "game/Previewer/aPreviewer_PreviewerState.h"

namespace demodev
{
class tDevTracer
{
public:
    void see(aGameEngine& engine, int frame, std::FILE* out)
    {
        const aHubState* hub = nullptr;
        const aProfilePlayState* profile = nullptr;
        const aPreviewerState* previewer = nullptr;
        for (const aGameState* s = engine.getTop(); s; s = engine.getParentState(*s))
        {
            if (!hub)
                hub = dynamic_cast<const aHubState*>(s);
            if (!profile)
                profile = dynamic_cast<const aProfilePlayState*>(s);
            if (!previewer)
                previewer = dynamic_cast<const aPreviewerState*>(s);
        }
        seeHub(hub, frame, out);
        seeProfile(profile, frame, out);
        seePreviewer(previewer, frame, out);
    }

private:
    static bool isBlue(const kColour& c)
    {
        return c.r == kColour::BLUE.r && c.g == kColour::BLUE.g && c.b == kColour::BLUE.b;
    }

    static std::string words(const char* text)
    {
        std::string s = text && *text ? text : "-";
        for (char& c : s)
            if (c == ' ')
                c = '_';
        return s;
    }

    void seeHub(const aHubState* hub, int frame, std::FILE* out)
    {
        std::string now;
        if (hub && hub->getCurrentChapter() >= 0 && hub->getCurrentAct() >= 0)
        {
            const aHubState::tChapter& c = hub->getChapter(hub->getCurrentChapter());
            const char* name = hub->getCurrentAct() < c.acts.getCount()
                                   ? c.acts[hub->getCurrentAct()]->options->m_name.str()
                                   : "";
            now = std::to_string(hub->getCurrentChapter() + 1) + " " + std::to_string(hub->getCurrentAct() + 1) +
                  " " + words(name);
        }
        if (now != m_hub && !now.empty())
            std::fprintf(out, "%d hub %s\n", frame, now.c_str());
        m_hub = now;
        seeHelp(hub, frame, out);
    }

    void seeHelp(const aHubState* hub, int frame, std::FILE* out)
    {
        std::string layout;
        for (std::int32_t i = 0; hub && i < hub->getHelpLineCount(); ++i)
        {
            const kGuiText* line = hub->getHelpText(i);
            if (!line || !line->m_visible || line->getRectangles().getCount() == 0)
                continue;
            float left = line->getRectangles()[0].left, right = left;
            for (const kScreenRect& glyph : line->getRectangles())
            {
                left = std::min(left, glyph.left);
                right = std::max(right, glyph.right);
            }
            char place[64];
            std::snprintf(place, sizeof place, "%.4f %.4f ", left, right);
            layout += place + words(line->m_text.c_str()) + "\n";
        }
        if (layout != m_help)
            for (std::size_t at = 0; at < layout.size(); at = layout.find('\n', at) + 1)
            {
                const std::string line = layout.substr(at, layout.find('\n', at) + 1 - at);
                std::fprintf(out, "%d hub-help %s", frame, line.c_str());
            }
        m_help = layout;
    }

    void seeProfile(const aProfilePlayState* profile, int frame, std::FILE* out)
    {
        if (!profile)
        {
            m_profileState = -1;
            m_cells = 0;
            m_extent = false;
            return;
        }
        const aLevelProfileData& data = profile->getProfileData();
        const std::int32_t state = profile->getState();
        const std::int32_t cells = data.getCells().getCount();
        if (!m_extent && state != aProfilePlayState::STATE_LOADED)
        {
            const kVectorF3 &a = data.getMinimum(), &b = data.getMaximum();
            std::fprintf(out, "%d profile-extent %.2f %.2f %.2f %.2f %.2f %.2f\n", frame, a.x, a.y, a.z, b.x, b.y,
                         b.z);
            m_extent = true;
        }
        if (cells != m_cells && cells > 0)
        {
            const aLevelProfileData::aCellData& cell = data.getCells()[cells - 1];
            const kVectorF3& at = profile->getCurrentPosition();
            std::fprintf(out, "%d profile-cell %u %u %u %.2f %.2f %.2f\n", frame, cell.column, cell.row,
                         profile->getPositionCount(), at.x, at.y, at.z);
        }
        const bool worth = state == aProfilePlayState::STATE_LOADED || state == aProfilePlayState::STATE_FINISHED ||
                           m_profileState == aProfilePlayState::STATE_LOADED || m_profileState < 0;
        if (state != m_profileState && worth)
            std::fprintf(out, "%d profile %d %d\n", frame, state, cells);
        m_profileState = state;
        m_cells = cells;
    }

    void seePreviewer(const aPreviewerState* previewer, int frame, std::FILE* out)
    {
        std::string now;
        if (previewer)
        {
            std::string selected = "-", lines;
            for (std::int32_t i = 0; i < aPreviewerState::MENU_LINES; ++i)
            {
                const kGuiText* line = previewer->getLineText(i);
                if (!line || !line->m_visible)
                    continue;
                if (isBlue(line->m_colour))
                    selected = words(line->m_text.c_str());
                if (!lines.empty())
                    lines += ',';
                lines += words(line->m_text.c_str());
            }
            const kGuiText* title = previewer->getTitleText();
            now = std::to_string(previewer->getMenuMode()) + " " + selected + " " +
                  words(title && title->m_visible ? title->m_text.c_str() : "") + " " + words(lines.c_str());
        }
        if (now != m_previewer && !now.empty())
            std::fprintf(out, "%d previewer %s\n", frame, now.c_str());
        m_previewer = now;
        char actor[96] = "";
        if (const kAnimationInstance* shown = previewer ? previewer->getInstance() : nullptr)
        {
            const kVectorF3& at = shown->getTransform().getTranslate();
            std::snprintf(actor, sizeof actor, "%.2f %.2f %.2f %.2f", at.x, at.y, at.z,
                          shown->getTransform().getScale());
        }
        if (m_actor != actor && *actor)
            std::fprintf(out, "%d previewer-actor %s\n", frame, actor);
        m_actor = actor;
    }

    std::string m_hub, m_help, m_previewer, m_actor;
    std::int32_t m_profileState = -1, m_cells = 0;
    bool m_extent = false;
};
} // namespace demodev
