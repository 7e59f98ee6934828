/*
 * Starts the game as a child process, waits for it to end, and turns the files it leaves behind
 * into hashes, pixel data and text that tests can compare. A replay builds the command line, runs
 * it in a temporary folder, then reads back the error text, the state hash from standard output
 * and one PNG per requested frame. Failures come back as values, such as a status of -1, an empty
 * vector or a missing map entry, so callers must check them before trusting a result. The hue
 * search works on the same decoded RGB rows, three bytes per pixel without padding.
 */
#include "aGameEngine_GameRun.h"

#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/kTestSupport_Paths.h"
#include "tests/support/kTestSupport_TempFolder.h"

extern char** environ;

int runProgram(std::vector<std::string> args, const std::string& output, const std::string& errors,
               const std::vector<std::string>& env)
{
    std::vector<std::string> environment;
    // An entry without '=' is left out here but still takes part in the matching below, which is
    // how a bare name removes an inherited variable.
    for (const std::string& own : env)
        if (own.find('=') != std::string::npos)
            environment.push_back(own);
    for (char** e = environ; *e; ++e)
    {
        const std::string entry = *e;
        // The '=' stays in the name so that only whole names match: with "HOME=", an own entry
        // "HOMEDIR=x" does not replace HOME.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& own : env)
            replaced = replaced || own.compare(0, name.size(), name) == 0 || own + "=" == name;
        if (!replaced)
            environment.push_back(entry);
    }
    // Pointers are taken only once the strings are all in place, since growing the vector could
    // move them. Both arrays must end in a null pointer.
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opens are recorded here and carried out in the child, so this process keeps its own
    // output streams.
    const auto redirect = [&actions](int fd, const std::string& file)
    {
        if (file.empty())
            posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_WRONLY, 0);
        else
            posix_spawn_file_actions_addopen(&actions, fd, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    };
    redirect(1, output);
    redirect(2, errors);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so args[0] must be a usable path and args must not be
    // empty. It returns an error number, 0 meaning success.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    // Blocks until the child ends. A child killed by a signal has no exit status and gives -1 too.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::vector<std::uint8_t> readRgb(const std::string& file, unsigned& width, unsigned& height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // On this failure width and height stay untouched, so callers set them to 0 beforehand.
    if (!png_image_begin_read_from_file(&image, file.c_str()))
        return {};
    image.format = PNG_FORMAT_RGB;
    // The size follows from the format, which must therefore be set first: 640 x 480 in RGB needs
    // 921600 bytes.
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // When decoding fails here the dimensions are still reported, which is why callers check the
    // pixel count as well as the size.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        pixels.clear();
    width = image.width;
    height = image.height;
    png_image_free(&image);
    return pixels;
}

std::uint64_t pictureHash(const std::string& file)
{
    unsigned width = 0, height = 0;
    const std::vector<std::uint8_t> rgb = readRgb(file, width, height);
    if (width != 640 || height != 480 || rgb.size() != 640u * 480u * 3u)
        return 0;
    return fnv1a(rgb);
}

namespace
{
// A colour's hue in degrees (0 to 360) and its saturation (0 to 1); a
// colour without any has saturation 0.
void hueOf(float r, float g, float b, float& hue, float& saturation)
{
    const float high = std::max({r, g, b}), low = std::min({r, g, b});
    const float span = high - low;
    saturation = high > 0.0f ? span / high : 0.0f;
    hue = 0.0f;
    if (span <= 0.0f)
        return;
    // Adding 6 before the remainder keeps hues just below red positive: for (1, 0, 0.5) the
    // quotient is -0.5, which becomes 5.5 and gives 330 degrees.
    if (high == r)
        hue = 60.0f * std::fmod((g - b) / span + 6.0f, 6.0f);
    else if (high == g)
        hue = 60.0f * ((b - r) / span + 2.0f);
    else
        hue = 60.0f * ((r - g) / span + 4.0f);
}
} // namespace

std::size_t pixelsOfHue(const std::vector<std::uint8_t>& rgb, float r, float g, float b, float degrees)
{
    // The width only places pixels in columns and rows, so the count holds for a picture of
    // another width too.
    return boxOfHue(rgb, 640, r, g, b, degrees).count;
}

tHueBox boxOfHue(const std::vector<std::uint8_t>& rgb, unsigned width, float r, float g, float b, float degrees,
                 unsigned fromRow)
{
    tHueBox box;
    float hue = 0.0f, saturation = 0.0f;
    hueOf(r, g, b, hue, saturation);
    // A colour with little or no saturation (white, grey, black) has no
    // hue to find: its hue is an accident of rounding, and half its
    // saturation would let every grey pixel in.
    if (saturation < MIN_SATURATION || width == 0)
        return box;
    // A start row beyond the picture skips the loop and leaves the box empty.
    for (std::size_t i = std::size_t(fromRow) * width * 3; i + 2 < rgb.size(); i += 3)
    {
        // Too dark a pixel carries too few levels to tell its hue.
        if (std::max({rgb[i], rgb[i + 1], rgb[i + 2]}) < 48)
            continue;
        float h = 0.0f, s = 0.0f;
        hueOf(rgb[i] / 255.0f, rgb[i + 1] / 255.0f, rgb[i + 2] / 255.0f, h, s);
        const float apart = std::fabs(h - hue);
        // Hue is a circle, so the shorter way round counts: 355 and 3 degrees are 352 apart one
        // way and 8 the other, which the default tolerance accepts.
        if (!(s > 0.0f && s >= 0.5f * saturation && std::min(apart, 360.0f - apart) <= degrees))
            continue;
        const int x = static_cast<int>(i / 3 % width), y = static_cast<int>(i / 3 / width);
        // The first match seeds all four edges; otherwise the initial zeros would hold left and
        // top at 0.
        if (box.count++ == 0)
        {
            box.left = box.right = x;
            box.top = box.bottom = y;
        }
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
    }
    return box;
}

std::string hashText(std::uint64_t hash)
{
    // Two characters for "0x", 16 digits and the terminating null.
    char text[19];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string readText(const std::string& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string shotPath(const std::string& folder, const std::string& tag, std::uint64_t frame)
{
    return folder + "/" + tag + std::to_string(frame) + ".png";
}

std::vector<std::string> shotArgs(const std::vector<std::uint64_t>& frames, const std::string& folder,
                                  const std::string& tag)
{
    std::vector<std::string> args;
    // Frame 880 with tag "padplay" adds two arguments, "--screenshot-at" and
    // "880:<folder>/padplay880.png".
    for (std::uint64_t f : frames)
        args.insert(args.end(), {"--screenshot-at", std::to_string(f) + ":" + shotPath(folder, tag, f)});
    return args;
}

// FNV-1a, 64 bits.
std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    // The exclusive or comes before the multiplication, which wraps modulo 2^64. Changing either
    // would invalidate every stored hash.
    for (std::uint8_t b : bytes)
        h = (h ^ b) * 0x100000001b3ull;
    return h;
}

Replay replay(const std::string& log, const std::vector<std::uint64_t>& frames, std::uint64_t limit,
              const std::string& disc, bool keepPictures)
{
    Replay r;
    kTestTempFolder folder("quorvel_replay");
    // The status is still -1 here, so this reads as a failed run.
    if (!folder.made())
        return r;
    std::vector<std::string> args = {kTestPath("QUORVEL_GAME_PROGRAM"),
                                     "--data",
                                     disc.empty() ? kTestPath("QUORVEL_BUILT_DISC") : disc,
                                     "--headless",
                                     "--replay-input",
                                     kTestPath("QUORVEL_REPLAYS") + "/" + log,
                                     "--state-hash"};
    // END is no real frame; its hash is read from the program's output instead.
    for (std::uint64_t f : frames)
        if (f != END)
            args.insert(args.end(),
                        {"--screenshot-at", std::to_string(f) + ":" + folder / (std::to_string(f) + ".png")});
    if (limit != 0)
        args.insert(args.end(), {"--frames", std::to_string(limit)});
    // A log made on a prepared save area (data/replays/NAME.nand beside
    // NAME.qvil) replays on a copy of it; the others on an empty one.
    std::error_code noArea;
    // The error code overload keeps a missing area from throwing, and the result is deliberately
    // not looked at.
    std::filesystem::copy(kTestPath("QUORVEL_REPLAYS") + "/" + log.substr(0, log.rfind('.')) + ".nand",
                          folder / "nand", std::filesystem::copy_options::recursive, noArea);
    r.status = runProgram(args, folder / "out.txt", folder / "errors.txt",
                          {"QUORVEL_SAVE_DIR=" + std::string(folder / "nand")});
    r.errors = readText(folder / "errors.txt");
    const std::string out = readText(folder / "out.txt");
    // Results are gathered whatever the exit status; a frame without a proper picture simply gets
    // no entry in the map.
    for (std::uint64_t f : frames)
    {
        if (f == END)
        {
            const std::string tag = "quorvel: state hash ";
            const std::size_t at = out.find(tag);
            if (at != std::string::npos)
                r.hashes[END] = std::stoull(out.substr(at + tag.size(), 16), nullptr, 16);
            continue;
        }
        unsigned width = 0, height = 0;
        std::vector<std::uint8_t> rgb = readRgb(folder / (std::to_string(f) + ".png"), width, height);
        if (width == 640 && height == 480 && rgb.size() == 640u * 480u * 3u)
        {
            // The hash must be taken before the move below empties the pixels.
            r.hashes[f] = fnv1a(rgb);
            if (keepPictures)
                r.pictures[f] = std::move(rgb);
        }
    }
    return r;
}
