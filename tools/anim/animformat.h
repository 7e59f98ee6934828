#pragma once
// Writes the animation files the engine reads: clip files ("TAFY": a 12-byte
// big-endian header {magic, version, expanded size} in front of the UCL
// NRV2B stream of the payload) and model files ("TMFY": header, 80-byte bone
// records, 48-byte skinned- and rigid-group records, skin blocks). Values
// are given already quantised; the writer only lays them out. Used by
// animpack (the demo disc's clip and model), the animation tests, the fuzz
// seeds and the benchmark.
//
// Payload layout chosen here: the 112-byte header, the track offset table,
// the bone, texture and material maps, the tag table, the tag names, then
// the bone, texture and material track records in that order, each record
// starting at an even offset.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tools/tcff/tcffformat.h"

namespace animformat
{

inline void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}
inline void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
inline void putF(std::vector<std::uint8_t>& b, std::size_t at, float f)
{
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    put32(b, at, v);
}
inline void pad(std::vector<std::uint8_t>& b, std::size_t multiple)
{
    while (b.size() % multiple)
        b.push_back(0);
}
inline void add16(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    b.resize(b.size() + 2);
    put16(b, b.size() - 2, v);
}

// One bone track: key times and quantised values (positions and scales are
// written with the clip's widths; a value wider than its width is cut).
struct BoneTrack
{
    std::vector<std::uint16_t> positionTimes;
    std::array<std::vector<std::uint16_t>, 3> positions; // x, y, z planes
    std::vector<std::uint16_t> rotationTimes;
    std::vector<std::uint32_t> rotations;
    std::vector<std::uint16_t> scaleTimes;
    std::vector<std::uint16_t> scales;
};

// A texture or material track: the key times of five channels and the value
// bytes as stored (texture: one per key; material: N0, then 3 x Nk per colour).
struct PropertyTrack
{
    std::array<std::vector<std::uint16_t>, 5> times;
    std::vector<std::uint8_t> values;
};

struct Tag
{
    std::uint16_t time = 0;
    std::string name;
};

struct Clip
{
    std::uint32_t version = 5;
    std::array<float, 4> rootMin{}, rootMax{}, boneMin{}, boneMax{};
    float scaleMin = 0.0f, scaleMax = 1.0f;
    float textureMin = 0.0f, textureMax = 1.0f;
    float duration = 1.0f;
    std::array<std::uint8_t, 3> positionWidths{1, 1, 1};
    std::uint8_t scaleWidth = 1;
    std::vector<std::uint8_t> boneMap, textureMap, materialMap;
    std::vector<BoneTrack> bones;
    std::vector<PropertyTrack> textures, materials;
    std::vector<Tag> tags;
};

inline void putValues(std::vector<std::uint8_t>& b, const std::vector<std::uint16_t>& v, unsigned width)
{
    for (std::uint16_t x : v)
    {
        if (width == 2)
            add16(b, x);
        else
            b.push_back(static_cast<std::uint8_t>(x));
    }
}

inline void putPropertyTrack(std::vector<std::uint8_t>& b, const PropertyTrack& t)
{
    const std::size_t at = b.size();
    b.resize(at + 8);
    put16(b, at, static_cast<std::uint32_t>(t.times[0].size()));
    for (int c = 1; c < 5; ++c)
        b[at + 1 + c] = static_cast<std::uint8_t>(t.times[c].size());
    for (const auto& channel : t.times)
        for (std::uint16_t time : channel)
            add16(b, time);
    put16(b, at + 6, static_cast<std::uint32_t>(b.size() - (at + 8)));
    b.insert(b.end(), t.values.begin(), t.values.end());
}

// The expanded payload of a clip.
inline std::vector<std::uint8_t> payload(const Clip& c)
{
    // The header and the track table, whole from the start.
    const std::size_t tracks = c.bones.size() + c.textures.size() + c.materials.size();
    std::vector<std::uint8_t> b(112 + 4 * tracks, 0);
    const std::array<const std::array<float, 4>*, 4> ranges{&c.rootMin, &c.rootMax, &c.boneMin, &c.boneMax};
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t i = 0; i < 4; ++i)
            putF(b, 16 * r + 4 * i, (*ranges[r])[i]);
    putF(b, 64, c.scaleMin);
    putF(b, 68, c.scaleMax);
    putF(b, 72, c.textureMin);
    putF(b, 76, c.textureMax);
    putF(b, 80, c.duration);
    b[100] = static_cast<std::uint8_t>(c.bones.size());
    b[101] = static_cast<std::uint8_t>(c.textures.size());
    b[102] = static_cast<std::uint8_t>(c.materials.size());
    b[103] = static_cast<std::uint8_t>(c.tags.size());
    b[104] = c.positionWidths[0];
    b[105] = c.positionWidths[1];
    b[106] = c.positionWidths[2];
    b[107] = c.scaleWidth;
    put32(b, 84, static_cast<std::uint32_t>(b.size()));
    b.insert(b.end(), c.boneMap.begin(), c.boneMap.end());
    put32(b, 88, static_cast<std::uint32_t>(b.size()));
    b.insert(b.end(), c.textureMap.begin(), c.textureMap.end());
    put32(b, 92, static_cast<std::uint32_t>(b.size()));
    b.insert(b.end(), c.materialMap.begin(), c.materialMap.end());
    put32(b, 96, static_cast<std::uint32_t>(b.size()));
    const std::size_t tagTable = b.size();
    b.resize(tagTable + 6 * c.tags.size(), 0);
    for (std::size_t i = 0; i < c.tags.size(); ++i)
    {
        put16(b, tagTable + 6 * i, c.tags[i].time);
        put32(b, tagTable + 6 * i + 2, static_cast<std::uint32_t>(b.size()));
        b.insert(b.end(), c.tags[i].name.begin(), c.tags[i].name.end());
        b.push_back(0);
    }
    const bool v4 = c.version == 4;
    std::size_t track = 0;
    for (const BoneTrack& t : c.bones)
    {
        pad(b, 2);
        const std::size_t at = b.size();
        put32(b, 112 + 4 * track++, static_cast<std::uint32_t>(at));
        b.resize(at + 12);
        put16(b, at, static_cast<std::uint32_t>(t.positionTimes.size()));
        put16(b, at + 2, static_cast<std::uint32_t>(t.rotationTimes.size()));
        put16(b, at + 4, static_cast<std::uint32_t>(t.scaleTimes.size()));
        for (const auto* times : {&t.positionTimes, &t.rotationTimes, &t.scaleTimes})
            for (std::uint16_t time : *times)
                add16(b, time);
        put16(b, at + 6, static_cast<std::uint32_t>(b.size() - at));
        for (int axis = 0; axis < 3; ++axis)
        {
            putValues(b, t.positions[axis], v4 ? 1 : c.positionWidths[axis]);
            if (!v4)
                pad(b, 2);
        }
        put16(b, at + 8, static_cast<std::uint32_t>(b.size() - at));
        for (std::uint32_t r : t.rotations)
        {
            b.resize(b.size() + 4);
            put32(b, b.size() - 4, r);
        }
        put16(b, at + 10, static_cast<std::uint32_t>(b.size() - at));
        putValues(b, t.scales, v4 ? 1 : c.scaleWidth);
    }
    for (const auto* list : {&c.textures, &c.materials})
        for (const PropertyTrack& t : *list)
        {
            pad(b, 2);
            put32(b, 112 + 4 * track++, static_cast<std::uint32_t>(b.size()));
            putPropertyTrack(b, t);
        }
    return b;
}

// A clip file around a payload: the header, then the payload packed with
// UCL NRV2B (8-bit variant). False with a message in error when UCL fails.
inline bool file(const std::vector<std::uint8_t>& payloadBytes, std::uint32_t version,
                 std::vector<std::uint8_t>& out, std::string& error)
{
    std::vector<std::uint8_t> packed;
    if (!tcffformat::pack(payloadBytes.data(), payloadBytes.size(), 0, packed, error))
        return false;
    out.assign(12, 0);
    std::memcpy(out.data(), "TAFY", 4);
    put32(out, 4, version);
    put32(out, 8, static_cast<std::uint32_t>(payloadBytes.size()));
    out.insert(out.end(), packed.begin() + tcffformat::HEADER_SIZE, packed.end());
    return true;
}

inline bool file(const Clip& c, std::vector<std::uint8_t>& out, std::string& error)
{
    return file(payload(c), c.version, out, error);
}

// A rest transform as stored: position, uniform scale, rotation (x, y, z, w).
using Pose = std::array<float, 8>;
constexpr Pose IDENTITY{0, 0, 0, 1, 0, 0, 0, 1};

struct Bone
{
    std::string name; // at most 31 characters are written
    Pose pose = IDENTITY;
    std::uint32_t parent = 255;
    std::uint32_t billboard = 0;
};

struct SkinnedGroup
{
    Pose pose = IDENTITY;
    std::vector<std::uint8_t> skinBones; // indices into the bones
};

struct RigidGroup
{
    Pose pose = IDENTITY;
    std::uint32_t bone = 0;
};

struct Model
{
    std::uint32_t version = 5;
    std::vector<Bone> bones;
    std::vector<SkinnedGroup> skinned;
    std::vector<RigidGroup> rigid;
};

// The geometry groups a clip's texture and material maps address on a
// model: its skinned groups, then its rigid ones.
inline std::size_t groupCount(const Model& m)
{
    return m.skinned.size() + m.rigid.size();
}

// Grows the clip's maps to an entry for every bone and group of the model,
// the new entries naming no track (255); a map already as long is kept.
// A map shorter than the model it plays on would have the model read the
// bytes after it as entries. A clip shared by several models is fitted to
// each in turn.
inline void fitMaps(Clip& c, const Model& m)
{
    if (c.boneMap.size() < m.bones.size())
        c.boneMap.resize(m.bones.size(), 255);
    for (auto* map : {&c.textureMap, &c.materialMap})
        if (map->size() < groupCount(m))
            map->resize(groupCount(m), 255);
}

inline void putPose(std::vector<std::uint8_t>& b, std::size_t at, const Pose& p)
{
    for (std::size_t i = 0; i < 8; ++i)
        putF(b, at + 4 * i, p[i]);
}

// A model file: the 32-byte header, the bone records, the skinned-group
// records, the rigid-group records, then the skin blocks one after another.
inline std::vector<std::uint8_t> model(const Model& m)
{
    const std::size_t bones = 32, skinned = bones + 80 * m.bones.size(),
                      rigid = skinned + 48 * m.skinned.size();
    std::vector<std::uint8_t> b(rigid + 48 * m.rigid.size(), 0);
    std::memcpy(b.data(), "TMFY", 4);
    put32(b, 4, m.version);
    put32(b, 8, static_cast<std::uint32_t>(m.bones.size()));
    put32(b, 12, static_cast<std::uint32_t>(m.skinned.size()));
    put32(b, 16, static_cast<std::uint32_t>(m.rigid.size()));
    put32(b, 20, static_cast<std::uint32_t>(bones));
    put32(b, 24, static_cast<std::uint32_t>(skinned));
    put32(b, 28, static_cast<std::uint32_t>(rigid));
    for (std::size_t i = 0; i < m.bones.size(); ++i)
    {
        const std::size_t at = bones + 80 * i;
        std::memcpy(&b[at], m.bones[i].name.data(), std::min<std::size_t>(m.bones[i].name.size(), 31));
        putPose(b, at + 32, m.bones[i].pose);
        put32(b, at + 64, m.bones[i].parent);
        put32(b, at + 68, m.bones[i].billboard);
    }
    for (std::size_t i = 0; i < m.skinned.size(); ++i)
    {
        const std::size_t at = skinned + 48 * i;
        putPose(b, at, m.skinned[i].pose);
        put32(b, at + 32, static_cast<std::uint32_t>(m.skinned[i].skinBones.size()));
        put32(b, at + 36, static_cast<std::uint32_t>(b.size()));
        b.insert(b.end(), m.skinned[i].skinBones.begin(), m.skinned[i].skinBones.end());
    }
    for (std::size_t i = 0; i < m.rigid.size(); ++i)
    {
        const std::size_t at = rigid + 48 * i;
        putPose(b, at, m.rigid[i].pose);
        put32(b, at + 32, m.rigid[i].bone);
    }
    return b;
}

} // namespace animformat
