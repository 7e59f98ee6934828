#pragma once
// The key cache that samples one channel of a clip track: it finds the two
// keys around a normalised time, keeps them decoded, and interpolates
// between them. Forward playback decodes one new key per segment change and
// never searches; a jump or a loop searches the channel's key times.
//
// Channels (N): 0 bone position, 1 bone rotation, 2 bone scale; 3 to 7 the
// texture rotation, U offset, V offset, U scale and V scale; 8 the material
// value and 9 to 12 the four material colours. The channel rules (where a
// track record keeps the channel's count, key times and values, and how two
// values interpolate) are in kInterpolatorChannel<T, N>; the third template
// argument lets a caller wrap them (the tests count decodes that way).
//
// Key index 0xFFFE stands for time 0 before the first key and 0xFFFF for
// time 65535 after the last. Equal key times give the first value
// (f = 0) instead of a division by zero, and remembered indices that do not
// fit the clip in hand (a bone interpolator moved to another clip) are
// looked up afresh instead of read past the channel.
#include <cstdint>

#include "engine/AnimationSystem/kAnimationSystem_Animation.h"
#include "engine/AnimationSystem/kAnimationSystem_Read.h"
#include "engine/AnimationSystem/kAnimationSystem_Slerp.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/StandardLibrary/kStandardLibrary_Algorithm.h"

// trunc(65535 x seconds / duration) as a key time; seconds outside
// 0 ... duration (and NaN) are clamped first, a clip without a duration
// gives 0.
inline unsigned short kAnimationKeyTime(float seconds, float duration)
{
    if (!(duration > 0.0f) || !(seconds > 0.0f))
        return 0;
    if (seconds >= duration)
        seconds = duration;
    const float t = 65535.0f * seconds / duration;
    return t >= 65535.0f ? 65535 : static_cast<unsigned short>(t);
}

namespace kInterpolatorDetail
{
constexpr float K_BYTE_STEP = 1.0f / 255.0f;

// The record of a track checked as one of that kind, or null.
inline const unsigned char* record(const kAnimation& clip, unsigned long track, kAnimation::eTrackKind kind)
{
    const unsigned char* table = clip.getTrackTable();
    if (!table || !clip.isTrackOfKind(track, kind))
        return nullptr;
    return clip.getPayload() + kAnimationRead::be32(table + 4 * track);
}

// Texture and material records: the u16 count of channel 0 and the byte
// counts of channels 1 to 4.
inline std::uint32_t propertyCount(const unsigned char* r, int channel)
{
    return channel == 0 ? kAnimationRead::be16(r) : r[1 + channel];
}
inline std::uint32_t propertyCountsBefore(const unsigned char* r, int channel)
{
    std::uint32_t n = 0;
    for (int c = 0; c < channel; ++c)
        n += propertyCount(r, c);
    return n;
}
inline const unsigned char* propertyValues(const unsigned char* r)
{
    return r + 8 + kAnimationRead::be16(r + 6);
}

// Bone channels 0 to 2.
template <int C> struct BoneChannel
{
    static const unsigned char* record(const kAnimation& clip, unsigned long track)
    {
        return kInterpolatorDetail::record(clip, track, kAnimation::TRACK_BONE);
    }
    static std::uint32_t count(const unsigned char* r) { return kAnimationRead::be16(r + 2 * C); }
    static const unsigned char* times(const unsigned char* r)
    {
        std::uint32_t before = 0;
        for (int c = 0; c < C; ++c)
            before += kAnimationRead::be16(r + 2 * c);
        return r + 12 + 2 * before;
    }
};

// Texture channels 3 to 7 (C 0 to 4 within the record).
template <int C> struct TextureChannel
{
    static const unsigned char* record(const kAnimation& clip, unsigned long track)
    {
        return kInterpolatorDetail::record(clip, track, kAnimation::TRACK_TEXTURE);
    }
    static std::uint32_t count(const unsigned char* r) { return propertyCount(r, C); }
    static const unsigned char* times(const unsigned char* r)
    {
        return r + 8 + 2 * propertyCountsBefore(r, C);
    }
    static float decode(const kAnimation& clip, const unsigned char* r, unsigned long key)
    {
        const unsigned char* p = clip.getPayload();
        const float minimum = kAnimationRead::beF(p + 72), maximum = kAnimationRead::beF(p + 76);
        const unsigned char byte = propertyValues(r)[propertyCountsBefore(r, C) + key];
        return minimum + K_BYTE_STEP * static_cast<float>(byte) * (maximum - minimum);
    }
};

// Material channels 8 to 12 (C 0 to 4 within the record).
template <int C> struct MaterialChannel
{
    static const unsigned char* record(const kAnimation& clip, unsigned long track)
    {
        return kInterpolatorDetail::record(clip, track, kAnimation::TRACK_MATERIAL);
    }
    static std::uint32_t count(const unsigned char* r) { return propertyCount(r, C); }
    static const unsigned char* times(const unsigned char* r)
    {
        return r + 8 + 2 * propertyCountsBefore(r, C);
    }
    // The value bytes of this channel: N0 value bytes, then per colour
    // channel its red, green and blue planes.
    static const unsigned char* values(const unsigned char* r)
    {
        return propertyValues(r) +
               (C == 0 ? 0 : propertyCount(r, 0) + 3 * (propertyCountsBefore(r, C) - propertyCount(r, 0)));
    }
};

inline float lerp(float a, float b, float f)
{
    return a + f * (b - a);
}
} // namespace kInterpolatorDetail

template <class T, int N> struct kInterpolatorChannel;

template <> struct kInterpolatorChannel<kVectorF3, 0> : kInterpolatorDetail::BoneChannel<0>
{
    static kVectorF3 initial() { return kVectorF3(); }
    static kVectorF3 decode(const kAnimation& clip, const unsigned char*, unsigned long bone,
                            unsigned long track, unsigned long key)
    {
        return clip.restorePosition(track, key, static_cast<long>(bone));
    }
    static kVectorF3 interpolate(const kVectorF3& a, const kVectorF3& b, float f)
    {
        return kVectorF3((1.0f - f) * a.x + f * b.x, (1.0f - f) * a.y + f * b.y, (1.0f - f) * a.z + f * b.z);
    }
};

template <> struct kInterpolatorChannel<kQuatF4, 1> : kInterpolatorDetail::BoneChannel<1>
{
    static kQuatF4 initial() { return kQuatF4(); }
    static kQuatF4 decode(const kAnimation& clip, const unsigned char*, unsigned long, unsigned long track,
                          unsigned long key)
    {
        return clip.restoreRotation(track, key);
    }
    static kQuatF4 interpolate(const kQuatF4& a, const kQuatF4& b, float f)
    {
        return kAnimationSlerp::slerp(a, b, f);
    }
};

template <> struct kInterpolatorChannel<float, 2> : kInterpolatorDetail::BoneChannel<2>
{
    static float initial() { return 0.0f; }
    static float decode(const kAnimation& clip, const unsigned char*, unsigned long, unsigned long track,
                        unsigned long key)
    {
        return clip.restoreScale(track, key);
    }
    static float interpolate(float a, float b, float f) { return kInterpolatorDetail::lerp(a, b, f); }
};

template <int N> struct kTextureChannelRules : kInterpolatorDetail::TextureChannel<N - 3>
{
    static float initial() { return 0.0f; }
    static float decode(const kAnimation& clip, const unsigned char* r, unsigned long, unsigned long,
                        unsigned long key)
    {
        return kInterpolatorDetail::TextureChannel<N - 3>::decode(clip, r, key);
    }
    static float interpolate(float a, float b, float f) { return kInterpolatorDetail::lerp(a, b, f); }
};
template <> struct kInterpolatorChannel<float, 3> : kTextureChannelRules<3>
{
};
template <> struct kInterpolatorChannel<float, 4> : kTextureChannelRules<4>
{
};
template <> struct kInterpolatorChannel<float, 5> : kTextureChannelRules<5>
{
};
template <> struct kInterpolatorChannel<float, 6> : kTextureChannelRules<6>
{
};
template <> struct kInterpolatorChannel<float, 7> : kTextureChannelRules<7>
{
};

template <> struct kInterpolatorChannel<float, 8> : kInterpolatorDetail::MaterialChannel<0>
{
    static float initial() { return 0.0f; }
    static float decode(const kAnimation&, const unsigned char* r, unsigned long, unsigned long,
                        unsigned long key)
    {
        return static_cast<float>(values(r)[key]) * kInterpolatorDetail::K_BYTE_STEP;
    }
    static float interpolate(float a, float b, float f) { return kInterpolatorDetail::lerp(a, b, f); }
};

template <int N> struct kColourChannelRules : kInterpolatorDetail::MaterialChannel<N - 8>
{
    using Base = kInterpolatorDetail::MaterialChannel<N - 8>;
    static kColour initial() { return kColour(); }
    // Red, green and blue planes of Nk bytes each; the alpha stays default.
    static kColour decode(const kAnimation&, const unsigned char* r, unsigned long, unsigned long,
                          unsigned long key)
    {
        const unsigned char* v = Base::values(r);
        const std::uint32_t n = Base::count(r);
        kColour c;
        c.r = static_cast<float>(v[key]) * kInterpolatorDetail::K_BYTE_STEP;
        c.g = static_cast<float>(v[n + key]) * kInterpolatorDetail::K_BYTE_STEP;
        c.b = static_cast<float>(v[2 * n + key]) * kInterpolatorDetail::K_BYTE_STEP;
        return c;
    }
    static kColour interpolate(const kColour& a, const kColour& b, float f) { return a + (b - a) * f; }
};
template <> struct kInterpolatorChannel<kColour, 9> : kColourChannelRules<9>
{
};
template <> struct kInterpolatorChannel<kColour, 10> : kColourChannelRules<10>
{
};
template <> struct kInterpolatorChannel<kColour, 11> : kColourChannelRules<11>
{
};
template <> struct kInterpolatorChannel<kColour, 12> : kColourChannelRules<12>
{
};

template <class T, int N = 0, class CHANNEL = kInterpolatorChannel<T, N>> class ktInterpolatorCache
{
public:
    static constexpr std::uint32_t BEFORE_FIRST = 0xFFFE;
    static constexpr std::uint32_t AFTER_LAST = 0xFFFF;

    ktInterpolatorCache() : m_first(CHANNEL::initial()), m_second(CHANNEL::initial()) {}

    // Samples the channel at a normalised time. True when out holds an
    // interpolated value or a value that changed with this call; false when
    // the channel has no keys (out untouched) or out is the unchanged
    // constant of the current segment.
    bool getValue(const kAnimation& clip, unsigned long bone, unsigned long track, unsigned short time,
                  T& out)
    {
        const unsigned char* r = CHANNEL::record(clip, track);
        if (!r)
            return false;
        const std::uint32_t count = CHANNEL::count(r);
        if (count == 0)
            return false;
        const unsigned char* times = CHANNEL::times(r);
        bool changed = false;
        if (!m_valid || !fits(m_firstIndex, count) || !fits(m_secondIndex, count) ||
            time < getTime(times, m_firstIndex) || time > getTime(times, m_secondIndex))
        {
            updateCache(clip, r, bone, track, time, count, times);
            m_valid = true;
            changed = true;
        }
        if (m_interpolating)
        {
            const int t0 = getTime(times, m_firstIndex), t1 = getTime(times, m_secondIndex);
            const float f = t1 == t0 ? 0.0f : static_cast<float>(time - t0) / static_cast<float>(t1 - t0);
            out = CHANNEL::interpolate(m_first, m_second, f);
            return true;
        }
        out = m_first;
        return changed;
    }

    static int getTime(const unsigned char* times, std::uint32_t index)
    {
        if (index == BEFORE_FIRST)
            return 0;
        if (index == AFTER_LAST)
            return 65535;
        return kAnimationRead::be16(times + 2 * index);
    }

    std::uint32_t getFirstIndex() const { return m_firstIndex; }
    std::uint32_t getSecondIndex() const { return m_secondIndex; }

private:
    // A big-endian key time as the search sees it.
    struct Time
    {
        unsigned char bytes[2];
    };
    struct TimeLess
    {
        bool operator()(const Time& item, unsigned short key) const
        {
            return kAnimationRead::be16(item.bytes) < key;
        }
    };

    static bool fits(std::uint32_t index, std::uint32_t count)
    {
        return index < count || index == BEFORE_FIRST || index == AFTER_LAST;
    }

    void updateCache(const kAnimation& clip, const unsigned char* r, unsigned long bone, unsigned long track,
                     unsigned short time, std::uint32_t count, const unsigned char* times)
    {
        m_interpolating = false;
        if (count == 1)
        {
            m_first = CHANNEL::decode(clip, r, bone, track, 0);
            m_firstIndex = BEFORE_FIRST;
            m_secondIndex = AFTER_LAST;
            return;
        }
        // The next segment: one new key, no search.
        if (m_valid && m_secondIndex != AFTER_LAST && m_secondIndex + 1 < count &&
            getTime(times, m_secondIndex) <= time && time <= getTime(times, m_secondIndex + 1))
        {
            m_firstIndex = m_secondIndex;
            ++m_secondIndex;
            m_first = m_second;
            m_second = CHANNEL::decode(clip, r, bone, track, m_secondIndex);
            m_interpolating = true;
            return;
        }
        const std::int32_t f = kAlgorithm::binarySearch(reinterpret_cast<const Time*>(times),
                                                        static_cast<std::int32_t>(count), time, TimeLess());
        m_secondIndex = static_cast<std::uint32_t>(f);
        m_firstIndex = static_cast<std::uint32_t>(f - 1);
        if (f == 0)
        {
            m_first = m_second = CHANNEL::decode(clip, r, bone, track, 0);
            m_firstIndex = BEFORE_FIRST;
        }
        else if (static_cast<std::uint32_t>(f) == count)
        {
            m_first = CHANNEL::decode(clip, r, bone, track, count - 1);
            m_secondIndex = AFTER_LAST;
        }
        else
        {
            m_second = CHANNEL::decode(clip, r, bone, track, m_secondIndex);
            m_first = CHANNEL::decode(clip, r, bone, track, m_firstIndex);
            m_interpolating = true;
        }
    }

    T m_first;
    T m_second;
    std::uint32_t m_firstIndex = BEFORE_FIRST;
    std::uint32_t m_secondIndex = AFTER_LAST;
    bool m_interpolating = false;
    bool m_valid = false;
};
