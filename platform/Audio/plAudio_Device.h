#pragma once
// The console's audio hardware: the output (AI) and the voice library (AX)
// that plays up to AX_MAX_VOICES voices of sample data from memory into one
// 32 kHz output.
//
// Voices. A voice is acquired with a priority (1 lowest to 31 highest) and a
// drop callback. When every voice is taken, the acquisition takes the voice
// of the lowest priority below the one asked for (the lowest index among
// equals), calling that voice's drop callback before it answers; with none
// below it answers null. An acquired voice is stopped; it is set up (address,
// decoder, rate conversion, envelope, mix) and then set running, and it stops
// by itself when it passes its end address without looping.
//
// Addresses are physical (plMemory_Address.h) and counted in the unit of the
// voice's format: 4-bit nibbles for DSP-ADPCM, 16-bit samples for PCM16
// (big-endian), bytes for PCM8. The end address is the last sample played.
// DSP-ADPCM data is made of 8-byte frames: a predictor/scale byte (high
// nibble: coefficient pair, low nibble: scale exponent) and 14 four-bit
// samples, high nibble first; the nibble addresses of a frame's header (0 and
// 1 modulo 16) are never played.
//
// Audio frames. The output is made in frames of AX_FRAME_SAMPLES samples;
// before each frame is mixed the registered callback runs, at "interrupt
// time": while both the output (audioInitialise) and the library (axInit)
// run, frames become due as the television's 60 Hz retraces pass (after n
// retraces, n x 32,000 / (60 x 96) frames rounded down: 50 frames every 9
// retraces), and are made on the main thread at the retrace while interrupts
// are enabled (plSystem_Interrupts.h); frames due while they are disabled are
// made at the next retrace. The output of a run therefore depends on nothing
// but the calls made.
//
// Each voice, per output sample: the rate converter's sample (none: one
// source sample each; linear: interpolated between two source samples at a
// 16.16 position that advances by the ratio), scaled by the envelope volume
// (0x8000 is 1.0, then the envelope delta is added), then by the left, right
// and surround mix volumes (0x8000 is 1.0, each followed by its delta) into
// three sums. The output sample is stereo: in the stereo mode left and right
// (surround is not heard); in the surround mode the surround sum at 1/sqrt(2)
// is added to left and taken from right, as a matrix surround decoder
// expects. Sums are clamped to 16 bits. Reaching the end of a voice that
// does not loop, the converter interpolates towards silence for the last
// source sample.
//
// What a backend provides:
//
//   call              host backend                                 sim backend
//   audioInitialise   opens the host's sound device (SDL2) as      succeeds unless the test made the
//                     a queue of 32 kHz stereo; with no device,    hardware unavailable (plAudio_Sim.h)
//                     or headless: a message and silence
//   mixed output      queued to the device                         the capture (plAudio_Sim.h)
//   audioShutdown     closes the device                            stops
//   audioIsRunning    between the two                              between the two
//
// Limitations:
// [ ] auxiliary effect sends: the device
// [ ] polyphase rate conversion, low-pass and biquad filters: the voice
// [ ] streaming ADPCM: the loop context is taken on every loop
// [ ] DSP-ADPCM gain: the PCM formats play at their own level
// [ ] decoded surround output: the surround mode's sum is a matrix fold into stereo
#include <cstdint>

namespace pl
{

// The output: AIInit (whose DMA buffer argument the sound system never
// uses) and AIReset.
bool audioInitialise();
void audioShutdown();
bool audioIsRunning();

constexpr std::uint32_t AX_MAX_VOICES = 96;
constexpr std::uint32_t AX_SAMPLE_RATE = 32000;
constexpr std::uint32_t AX_FRAME_SAMPLES = 96; // 3 ms
constexpr std::uint32_t AX_PRIORITY_MAX = 31;
constexpr std::uint16_t AX_UNITY = 0x8000;

enum AxMode : std::uint32_t
{
    AX_MODE_STEREO = 0,
    AX_MODE_SURROUND = 1,
};

enum AxVoiceState : std::uint32_t
{
    AX_VOICE_STOP = 0,
    AX_VOICE_RUN = 1,
};

enum AxFormat : std::uint16_t
{
    AX_FORMAT_ADPCM = 0x00,
    AX_FORMAT_PCM16 = 0x0A,
    AX_FORMAT_PCM8 = 0x19,
};

enum AxSrcType : std::uint32_t
{
    AX_SRC_NONE = 0,
    AX_SRC_LINEAR = 1,
};

// Addresses as the console passes them, each as high and low 16 bits.
struct AxAddr
{
    std::uint16_t loopFlag = 0;
    std::uint16_t format = AX_FORMAT_ADPCM;
    std::uint16_t loopAddressHi = 0, loopAddressLo = 0;
    std::uint16_t endAddressHi = 0, endAddressLo = 0;
    std::uint16_t currentAddressHi = 0, currentAddressLo = 0;
};

// The DSP-ADPCM decoder: eight coefficient pairs (signed 5.11), the gain
// (not used by any format here), the predictor/scale in effect and the two
// previous samples.
struct AxAdpcm
{
    std::uint16_t coefficients[16] = {};
    std::uint16_t gain = 0;
    std::uint16_t predScale = 0;
    std::uint16_t history1 = 0, history2 = 0;
};

// What the decoder takes when the voice jumps back to its loop address.
struct AxAdpcmLoop
{
    std::uint16_t predScale = 0;
    std::uint16_t history1 = 0, history2 = 0;
};

// Rate conversion: the ratio (source samples per output sample) in 16.16,
// the fraction of the position, and the last source samples (the linear
// converter uses the last two: [2] the earlier, [3] the later).
struct AxSrc
{
    std::uint16_t ratioHi = 1, ratioLo = 0;
    std::uint16_t currentAddressFrac = 0;
    std::uint16_t lastSamples[4] = {};
};

struct AxVe
{
    std::uint16_t currentVolume = AX_UNITY;
    std::int16_t currentDelta = 0;
};

// Mix volumes, 0x8000 is 1.0; the deltas are added after every sample.
struct AxMix
{
    std::uint16_t left = 0;
    std::int16_t leftDelta = 0;
    std::uint16_t right = 0;
    std::int16_t rightDelta = 0;
    std::uint16_t surround = 0;
    std::int16_t surroundDelta = 0;
};

struct AxVoice;
using AxDropCallback = void (*)(void* voice);
using AxFrameCallback = void (*)();

// A voice block. The library keeps it; callers read index, state,
// userContext (free for the caller, handed back untouched) and the
// addresses (current address is where the decoder reads next).
struct AxVoice
{
    std::uint32_t index = 0;
    std::uint32_t state = AX_VOICE_STOP;
    std::uint32_t priority = 0; // 0: free
    std::uint32_t userContext = 0;
    AxDropCallback dropCallback = nullptr;
    AxAddr addr;
    AxAdpcm adpcm;
    AxAdpcmLoop adpcmLoop;
    std::uint32_t srcType = AX_SRC_NONE;
    AxSrc src;
    AxVe ve;
    AxMix mix;
};

void axInit();
void axQuit();
// Answers the callback it replaces.
AxFrameCallback axRegisterCallback(AxFrameCallback callback);
void axSetMode(std::uint32_t mode);

AxVoice* axAcquireVoice(std::uint32_t priority, AxDropCallback callback, std::uint32_t userContext);
void axFreeVoice(AxVoice* voice);
void axSetVoiceState(AxVoice* voice, std::uint32_t state);
void axSetVoiceAddr(AxVoice* voice, const AxAddr& addr);
void axSetVoiceAdpcm(AxVoice* voice, const AxAdpcm& adpcm);
void axSetVoiceAdpcmLoop(AxVoice* voice, const AxAdpcmLoop& loop);
void axSetVoiceSrcType(AxVoice* voice, std::uint32_t type);
void axSetVoiceSrc(AxVoice* voice, const AxSrc& src);
void axSetVoiceSrcRatio(AxVoice* voice, float ratio);
void axSetVoiceVe(AxVoice* voice, const AxVe& ve);
void axSetVoiceMix(AxVoice* voice, const AxMix& mix);

// The frames due so far that have not been made yet; made now unless
// interrupts are disabled. Called at each retrace.
void audioOnRetrace();

// A stream added to the output after the voices, the way the console's
// movie player adds its sound to the output buffer: called for each frame
// made with its AX_FRAME_SAMPLES interleaved stereo sums (after the surround
// fold, before the clamp), which it adds to. One at a time; null removes it.
using AudioMixIn = void (*)(std::int32_t* stereo, std::uint32_t frames);
void audioSetMixIn(AudioMixIn mixIn);

} // namespace pl
