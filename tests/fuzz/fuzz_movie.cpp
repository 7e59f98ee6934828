// Fuzz target: playing a movie file of arbitrary bytes from the disc, as the
// program's movie screen does: open, buffer, read ahead, decode and draw
// every frame. A damaged movie is refused with a message; nothing is read
// outside the file. Bytes that start as a JPEG picture (0xFFD8) are also
// decoded as one movie picture alone, at the sizes of the seed pictures, so
// that the search reaches the picture decoder without a container around it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/Disc/plDisc_Drive.h"
#include "platform/Disc/plDisc_Sim.h"
#include "platform/Movie/plMovie_Jpeg.h"
#include "platform/Movie/plMovie_Player.h"

namespace
{
const char* const PATH = "MOVIES/FUZZ.THP";

void play()
{
    if (!pl::moviePlayerOpen(PATH))
    {
        if (std::strlen(pl::moviePlayerGetLastError()) == 0)
            std::abort(); // a refused movie always says why
        return;
    }
    // Large read-ahead buffers only slow the search down; the checks of a
    // frame record do not depend on its size.
    const std::uint32_t need = pl::moviePlayerCalcNeedMemory();
    if (need == 0 || need > (4u << 20))
        return;
    void* buffer = std::aligned_alloc(32, (need + 31) / 32 * 32);
    if (buffer && pl::moviePlayerSetBuffer(buffer) && pl::moviePlayerPreLoad(false))
    {
        pl::MovieAudioInfo audio;
        const std::int32_t tracks =
            pl::moviePlayerGetAudioInfo(&audio) ? static_cast<std::int32_t>(audio.tracks) : 1;
        pl::moviePlayerAudioStart();
        for (std::int32_t frame = 0; frame < 64; ++frame)
        {
            if (pl::moviePlayerDecode(frame % (tracks + 1)) != pl::MOVIE_DECODE_SUCCESS)
                break;
            pl::MovieRenderMode mode;
            mode.fbWidth = 640;
            mode.efbHeight = 480;
            pl::moviePlayerDrawCurrentFrame(mode, 0, 0, 64, 48);
        }
        pl::moviePlayerAudioStop();
        pl::moviePlayerLoadStop();
    }
    pl::moviePlayerClose();
    std::free(buffer);
}

void decodePicture(const std::uint8_t* data, std::size_t size)
{
    static std::uint8_t rgb[48 * 32 * 3];
    const std::uint32_t sizes[][2] = {{16, 16}, {32, 16}, {48, 32}};
    for (const auto& s : sizes)
    {
        pl::MovieError error;
        if (!pl::movieDecodePicture(data, size, s[0], s[1], rgb, error) && error.message[0] == '\0')
            std::abort(); // a refused picture always says why
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8)
    {
        decodePicture(data, size);
        return 0;
    }
    if (!pl::discAddFile(PATH, data, size))
        return 0;
    if (pl::moviePlayerInit(true))
    {
        play();
        pl::moviePlayerQuit();
    }
    pl::discRemoveFile(PATH);
    return 0;
}
