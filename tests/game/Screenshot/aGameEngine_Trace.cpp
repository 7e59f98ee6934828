/*
 * Runs demoplan on an input log, turns its printed lines into a Trace of events, and gives the
 * replay tests ways to question that trace. trace() starts the program and parses its output; the
 * Trace queries then go through all(), which keeps one list per event name. TracedSound joins the
 * run's WAV file with the trace's "audio" events, so that a level can be measured over a span of
 * frames. The remaining functions work out where Bolt should appear in a picture, or check logged
 * values with gtest expectations.
 */
#include "aGameEngine_Trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "aGameEngine_GameRun.h"
#include "tests/support/kTestSupport_Paths.h"

TracedSound TracedSound::read(const std::string& wavPath, const Trace& t)
{
    TracedSound sound;
    std::ifstream in(wavPath, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The size is tested first so that the two tag reads stay inside the buffer. A file that
    // cannot be opened gives no bytes and ends here too, as does one with another chunk before
    // "data"; frameStart is then empty as well, and tone() answers NAN.
    if (bytes.size() < 44 || std::string(bytes.data(), 4) != "RIFF" ||
        std::string(bytes.data() + 36, 4) != "data")
        return sound;
    // An odd last byte is dropped: 47 bytes make one sample.
    sound.samples.resize((bytes.size() - 44) / 2);
    for (std::size_t i = 0; i < sound.samples.size(); ++i)
        sound.samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[44 + 2 * i]) |
                                                     (static_cast<std::uint8_t>(bytes[45 + 2 * i]) << 8));
    // A start of 0 may be genuine, so frames with a line of their own are marked apart. With
    // starts 1000 for frame 3 and 2000 for frame 5, the backward pass below gives frame 4 2000,
    // and frames 0 to 2 get 1000.
    std::vector<bool> traced;
    for (const Event& e : t.all("audio"))
    {
        // resize also shrinks, so this relies on the events coming in rising frame order.
        sound.frameStart.resize(static_cast<std::size_t>(e.frame) + 1, 0);
        traced.resize(sound.frameStart.size(), false);
        sound.frameStart[static_cast<std::size_t>(e.frame)] = std::stoull(e.values.at(0));
        traced[static_cast<std::size_t>(e.frame)] = true;
    }
    // A frame the game did not run in (a load's, say) has no line: its
    // sound is counted with the frame before it.
    for (std::size_t f = sound.frameStart.size(); f-- > 1;)
        if (!traced[f - 1])
            sound.frameStart[f - 1] = sound.frameStart[f];
    return sound;
}

double TracedSound::tone(int first, int last, double hertz, int speaker) const
{
    // The window ends where frame `last` starts, so `last` needs a start of its own: the last
    // traced frame can end a window but not lie in one.
    if (first < 0 || last <= first || static_cast<std::size_t>(last) >= frameStart.size())
        return NAN;
    const std::size_t from = frameStart[static_cast<std::size_t>(first)];
    const std::size_t to = frameStart[static_cast<std::size_t>(last)];
    // Starts count stereo pairs while samples holds single values, hence the doubling here and in
    // the index below.
    if (to <= from || 2 * to > samples.size())
        return NAN;
    const double c = 2.0 * std::cos(2.0 * M_PI * hertz / 32000.0);
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t i = from; i < to; ++i)
    {
        const double s0 = samples[2 * i + static_cast<std::size_t>(speaker)] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Rounding can leave a tiny negative power when the tone is absent, and its root would be NAN.
    const double power = std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2);
    // A steady tone of amplitude A over N pairs gives a root of about A * N / 2, so 2 / N brings
    // it back to A.
    return 2.0 * std::sqrt(power) / static_cast<double>(to - from);
}

std::size_t TracedSound::clipped() const
{
    return static_cast<std::size_t>(std::count_if(samples.begin(), samples.end(),
                                                  [](std::int16_t v) { return v == 32767 || v == -32768; }));
}

const std::vector<Event>& Trace::all(const std::string& what) const
{
    // Only a changed number of events is noticed, not an event altered in place. Dropping the
    // lists ends every reference handed out before, so events should be complete before the first
    // query.
    if (m_listedFrom != events.size())
    {
        m_byName.clear();
        m_listedFrom = events.size();
    }
    const auto listed = m_byName.find(what);
    if (listed != m_byName.end())
        return listed->second;
    // This also stores an empty list for a name without events, so there is something to refer to
    // and the next call need not search. Adding a name to a std::map leaves the other lists where
    // they are.
    std::vector<Event>& found = m_byName[what];
    for (const Event& e : events)
        if (e.what == what)
            found.push_back(e);
    return found;
}

std::vector<std::string> Trace::tops() const
{
    std::vector<std::string> names;
    for (const Event& e : all("top"))
        names.push_back(e.values.at(0));
    return names;
}

std::vector<std::string> Trace::texts(const std::string& what) const
{
    std::vector<std::string> found;
    for (const Event& e : all(what))
    {
        std::string text;
        for (const std::string& word : e.values)
            text += (text.empty() ? "" : " ") + word;
        found.push_back(text);
    }
    return found;
}

std::vector<std::string> Trace::stateNames() const
{
    return texts("state");
}

std::vector<std::string> Trace::firstValues(const std::string& what) const
{
    std::vector<std::string> values;
    for (const Event& e : all(what))
        values.push_back(e.values.empty() ? "" : e.values[0]);
    return values;
}

std::vector<std::string> Trace::coinCounts() const
{
    std::vector<std::string> counts;
    // The triple may stand anywhere among the values, and more than once. Adding 2 to i, rather
    // than taking 2 from the size, keeps an event with fewer than three values from wrapping
    // round.
    for (const Event& e : all("hud"))
        for (std::size_t i = 0; i + 2 < e.values.size(); ++i)
            if (e.values[i] == "icon" && e.values[i + 1] == "coin")
                counts.push_back(e.values[i + 2]);
    return counts;
}

std::vector<std::string> Trace::scriptErrors() const
{
    std::vector<std::string> lines;
    // In "act1: script door: ..." both searches find position 4, so the line counts; in "act1:
    // print: script x" they find 4 and 11, so it does not. The npos test drops lines holding
    // neither, whose results would be equal too.
    std::istringstream text(errors);
    // The report's first field is the presentation's name; a script's
    // printed line ("PRESENTATION: print: TEXT") may hold the words too.
    for (std::string line; std::getline(text, line);)
        if (line.find(": ") != std::string::npos && line.find(": ") == line.find(": script "))
            lines.push_back(line);
    return lines;
}

int Trace::waited(int from, int to) const
{
    int frames = 0;
    // Leaving out `from` and taking in `to` lets adjoining spans add up without counting an event
    // twice. With one event "15 waited 3", waited(10, 20) is 3 and beats(10, 20) is 7.
    for (const Event& e : all("waited"))
        if (e.frame > from && e.frame <= to)
            frames += std::stoi(e.values.at(0));
    return frames;
}

Trace trace(const std::string& log, kTestTempFolder& folder, const std::string& tag,
            const std::vector<std::string>& hostArgs, const std::string& discPath,
            const std::vector<std::string>& env)
{
    Trace t;
    ::setenv("QUORVEL_SAVE_DIR", (folder / "nand").c_str(), 1);
    std::vector<std::string> args = {kTestPath("QUORVEL_DEMOPLAN_PROGRAM"),
                                     "trace",
                                     kTestPath("QUORVEL_REPLAYS") + "/" + log,
                                     "--data",
                                     kTestPath(discPath.c_str()),
                                     "--state-hash"};
    args.insert(args.end(), hostArgs.begin(), hostArgs.end());
    // The run must end before its two files are read. A failure is only kept in status, and
    // whatever was printed is still parsed, so callers have to check status themselves.
    t.status = runProgram(args, folder / (tag + ".txt"), folder / (tag + ".err"), env);
    t.errors = readText(folder / (tag + ".err"));
    std::istringstream lines(readText(folder / (tag + ".txt")));
    std::string line;
    while (std::getline(lines, line))
    {
        // The first word decides what a line is: "saved-state", the "quorvel:" line with the hash,
        // or a frame number; other lines are skipped. "12 hud icon coin 5" becomes frame 12, name
        // "hud" and the values icon, coin and 5. Runs of spaces inside a text are lost, so texts()
        // joins with single ones.
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "saved-state")
            words >> std::hex >> t.saved;
        else if (first == "quorvel:" && line.find("state hash ") != std::string::npos)
            t.state = std::stoull(line.substr(line.find("state hash ") + 11), nullptr, 16);
        else if (!first.empty() && std::isdigit(static_cast<unsigned char>(first[0])))
        {
            Event e;
            e.frame = std::stoi(first);
            words >> e.what;
            for (std::string v; words >> v;)
                e.values.push_back(v);
            t.events.push_back(e);
        }
    }
    return t;
}

tOnScreen boltOnScreen(const float eye[3], const float lookAt[3], float fovDegrees, const float bolt[3])
{
    // Divides by the length, so `eye` and `lookAt` must differ, and the view must not point
    // straight up or down, where `right` would have no length.
    const auto unit = [](float x, float y, float z, float out[3])
    {
        const float n = std::sqrt(x * x + y * y + z * z);
        out[0] = x / n;
        out[1] = y / n;
        out[2] = z / n;
    };
    float d[3], right[3], up[3];
    unit(lookAt[0] - eye[0], lookAt[1] - eye[1], lookAt[2] - eye[2], d);
    unit(d[1], -d[0], 0.0f, right); // d x +Z
    // right x d: looking along +Y gives right +X and up +Z.
    up[0] = right[1] * d[2] - right[2] * d[1];
    up[1] = right[2] * d[0] - right[0] * d[2];
    up[2] = right[0] * d[1] - right[1] * d[0];
    // Half the picture's size at distance 1: a field of 90 degrees gives 1 and 4/3. A corner 10
    // ahead and 5 to the right then has x = 0.5 + 0.5 * 5 / (10 * 4/3) = 0.6875.
    const float halfHeight = std::tan(fovDegrees * 0.5f * 3.14159265f / 180.0f),
                halfWidth = halfHeight * 4.0f / 3.0f;
    tOnScreen box;
    for (const float dx : {-0.6f, 0.6f})
        for (const float dy : {-0.6f, 0.6f})
            for (const float dz : {-0.5f, 1.5f})
            {
                const float v[3] = {bolt[0] + dx - eye[0], bolt[1] + dy - eye[1], bolt[2] + dz - eye[2]};
                const float z = v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
                // One corner behind the camera clears this for good. The edges mean nothing then,
                // as dividing by a negative depth mirrors the corner. A box outside the picture
                // but in front still counts as seen; its edges just leave 0 to 1.
                box.seen = box.seen && z > 0.0f;
                const float x =
                    0.5f + 0.5f * (v[0] * right[0] + v[1] * right[1] + v[2] * right[2]) / (z * halfWidth);
                const float y = 0.5f - 0.5f * (v[0] * up[0] + v[1] * up[1] + v[2] * up[2]) / (z * halfHeight);
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

void expectActStart(const Event& level, float x, float y, float z, float health)
{
    // number() gives NAN for a missing value, which fails the comparison, while at() below throws.
    EXPECT_NEAR(level.number(0), x, 1e-3f);
    EXPECT_NEAR(level.number(1), y, 1e-3f);
    EXPECT_NEAR(level.number(2), z, 1e-3f);
    EXPECT_EQ(level.number(4), health);
    EXPECT_EQ(level.number(5), health);
    EXPECT_EQ(level.values.at(7), "0") << "coins";
    EXPECT_EQ(level.values.at(9), "-1") << "no checkpoint";
}

std::set<std::string> expectPauseMenuLinesInside(const Trace& t)
{
    // Without any "ingame-box" event no check runs and the set comes back empty, so the caller
    // must look at the set to know that the menu was shown.
    std::set<std::string> shown;
    for (const Event& box : t.all("ingame-box"))
    {
        EXPECT_GE(box.number(1), 0.02f) << "line " << box.values.at(0) << " at " << box.frame;
        EXPECT_LE(box.number(3), 0.98f) << "line " << box.values.at(0) << " at " << box.frame;
        EXPECT_GE(box.number(2), 0.0f) << "line " << box.values.at(0) << " at " << box.frame;
        EXPECT_LE(box.number(4), 1.0f) << "line " << box.values.at(0) << " at " << box.frame;
        shown.insert(box.values.at(0));
    }
    return shown;
}
