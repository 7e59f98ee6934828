/*
 * Turns interleaved 16-bit samples into an Ogg Vorbis file held in memory, and generates sine
 * samples that can serve as its input. Samples go through libvorbis as float blocks, come out as
 * packets, are gathered into pages by libogg, and each page's bytes are appended to the output.
 * The output is emptied first, so a refused call leaves it empty with the reason in the error
 * string.
 */
#include "tools/ogg/oggencode.h"

#include <cmath>

#include <vorbis/vorbisenc.h>

namespace oggencode
{

namespace
{
// A page only points into the stream's own buffers, which later libogg calls reuse, so its bytes
// are copied at once.
void appendPage(const ogg_page& page, std::vector<std::uint8_t>& out)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}
} // namespace

bool encode(const std::vector<std::int16_t>& interleaved, std::uint32_t channels, std::uint32_t rate,
            float quality, std::vector<std::uint8_t>& out, std::string& error, std::size_t extraComment)
{
    out.clear();
    // Zero channels is tested first, which keeps the modulo from dividing by zero. An empty sample
    // vector passes.
    if (channels == 0 || interleaved.size() % channels != 0)
    {
        error = "the sample count is not a multiple of the channel count";
        return false;
    }
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, static_cast<long>(channels), static_cast<long>(rate), quality) != 0)
    {
        vorbis_info_clear(&info);
        error = "libvorbisenc refused the channel count, rate or quality";
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", "Quorvel test tone");
    if (extraComment > 0)
    {
        const std::string padding(extraComment, 'x');
        vorbis_comment_add_tag(&comment, "PADDING", padding.c_str());
    }
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    ogg_packet identification, comments, setup;
    vorbis_analysis_headerout(&dsp, &comment, &identification, &comments, &setup);
    ogg_stream_packetin(&stream, &identification);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &setup);
    ogg_page page;
    // The headers stand on pages of their own, as the format asks.
    while (ogg_stream_flush(&stream, &page) != 0)
        appendPage(page, out);

    const std::size_t frames = interleaved.size() / channels;
    const std::size_t chunk = 1024;
    bool ended = false;
    for (std::size_t at = 0; !ended;)
    {
        // With 2500 frames the passes take 1024, 1024, 452 and then 0. The zero pass tells
        // libvorbis that the input is over, so it must come after the last samples.
        const std::size_t n = frames - at < chunk ? frames - at : chunk;
        if (n == 0)
            vorbis_analysis_wrote(&dsp, 0);
        else
        {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (std::size_t i = 0; i < n; ++i)
                for (std::uint32_t c = 0; c < channels; ++c)
                    buffer[c][i] = static_cast<float>(interleaved[(at + i) * channels + c]) / 32768.0f;
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1)
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                {
                    appendPage(page, out);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
        // Ends the loop even if no end-of-stream page came out above; the flush below then writes
        // whatever is still queued.
        if (n == 0)
            ended = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        appendPage(page, out);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    // The encoder state refers to the info struct, so info is cleared last.
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

std::vector<std::int16_t> sine(double hertz, double amplitude, std::uint32_t channels, std::uint32_t rate,
                               std::uint32_t frames)
{
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * channels);
    const double step = 2.0 * M_PI * hertz / static_cast<double>(rate);
    for (std::uint32_t i = 0; i < frames; ++i)
    {
        // An amplitude of 1 peaks at 32767 either way, which fits 16 bits; a larger one would not.
        const auto v = static_cast<std::int16_t>(std::lround(32767.0 * amplitude * std::sin(step * i)));
        for (std::uint32_t c = 0; c < channels; ++c)
            out[static_cast<std::size_t>(i) * channels + c] = v;
    }
    return out;
}

} // namespace oggencode
