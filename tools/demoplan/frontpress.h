#pragma once
// demoplan's front-end sessions: input logs written from a list of presses
// (the boot menu, the splashes, the movies, the HOME menu and the language
// sessions need no steering, only buttons at fixed frames), and the events
// of the front end that the trace prints beside the state stack's.
//
//   demoplan press OUT.qvil FRAMES [--pads N] [FRAME:BUTTON[+BUTTON...][@PORT] ...]
//
// writes a log of FRAMES frames with the Remote on port 0 attached (with
// --pads, Remotes on ports 0 to N - 1, the others idle) and each listed
// press, on port 0, held for PRESS_FRAMES frames from FRAME. Buttons: A B 1 2
// PLUS MINUS HOME UP DOWN LEFT RIGHT, as the host's game pad maps them. A
// press may name its port after the buttons ("A@2": the Remote on port 2),
// and OFF or ON in place of the buttons takes that port's Remote away from
// FRAME on, or brings it back ("200:OFF@1 260:ON@1").
//
// The trace's front-end lines:
//   FRAME language NAME      the text language, at the start and when it
//                            changes
//   FRAME state NAME         a state named in the boot file (or a fade a
//                            splash put in) came on top, after a state of
//                            another name
//   FRAME home open|closed   the HOME menu came up or went away
//   FRAME icon STATE ALPHA   the refused-entry icon's state (0 hidden, 1
//                            fading in, 2 shown, 3 fading out) or its
//                            alpha (0 to 255) changed
//   FRAME movie open TOTAL   a movie of TOTAL frames was opened
//   FRAME movie closed       the movie player let its movie go
//   FRAME strap EVENT        the wrist-strap notice on top was sent EVENT
//                            (its fade on, slide change or fade off)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/SystemMenu/kSystemMenu.h"
#include "engine/SystemMenu/kSystemMenuWii.h"
#include "game/GameStates/aGameStates_FadeState.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/GameStates/aGameStates_WiiWristStrapState.h"
#include "game/LanguageSystem/aLanguageSystem.h"
#include "platform/Host/plHost_InputLog.h"
#include "platform/Movie/plMovie_Player.h"

namespace demofront
{

// Long enough for the game's once-a-frame reads to see a press, short
// enough that two presses a few frames apart stay apart.
constexpr int PRESS_FRAMES = 6;

inline bool buttonBits(const std::string& names, std::uint32_t& bits)
{
    static const struct
    {
        const char* name;
        std::uint32_t bit;
    } BUTTONS[] = {
        {"A", pl::HOST_PAD_A},        {"B", pl::HOST_PAD_B},         {"1", pl::HOST_PAD_X},
        {"2", pl::HOST_PAD_Y},        {"PLUS", pl::HOST_PAD_START},  {"MINUS", pl::HOST_PAD_BACK},
        {"HOME", pl::HOST_PAD_GUIDE}, {"UP", pl::HOST_PAD_UP},       {"DOWN", pl::HOST_PAD_DOWN},
        {"LEFT", pl::HOST_PAD_LEFT},  {"RIGHT", pl::HOST_PAD_RIGHT},
    };
    bits = 0;
    std::size_t start = 0;
    while (start <= names.size())
    {
        const std::size_t end = std::min(names.find('+', start), names.size());
        const std::string name = names.substr(start, end - start);
        bool known = false;
        for (const auto& b : BUTTONS)
            if (name == b.name)
            {
                bits |= b.bit;
                known = true;
            }
        if (!known)
            return false;
        start = end + 1;
    }
    return bits != 0;
}

// `demoplan press`: 0 when the log was written.
inline int writePressLog(int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf(
            stderr,
            "usage: demoplan press OUT.qvil FRAMES [--pads N] [FRAME:BUTTON[+BUTTON...][@PORT] ...]\n");
        return 2;
    }
    char* end = nullptr;
    const long frames = std::strtol(argv[3], &end, 10);
    if (*end || frames < 1 || frames > 1000000)
    {
        std::fprintf(stderr, "demoplan: \"%s\" is not a frame count\n", argv[3]);
        return 2;
    }
    int first = 4;
    long pads = 1;
    if (argc > 5 && std::strcmp(argv[4], "--pads") == 0)
    {
        pads = std::strtol(argv[5], &end, 10);
        if (*end || pads < 1 || pads > pl::PAD_PORT_COUNT)
        {
            std::fprintf(stderr, "demoplan: \"%s\" is not a number of pads from 1 to %d\n", argv[5],
                         static_cast<int>(pl::PAD_PORT_COUNT));
            return 2;
        }
        first = 6;
    }
    // Each frame's buttons per port and the Remotes attached.
    struct tHeld
    {
        std::uint32_t bits[pl::PAD_PORT_COUNT] = {};
        std::uint8_t attached = 0;
    };
    std::vector<tHeld> held(static_cast<std::size_t>(frames));
    for (tHeld& h : held)
        h.attached = static_cast<std::uint8_t>((1u << pads) - 1u);
    for (int i = first; i < argc; ++i)
    {
        const std::string press = argv[i];
        const std::size_t colon = press.find(':');
        const std::size_t atSign = press.find('@');
        std::string names = colon == std::string::npos ? "" : press.substr(colon + 1, atSign - colon - 1);
        long port = 0;
        if (atSign != std::string::npos)
        {
            port = std::strtol(press.c_str() + atSign + 1, &end, 10);
            if (*end || atSign + 1 == press.size() || port < 0 || port >= pl::PAD_PORT_COUNT)
                port = -1;
        }
        std::uint32_t bits = 0;
        const bool attach = names == "ON", detach = names == "OFF";
        const long at = std::strtol(press.c_str(), &end, 10);
        if (colon == std::string::npos || end != press.c_str() + colon || at < 0 || at >= frames ||
            port < 0 || (atSign != std::string::npos && atSign < colon) ||
            (!attach && !detach && !buttonBits(names, bits)))
        {
            std::fprintf(stderr, "demoplan: \"%s\" is not FRAME:BUTTON[@PORT] within the log\n", argv[i]);
            return 2;
        }
        const std::uint8_t mask = static_cast<std::uint8_t>(1u << port);
        if (attach || detach)
            for (long f = at; f < frames; ++f)
                held[static_cast<std::size_t>(f)].attached =
                    static_cast<std::uint8_t>(attach ? held[static_cast<std::size_t>(f)].attached | mask
                                                     : held[static_cast<std::size_t>(f)].attached & ~mask);
        else
            for (long f = at; f < at + PRESS_FRAMES && f < frames; ++f)
                held[static_cast<std::size_t>(f)].bits[port] |= bits;
    }
    pl::HostInputLog log;
    for (const tHeld& h : held)
    {
        pl::HostInputFrame f;
        f.attached = h.attached;
        for (int port = 0; port < pl::PAD_PORT_COUNT; ++port)
        {
            pl::HostPad pad;
            pad.buttons = h.bits[port];
            f.setPad(port, pad);
        }
        log.append(f);
    }
    std::string error;
    if (!log.writeFile(argv[2], error))
    {
        std::fprintf(stderr, "demoplan: %s\n", error.c_str());
        return 1;
    }
    std::printf("demoplan: wrote %s\n", argv[2]);
    return 0;
}

// Prints the front end's events as they happen.
class tFrontTracer
{
public:
    explicit tFrontTracer(std::FILE* out) : m_out(out) {}

    void see(const aGameEngine& engine, int frame)
    {
        // By name, not by address: a state pushed where a popped one lay
        // may get its address, depending on the heap.
        const aGameState* top = engine.getTop();
        const bool named = dynamic_cast<const aXmlGameState*>(top) || dynamic_cast<const aFadeState*>(top);
        const std::string name = named ? top->getName().str() : "";
        if (name != m_topName)
        {
            m_topName = name;
            if (named)
                std::fprintf(m_out, "%d state %s\n", frame, name.c_str());
        }
        if (const aLanguageSystem* languages = aLanguageSystem::get())
            if (m_language != languages->m_currentLanguage.str())
            {
                m_language = languages->m_currentLanguage.str();
                std::fprintf(m_out, "%d language %s\n", frame, m_language.c_str());
            }
        kSystemMenu* menu = kSystemMenu::get();
        const bool home = menu && menu->isInSystemMenu();
        if (home != m_home)
        {
            m_home = home;
            std::fprintf(m_out, "%d home %s\n", frame, home ? "open" : "closed");
        }
        if (const auto* wii =
                menu ? dynamic_cast<const kSystemMenuWii*>(menu->getPlatformSystemMenu()) : nullptr)
        {
            const int icon = wii->getIconState(), alpha = wii->getIconAlpha();
            if (icon != m_icon || alpha != m_iconAlpha)
                std::fprintf(m_out, "%d icon %d %d\n", frame, icon, alpha);
            m_icon = icon;
            m_iconAlpha = alpha;
        }
        seeStrap(top, frame);
        const std::int32_t movie = pl::moviePlayerGetTotalFrame();
        if (movie != m_movie)
        {
            if (movie > 0)
                std::fprintf(m_out, "%d movie open %d\n", frame, static_cast<int>(movie));
            else
                std::fprintf(m_out, "%d movie closed\n", frame);
            m_movie = movie;
        }
    }

private:
    // The events sent to the notice's presentation since the last frame;
    // a notice of its own (a new presentation) starts the count again.
    void seeStrap(const aGameState* top, int frame)
    {
        const auto* strap = dynamic_cast<const aWiiWristStrapState*>(top);
        const kGuiSystem* gui = kGuiSystem::get();
        if (!strap || !gui || !strap->isPresentationLoaded())
        {
            // The next notice is a new one even when it takes this one's
            // place in memory and its presentation handle.
            m_strap = nullptr;
            return;
        }
        const kUiFacePresentationHandle handle = strap->getPresentationHandle();
        if (strap != m_strap || handle != m_strapHandle)
        {
            m_strap = strap;
            m_strapHandle = handle;
            m_strapSeen = 0;
        }
        const ktArray<kGuiSystem::tReceived>* received = gui->getReceived(handle);
        if (!received)
            return;
        for (std::int32_t i = m_strapSeen; i < received->getCount(); ++i)
            if ((*received)[i].isEvent)
                std::fprintf(m_out, "%d strap %s\n", frame, (*received)[i].name.str());
        m_strapSeen = received->getCount();
    }

    std::FILE* m_out;
    const aWiiWristStrapState* m_strap = nullptr;
    kUiFacePresentationHandle m_strapHandle = -1;
    std::int32_t m_strapSeen = 0;
    std::string m_topName;
    std::string m_language;
    bool m_home = false;
    int m_icon = 0;
    int m_iconAlpha = 0;
    std::int32_t m_movie = 0;
};

} // namespace demofront
