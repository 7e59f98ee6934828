// The voice library and its mixer, shared by both backends: voices and their
// priorities, the decoders (DSP-ADPCM, PCM16, PCM8), the rate converter, the
// envelope and the mix, and the frames that the retraces make due.
#include <algorithm>
#include <cstdint>

#include "platform/Audio/plAudio_Backend.h"
#include "platform/Audio/plAudio_Device.h"
#include "platform/Memory/plMemory_Address.h"
#include "platform/System/plSystem_Interrupts.h"

namespace pl
{

namespace
{

constexpr std::uint64_t RETRACES_PER_SECOND = 60;
constexpr std::uint32_t FRAC_ONE = 0x10000;
// 1/sqrt(2) in the mix's 1.15 fixed point.
constexpr std::int32_t SURROUND_FOLD = 23170;

// What the library keeps about a voice beside its block: whether the rate
// converter has read its first two source samples since the addresses were
// set, and whether each of those two is real data or lies past the end.
struct VoiceRun
{
    bool primed = false;
    bool earlierValid = false;
    bool laterValid = false;
    bool ended = false; // the decoder has passed the end of a voice that does not loop
};

struct Library
{
    bool started = false;
    std::uint32_t mode = AX_MODE_STEREO;
    AxFrameCallback callback = nullptr;
    AxVoice voices[AX_MAX_VOICES];
    VoiceRun runs[AX_MAX_VOICES];
    std::uint64_t retraces = 0;
    std::uint64_t retraceFrames = 0; // frames the retraces have made
};

Library& library()
{
    static Library lib;
    return lib;
}

void clearVoice(std::uint32_t index)
{
    Library& lib = library();
    lib.voices[index] = AxVoice();
    lib.voices[index].index = index;
    lib.runs[index] = VoiceRun();
}

void clearAllVoices()
{
    for (std::uint32_t i = 0; i < AX_MAX_VOICES; ++i)
        clearVoice(i);
}

bool owned(const AxVoice* voice)
{
    Library& lib = library();
    return voice && voice >= lib.voices && voice < lib.voices + AX_MAX_VOICES && voice->priority != 0;
}

std::uint32_t join(std::uint16_t hi, std::uint16_t lo)
{
    return (static_cast<std::uint32_t>(hi) << 16) | lo;
}

void setCurrentAddress(AxAddr& addr, std::uint32_t address)
{
    addr.currentAddressHi = static_cast<std::uint16_t>(address >> 16);
    addr.currentAddressLo = static_cast<std::uint16_t>(address);
}

std::int16_t clamp16(std::int64_t v)
{
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767));
}

const std::uint8_t* byteAt(std::uint32_t physical)
{
    return static_cast<const std::uint8_t*>(physicalToCached(physical));
}

// One DSP-ADPCM sample from a 4-bit code with the predictor/scale in effect
// and the two previous samples (the coefficients are signed 5.11).
std::int16_t decodeAdpcm(AxAdpcm& d, int code)
{
    const int pair = (d.predScale >> 4) & 7;
    const std::int32_t c1 = static_cast<std::int16_t>(d.coefficients[2 * pair]);
    const std::int32_t c2 = static_cast<std::int16_t>(d.coefficients[2 * pair + 1]);
    const std::int32_t h1 = static_cast<std::int16_t>(d.history1);
    const std::int32_t h2 = static_cast<std::int16_t>(d.history2);
    const std::int64_t scaled = static_cast<std::int64_t>(code) * (1 << (d.predScale & 15));
    const std::int16_t s = clamp16((scaled * 2048 + 1024 + c1 * h1 + c2 * h2) >> 11);
    d.history2 = d.history1;
    d.history1 = static_cast<std::uint16_t>(s);
    return s;
}

// The next source sample of a voice, advancing its current address; false
// when there is none (past the end of a voice that does not loop, or memory
// that has no physical address).
bool fetch(AxVoice& v, VoiceRun& run, std::int16_t& sample)
{
    if (run.ended)
        return false;
    std::uint32_t address = join(v.addr.currentAddressHi, v.addr.currentAddressLo);
    switch (v.addr.format)
    {
    case AX_FORMAT_ADPCM:
    {
        if ((address & 15) < 2)
        {
            // A frame's header: take its predictor/scale and go on to its
            // first sample.
            address &= ~15u;
            const std::uint8_t* header = byteAt(address >> 1);
            if (!header)
                return run.ended = true, false;
            v.adpcm.predScale = *header;
            address += 2;
        }
        const std::uint8_t* byte = byteAt(address >> 1);
        if (!byte)
            return run.ended = true, false;
        int code = (address & 1) ? (*byte & 15) : (*byte >> 4);
        if (code >= 8)
            code -= 16;
        sample = decodeAdpcm(v.adpcm, code);
        break;
    }
    case AX_FORMAT_PCM16:
    {
        const std::uint8_t* p = byteAt(address * 2);
        const std::uint8_t* low = byteAt(address * 2 + 1);
        if (!p || !low)
            return run.ended = true, false;
        sample = static_cast<std::int16_t>((p[0] << 8) | *low);
        break;
    }
    case AX_FORMAT_PCM8:
    {
        const std::uint8_t* p = byteAt(address);
        if (!p)
            return run.ended = true, false;
        sample = static_cast<std::int16_t>(static_cast<std::int8_t>(*p) * 256);
        break;
    }
    default:
        return run.ended = true, false;
    }
    if (address == join(v.addr.endAddressHi, v.addr.endAddressLo))
    {
        if (v.addr.loopFlag)
        {
            address = join(v.addr.loopAddressHi, v.addr.loopAddressLo);
            if (v.addr.format == AX_FORMAT_ADPCM)
            {
                v.adpcm.predScale = v.adpcmLoop.predScale;
                v.adpcm.history1 = v.adpcmLoop.history1;
                v.adpcm.history2 = v.adpcmLoop.history2;
            }
        }
        else
            run.ended = true;
    }
    else
        ++address;
    if (!run.ended)
        setCurrentAddress(v.addr, address);
    return true;
}

std::uint16_t step(std::uint16_t volume, std::int16_t delta)
{
    return static_cast<std::uint16_t>(std::clamp<std::int32_t>(volume + delta, 0, 0xFFFF));
}

// Adds one voice's frame to the three sums; a voice that reaches its end
// stops there and adds silence for the rest of the frame.
void mixVoice(AxVoice& v, VoiceRun& run, std::int32_t* left, std::int32_t* right, std::int32_t* surround)
{
    std::int16_t sample = 0;
    if (!run.primed)
    {
        run.primed = true;
        run.earlierValid = fetch(v, run, sample);
        v.src.lastSamples[2] = static_cast<std::uint16_t>(run.earlierValid ? sample : 0);
        run.laterValid = run.earlierValid && fetch(v, run, sample);
        v.src.lastSamples[3] = static_cast<std::uint16_t>(run.laterValid ? sample : 0);
    }
    // Without conversion every output sample is the next source sample: the
    // linear converter at a ratio of exactly 1 with no fraction.
    const bool convert = v.srcType == AX_SRC_LINEAR;
    const std::uint32_t ratio = convert ? join(v.src.ratioHi, v.src.ratioLo) : FRAC_ONE;
    std::uint32_t frac = convert ? v.src.currentAddressFrac : 0;
    for (std::uint32_t i = 0; i < AX_FRAME_SAMPLES; ++i)
    {
        if (!run.earlierValid)
        {
            v.state = AX_VOICE_STOP;
            break;
        }
        const std::int32_t a = static_cast<std::int16_t>(v.src.lastSamples[2]);
        const std::int32_t b = static_cast<std::int16_t>(v.src.lastSamples[3]);
        const std::int32_t s = a + static_cast<std::int32_t>((static_cast<std::int64_t>(b - a) * frac) >> 16);
        const std::int64_t e = (static_cast<std::int64_t>(s) * v.ve.currentVolume) >> 15;
        left[i] += static_cast<std::int32_t>((e * v.mix.left) >> 15);
        right[i] += static_cast<std::int32_t>((e * v.mix.right) >> 15);
        surround[i] += static_cast<std::int32_t>((e * v.mix.surround) >> 15);
        v.ve.currentVolume = step(v.ve.currentVolume, v.ve.currentDelta);
        v.mix.left = step(v.mix.left, v.mix.leftDelta);
        v.mix.right = step(v.mix.right, v.mix.rightDelta);
        v.mix.surround = step(v.mix.surround, v.mix.surroundDelta);
        frac += ratio;
        while (frac >= FRAC_ONE && run.earlierValid)
        {
            frac -= FRAC_ONE;
            v.src.lastSamples[0] = v.src.lastSamples[1];
            v.src.lastSamples[1] = v.src.lastSamples[2];
            v.src.lastSamples[2] = v.src.lastSamples[3];
            run.earlierValid = run.laterValid;
            run.laterValid = run.laterValid && fetch(v, run, sample);
            v.src.lastSamples[3] = static_cast<std::uint16_t>(run.laterValid ? sample : 0);
        }
    }
    if (convert)
        v.src.currentAddressFrac = static_cast<std::uint16_t>(frac);
}

AudioOutputTap g_outputTap = nullptr;
AudioMixIn g_mixIn = nullptr;

} // namespace

void audioMakeFrame()
{
    Library& lib = library();
    if (lib.callback)
        lib.callback();
    std::int32_t left[AX_FRAME_SAMPLES] = {};
    std::int32_t right[AX_FRAME_SAMPLES] = {};
    std::int32_t surround[AX_FRAME_SAMPLES] = {};
    for (std::uint32_t i = 0; i < AX_MAX_VOICES; ++i)
        if (lib.voices[i].priority != 0 && lib.voices[i].state == AX_VOICE_RUN)
            mixVoice(lib.voices[i], lib.runs[i], left, right, surround);
    std::int32_t stereo[2 * AX_FRAME_SAMPLES];
    for (std::uint32_t i = 0; i < AX_FRAME_SAMPLES; ++i)
    {
        std::int64_t l = left[i];
        std::int64_t r = right[i];
        if (lib.mode == AX_MODE_SURROUND)
        {
            const std::int64_t s = (static_cast<std::int64_t>(surround[i]) * SURROUND_FOLD) >> 15;
            l += s;
            r -= s;
        }
        // Far past 16 bits already, so the narrowing keeps the clamp's answer.
        stereo[2 * i] = static_cast<std::int32_t>(std::clamp<std::int64_t>(l, -0x40000000, 0x40000000));
        stereo[2 * i + 1] = static_cast<std::int32_t>(std::clamp<std::int64_t>(r, -0x40000000, 0x40000000));
    }
    if (g_mixIn)
        g_mixIn(stereo, AX_FRAME_SAMPLES);
    std::int16_t out[2 * AX_FRAME_SAMPLES];
    for (std::uint32_t i = 0; i < 2 * AX_FRAME_SAMPLES; ++i)
        out[i] = clamp16(stereo[i]);
    if (g_outputTap)
        g_outputTap(out, AX_FRAME_SAMPLES);
    audioBackendOutput(out, AX_FRAME_SAMPLES);
}

void audioSetOutputTap(AudioOutputTap tap) { g_outputTap = tap; }

void audioSetMixIn(AudioMixIn mixIn) { g_mixIn = mixIn; }

void axInit()
{
    Library& lib = library();
    clearAllVoices();
    lib.callback = nullptr;
    lib.mode = AX_MODE_STEREO;
    lib.started = true;
}

void axQuit()
{
    Library& lib = library();
    clearAllVoices();
    lib.callback = nullptr;
    lib.started = false;
}

AxFrameCallback axRegisterCallback(AxFrameCallback callback)
{
    const AxFrameCallback previous = library().callback;
    library().callback = callback;
    return previous;
}

void axSetMode(std::uint32_t mode)
{
    library().mode = mode == AX_MODE_SURROUND ? AX_MODE_SURROUND : AX_MODE_STEREO;
}

AxVoice* axAcquireVoice(std::uint32_t priority, AxDropCallback callback, std::uint32_t userContext)
{
    Library& lib = library();
    if (!lib.started || priority == 0 || priority > AX_PRIORITY_MAX)
        return nullptr;
    AxVoice* chosen = nullptr;
    for (AxVoice& v : lib.voices)
        if (v.priority == 0)
        {
            chosen = &v;
            break;
        }
    if (!chosen)
    {
        for (AxVoice& v : lib.voices)
            if (v.priority < priority && (!chosen || v.priority < chosen->priority))
                chosen = &v;
        if (!chosen)
            return nullptr;
        // The owner learns of its loss before the voice changes hands.
        if (chosen->dropCallback)
            chosen->dropCallback(chosen);
    }
    const std::uint32_t index = chosen->index;
    clearVoice(index);
    chosen->priority = priority;
    chosen->dropCallback = callback;
    chosen->userContext = userContext;
    return chosen;
}

void axFreeVoice(AxVoice* voice)
{
    if (owned(voice))
        clearVoice(voice->index);
}

void axSetVoiceState(AxVoice* voice, std::uint32_t state)
{
    if (owned(voice))
        voice->state = state == AX_VOICE_RUN ? AX_VOICE_RUN : AX_VOICE_STOP;
}

void axSetVoiceAddr(AxVoice* voice, const AxAddr& addr)
{
    if (!owned(voice))
        return;
    voice->addr = addr;
    library().runs[voice->index] = VoiceRun();
}

void axSetVoiceAdpcm(AxVoice* voice, const AxAdpcm& adpcm)
{
    if (owned(voice))
        voice->adpcm = adpcm;
}

void axSetVoiceAdpcmLoop(AxVoice* voice, const AxAdpcmLoop& loop)
{
    if (owned(voice))
        voice->adpcmLoop = loop;
}

void axSetVoiceSrcType(AxVoice* voice, std::uint32_t type)
{
    if (owned(voice))
        voice->srcType = type == AX_SRC_LINEAR ? AX_SRC_LINEAR : AX_SRC_NONE;
}

void axSetVoiceSrc(AxVoice* voice, const AxSrc& src)
{
    if (owned(voice))
        voice->src = src;
}

void axSetVoiceSrcRatio(AxVoice* voice, float ratio)
{
    if (!owned(voice))
        return;
    const std::uint32_t fixed =
        ratio <= 0.0f ? 0u : static_cast<std::uint32_t>(std::min(ratio, 65535.0f) * 65536.0f);
    voice->src.ratioHi = static_cast<std::uint16_t>(fixed >> 16);
    voice->src.ratioLo = static_cast<std::uint16_t>(fixed);
}

void axSetVoiceVe(AxVoice* voice, const AxVe& ve)
{
    if (owned(voice))
        voice->ve = ve;
}

void axSetVoiceMix(AxVoice* voice, const AxMix& mix)
{
    if (owned(voice))
        voice->mix = mix;
}

// The output's interrupt drives the frames: none while the output (AI) or
// the library (AX) is stopped.
bool audioFramesRun()
{
    return library().started && audioIsRunning();
}

void audioOnRetrace()
{
    Library& lib = library();
    if (!audioFramesRun())
        return;
    ++lib.retraces;
    if (!areInterruptsEnabled())
        return;
    const std::uint64_t due = lib.retraces * AX_SAMPLE_RATE / (RETRACES_PER_SECOND * AX_FRAME_SAMPLES);
    for (; lib.retraceFrames < due; ++lib.retraceFrames)
        audioMakeFrame();
}

void audioMixerReset()
{
    axQuit();
    library().retraces = 0;
    library().retraceFrames = 0;
}

} // namespace pl
