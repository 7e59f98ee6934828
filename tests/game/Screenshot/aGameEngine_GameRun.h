#pragma once
// Running the game program this build makes, as a separate process, and
// reading the pictures it leaves: shared by the screenshot and replay tests.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Runs the program (args[0]) with its output into `output` and its errors
// into `errors` ("" throws either away); its exit status, or -1. `env` holds
// "NAME=value" entries set for the program alone (over this process's own),
// so that several runs can go side by side each with its own save area; a
// "NAME" alone is not set for the program.
int runProgram(std::vector<std::string> args, const std::string& output, const std::string& errors,
               const std::vector<std::string>& env = {});

// Reads a PNG file as 8-bit RGB rows; empty when it does not decode.
std::vector<std::uint8_t> readRgb(const std::string& file, unsigned& width, unsigned& height);

// Where a run writes its picture of a frame, <folder>/<tag><frame>.png, and
// the host arguments (--screenshot-at) that make it write those of the
// frames given.
std::string shotPath(const std::string& folder, const std::string& tag, std::uint64_t frame);
std::vector<std::string> shotArgs(const std::vector<std::uint64_t>& frames, const std::string& folder,
                                  const std::string& tag);

// The FNV-1a hash (64 bits) of a 640 x 480 PNG file's RGB rows, by which
// the golden pictures are stored; 0 when it does not decode to that size.
std::uint64_t pictureHash(const std::string& file);

// A hash as the golden tables write it ("0x" and 16 hex digits).
std::string hashText(std::uint64_t hash);

// How many pixels of a picture (RGB rows) show a surface of the given
// colour (each channel 0 to 1) under the demo levels' lights. Those are near
// white, so a lit face keeps its colour's hue whatever its brightness: a
// pixel counts when its hue lies within `degrees` of the colour's and it is
// at least half as saturated (grey, white and black pixels have no hue and
// never count). A colour less saturated than MIN_SATURATION (white, grey,
// black) has no hue to find either: none of its pixels counts (0).
constexpr float MIN_SATURATION = 0.3f;
std::size_t pixelsOfHue(const std::vector<std::uint8_t>& rgb, float r, float g, float b,
                        float degrees = 8.0f);
// The same pixels of a picture `width` pixels wide, from row fromRow
// down: how many, and the rectangle round them (columns and rows of the
// outermost ones; all 0 when none counts).
struct tHueBox
{
    std::size_t count = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
};
tHueBox boxOfHue(const std::vector<std::uint8_t>& rgb, unsigned width, float r, float g, float b,
                 float degrees = 8.0f, unsigned fromRow = 0);

// The whole text of a file ("" when it cannot be read).
std::string readText(const std::string& file);

// The hash of a picture's bytes (FNV-1a, 64 bits).
std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes);
// The frame standing for the state hash printed at exit.
constexpr std::uint64_t END = UINT64_MAX;

struct Replay
{
    int status = -1;
    std::map<std::uint64_t, std::uint64_t> hashes;               // frame (or END) to hash
    std::map<std::uint64_t, std::vector<std::uint8_t>> pictures; // frame to RGB rows, when kept
    std::string errors;
};

// Replays data/replays/<log> headless in a fresh save area (a copy of the
// log's prepared one, data/replays/<log's name>.nand, when there is one) on
// the disc folder (the build's demo disc when empty) with a screenshot at each of
// the frames; the hashes of the 640 x 480 pictures (RGB rows), and the
// pictures themselves when asked, and of the state. A frame limit (0: none)
// stops the game there if the log goes on longer.
Replay replay(const std::string& log, const std::vector<std::uint64_t>& frames, std::uint64_t limit = 0,
              const std::string& disc = "", bool keepPictures = false);
