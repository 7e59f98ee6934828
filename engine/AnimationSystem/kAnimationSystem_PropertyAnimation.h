#pragma once
// A clip's material and texture tracks played on a model's geometry
// groups: one material interpolator per material track (the material's
// alpha and four material colours) and one texture interpolator per texture
// track (rotation, U and V offsets, U and V scales), bound to the groups
// through the clip's material and texture maps. Each interpolator registers
// its groups with the renderer's model once, on its first update, and then
// writes only the channels that changed: a constant channel once per
// segment, an interpolating one every frame, a channel without keys never.
//
// Interpolators are bound in the order in which the groups first name their
// tracks. A clip whose track counts exceed the tracks its maps name leaves
// the extra interpolators unbound; they are skipped.
#include <cstdint>

#include "engine/AnimationSystem/kAnimationSystem_InterpolatorCache.h"
#include "engine/AnimationSystem/kAnimationSystem_Model.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

// What both interpolators share: the clip and track they play and the
// geometry groups they write to.
class kPropertyInterpolatorBase
{
public:
    static constexpr std::uint32_t UNSET = 255;

    // Only stores clip and track.
    void reset(kAnimation& clip, unsigned long track);
    // Registers the group list with the model when there is one, then
    // empties it.
    void generateGroupId(kABCModel& model);
    // Appends a geometry group to the list registered at the first update.
    bool addGroup(unsigned long group) { return m_groups.add(group); }

    kAnimation* getClip() const { return m_clip; }
    std::uint32_t getTrack() const { return m_track; }
    std::uint32_t getGroupId() const { return m_groupId; }

protected:
    kAnimation* m_clip = nullptr;
    std::uint32_t m_track = UNSET;
    ktArray<unsigned long> m_groups;
    std::uint32_t m_groupId = 0;
};

class kMaterialInterpolator : public kPropertyInterpolatorBase
{
public:
    void update(float seconds, kABCModel& model);

private:
    ktInterpolatorCache<float, 8> m_value;
    ktInterpolatorCache<kColour, 9> m_colour0;
    ktInterpolatorCache<kColour, 10> m_colour1;
    ktInterpolatorCache<kColour, 11> m_colour2;
    ktInterpolatorCache<kColour, 12> m_colour3;
};

class kTextureInterpolator : public kPropertyInterpolatorBase
{
public:
    void update(float seconds, kABCModel& model);

private:
    ktInterpolatorCache<float, 3> m_rotation;
    ktInterpolatorCache<float, 4> m_offsetU;
    ktInterpolatorCache<float, 5> m_offsetV;
    ktInterpolatorCache<float, 6> m_scaleU;
    ktInterpolatorCache<float, 7> m_scaleV;
};

class kPropertyAnimation : public kPooledObject
{
public:
    explicit kPropertyAnimation(kModel& model) : m_model(model) {}
    ~kPropertyAnimation();
    kPropertyAnimation(const kPropertyAnimation&) = delete;
    kPropertyAnimation& operator=(const kPropertyAnimation&) = delete;

    // Binds the clip's material and texture tracks to the model's groups;
    // false when the interpolators could not be allocated.
    bool reset(kAnimation& clip);
    // Every bound material interpolator, then every bound texture one.
    bool update(float seconds, kABCModel& model);

    const ktArray<kMaterialInterpolator>& getMaterialInterpolators() const { return m_materials; }
    const ktArray<kTextureInterpolator>& getTextureInterpolators() const { return m_textures; }

private:
    kModel& m_model;
    ktArray<kMaterialInterpolator> m_materials;
    ktArray<kTextureInterpolator> m_textures;
};
