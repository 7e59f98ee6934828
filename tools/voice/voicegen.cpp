// voicegen: speaks the voiced lines of a character dialog file with the
// system's speech synthesiser (espeak-ng) and writes each as the Ogg Vorbis
// voice stream the dialog system plays for it, NNNN.OGG by its line number.
//
//   voicegen VOICE DIALOG.XML OUTDIR
//
// VOICE is one of the synthesiser's voices this tool knows ("en", "de"); the
// text of each line is its "Text" attribute. Lines of negative number are
// text only and get no file. The synthesiser runs with fixed options and the
// line's text on its standard input, never through a shell. Without it, or
// when it gives no sound, the tool fails naming the line: a disc whose
// voices were silently missing would play nothing and say nothing.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <tinyxml.h>
#include <unistd.h>
#include <vector>

#include "tools/ogg/oggencode.h"

extern char** environ;

namespace
{
const char* const KNOWN_VOICES[] = {"en", "de"};

int fail(const std::string& message)
{
    std::fprintf(stderr, "voicegen: %s\n", message.c_str());
    return 1;
}

std::uint32_t little32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t little16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// Runs the synthesiser over text and collects the WAV it writes.
bool speak(const char* voice, const std::string& text, std::vector<std::uint8_t>& wav, std::string& error)
{
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
    {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const char* argv[] = {"espeak-ng", "-v", voice, "-s", "150", "--stdin", "--stdout", nullptr};
    pid_t pid = 0;
    const int spawned =
        posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (spawned != 0)
    {
        close(in[1]);
        close(out[0]);
        error = std::string("cannot run espeak-ng (") + std::strerror(spawned) +
                "); tools/scripts/install-deps installs it";
        return false;
    }
    // A line is far shorter than a pipe's buffer: it is written whole before
    // anything is read back.
    const std::string line = text + "\n";
    const bool written = write(in[1], line.data(), line.size()) == static_cast<ssize_t>(line.size());
    close(in[1]);
    std::uint8_t block[65536];
    for (;;)
    {
        const ssize_t n = read(out[0], block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        wav.insert(wav.end(), block, block + n);
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        error = WIFEXITED(status) && WEXITSTATUS(status) == 127
                    ? std::string("espeak-ng is not installed; tools/scripts/install-deps installs it")
                    : std::string("espeak-ng failed");
        return false;
    }
    if (!written)
    {
        error = "espeak-ng did not take the text";
        return false;
    }
    return true;
}

// The mono 16-bit samples of a WAV. The synthesiser writing to a pipe
// cannot know the length in advance, so a data chunk that claims more than
// there is ends at the end of what came.
bool samplesOf(const std::vector<std::uint8_t>& wav, std::vector<std::int16_t>& samples, std::uint32_t& rate,
               std::string& error)
{
    if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) != 0 || std::memcmp(wav.data() + 8, "WAVE", 4) != 0)
    {
        error = "espeak-ng wrote no WAV";
        return false;
    }
    bool format = false;
    for (std::size_t at = 12; at + 8 <= wav.size();)
    {
        const std::uint32_t size = little32(wav, at + 4);
        const std::size_t body = at + 8;
        if (std::memcmp(wav.data() + at, "fmt ", 4) == 0 && body + 16 <= wav.size())
        {
            if (little16(wav, body) != 1 || little16(wav, body + 2) != 1 || little16(wav, body + 14) != 16)
            {
                error = "espeak-ng wrote other than mono 16-bit samples";
                return false;
            }
            rate = little32(wav, body + 4);
            format = true;
        }
        else if (std::memcmp(wav.data() + at, "data", 4) == 0)
        {
            if (!format)
                break;
            const std::size_t end = size > wav.size() - body ? wav.size() : body + size;
            for (std::size_t i = body; i + 1 < end; i += 2)
                samples.push_back(static_cast<std::int16_t>(little16(wav, i)));
            for (std::int16_t s : samples)
                if (s != 0)
                    return true;
            error = "espeak-ng gave silence";
            return false;
        }
        at = body + size + (size & 1u);
    }
    error = "espeak-ng's WAV has no sound";
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return fail("usage: voicegen VOICE DIALOG.XML OUTDIR");
    const char* voice = nullptr;
    for (const char* known : KNOWN_VOICES)
        if (std::strcmp(argv[1], known) == 0)
            voice = known;
    if (!voice)
        return fail(std::string("unknown voice ") + argv[1]);
    TiXmlDocument document;
    if (!document.LoadFile(argv[2]))
        return fail(std::string(argv[2]) + ": " + document.ErrorDesc() + " at line " +
                    std::to_string(document.ErrorRow()));
    const TiXmlElement* root = document.RootElement();
    if (!root)
        return fail(std::string(argv[2]) + ": no root element");
    int made = 0;
    for (const TiXmlElement* section = root->FirstChildElement(); section; section = section->NextSiblingElement())
        for (const TiXmlElement* entry = section->FirstChildElement(); entry; entry = entry->NextSiblingElement())
            for (const TiXmlElement* line = entry->FirstChildElement(); line; line = line->NextSiblingElement())
            {
                int number = -1;
                const char* text = line->Attribute("Text");
                if (line->QueryIntAttribute("Line", &number) != TIXML_SUCCESS || number < 0)
                    continue;
                const std::string where = std::string(argv[2]) + ":" + std::to_string(line->Row()) + ": line " +
                                          std::to_string(number);
                if (!text || !*text)
                    return fail(where + " is voiced but has no text to speak");
                std::vector<std::uint8_t> wav;
                std::vector<std::int16_t> samples;
                std::uint32_t rate = 0;
                std::vector<std::uint8_t> ogg;
                std::string error;
                if (!speak(voice, text, wav, error) || !samplesOf(wav, samples, rate, error) ||
                    !oggencode::encode(samples, 1, rate, 0.3f, ogg, error))
                    return fail(where + ": " + error);
                char name[32];
                std::snprintf(name, sizeof name, "/%04i.OGG", number);
                const std::string path = std::string(argv[3]) + name;
                FILE* file = std::fopen(path.c_str(), "wb");
                if (!file)
                    return fail(path + ": cannot be written");
                const bool written = std::fwrite(ogg.data(), 1, ogg.size(), file) == ogg.size();
                if (std::fclose(file) != 0 || !written)
                    return fail(path + ": cannot be written");
                ++made;
            }
    std::printf("voicegen: %d voice lines from %s\n", made, argv[2]);
    return 0;
}
