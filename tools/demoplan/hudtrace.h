#pragma once
// demoplan's trace of the play state's HUD. Once a HUD world has loaded it
// prints the element kinds it built and its layouts' locations:
//
//   FRAME hud-world KIND... layouts LOCATION...
//
// (KIND being health, power, boss, radar, icon, nif, fade and reticule, as
// the world has a prototype of each), and whenever what a viewport shows
// changes:
//
//   FRAME hud V PLAYER [health AMOUNT] [power AMOUNT LEVEL] [radar BLIPS]
//       [boss AMOUNT] [icon NAME TEXT]... [text TEXT]...
//
// V being the viewport, PLAYER the player it shows, AMOUNT a bar's share
// (0 to 0.999, three decimals), LEVEL the power bar's power level, BLIPS
// the radar's blips and TEXT an icon's number or a text put on screen (as
// "-" when empty, spaces as '_'); and, whenever where they stand changes,
// the screen location and layout place of each element it shows:
//
//   FRAME hud-places V [ELEMENT LOCATION X Z]...
//
// ELEMENT being health, power, boss, radar or an icon's name, LOCATION its
// layout's screen location and X Z its place from that location's anchor
// (two decimals); and, whenever what covers a viewport changes, its fades,
// its reticule and its models:
//
//   FRAME hud-over V [fade NAME in|out playing|done]... [reticule] [nif NAME]...
//
// NAME being the fade's name ("iris", "simple", ...) or the model's, "in"
// a fade that covers the view and stays, "out" one that uncovers it and is
// removed once done; "reticule" while the reticule shows.
#include <cstdio>
#include <string>
#include <vector>

#include "game/HudSystem/aHudSystem_Fade.h"
#include "game/HudSystem/aHudSystem_HudBar.h"
#include "game/HudSystem/aHudSystem_HudIcon.h"
#include "game/HudSystem/aHudSystem_HudLayout.h"
#include "game/HudSystem/aHudSystem_Nif.h"
#include "game/HudSystem/aHudSystem_Radar.h"
#include "game/HudSystem/aHudSystem_Reticule.h"
#include "game/PlayStates/aPlayStates_HudComponentImp.h"
#include "game/PlayStates/aPlayStates_PlayState.h"

namespace demohud
{
class tHudTracer
{
public:
    // play: the play state on the stack (null when none).
    void see(aPlayState* play, int frame, std::FILE* out)
    {
        const aHudComponentImp* hud = play ? play->getHud().getImp() : nullptr;
        if (!hud)
        {
            m_world.clear();
            m_shown.clear();
            m_places.clear();
            m_over.clear();
            return;
        }
        const std::string world = worldOf(*hud);
        if (world != m_world)
        {
            m_world = world;
            if (!world.empty())
                std::fprintf(out, "%d hud-world%s\n", frame, world.c_str());
        }
        if (m_shown.size() < static_cast<std::size_t>(hud->getViewportCount()))
        {
            m_shown.resize(static_cast<std::size_t>(hud->getViewportCount()));
            m_places.resize(m_shown.size());
            m_over.resize(m_shown.size());
        }
        for (std::int32_t v = 0; v < hud->getViewportCount(); ++v)
        {
            const std::string line = viewportOf(*hud->viewportGet(v));
            if (line != m_shown[static_cast<std::size_t>(v)])
            {
                m_shown[static_cast<std::size_t>(v)] = line;
                std::fprintf(out, "%d hud %d%s\n", frame, v, line.c_str());
            }
            const std::string places = placesOf(*hud->viewportGet(v));
            if (places != m_places[static_cast<std::size_t>(v)])
            {
                m_places[static_cast<std::size_t>(v)] = places;
                std::fprintf(out, "%d hud-places %d%s\n", frame, v, places.c_str());
            }
            const std::string over = overOf(*hud->viewportGet(v));
            if (over != m_over[static_cast<std::size_t>(v)])
            {
                m_over[static_cast<std::size_t>(v)] = over;
                std::fprintf(out, "%d hud-over %d%s\n", frame, v, over.c_str());
            }
        }
    }

private:
    static std::string word(const kString& text)
    {
        std::string w = text.isEmpty() ? "-" : text.c_str();
        for (char& c : w)
            if (c == ' ')
                c = '_';
        return w;
    }

    static std::string amount(float a)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, " %.3f", static_cast<double>(a));
        return buffer;
    }

    static std::string worldOf(const aHudComponentImp& hud)
    {
        std::string kinds;
        const std::pair<const char*, bool> made[] = {
            {"health", hud.getHudBarHealth() != nullptr}, {"power", hud.getHudBarPower() != nullptr},
            {"boss", hud.getHudBarBoss() != nullptr},     {"radar", hud.getHudRadar() != nullptr},
            {"icon", hud.getHudIcon() != nullptr},        {"nif", hud.getHudNif() != nullptr},
            {"fade", hud.getHudFade() != nullptr},        {"reticule", hud.getHudReticule() != nullptr}};
        for (const auto& [kind, there] : made)
            if (there)
                kinds += std::string(" ") + kind;
        if (kinds.empty())
            return "";
        kinds += " layouts";
        for (std::int32_t n = 0; const aHudLayout* layout = hud.getHudLayout(n); ++n)
        {
            kinds += ' ';
            kinds += std::to_string(static_cast<int>(layout->getLocation()));
        }
        return kinds;
    }

    static std::string viewportOf(const aHudComponentViewport& viewport)
    {
        std::string line = " " + std::string(viewport.getPlayer().isEmpty() ? "-" : viewport.getPlayer().str());
        for (const aHudComponentViewportData& record : viewport.getActive())
        {
            const aHudDriver* element = record.m_element;
            if (const auto* health = tessan_cast<const aHudBarHealth>(element))
                line += " health" + amount(health->getAmount());
            else if (const auto* power = tessan_cast<const aHudBarPower>(element))
                line += " power" + amount(power->getAmount()) + " " + std::to_string(power->getPowerLevel());
            else if (const auto* boss = tessan_cast<const aHudBarBoss>(element))
                line += " boss" + amount(boss->getAmount());
            else if (const auto* radar = tessan_cast<const aHudRadar>(element))
                line += " radar " + std::to_string(radar->getBlobs().getCount());
            else if (const auto* icon = tessan_cast<const aHudIcon>(element))
                line += std::string(" icon ") + (record.m_name.isEmpty() ? "-" : record.m_name.str()) + " " +
                        word(icon->getText());
        }
        for (const aHudComponentViewportDataText& text : viewport.getTexts())
            line += " text " + word(kString(text.getText().str()));
        return line;
    }

    static std::string placesOf(const aHudComponentViewport& viewport)
    {
        std::string line;
        for (const aHudComponentViewportData& record : viewport.getActive())
        {
            const aHudDriver* element = record.m_element;
            const char* kind = tessan_cast<const aHudBarHealth>(element)  ? "health"
                               : tessan_cast<const aHudBarPower>(element) ? "power"
                               : tessan_cast<const aHudBarBoss>(element)  ? "boss"
                               : tessan_cast<const aHudRadar>(element)    ? "radar"
                               : tessan_cast<const aHudIcon>(element)
                                   ? (record.m_name.isEmpty() ? "-" : record.m_name.str())
                                   : nullptr;
            if (!kind)
                continue;
            char buffer[96];
            std::snprintf(buffer, sizeof buffer, " %s %d %.2f %.2f", kind, static_cast<int>(record.m_location),
                          static_cast<double>(record.m_offset.x), static_cast<double>(record.m_offset.z));
            line += buffer;
        }
        return line;
    }

    static std::string overOf(const aHudComponentViewport& viewport)
    {
        std::string line;
        for (const aHudFade* fade : viewport.getFades())
            line += std::string(" fade ") + fade->getFadeName().str() + (fade->isFadingOut() ? " out" : " in") +
                    (fade->hasFinishedAnimation() ? " done" : " playing");
        if (const aHudReticule* reticule = viewport.getReticule(); reticule && reticule->isVisible())
            line += " reticule";
        for (const aHudComponentViewportData& record : viewport.getActive())
            if (tessan_cast<const aHudNif>(record.m_element))
                line += std::string(" nif ") + (record.m_name.isEmpty() ? "-" : record.m_name.str());
        return line;
    }

    std::string m_world;
    std::vector<std::string> m_shown;
    std::vector<std::string> m_places;
    std::vector<std::string> m_over;
};
} // namespace demohud
