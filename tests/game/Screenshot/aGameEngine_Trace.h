#pragma once
// A committed input log replayed by tools/demoplan's "trace", which plays
// the game as `quorvel --headless --replay-input` does and prints one line
// per event ("FRAME what values..."): the events read back, for the replay
// tests that follow a session's steps. FRAME is the frame the game saw the
// event in, counted as --screenshot-at and the input logs count them (the
// game reads a log's entry n in frame n; what it draws then is shown from
// frame n + 3).
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/kTestSupport_TempFolder.h"

struct Event
{
    int frame = 0;
    std::string what;
    std::vector<std::string> values;
    float number(std::size_t i) const { return i < values.size() ? std::stof(values[i]) : NAN; }
};

struct Trace
{
    int status = -1;
    std::string errors;
    std::vector<Event> events;
    std::uint64_t saved = 0, state = 0;

    // The events named `what`, in order. The list lives as long as the
    // trace (and its events stay as read), so a test may keep a pointer to
    // one of them after the loop that found it.
    const std::vector<Event>& all(const std::string& what) const;
    // The states that came on top, in order.
    std::vector<std::string> tops() const;
    // The events named `what`, each as its values joined by spaces (a
    // message's texts, say), in order.
    std::vector<std::string> texts(const std::string& what) const;
    // The names of the boot file's states (the "state" events) as they came
    // on top, in order; a name may be two words.
    std::vector<std::string> stateNames() const;
    // The first value of each event named `what` ("" for none), in order.
    std::vector<std::string> firstValues(const std::string& what) const;
    // What the HUD's coin icon showed ("icon coin N" in a "hud" event: the
    // bank times 1000), event by event while it was up, in order.
    std::vector<std::string> coinCounts() const;
    // The lines of the game's log that report a presentation's script
    // failing ("PRESENTATION: script NAME: ERROR"), in order.
    std::vector<std::string> scriptErrors() const;
    // The frames that passed without a heartbeat of the game after frame
    // `from`, up to and including frame `to` (its "waited" events): a span
    // of frames less these is a span of the game's heartbeats.
    int waited(int from, int to) const;
    // The game's heartbeats after frame `from` up to and including frame
    // `to`: what a span of frames counts when the game waited through none.
    int beats(int from, int to) const { return to - from - waited(from, to); }

private:
    // The lists all() has handed out, by name, and the count of events
    // they were taken from.
    mutable std::map<std::string, std::vector<Event>> m_byName;
    mutable std::size_t m_listedFrom = 0;
};

// A traced session's sound, as `demoplan trace --audio-wav=FILE` keeps it:
// what the speakers got (interleaved stereo, 16-bit, 32 kHz) and where
// each frame's samples start (its "audio" events).
struct TracedSound
{
    std::vector<std::int16_t> samples;
    std::vector<std::size_t> frameStart;

    // Reads the WAV file demoplan wrote (a 44-byte header, then the data)
    // and the frames' starts from the trace; empty samples when it is not
    // one.
    static TracedSound read(const std::string& wavPath, const Trace& t);
    // The amplitude of a tone of `hertz` in the frames [first, last) of one
    // speaker (0 left, 1 right), by the Goertzel filter: a steady tone of
    // amplitude A over the whole window reads A; one that sounds for a part
    // of it, A times that part. NAN when the frames were not kept.
    double tone(int first, int last, double hertz, int speaker) const;
    // Both speakers' together: an object's whole level, wherever it stands.
    double toneBoth(int first, int last, double hertz) const
    {
        return tone(first, last, hertz, 0) + tone(first, last, hertz, 1);
    }
    // The samples at either end of the 16-bit range.
    std::size_t clipped() const;
};

// Traces data/replays/<log> in the folder's save area ("nand"); the output
// goes to <tag>.txt and <tag>.err in the folder. `hostArgs` adds
// arguments for demoplan (its own, such as --act=REF, or host options such
// as --screenshot-at N:FILE); the disc is the
// test path named by discPath; env holds "NAME=value" host settings for the
// run.
Trace trace(const std::string& log, kTestTempFolder& folder, const std::string& tag,
            const std::vector<std::string>& hostArgs = {}, const std::string& discPath = "QUORVEL_BUILT_DISC",
            const std::vector<std::string>& env = {});

// Where a camera at `eye` looking at `lookAt` (up +Z, the vertical field of
// view in degrees, a 4:3 picture) shows Bolt standing at `bolt`: the box
// round him, 1.2 across and deep, from 0.5 under his place (his hover
// height: the grass he walks on; a box's top he stands on lies about a
// quarter unit lower, his sphere resting on it) to 1.5 above it, as
// fractions of the picture (y down).
// `seen` is false when a corner lies behind the camera.
struct tOnScreen
{
    float left = 2.0f, top = 2.0f, right = -1.0f, bottom = -1.0f;
    bool seen = true;
};
tOnScreen boltOnScreen(const float eye[3], const float lookAt[3], float fovDegrees, const float bolt[3]);

// An act's first frame as its "level" event gives it: the first player at
// (x, y), at height z, his health whole at `health`, no coin and no
// checkpoint yet.
void expectActStart(const Event& level, float x, float y, float z, float health);

// Every line of every page of the pause menu the run showed (its
// "ingame-box" events) stands inside the picture, the menu's margin (a
// fiftieth of the screen) clear of either edge; returns the text numbers
// (0 the title, 1 the subtitle, 2 to 5 the rows) that were shown.
std::set<std::string> expectPauseMenuLinesInside(const Trace& t);

// A log's golden rows (the table of aGameEngine_ReplayTest.cpp) checked in
// a traced run, so that a session test replays its log once for its events
// and its pictures: the arguments that make the run write the rows'
// pictures into the folder, and the checks of the run's pictures and state
// at exit against the rows. The golden test leaves the logs checked this
// way to their sessions' tests.
std::vector<std::string> goldenPictureArgs(const std::string& log, const kTestTempFolder& folder);
// The golden picture of credits.qvil taken while the attract movie plays.
constexpr std::uint64_t ATTRACT_MOVIE_SHOT = 1400;
void expectGoldenRows(const std::string& log, const kTestTempFolder& folder, const Trace& t);
// The golden state hash at the end of a log's replay (0 when it has none).
std::uint64_t goldenStateHash(const std::string& log);
