#pragma once
// demoplan's trace of what a session sounds like. With --audio-wav=FILE the
// mixed output (what the console's speakers get, interleaved stereo 16-bit
// at 32 kHz) is kept from the start and written to FILE as a WAV file when
// the run ends, and each game frame prints
//
//   FRAME audio SAMPLES
//
// SAMPLES being the stereo samples made before the frame ran, so that a
// test can cut the frames' windows out of the file; in a play state it
// also prints where the 3-D sound is heard from,
//
//   FRAME listener PX PY PZ RX RY RZ FX FY FZ UX UY UZ
//
// the first listener's position and its right, forward and up vectors, so
// that a test can work out each speaker's share of a positioned cue. Whether or not the
// sound is kept, whenever the music of the act being played changes it
// prints
//
//   FRAME music idle|action|specific|none PATH ACTIONSTATE
//
// the stream the music manager plays (none between tracks), its file and
// the manager's action state (0 idle, 1 enemies engaged, 2 cooling down).
// Outside a play state nothing is printed for the music.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/SoundSystem/kSoundSystem_HardwareManager.h"
#include "game/PlayStates/aPlayStates_MusicManager.h"
#include "game/PlayStates/aPlayStates_PlayState.h"
#include "platform/Audio/plAudio_Backend.h"
#include "platform/Audio/plAudio_Device.h"
#include "tools/demoplan/takeoption.h"

namespace demoaudio
{
// Takes --audio-wav=FILE out of the arguments; "" when it is absent.
inline std::string takeWavOption(int& argc, char** argv)
{
    return demooptions::takeOption(argc, argv, "--audio-wav=");
}

class tAudioTracer
{
public:
    // Keeps the output from now on when file is not empty.
    explicit tAudioTracer(std::string file) : m_file(std::move(file))
    {
        if (!m_file.empty())
            pl::audioSetOutputTap(&keep);
    }
    ~tAudioTracer() { pl::audioSetOutputTap(nullptr); }
    tAudioTracer(const tAudioTracer&) = delete;
    tAudioTracer& operator=(const tAudioTracer&) = delete;

    // play: the play state of the act, null when none.
    void see(aPlayState* play, int frame, std::FILE* out)
    {
        if (!m_file.empty())
            std::fprintf(out, "%d audio %zu\n", frame, kept().size() / 2);
        if (!play)
        {
            m_seen.clear();
            return;
        }
        if (!m_file.empty())
            if (const kHardwareManagerBase* hardware = kHardwareManagerBase::get();
                hardware && hardware->getListenerCount() > 0)
            {
                const kListener& l = hardware->getListener(0);
                std::fprintf(out, "%d listener %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f\n", frame,
                             l.position.x, l.position.y, l.position.z, l.right.x, l.right.y, l.right.z,
                             l.forward.x, l.forward.y, l.forward.z, l.up.x, l.up.y, l.up.z);
            }
        const aMusicManager& music = play->getMusicManager();
        const aMusicManager::tMusicStream* active = music.getActiveStream();
        const char* kind = !active                              ? "none"
                           : active == &music.getIdleStream()   ? "idle"
                           : active == &music.getActionStream() ? "action"
                                                                : "specific";
        const std::string line = std::string(kind) + " " +
                                 (active ? active->path.asString('/').c_str() : "-") + " " +
                                 std::to_string(music.getActionState());
        if (line == m_seen)
            return;
        m_seen = line;
        std::fprintf(out, "%d music %s\n", frame, line.c_str());
    }

    // Writes the kept output; false with the reason when it cannot.
    bool write(std::string& error) const
    {
        if (m_file.empty())
            return true;
        std::FILE* f = std::fopen(m_file.c_str(), "wb");
        if (!f)
        {
            error = "cannot write " + m_file;
            return false;
        }
        const std::vector<std::int16_t>& samples = kept();
        const std::uint32_t bytes = static_cast<std::uint32_t>(samples.size() * sizeof(std::int16_t));
        const std::uint32_t rate = pl::AX_SAMPLE_RATE;
        std::uint8_t header[44] = {'R', 'I', 'F', 'F', 0,  0, 0, 0, 'W', 'A', 'V', 'E',
                                   'f', 'm', 't', ' ', 16, 0, 0, 0, 1,   0,   2,   0};
        auto put = [&header](int at, std::uint32_t v, int size)
        {
            for (int i = 0; i < size; ++i)
                header[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        };
        put(4, 36 + bytes, 4);
        put(24, rate, 4);
        put(28, rate * 4, 4); // bytes a second: two channels of two bytes
        put(32, 4, 2);
        put(34, 16, 2);
        std::memcpy(header + 36, "data", 4);
        put(40, bytes, 4);
        // The samples are written as the machine holds them: little-endian
        // hosts only, as WAV wants.
        const bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header &&
                        std::fwrite(samples.data(), 1, bytes, f) == bytes;
        if (std::fclose(f) != 0 || !ok)
        {
            error = "cannot write " + m_file;
            return false;
        }
        return true;
    }

private:
    static std::vector<std::int16_t>& kept()
    {
        static std::vector<std::int16_t> samples;
        return samples;
    }
    static void keep(const std::int16_t* samples, std::size_t frames)
    {
        kept().insert(kept().end(), samples, samples + 2 * frames);
    }

    std::string m_file;
    std::string m_seen;
};
} // namespace demoaudio
