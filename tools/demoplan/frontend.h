#pragma once
// demoplan's front-end sessions, included by demoplan.cpp after its pads and
// game (tPlanPads, tGame, pressOnScreens' way of waiting for a screen):
//
//   demoplan extras OUT.qvil   the title and load screen to the main menu,
//                              "Extras", the cheat screen (two cheats
//                              entered, cleared with C, entered again, and
//                              back through the cheat reminder), the trophy
//                              room, the options screen (each entry changed
//                              once, then C for the defaults) and back to
//                              the main menu
//   demoplan battle OUT.qvil   with three Remotes: the main menu's "Battle",
//                              the battle select (the mode switched to time,
//                              the limit stepped down to one minute), the
//                              join screen (the second and third Remotes
//                              join, the third leaves again, the second
//                              turns his hero on and back, both say
//                              ready, + starts),
//                              the battle's minute in split screen, where
//                              the two fight (tFight: one runs at the
//                              other and swings until he has killed him;
//                              whoever died hunts next), its
//                              results and the battle select showing the
//                              previous choice; + there again, the join
//                              screen takes both players back, both leave;
//                              the limit stepped up to two minutes, Battle,
//                              the join screen, where its owner alone turns
//                              his hero and leaves,
//                              back to the main menu
//   demoplan battle4 OUT.qvil  with four Remotes, a battle of the select's
//                              defaults started and watched, nobody moving,
//                              for four seconds (fourPlayersRoute)
//   demoplan heroes OUT.qvil   with three Remotes, two battles of one kill
//                              between the arena's other heroes
//                              (heroesRoute)
//   demoplan cheats OUT.qvil   "Extras", the cheat screen, six codes
//                              entered (cheatsRoute), back through the
//                              cheat reminder to the main menu
//
// Each route is a list of presses, each made when its screen is on top with
// its presentation loaded and enough frames have passed since the press
// before it. The tracer adds the front end's events to demoplan's trace:
// "screen PATH" (the presentation of the screen on top), "cheats NAMES"
// (the activated cheats, "-" for none), "trophies NAME=0|1..." (what the
// trophy room marks when it has loaded), "battle-options MODE TIME KILLS"
// (the menu options' game mode, time and kill limits), "players N NAMES"
// (the players and characters chosen for the next level), "controllers
// PORTS" (the active local controllers), "battle-kills K1 K2..." (each
// player's kills, on the deathmatch state's first frame and on every
// change), "battle-hero N TYPE" (player N's hero's class, when first seen
// in a battle), "battle-health N HEALTH" (player N's hero's health, when it
// changes), "battle-death N" and "battle-spawn N X Y Z" (where he stands
// when he is first seen alive and when he is back after a death),
// "battle-camera N EX EY EZ LX LY LZ FX FY" (where player N's viewport
// camera stands and what it looks at, and the way his hero faces across
// the ground, when that changes, until his hero first leaves the spot
// where he appeared),
// "battle-limit TEXT" (the limit the battle select shows, when it changes),
// "join-rows ROW1 | ROW2" (the story character join's two player rows as
// its presentation shows them, when they change), "join-rule TEXT" (the
// battle join's line under its columns, "-" while it is empty, when it
// changes),
// "settings MUSIC EFFECTS VOICE FRIENDLYFIRE SPLIT INVERTX INVERTY"
// (the menu options' levels and switches, the invert flags of port 0, as
// 0 or 1) and "dm-results SLOT CHARACTER KILLS DEATHS ACCURACY..." (what
// the battle results show, once loaded), "open REFS" (the acts the level
// select on top marks open, when that changes) and "complete REFS" (the
// campaign's acts complete, "-" for none, when that changes) and, while the
// trophy room is on top, "statues R,G,B/E/S..." when it changes (each
// statue model's drawn material, in the presentation's order: its ambient
// colour and its emittance's red, 0 to 255, and the scale of its emblem's
// texture), "trophy-layout M/N/S... T/V/H" when it changes (the heights
// of each statue M, its name N and its state S, then the tally's height T
// and its line's vertical and horizontal scroll) and "statue-turns X,Y..." when they
// change (each statue's rotation, radians), "emblem-drift U V" when it
// changes (where the first statue's emblem texture is shifted to) and
// "trophy-rise S1 S2 S3" when it changes (each statue's scale); while
// the cheat screen is on
// top, "cheat-rows TEXTS" when
// they change (the texts of its rows under "Active", the elements named
// "Active" and a number, in the presentation's order, joined by ",").
//
// Limitations:
// [ ] the main menu's entry positions are fixed here, not read from its
//     presentation
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "engine/GuiSystem/kGuiSystem.h"
#include "game/AvatarSystem/aAvatarSystem_Avatar.h"
#include "game/CameraSystem/aCameraSystem_CameraZoneManager.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/MenuStates/aMenuStates_BattleSelectState.h"
#include "game/MenuStates/aMenuStates_DMCharJoinState.h"
#include "game/MenuStates/aMenuStates_StoryCharJoinState.h"
#include "game/MenuStates/aMenuStates_CheatState.h"
#include "game/MenuStates/aMenuStates_DMPostGameState.h"
#include "game/MenuStates/aMenuStates_LevelSelectState.h"
#include "game/MenuStates/aMenuStates_MenuState.h"
#include "game/MenuStates/aMenuStates_TrophyState.h"
#include "game/PlayStates/aPlayStates_DeathmatchPlayState.h"
#include "scenegraph/main/NiMain_MaterialProperty.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "tools/demoplan/camerastick.h"
#include "ui/render/VZRender_NIFManager.h"

// Private to demoplan, as the pads and game it uses.
namespace
{
namespace frontend
{

// The main menu's entries, from the top: the routes press Down this many
// times from "Play".
constexpr int BATTLE_ENTRY = 2, EXTRAS_ENTRY = 4;

// The presentation of the screen on top ("" for another state or one whose
// presentation has not loaded).
std::string screenOf(aGameEngine& engine)
{
    const auto* screen = dynamic_cast<const aBaseUiFaceState*>(engine.getTop());
    if (!screen || !screen->isPresentationLoaded())
        return "";
    return screen->getPresentationPath().asString('/').c_str();
}

aMenuState* menusOf(aGameEngine& engine)
{
    for (const aGameState* s = engine.getTop(); s; s = engine.getParentState(*s))
        if (const auto* menus = dynamic_cast<const aMenuState*>(s))
            return const_cast<aMenuState*>(menus);
    return nullptr;
}

// The campaign's acts (GAMEDATA/MENUS/LEVELS.XML), in its order.
const char* const ACTS[] = {"TRAINING", "C1A1",    "C1A2",    "C2A1",    "X1A1",    "G1TEX",
                            "G2LIGHT",  "G3ANIM",  "G4TOWN",  "G5ARMS",  "G6PROPS", "G7FOES",
                            "G8BOSS",   "G9PATHS", "G10RIDE", "G11DUEL", "G12CAMS", "G13STORY",
                            "G14TUTOR", "G15RUKO",  "G16PLIMM", "G17HULVK", "DM1"};

std::string joined(const ktArray<kToken>& names)
{
    std::string out;
    for (std::int32_t i = 0; i < names.getCount(); ++i)
    {
        if (i)
            out += ',';
        out += names[i].str();
    }
    return out.empty() ? "-" : out;
}

// Prints the front end's events, one line each, as they happen.
class tTracer
{
public:
    explicit tTracer(std::FILE* out) : m_out(out) {}

    void see(aGameEngine& engine, int frame)
    {
        const std::string screen = screenOf(engine);
        if (!screen.empty() && screen != m_screen)
        {
            m_screen = screen;
            std::fprintf(m_out, "%d screen %s\n", frame, screen.c_str());
            if (auto* room = dynamic_cast<aTrophyState*>(engine.getTop()))
                trophies(*room, frame);
            if (auto* results = dynamic_cast<aDMPostGameState*>(engine.getTop()))
                battleResults(*results, frame);
        }
        if (screen.empty() && !dynamic_cast<const aBaseUiFaceState*>(engine.getTop()))
            m_screen.clear();
        if (const auto* room = dynamic_cast<const aTrophyState*>(engine.getTop()))
        {
            sayShown(frame, "statues", statues(*room), m_statues);
            sayShown(frame, "trophy-layout", trophyLayout(*room), m_layout);
            sayShown(frame, "statue-turns", statueTurns(*room), m_turns);
            sayShown(frame, "trophy-rise", trophyRise(*room), m_rise);
            sayShown(frame, "emblem-drift", emblemDrift(*room), m_drift);
        }
        else
        {
            m_statues.clear();
            m_layout.clear();
            m_turns.clear();
            m_drift.clear();
            m_rise.clear();
        }
        if (const auto* select = dynamic_cast<const aBattleSelectState*>(engine.getTop()))
        {
            const std::string limit = textNamed(*select, "LimitValue");
            if (!limit.empty())
                say(frame, "battle-limit", limit, m_limit);
        }
        else
        {
            m_limit.clear();
        }
        if (const auto* join = dynamic_cast<const aStoryCharJoinState*>(engine.getTop());
            join && join->isPresentationLoaded())
        {
            const std::string rows = textNamed(*join, "Player1") + " | " + textNamed(*join, "Player2");
            say(frame, "join-rows", rows, m_joinRows);
        }
        else
        {
            m_joinRows.clear();
        }
        if (const auto* join = dynamic_cast<const aDMCharJoinState*>(engine.getTop());
            join && join->isPresentationLoaded())
        {
            const std::string rule = textNamed(*join, "JoinRule");
            say(frame, "join-rule", rule.empty() ? "-" : rule, m_joinRule);
        }
        else
        {
            m_joinRule.clear();
        }
        if (const auto* cheatScreen = dynamic_cast<const aCheatState*>(engine.getTop()))
        {
            const std::string rows = cheatRows(*cheatScreen);
            if (!rows.empty())
                say(frame, "cheat-rows", rows, m_cheatRows);
        }
        else
        {
            m_cheatRows.clear();
        }
        if (aMenuState* menus = menusOf(engine))
        {
            ktArray<kToken> cheats;
            menus->getActivatedCheats(cheats);
            say(frame, "cheats", joined(cheats), m_cheats);
            const aMenuOptions& options = menus->getMenuOptions();
            char text[96];
            std::snprintf(text, sizeof text, "%d %g %d", options.m_gameMode,
                          static_cast<double>(options.getDeathmatchTimeLimit()),
                          options.getDeathmatchKillLimit());
            say(frame, "battle-options", text, m_options);
            std::snprintf(text, sizeof text, "%d ", options.getNumPlayers());
            say(frame, "players", text + joined(options.m_selectedCharacters), m_players);
            bool invertX = false, invertY = false;
            options.getPerPlayerInvertX(0, invertX);
            options.getPerPlayerInvertY(0, invertY);
            std::snprintf(text, sizeof text, "%d %d %d %d %d %d %d", options.getMusicLevel(),
                          options.getEffectsLevel(), options.getVoiceLevel(), options.m_friendlyFire ? 1 : 0,
                          options.m_verticalSplitScreen ? 1 : 0, invertX ? 1 : 0, invertY ? 1 : 0);
            say(frame, "settings", text, m_levels);
            ktArray<kToken> complete;
            for (const char* act : ACTS)
                if (menus->isLevelComplete(kToken(act)))
                    complete.add(kToken(act));
            say(frame, "complete", joined(complete), m_complete);
        }
        if (const auto* select = dynamic_cast<const aLevelSelectState*>(engine.getTop()))
        {
            static const kToken CONTRACT("LevelUnlock");
            ktArray<kToken> open;
            for (const char* act : ACTS)
            {
                bool on = false;
                if (select->getProperty(CONTRACT, kToken(act), on) && on)
                    open.add(kToken(act));
            }
            if (!open.isEmpty())
                say(frame, "open", joined(open), m_open);
        }
        else
        {
            m_open.clear();
        }
        if (const aControllerSystem* controllers = aControllerSystem::get())
        {
            ktArray<std::int32_t> ports;
            controllers->getLocalActiveControllerPorts(ports);
            std::string text;
            for (std::int32_t i = 0; i < ports.getCount(); ++i)
                text += (i ? " " : "") + std::to_string(ports[i]);
            say(frame, "controllers", text.empty() ? "-" : text, m_controllers);
        }
        const auto* battle = dynamic_cast<const aDeathmatchPlayState*>(engine.getTop());
        if (battle && battle->getWorkingData())
        {
            std::string kills;
            const std::int32_t players = battle->getWorkingData()->m_level.getLogicalPlayerCount();
            for (std::int32_t i = 0; i < players; ++i)
                kills += (i ? " " : "") + std::to_string(battle->getKills(i));
            say(frame, "battle-kills", kills, m_kills);
            battleHeroes(battle->getWorkingData()->m_level, frame);
            battleCameras(*battle->getWorkingData(), frame);
        }
        else
        {
            m_kills.clear();
            m_heroes.clear();
            m_cameras.clear();
        }
    }

private:
    struct tHeroSeen
    {
        bool alive = false;
        float health = -1.0f;
        bool named = false;
    };

    // Each battle hero's health when it changes, and where he stands when
    // he (re)appears alive.
    template <class tLevel> void battleHeroes(const tLevel& level, int frame)
    {
        const std::int32_t players = level.getLogicalPlayerCount();
        m_heroes.resize(static_cast<std::size_t>(players));
        for (std::int32_t i = 0; i < players; ++i)
        {
            auto* hero = tessan_cast<aAvatar>(level.getLogicalPlayer(i));
            tHeroSeen& seen = m_heroes[static_cast<std::size_t>(i)];
            if (!hero)
                continue;
            if (!seen.named)
            {
                seen.named = true;
                std::fprintf(m_out, "%d battle-hero %d %s\n", frame, i, hero->typeinfo()->getName());
            }
            const bool alive = !hero->isDead();
            const float health = hero->getLife().getHealth();
            if (alive && !seen.alive)
            {
                const kVectorF3 at = hero->getPosition();
                std::fprintf(m_out, "%d battle-spawn %d %.2f %.2f %.2f\n", frame, i, at.x, at.y, at.z);
            }
            else if (!alive && seen.alive)
            {
                std::fprintf(m_out, "%d battle-death %d\n", frame, i);
            }
            if (health != seen.health)
                std::fprintf(m_out, "%d battle-health %d %.1f\n", frame, i, health);
            seen.alive = alive;
            seen.health = health;
        }
    }

    // Each battle viewport's camera while its hero stands where he first
    // appeared: where it is, what it looks at and the way he faces, when
    // that changes.
    template <class tData> void battleCameras(const tData& data, int frame)
    {
        const std::int32_t players = data.m_level.getLogicalPlayerCount();
        m_cameras.resize(static_cast<std::size_t>(players));
        for (std::int32_t i = 0; i < players; ++i)
        {
            tCameraSeen& seen = m_cameras[static_cast<std::size_t>(i)];
            const auto* hero = tessan_cast<aAvatar>(data.m_level.getLogicalPlayer(i));
            const aCameraZoneManager* manager = data.m_cameraZoneSystem.getManager(i);
            if (!hero || !manager || seen.done)
                continue;
            const kVectorF3 at = hero->getPosition();
            if (!seen.placed)
            {
                seen.placed = true;
                seen.spawn = at;
            }
            if ((at - seen.spawn).length() > 0.1f)
            {
                seen.done = true;
                continue;
            }
            const aCameraParams& p = manager->getLastApplied();
            const kVectorF3 facing = hero->getForward();
            char text[192];
            std::snprintf(text, sizeof text, "%d %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f", i, p.position.x,
                          p.position.y, p.position.z, p.lookAt.x, p.lookAt.y, p.lookAt.z, facing.x, facing.y);
            say(frame, "battle-camera", text, seen.last);
        }
    }

    void say(int frame, const char* what, const std::string& value, std::string& last)
    {
        if (value == last)
            return;
        last = value;
        std::fprintf(m_out, "%d %s %s\n", frame, what, value.c_str());
    }

    // As say, for a value that is empty until its screen has loaded.
    void sayShown(int frame, const char* what, const std::string& value, std::string& last)
    {
        if (!value.empty())
            say(frame, what, value, last);
    }

    void trophies(const aTrophyState& room, int frame)
    {
        static const kToken CONTRACT("TrophyRoomContract");
        std::string text;
        for (const char* statue : {"StatueOwl", "StatueAnvil", "StatueComet"})
        {
            bool on = false;
            room.getProperty(CONTRACT, kToken(statue), on);
            text += std::string(text.empty() ? "" : " ") + statue + "=" + (on ? "1" : "0");
        }
        std::fprintf(m_out, "%d trophies %s\n", frame, text.c_str());
    }

    // What the trophy room's statue models are drawn with; empty until its
    // models are made.
    static std::string statues(const aTrophyState& room)
    {
        Vuzor::CElement* root = presentationRoot(room);
        if (!root)
            return {};
        std::string text;
        const auto byte = [](float f) { return std::to_string(static_cast<int>(std::lround(f * 255.0f))); };
        const Vuzor::CNIFManager& links =
            static_cast<kUiFaceSceneGraph*>(kGuiSystem::get()->getActiveUiFace())
                ->getAdaptor()
                .GetNIFManager();
        Vuzor::WalkSubtree(
            *root,
            [&](Vuzor::CElement& e)
            {
                if (e.GetTypeInfo()->typeID != Vuzor::TYPEID_MODEL)
                    return true;
                auto* node = NiDynamicCast<NiNode>(links.GetLink(e));
                NiAVObject* shape = node ? node->GetAt(0) : nullptr;
                auto* material =
                    shape ? static_cast<NiMaterialProperty*>(shape->GetProperty(NiProperty::MATERIAL))
                          : nullptr;
                auto* texturing =
                    shape ? static_cast<NiTexturingProperty*>(shape->GetProperty(NiProperty::TEXTURING))
                          : nullptr;
                NiTexturingProperty::Map* base =
                    texturing ? texturing->GetMap(NiTexturingProperty::BASE_INDEX) : nullptr;
                NiTextureTransform* transform = base ? base->GetTextureTransform() : nullptr;
                if (!material || !transform)
                {
                    text += text.empty() ? "-" : " -";
                    return false;
                }
                const NiColor& a = material->GetAmbientColor();
                char scale[16];
                std::snprintf(scale, sizeof scale, "%g", static_cast<double>(transform->GetScale().x));
                text += (text.empty() ? "" : " ") + byte(a.r) + "," + byte(a.g) + "," + byte(a.b) + "/" +
                        byte(material->GetEmittance().r) + "/" + scale;
                return false;
            });
        return text;
    }

    // The element of a presentation named `name`, or null.
    static Vuzor::CElement* named(Vuzor::CElement& root, const char* name)
    {
        static const Vuzor::TString none;
        Vuzor::CElement* found = nullptr;
        Vuzor::WalkSubtree(root,
                           [&](Vuzor::CElement& e)
                           {
                               if (!found &&
                                   e.String(Vuzor::ATTRIB_ASSET_NAME_ID, none, Vuzor::GRAPH_NONE) == name)
                                   found = &e;
                               return !found;
                           });
        return found;
    }

    // Where the trophy room's script put its rows: each statue's height and
    // its name's and state's, then the tally's and how far its line is
    // still scrolled, up and across; empty until the tally is made.
    static std::string trophyLayout(const aTrophyState& room)
    {
        Vuzor::CElement* root = presentationRoot(room);
        Vuzor::CElement* tally = root ? named(*root, "Tally") : nullptr;
        if (!tally)
            return {};
        const auto y = [](Vuzor::CElement* e)
        {
            char text[24];
            std::snprintf(
                text, sizeof text, "%g",
                e ? static_cast<double>(e->Vector4(Vuzor::ATTRIB_NODE_POSITION_ID, {}, Vuzor::GRAPH_NONE).y)
                  : NAN);
            return std::string(text);
        };
        std::string text;
        for (const char* statue : {"StatueOwl", "StatueAnvil", "StatueComet"})
        {
            const std::string s = statue;
            text += y(named(*root, (s + "Model").c_str())) + "/" + y(named(*root, (s + "Name").c_str())) +
                    "/" + y(named(*root, (s + "State").c_str())) + " ";
        }
        char scroll[48];
        std::snprintf(
            scroll, sizeof scroll, "%g/%g",
            static_cast<double>(tally->Float(Vuzor::ATTRIB_TEXT_VERTSCROLL_ID, 0.0f, Vuzor::GRAPH_NONE)),
            static_cast<double>(tally->Float(Vuzor::ATTRIB_TEXT_HORZSCROLL_ID, 0.0f, Vuzor::GRAPH_NONE)));
        return text + y(tally) + "/" + scroll;
    }

    // What `of` gives for each statue model, in the presentation's order,
    // joined by blanks; empty when a model is missing.
    template <class Of> static std::string perStatue(Vuzor::CElement& root, Of of)
    {
        std::string text;
        for (const char* statue : {"StatueOwlModel", "StatueAnvilModel", "StatueCometModel"})
        {
            Vuzor::CElement* model = named(root, statue);
            if (!model)
                return {};
            text += (text.empty() ? "" : " ") + of(*model);
        }
        return text;
    }

    // Each statue's turn, its rotation's x and y (radians); empty before the
    // room loads.
    static std::string statueTurns(const aTrophyState& room)
    {
        Vuzor::CElement* root = presentationRoot(room);
        if (!root)
            return {};
        return perStatue(*root,
                         [](Vuzor::CElement& model)
                         {
                             const Vuzor::_VECTOR4 r =
                                 model.Vector4(Vuzor::ATTRIB_NODE_ROTATION_ID, {}, Vuzor::GRAPH_NONE);
                             char angles[48];
                             std::snprintf(angles, sizeof angles, "%.4f,%.4f", static_cast<double>(r.x),
                                           static_cast<double>(r.y));
                             return std::string(angles);
                         });
    }

    // How far the room's statues have risen: each one's scale (its x);
    // empty until the tally is made.
    static std::string trophyRise(const aTrophyState& room)
    {
        Vuzor::CElement* root = presentationRoot(room);
        if (!root || !named(*root, "Tally"))
            return {};
        return perStatue(
            *root,
            [](Vuzor::CElement& model)
            {
                char scale[24];
                std::snprintf(
                    scale, sizeof scale, "%.4f",
                    static_cast<double>(model.Vector4(Vuzor::ATTRIB_NODE_SCALE_ID, {}, Vuzor::GRAPH_NONE).x));
                return std::string(scale);
            });
    }

    // Where the first statue's emblem texture is shifted to, its U and V;
    // empty before the room loads.
    static std::string emblemDrift(const aTrophyState& room)
    {
        Vuzor::CElement* root = presentationRoot(room);
        Vuzor::CElement* emblem = root ? named(*root, "StatueOwlEmblem") : nullptr;
        if (!emblem)
            return {};
        char text[48];
        std::snprintf(
            text, sizeof text, "%.5f %.5f",
            static_cast<double>(emblem->Float(Vuzor::ATTRIB_IMAGEBASE_POSITIONU_ID, 0.0f, Vuzor::GRAPH_NONE)),
            static_cast<double>(
                emblem->Float(Vuzor::ATTRIB_IMAGEBASE_POSITIONV_ID, 0.0f, Vuzor::GRAPH_NONE)));
        return text;
    }

    // The root element of a screen's presentation, or null before it loads.
    static Vuzor::CElement* presentationRoot(const aBaseUiFaceState& screen)
    {
        kGuiSystem* gui = kGuiSystem::get();
        auto* face = gui ? static_cast<kUiFaceSceneGraph*>(gui->getActiveUiFace()) : nullptr;
        Vuzor::CPresentation* presentation =
            face ? face->getPresentation(screen.getPresentationHandle()) : nullptr;
        return presentation ? face->getKernel().GetElement(presentation->GetRoot()) : nullptr;
    }

    // The texts of the cheat screen's rows; empty until it has loaded.
    // The text a screen's text element of that name shows ("" when none).
    static std::string textNamed(const aBaseUiFaceState& screen, const char* wanted)
    {
        Vuzor::CElement* root = presentationRoot(screen);
        if (!root)
            return {};
        static const Vuzor::TString none;
        std::string text;
        Vuzor::WalkSubtree(*root,
                           [&](Vuzor::CElement& e)
                           {
                               if (e.GetTypeInfo()->typeID == Vuzor::TYPEID_TEXT &&
                                   e.String(Vuzor::ATTRIB_ASSET_NAME_ID, none, Vuzor::GRAPH_NONE) == wanted)
                                   text = e.String(Vuzor::ATTRIB_TEXT_TEXTSTRING_ID, none, Vuzor::GRAPH_NONE).c_str();
                               return text.empty();
                           });
        return text;
    }

    static std::string cheatRows(const aBaseUiFaceState& screen)
    {
        Vuzor::CElement* root = presentationRoot(screen);
        if (!root)
            return {};
        static const Vuzor::TString none;
        std::string text;
        bool any = false;
        Vuzor::WalkSubtree(
            *root,
            [&](Vuzor::CElement& e)
            {
                if (e.GetTypeInfo()->typeID != Vuzor::TYPEID_TEXT)
                    return true;
                const Vuzor::TString& name = e.String(Vuzor::ATTRIB_ASSET_NAME_ID, none, Vuzor::GRAPH_NONE);
                if (name.size() > 6 && name.compare(0, 6, "Active") == 0 && name[6] >= '0' && name[6] <= '9')
                {
                    text += (any ? "," : "") +
                            std::string(
                                e.String(Vuzor::ATTRIB_TEXT_TEXTSTRING_ID, none, Vuzor::GRAPH_NONE).c_str());
                    any = true;
                }
                return true;
            });
        return any ? text : std::string();
    }

    void battleResults(const aDMPostGameState& results, int frame)
    {
        static const kToken CONTRACT("DMStats");
        std::string text;
        for (int slot = 1; slot <= 4; ++slot)
        {
            const std::string p = "p" + std::to_string(slot);
            bool on = false;
            results.getProperty(CONTRACT, kToken((p + "on").c_str()), on);
            if (!on)
                continue;
            kString character;
            long kills = 0, deaths = 0, accuracy = 0;
            results.getProperty(CONTRACT, kToken((p + "character").c_str()), character);
            results.getProperty(CONTRACT, kToken((p + "kills").c_str()), kills);
            results.getProperty(CONTRACT, kToken((p + "deaths").c_str()), deaths);
            results.getProperty(CONTRACT, kToken((p + "accuracy").c_str()), accuracy);
            text += " " + std::to_string(slot) + " " + character.c_str() + " " + std::to_string(kills) + " " +
                    std::to_string(deaths) + " " + std::to_string(accuracy);
        }
        std::fprintf(m_out, "%d dm-results%s\n", frame, text.c_str());
    }

    std::FILE* m_out;
    std::string m_screen, m_cheats, m_options, m_players, m_controllers, m_kills, m_levels;
    std::vector<tHeroSeen> m_heroes;
    struct tCameraSeen
    {
        bool placed = false;
        bool done = false;
        kVectorF3 spawn;
        std::string last;
    };
    std::vector<tCameraSeen> m_cameras;
    std::string m_limit;
    std::string m_joinRows, m_joinRule;
    std::string m_complete, m_open, m_statues, m_cheatRows, m_layout, m_turns, m_drift, m_rise;
};

// One press of a route: on the screen named (its presentation, or a state's
// type name for a state without one), at least `gap` frames after the press
// before it and after the screen came up, the buttons held on the port for
// PRESS_FRAMES frames.
struct tPress
{
    const char* screen;
    int port;
    std::uint32_t buttons;
    int gap;
};

constexpr int PRESS_FRAMES = 4;
// A screen shows for half a second before its first press; presses on the
// same screen follow a third of a second apart, and the cheat screen's
// half a second apart (it counts presses 0.3 to 0.7 s apart, and forgets
// its sequence after 0.9 s).
constexpr int FIRST = 30, NEXT = 20, CHEAT = 30, FORGET = 70;

constexpr std::uint32_t A = pl::HOST_PAD_A, B = pl::HOST_PAD_B, PLUS = pl::HOST_PAD_START,
                        MINUS = pl::HOST_PAD_BACK, C = pl::HOST_PAD_LEFT_SHOULDER, UP = pl::HOST_PAD_UP,
                        DOWN = pl::HOST_PAD_DOWN, LEFT = pl::HOST_PAD_LEFT, RIGHT = pl::HOST_PAD_RIGHT;

const char* const MAIN_MENU = "UI/MENU.BNI";

std::vector<tPress> mainMenuTo(int entry)
{
    std::vector<tPress> presses;
    for (int i = 0; i < entry; ++i)
        presses.push_back({MAIN_MENU, 0, DOWN, i ? NEXT : FIRST});
    presses.push_back({MAIN_MENU, 0, A, entry ? NEXT : FIRST});
    return presses;
}

const char* const CHEATS_SCREEN = "UI/CHEATS.BNI";

// A code on the cheat screen, its first press `gap` frames after the press
// before it.
void enterCode(std::vector<tPress>& r, std::initializer_list<std::uint32_t> code, int gap)
{
    for (std::uint32_t b : code)
    {
        r.push_back({CHEATS_SCREEN, 0, b, gap});
        gap = CHEAT;
    }
}

// Back from the extras screen, which loads again on its first row, to the
// main menu: Up round to its last row, "Back", and A.
void backFromExtras(std::vector<tPress>& r)
{
    const char* const extras = "UI/EXTRAS.BNI";
    r.push_back({extras, 0, UP, FIRST});
    r.push_back({extras, 0, A, NEXT});
}

std::vector<tPress> extrasRoute()
{
    const char* const extras = "UI/EXTRAS.BNI";
    const char* const cheats = CHEATS_SCREEN;
    std::vector<tPress> r = mainMenuTo(EXTRAS_ENTRY);
    r.push_back({extras, 0, A, FIRST});
    // BIG_HEADS, cleared with C, then BIG_HEADS and INFINITE_HEALTH.
    enterCode(r, {UP, UP, DOWN, DOWN}, FIRST);
    r.push_back({cheats, 0, C, FORGET});
    enterCode(r, {UP, UP, DOWN, DOWN}, FORGET);
    enterCode(r, {LEFT, RIGHT, LEFT, RIGHT, MINUS}, FORGET);
    // Back: the reminder, answered with A, then the extras screen.
    r.push_back({cheats, 0, B, FORGET});
    r.push_back({"aPromptStateText", 0, A, FIRST});
    r.push_back({extras, 0, DOWN, FIRST});
    r.push_back({extras, 0, A, NEXT});
    // The extras screen loads again with its first entry highlighted.
    r.push_back({"UI/TROPHYROOM.BNI", 0, B, 2 * FIRST});
    r.push_back({extras, 0, DOWN, FIRST});
    r.push_back({extras, 0, DOWN, NEXT});
    r.push_back({extras, 0, A, NEXT});
    // Options: music up, effects up, voice down, then A on each switch but
    // invert X, which Right flips, a row down between them; C, then B.
    const char* const options = "UI/OPTIONSSTATE.BNI";
    bool first = true;
    for (std::uint32_t change : {RIGHT, RIGHT, LEFT, A, A, A, RIGHT, A})
    {
        if (!first)
            r.push_back({options, 0, DOWN, NEXT});
        r.push_back({options, 0, change, first ? FIRST : NEXT});
        first = false;
    }
    r.push_back({options, 0, C, NEXT});
    r.push_back({options, 0, B, NEXT});
    backFromExtras(r);
    return r;
}

// The subtitle switch turned on: Extras, Options, five rows down to
// Subtitles, A, B; back from the extras screen (its last row) to the main
// menu.
std::vector<tPress> subtitleRoute()
{
    const char* const extras = "UI/EXTRAS.BNI";
    const char* const options = "UI/OPTIONSSTATE.BNI";
    std::vector<tPress> r = mainMenuTo(EXTRAS_ENTRY);
    r.push_back({extras, 0, DOWN, FIRST});
    r.push_back({extras, 0, DOWN, NEXT});
    r.push_back({extras, 0, A, NEXT});
    for (int row = 0; row < 5; ++row)
        r.push_back({options, 0, DOWN, row ? NEXT : FIRST});
    r.push_back({options, 0, A, NEXT});
    r.push_back({options, 0, B, NEXT});
    backFromExtras(r);
    return r;
}

// The hero's cheats on (CHEATS.XML's Invisibility, Invincibility,
// UnlimitedAmmo and UnlimitedPowerUp, each code from an empty sequence),
// and with `more` BIG_HEADS and INFINITE_HEALTH after them, six in all;
// back through the reminder and the extras screen to the main menu.
std::vector<tPress> cheatsRoute(bool more = false)
{
    const char* const extras = "UI/EXTRAS.BNI";
    std::vector<tPress> r = mainMenuTo(EXTRAS_ENTRY);
    r.push_back({extras, 0, A, FIRST});
    // A match empties the sequence, so the next code follows at once.
    enterCode(r, {RIGHT, UP, RIGHT, UP}, FIRST);
    enterCode(r, {RIGHT, DOWN, RIGHT, DOWN}, CHEAT);
    enterCode(r, {RIGHT, LEFT, RIGHT, LEFT}, CHEAT);
    enterCode(r, {RIGHT, MINUS, RIGHT, MINUS}, CHEAT);
    if (more)
    {
        enterCode(r, {UP, UP, DOWN, DOWN}, CHEAT);
        enterCode(r, {LEFT, RIGHT, LEFT, RIGHT, MINUS}, CHEAT);
    }
    r.push_back({CHEATS_SCREEN, 0, B, FORGET});
    r.push_back({"aPromptStateText", 0, A, FIRST});
    r.push_back({extras, 0, B, FIRST});
    return r;
}

std::vector<tPress> battleRoute()
{
    const char* const select = "UI/BATTLESELECT.BNI";
    const char* const join = "UI/DMCHARJOIN.BNI";
    std::vector<tPress> r = mainMenuTo(BATTLE_ENTRY);
    // Mode: Kills to Time; limit: 5 to 2 to 1 (minutes); then Battle.
    for (const tPress& p : std::initializer_list<tPress>{{select, 0, DOWN, FIRST},
                                                         {select, 0, RIGHT, NEXT},
                                                         {select, 0, DOWN, NEXT},
                                                         {select, 0, LEFT, NEXT},
                                                         {select, 0, LEFT, NEXT},
                                                         {select, 0, DOWN, NEXT},
                                                         {select, 0, A, NEXT},
                                                         // The second and third Remotes join; the third
                                                         // leaves; the second changes his hero and back.
                                                         {join, 1, A, FIRST},
                                                         {join, 2, A, NEXT},
                                                         {join, 2, B, NEXT},
                                                         {join, 1, RIGHT, NEXT},
                                                         {join, 1, LEFT, NEXT},
                                                         {join, 0, A, NEXT},
                                                         {join, 1, A, NEXT},
                                                         {join, 0, PLUS, NEXT},
                                                         // After the battle's minute, its results.
                                                         {"UI/DMPOSTGAME.BNI", 0, A, 4 * FIRST},
                                                         // + again: the join screen takes both
                                                         // players back; they leave, the second
                                                         // first.
                                                         {select, 0, PLUS, 2 * FIRST},
                                                         {join, 1, B, 2 * FIRST},
                                                         {join, 0, B, NEXT},
                                                         // The limit stepped up to 2 (minutes) and
                                                         // Battle: the join screen for its owner
                                                         // alone, who turns his hero and leaves
                                                         // it; B leaves the battle select.
                                                         {select, 0, DOWN, FIRST},
                                                         {select, 0, DOWN, NEXT},
                                                         {select, 0, RIGHT, NEXT},
                                                         {select, 0, DOWN, NEXT},
                                                         {select, 0, A, NEXT},
                                                         {join, 0, RIGHT, FIRST},
                                                         {join, 0, B, NEXT},
                                                         {select, 0, B, FIRST}})
        r.push_back(p);
    return r;
}

// Four Remotes battle: the battle select's defaults (kills, five), all
// four join and say ready on the arena's heroes, and + starts the battle in
// four viewports, where nobody moves for four seconds; then the log ends.
std::vector<tPress> fourPlayersRoute()
{
    const char* const select = "UI/BATTLESELECT.BNI";
    const char* const join = "UI/DMCHARJOIN.BNI";
    std::vector<tPress> r = mainMenuTo(BATTLE_ENTRY);
    for (const tPress& p : std::initializer_list<tPress>{{select, 0, DOWN, FIRST},
                                                         {select, 0, DOWN, NEXT},
                                                         {select, 0, DOWN, NEXT},
                                                         {select, 0, A, NEXT},
                                                         {join, 1, A, FIRST},
                                                         {join, 2, A, NEXT},
                                                         {join, 3, A, NEXT}})
        r.push_back(p);
    for (int port = 0; port < 4; ++port)
        r.push_back({join, port, A, NEXT});
    r.push_back({join, 0, PLUS, NEXT});
    // No button: only the wait, once the battle is on top.
    r.push_back({"aDeathmatchPlayState", 0, 0, 4 * 60});
    return r;
}

// The hunter of each of heroesRoute's battles: Plimm, then Grix.
constexpr int HEROES_HUNTER = 1;

// Three Remotes battle twice for one kill (the mode stays kills, the
// limit stepped down to 1): on the join screen the first two turn their
// heroes two places on (from the arena's players, Bolt and Sprocket, to Ruko
// and Plimm) and the third four (from Bolt to Kestrum) along the battle's
// heroes; their battle and its results; + on the battle
// select again takes the three back to the join screen, where the third
// leaves and the first two turn three places on (to Vorlan and Grix); their
// battle and its results. In each battle the first two players fight, the
// second hunting (HEROES_HUNTER), so that the same one wins wherever the
// spawn points' draw put them.
std::vector<tPress> heroesRoute()
{
    const char* const select = "UI/BATTLESELECT.BNI";
    const char* const join = "UI/DMCHARJOIN.BNI";
    const char* const results = "UI/DMPOSTGAME.BNI";
    std::vector<tPress> r = mainMenuTo(BATTLE_ENTRY);
    for (const tPress& p : std::initializer_list<tPress>{{select, 0, DOWN, FIRST},
                                                         {select, 0, DOWN, NEXT},
                                                         {select, 0, LEFT, NEXT},
                                                         {select, 0, LEFT, NEXT},
                                                         {select, 0, DOWN, NEXT},
                                                         {select, 0, A, NEXT},
                                                         {join, 1, A, FIRST},
                                                         {join, 2, A, NEXT}})
        r.push_back(p);
    const auto turn = [&r, join](int port, int steps)
    {
        for (int i = 0; i < steps; ++i)
            r.push_back({join, port, RIGHT, NEXT});
    };
    turn(0, 2);
    turn(1, 2);
    turn(2, 4);
    for (int port = 0; port < 3; ++port)
        r.push_back({join, port, A, NEXT});
    r.push_back({join, 0, PLUS, NEXT});
    r.push_back({results, 0, A, 2 * FIRST});
    r.push_back({select, 0, PLUS, FIRST});
    r.push_back({join, 2, B, FIRST});
    for (int port = 0; port < 2; ++port)
        turn(port, 3);
    for (int port = 0; port < 2; ++port)
        r.push_back({join, port, A, NEXT});
    r.push_back({join, 0, PLUS, NEXT});
    r.push_back({results, 0, A, 2 * FIRST});
    return r;
}

// The battle's fight, for the first two players: one hunts, the other
// stands (and any third with him). The
// hunter runs at the other (the stick along his own viewport's camera) and,
// once within reach, swings (B) every half second, the time a hero hit
// cannot be hurt again; whoever is killed hunts next, once both are alive.
// Each battle's first hunter is the next of `firstHunters` (the last one
// for any further battles), whoever the spawn points' draw put where. A
// hunt begins with the other south of the hunter (one standing north of
// him walks south first, the hunter waiting), so that the blows drive him
// south, away from the level's end zone in the north-west, which would
// end the battle.
class tFight
{
public:
    tFight(tPlanPads& pads, std::vector<int> firstHunters) : m_pads(pads), m_firstHunters(std::move(firstHunters))
    {
    }

    // True while the battle is on top (the pads chosen for its frame).
    bool step(aGameEngine& engine)
    {
        const auto* battle = dynamic_cast<const aDeathmatchPlayState*>(engine.getTop());
        if (!battle || !battle->getWorkingData())
        {
            m_inBattle = false;
            return false;
        }
        if (!m_inBattle)
        {
            m_inBattle = true;
            m_hunter = m_firstHunters.empty() ? 0 : m_firstHunters[std::min(m_battles, m_firstHunters.size() - 1)];
            ++m_battles;
            m_sinceSwing = SWING_EVERY;
            m_preyDied = false;
            m_clearing = true;
        }
        const auto& level = battle->getWorkingData()->m_level;
        auto* hunter = tessan_cast<aAvatar>(level.getLogicalPlayer(m_hunter));
        auto* prey = tessan_cast<aAvatar>(level.getLogicalPlayer(1 - m_hunter));
        pl::HostPad pads[2];
        if (prey && prey->isDead())
            m_preyDied = true;
        if (m_preyDied && hunter && prey && !prey->isDead())
        {
            m_preyDied = false;
            m_hunter = 1 - m_hunter;
            std::swap(hunter, prey);
            m_clearing = true;
        }
        ++m_sinceSwing;
        if (m_clearing && hunter && prey && !hunter->isDead() && !prey->isDead())
        {
            if (prey->getPosition().y > hunter->getPosition().y - CLEAR_SOUTH)
            {
                const demostick::tStick s = demostick::along(level.getCamera(1 - m_hunter), 0.0f, -1.0f);
                pads[1 - m_hunter].stickX = s.h;
                pads[1 - m_hunter].stickY = s.v;
                m_pads.chooseTwo(pads[0], pads[1]);
                return true;
            }
            m_clearing = false;
        }
        if (hunter && prey && !hunter->isDead() && !prey->isDead())
        {
            kVectorF3 gap = prey->getPosition() - hunter->getPosition();
            gap.z = 0.0f;
            const float d = gap.length();
            pl::HostPad& mine = pads[m_hunter];
            // Heroes pass through each other, and a hero standing on the
            // other swings past him: too close, the hunter first steps out
            // towards the level's middle (away from the walls the blows
            // drive the other to). A swing lands only ahead of the hunter:
            // one who stepped out and came back within reach sideways turns
            // to the other first (a light push stands him where he is, and
            // a swing holds him facing as he was).
            kVectorF3 forward = hunter->getForward();
            forward.z = 0.0f;
            const bool facing = d > 1e-3f && forward.dot(gap) > FACING_COS * d * forward.length();
            kVectorF3 way = gap;
            float push = d > REACH ? 1.0f : facing ? 0.2f : 0.5f;
            if (d < TOO_CLOSE)
            {
                way = kVectorF3(0.0f, 0.0f, 0.0f) - hunter->getPosition();
                way.z = 0.0f;
                push = 1.0f;
            }
            if (way.length() > 1e-3f)
            {
                const demostick::tStick s = demostick::along(level.getCamera(m_hunter), way.x, way.y);
                mine.stickX = push * s.h;
                mine.stickY = push * s.v;
            }
            if (d >= TOO_CLOSE && d <= REACH && facing && m_sinceSwing >= SWING_EVERY)
                m_sinceSwing = 0;
            if (m_sinceSwing < PRESS_FRAMES)
                mine.buttons = B;
        }
        m_pads.chooseTwo(pads[0], pads[1]);
        return true;
    }

private:
    static constexpr float REACH = 1.5f, TOO_CLOSE = 0.9f, FACING_COS = 0.7f, CLEAR_SOUTH = 3.0f;
    static constexpr int SWING_EVERY = 30;
    tPlanPads& m_pads;
    const std::vector<int> m_firstHunters;
    std::size_t m_battles = 0;
    bool m_inBattle = false;
    int m_hunter = 0;
    int m_sinceSwing = SWING_EVERY;
    bool m_preyDied = false;
    bool m_clearing = false;
};

// Plays a route: the boot screens' A presses until the main menu (with
// attractFirst, only once the title, left alone, has played its attract
// movie), then the route's presses; true once it is over.
class tRoute
{
public:
    // With `fight`, the battles on the way are fought (tFight, each
    // battle's first hunter from `firstHunters`).
    tRoute(tPlanPads& pads, std::vector<tPress> presses, bool attractFirst = false, bool fight = false,
           std::vector<int> firstHunters = {0})
        : m_pads(pads), m_presses(std::move(presses)), m_attractFirst(attractFirst)
    {
        if (fight)
            m_fight.emplace(pads, std::move(firstHunters));
    }

    bool step(aGameEngine& engine, std::string& error)
    {
        ++m_sincePress;
        const std::string screen = screenOf(engine);
        const aGameState* top = engine.getTop();
        const std::string type = top ? top->typeinfo()->getName() : "";
        if (screen != m_lastScreen || type != m_lastType)
        {
            m_lastScreen = screen;
            m_lastType = type;
            m_onScreen = 0;
        }
        ++m_onScreen;
        ++m_frames;
        if (m_frames > 9000)
        {
            error = "the route did not end";
            return true;
        }
        if (m_fight && m_fight->step(engine))
            return false;
        if (m_held > 0)
        {
            --m_held;
            if (m_held == 0)
                m_pads.release();
            return false;
        }
        if (!m_booted)
        {
            // A every forty frames on the title and load screens until the
            // main menu shows.
            if (screen == MAIN_MENU)
            {
                m_booted = true;
                m_sincePress = 0;
                m_onScreen = 0;
            }
            else if (m_attractFirst && !m_attractSeen)
            {
                m_attractSeen = type == "aFMVState";
            }
            else if (!screen.empty() && m_onScreen > FIRST && m_onScreen % 40 == 0)
            {
                press(0, A);
            }
            return false;
        }
        if (m_next == m_presses.size())
            return m_sincePress > 2 * FIRST;
        const tPress& p = m_presses[m_next];
        const bool there = screen == p.screen || (screen.empty() && type == p.screen);
        if (there && m_onScreen > FIRST && m_onScreen >= p.gap && m_sincePress >= p.gap)
        {
            press(p.port, p.buttons);
            ++m_next;
        }
        return false;
    }

private:
    void press(int port, std::uint32_t buttons)
    {
        m_pads.choosePort(port, buttons);
        m_held = PRESS_FRAMES;
        m_sincePress = 0;
    }

    tPlanPads& m_pads;
    std::vector<tPress> m_presses;
    std::size_t m_next = 0;
    int m_sincePress = 0, m_onScreen = 0, m_held = 0, m_frames = 0;
    bool m_booted = false;
    const bool m_attractFirst;
    bool m_attractSeen = false;
    std::string m_lastScreen, m_lastType;
    std::optional<tFight> m_fight;
};

} // namespace frontend
} // namespace
