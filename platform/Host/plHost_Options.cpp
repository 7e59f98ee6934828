/*
 * Gathers the host's settings from the environment and the command line and keeps one set of
 * options for the run. hostParseOptions fills a HostOptions, checks the console variables and
 * passes on the arguments it does not know; hostSetOptions then stores the result for hostOptions
 * to answer. If nothing was stored by the first call of hostOptions, it parses the environment
 * alone and keeps that. The console settings are not part of HostOptions: their functions read the
 * environment anew at each call and fall back to a default by themselves.
 */
#include "platform/Host/plHost_Options.h"

#include <sched.h>

#include <cstdlib>
#include <cstring>

namespace pl
{

namespace
{
// Serves the help text only. The parser compares its own literals, so a new row does nothing until
// hostParseOptions or one of the readers below handles the name, and a changed default must be
// changed there too.
const HostOptionInfo OPTIONS[] = {
    {"--data <folder>", "QUORVEL_DATA", "the build's demo disc", "the folder whose files form the disc"},
    {"--frames <n>", "QUORVEL_FRAMES", "0", "stop after n frames (0: run until asked to quit)"},
    {"--headless", "QUORVEL_HEADLESS=1", "off", "no window, no sound device, no keyboard or game pads"},
    {"--screenshot <file>", "QUORVEL_SCREENSHOT", "none",
     "at exit, write the last frame shown as a PNG file"},
    {"--record-input <file>", "", "none",
     "write what the keyboard and game pads hold each frame to the file"},
    {"--replay-input <file>", "", "none",
     "play the recorded frames of the file instead of the devices, and end where the recording ended"},
    {"--screenshot-at <n>:<file>", "", "none",
     "write the picture shown at frame n (from 1) as a PNG file (repeatable)"},
    {"--state-hash", "", "off", "at exit, print the hash of the game's state"},
    {"--first-frame <file>", "", "none",
     "when the game presents its first frame (the screen no longer blanked), write that frame's number to "
     "the file"},
    {"--help", "", "", "print this table and exit"},
    {"", "QUORVEL_SAVE_DIR", "$XDG_DATA_HOME/quorvel/nand or ~/.local/share/quorvel/nand",
     "the folder of the save area"},
    {"", "QUORVEL_CONSOLE_LANGUAGE", "1",
     "the console's language (0 Japanese, 1 English, 2 German, 3 French, "
     "4 Spanish, 5 Italian, 6 Dutch, 7-9 Chinese, Korean)"},
    {"", "QUORVEL_WIDESCREEN", "0", "0: the television is 4:3, 1: it is 16:9"},
    {"", "QUORVEL_MEM1_MB", "24", "size of the first memory arena in MiB (1 to 4096)"},
    {"", "QUORVEL_MEM2_MB", "64", "size of the second memory arena in MiB (1 to 4096)"},
    {"", "QUORVEL_RASTER_THREADS", "the cores the process may run on, at most 8",
     "threads of the software rasteriser (1 to 64)"},
};

// Once true, hostOptions no longer reads the environment.
bool g_optionsSet = false;
HostOptions g_options;

// The only place the program reads its environment.
const char* variable(const char* name)
{
    const char* v = std::getenv(name);
    // Set but empty counts as unset. The pointer belongs to the environment, so callers copy the
    // text or use it at once.
    return v && *v ? v : nullptr;
}

// Reads a decimal count that must fill the whole text: "12x" is refused. value is written only on
// success, so a failed parse leaves the caller's default in place.
bool parseCount(const char* text, std::uint64_t& value)
{
    // strtoull accepts a minus sign and wraps the number, which would turn "-1" into an enormous
    // frame count.
    if (!text || !*text || text[0] == '-')
        return false;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (*end != '\0')
        return false;
    value = v;
    return true;
}

// A whole number from lo to hi, digits only (no sign, space or unit).
bool parseInRange(const char* text, unsigned long long lo, unsigned long long hi, unsigned long long& value)
{
    // strtoull itself would skip leading spaces and take a sign, so the first character has to be
    // a digit.
    if (!text || *text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    // A number too large for the type comes back as ULLONG_MAX, which the upper bound refuses as
    // long as hi is lower than that.
    if (*end != '\0' || v < lo || v > hi)
        return false;
    value = v;
    return true;
}

// The console settings the environment stands in for, and the host's
// headless switch, with the values each takes. A value outside them is refused at start rather than quietly
// replaced by the default, so that a typing slip does not go unseen.
struct RangedSetting
{
    const char* name;
    unsigned long long lo;
    unsigned long long hi;
    // Completes the error message, as in: QUORVEL_MEM1_MB needs a size in MiB from 1 to 4096, not
    // "5000".
    const char* what;
};
// The same bounds are written out again in hostConsoleLanguage, hostArenaSize and
// hostRasterThreads; a change to one has to be made in both places and in the help table.
constexpr RangedSetting RANGED[] = {
    {"QUORVEL_CONSOLE_LANGUAGE", 0, 9, "a console language from 0 to 9"},
    {"QUORVEL_WIDESCREEN", 0, 1, "0 or 1"},
    {"QUORVEL_HEADLESS", 0, 1, "0 or 1"},
    {"QUORVEL_MEM1_MB", 1, 4096, "a size in MiB from 1 to 4096"},
    {"QUORVEL_MEM2_MB", 1, 4096, "a size in MiB from 1 to 4096"},
    {"QUORVEL_RASTER_THREADS", 1, 64, "a thread count from 1 to 64"},
};

// A value is "on" when it is exactly "1".
bool isOn(const char* text)
{
    return text && std::strcmp(text, "1") == 0;
}
} // namespace

const HostOptionInfo* hostOptionTable(std::size_t& count)
{
    count = sizeof(OPTIONS) / sizeof(OPTIONS[0]);
    // The table is static, so the pointer stays valid for the whole run and the caller frees
    // nothing.
    return OPTIONS;
}

void hostPrintOptions(std::FILE* out)
{
    std::fprintf(out, "usage: quorvel [options] [game arguments]\n\n%-26s %-26s %s\n", "option", "variable",
                 "meaning (default)");
    for (const HostOptionInfo& o : OPTIONS)
    {
        std::fprintf(out, "%-26s %-26s %s", o.option, o.variable, o.meaning);
        // Rows without a default, such as --help, get no empty parenthesis.
        if (*o.fallback)
            std::fprintf(out, " (default: %s)", o.fallback);
        std::fprintf(out, "\n");
    }
    // One count for every frame number a user meets, so that a picture, an
    // input log's entry and a traced event of the same frame agree.
    std::fprintf(out, "\nFrames are the television's retraces, counted from 1 at the start and on across a "
                      "reset:\n--frames, --screenshot-at and --first-frame count them, the game reads an input "
                      "log's entry n\nin frame n, and demoplan's trace numbers an event by the frame the game saw "
                      "it in.\nWhat the game draws in frame n is shown from frame n + 3.\n");
}

// The environment is applied first, so that an option met later simply overwrites it. Unknown
// arguments are not errors; they go to rest in their order for the game. On failure options and
// rest may be partly filled and should not be used.
bool hostParseOptions(int argc, const char* const* argv, HostOptions& options, std::vector<std::string>& rest,
                      std::string& error)
{
    options = HostOptions();
    rest.clear();
    if (const char* d = variable("QUORVEL_DATA"))
        options.dataFolder = d;
    if (const char* f = variable("QUORVEL_FRAMES"); f && !parseCount(f, options.frameLimit))
    {
        error = std::string("QUORVEL_FRAMES is not a frame count: \"") + f + "\"";
        return false;
    }
    for (const RangedSetting& r : RANGED)
    {
        // The number is thrown away: this loop only checks. The functions further down read the
        // variables again when asked.
        unsigned long long value = 0;
        if (const char* v = variable(r.name); v && !parseInRange(v, r.lo, r.hi, value))
        {
            error = std::string(r.name) + " needs " + r.what + ", not \"" + v + "\"";
            return false;
        }
    }
    options.headless = isOn(variable("QUORVEL_HEADLESS"));
    if (const char* f = variable("QUORVEL_SCREENSHOT"))
        options.screenshot = f;
    // Each option is matched only for i > 0, so the program name always lands in rest, even if it
    // were spelled like an option.
    for (int i = 0; i < argc; ++i)
    {
        const char* a = argv[i];
        if (i > 0 && std::strcmp(a, "--headless") == 0)
        {
            options.headless = true;
            continue;
        }
        if (i > 0 && std::strcmp(a, "--state-hash") == 0)
        {
            options.stateHash = true;
            continue;
        }
        if (i > 0 && (std::strcmp(a, "--record-input") == 0 || std::strcmp(a, "--replay-input") == 0 ||
                      std::strcmp(a, "--screenshot-at") == 0))
        {
            if (i + 1 >= argc || !*argv[i + 1])
            {
                error = std::string(a) + " needs a value";
                return false;
            }
            // Advancing i consumes the value, which keeps it from being examined as an option or
            // passed to the game.
            const std::string value = argv[++i];
            // The three names first differ from each other at index 4: "--record-input" has c,
            // "--replay-input" has p and "--screenshot-at" has r.
            if (a[4] == 'c')
                options.recordInput = value;
            else if (a[4] == 'p')
                options.replayInput = value;
            else
            {
                // Split at the first colon, so the file name may contain more of them:
                // "120:a:b.png" is frame 120 and file "a:b.png". An empty frame part is refused by
                // parseCount, an empty file part by the size test.
                const std::size_t colon = value.find(':');
                std::uint64_t frame = 0;
                if (colon == std::string::npos || colon + 1 == value.size() ||
                    !parseCount(value.substr(0, colon).c_str(), frame) || frame == 0)
                {
                    error = "--screenshot-at needs <frame>:<file> with a frame from 1, not \"" + value + "\"";
                    return false;
                }
                // Requests are kept in command-line order, neither sorted nor checked for repeated
                // frames.
                options.screenshotsAt.push_back(HostOptions::Shot{frame, value.substr(colon + 1)});
            }
            continue;
        }
        if (i > 0 && std::strcmp(a, "--first-frame") == 0)
        {
            if (i + 1 >= argc || !*argv[i + 1])
            {
                error = std::string(a) + " needs a value";
                return false;
            }
            options.firstFrame = argv[++i];
            continue;
        }
        if (i > 0 && (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0))
        {
            // Parsing goes on after --help, so a malformed option behind it still makes the call
            // fail.
            options.help = true;
            continue;
        }
        if (i > 0 && (std::strcmp(a, "--data") == 0 || std::strcmp(a, "--frames") == 0 ||
                      std::strcmp(a, "--screenshot") == 0))
        {
            // An empty value is no value: --data "" would quietly mean the
            // demo disc, --screenshot "" no picture.
            if (i + 1 >= argc || !*argv[i + 1])
            {
                error = std::string(a) + " needs a value";
                return false;
            }
            const char* value = argv[++i];
            // Index 2 tells the three apart: d for --data, s for --screenshot, and what is left is
            // --frames.
            if (a[2] == 'd')
                options.dataFolder = value;
            else if (a[2] == 's')
                options.screenshot = value;
            else if (!parseCount(value, options.frameLimit))
            {
                error = std::string("--frames needs a frame count, not \"") + value + "\"";
                return false;
            }
            continue;
        }
        rest.emplace_back(a);
    }
    // Tested after the loop because the two options can come in either order.
    if (!options.recordInput.empty() && !options.replayInput.empty())
    {
        error = "--record-input and --replay-input cannot be used together";
        return false;
    }
    // An empty folder is no folder, as for --data "": it would quietly mean
    // the demo disc.
    if (const char* d = std::getenv("QUORVEL_DATA"); d && !*d && options.dataFolder.empty())
    {
        // Uses getenv directly since variable() cannot tell empty from unset. It waits until the
        // options are read because a folder given with --data makes up for the empty variable.
        error = "QUORVEL_DATA needs a value";
        return false;
    }
    return true;
}

// The reference is to the single stored set, so it stays valid and shows the new values after a
// later hostSetOptions.
const HostOptions& hostOptions()
{
    if (!g_optionsSet)
    {
        // A program that never parsed its command line runs with the
        // environment's settings (a malformed one keeps its default).
        std::vector<std::string> rest;
        std::string error;
        const char* const name[] = {"quorvel"};
        // A failed parse may have filled some fields already, so the whole set returns to its
        // defaults: a bad QUORVEL_FRAMES also drops the folder from QUORVEL_DATA.
        if (!hostParseOptions(1, name, g_options, rest, error))
            g_options = HostOptions();
        // Set after a failure too, so the environment is parsed once and the message in error is
        // not reported.
        g_optionsSet = true;
    }
    return g_options;
}

// Copies the options. Call it before anything asks hostOptions, or that code will have acted on
// the environment's settings.
void hostSetOptions(const HostOptions& options)
{
    g_options = options;
    g_optionsSet = true;
}

std::string hostSaveFolder()
{
    if (const char* dir = variable("QUORVEL_SAVE_DIR"))
        return dir;
    // A relative XDG_DATA_HOME is passed over, as the XDG base directory rules ask, and HOME is
    // tried next. With /d the answer is /d/quorvel/nand; the folder is not created here.
    if (const char* xdg = variable("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + "/quorvel/nand";
    if (const char* home = variable("HOME"))
        return std::string(home) + "/.local/share/quorvel/nand";
    return std::string();
}

int hostConsoleLanguage()
{
    if (const char* v = variable("QUORVEL_CONSOLE_LANGUAGE"))
    {
        unsigned long long code = 0;
        if (parseInRange(v, 0, 9, code))
            return static_cast<int>(code);
    }
    // Reached when the variable is unset, empty or out of range; 1 is English in the help table.
    return 1;
}

int hostAspectRatio()
{
    return isOn(variable("QUORVEL_WIDESCREEN")) ? 1 : 0;
}

std::size_t hostArenaSize(int arena, std::size_t fallback)
{
    // Any arena other than 0 reads the second variable.
    const char* v = variable(arena == 0 ? "QUORVEL_MEM1_MB" : "QUORVEL_MEM2_MB");
    if (!v)
        return fallback;
    char* end = nullptr;
    const unsigned long long mb = std::strtoull(v, &end, 10);
    // Zero, trailing text and sizes over 4096 all give the caller's fallback instead of an error.
    if (*end != '\0' || mb == 0 || mb > 4096)
        return fallback;
    // Widened before multiplying, so the product is formed in size_t: 24 MiB gives 25165824 bytes.
    return static_cast<std::size_t>(mb) * 1024u * 1024u;
}

std::uint32_t hostRasterThreads()
{
    if (const char* v = variable("QUORVEL_RASTER_THREADS"))
    {
        char* end = nullptr;
        const unsigned long n = std::strtoul(v, &end, 10);
        // The digit test rules out a sign or leading space that strtoul would accept. An unusable
        // value falls through to the core count.
        if (*v >= '0' && *v <= '9' && *end == '\0' && n >= 1 && n <= 64)
            return static_cast<std::uint32_t>(n);
    }
    // The cores this process may run on (taskset, cgroups), not all the
    // machine's: more threads than cores only take turns.
    cpu_set_t set;
    CPU_ZERO(&set);
    // Stays 1 if the affinity call fails, so the rasteriser still gets one thread.
    int cores = 1;
    if (::sched_getaffinity(0, sizeof(set), &set) == 0)
        cores = CPU_COUNT(&set);
    // Held between 1 and 8: an affinity of 12 cores gives 8. Only the variable can ask for more,
    // up to 64.
    return static_cast<std::uint32_t>(cores < 1 ? 1 : (cores > 8 ? 8 : cores));
}

bool hostDisplayNamed()
{
    // Only looks at the names; no connection is tried, so opening a window can still fail. A
    // variable set to nothing counts as absent.
    return variable("DISPLAY") || variable("WAYLAND_DISPLAY");
}

} // namespace pl
