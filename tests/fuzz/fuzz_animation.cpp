// Fuzz target: a clip file and a model file from arbitrary bytes, loaded
// through the asset system as the game loads them, then every key of every
// track, every map entry and every bone and group read back. Input: flags
// (bit 0: the clip part is a bare payload, packed here, so that mutations
// reach the payload checks; bit 1: version 4), the clip part's length as two
// big-endian bytes, the clip part, then the model file. A load either
// succeeds or fails with a message naming the file; never a crash or a read
// outside the data. A clip and model that both load are then played: the
// skeleton sampled, blended and composed (with billboards), the material and
// texture tracks written to a recording model, and a looping state stepped
// over the tags.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/AnimationSystem/kAnimationSystem_Animation.h"
#include "engine/AnimationSystem/kAnimationSystem_AnimationState.h"
#include "engine/AnimationSystem/kAnimationSystem_Model.h"
#include "engine/AnimationSystem/kAnimationSystem_PropertyAnimation.h"
#include "engine/AnimationSystem/kAnimationSystem_SkeletalAnimation.h"
#include "engine/AnimationSystem/kAnimationSystem_Read.h"
#include "tests/support/kTestSupport_AssetDisc.h"
#include "tests/support/kTestSupport_RecordingRenderer.h"
#include "tools/anim/animformat.h"
#include "tools/pak/pakformat.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

pakformat::File entry(const char* name, Bytes bytes)
{
    pakformat::File f;
    f.name = name;
    f.bytes = std::move(bytes);
    return f;
}

template <class T> bool settle(T& object)
{
    const int settled = assetdisc::settle(object);
    if (settled < 0)
        std::abort(); // neither loaded nor failed
    return settled == 1;
}

void failedSays(const kString& message, const char* name)
{
    if (std::string(message.c_str()).find(name) != 0)
        std::abort(); // a failure must name the file
}

volatile float g_sink;

void readClip(const kAnimation& clip, std::uint32_t bones, std::uint32_t groups)
{
    float sum = 0;
    const unsigned char* p = clip.getPayload();
    if (!p)
        std::abort(); // referenced and loaded: expanded
    for (std::uint32_t track = 0; track <= clip.getBoneTrackCount(); ++track)
    {
        const unsigned char* record = track < clip.getBoneTrackCount()
                                          ? p + kAnimationRead::be32(clip.getTrackTable() + 4 * track)
                                          : nullptr;
        const std::uint32_t counts[3] = {record ? (record[0] << 8u | record[1]) : 1u,
                                         record ? (record[2] << 8u | record[3]) : 1u,
                                         record ? (record[4] << 8u | record[5]) : 1u};
        for (std::uint32_t key = 0; key <= counts[0]; ++key)
        {
            const kVectorF3 v = clip.restorePosition(track, key, key & 1);
            sum += v.x + v.y + v.z;
        }
        for (std::uint32_t key = 0; key <= counts[1]; ++key)
            sum += clip.restoreRotation(track, key).w;
        for (std::uint32_t key = 0; key <= counts[2]; ++key)
            sum += clip.restoreScale(track, key);
    }
    for (std::uint32_t i = 0; i < bones + 2; ++i)
        sum += clip.getBoneTrack(i);
    for (std::uint32_t i = 0; i < groups + 2; ++i)
        sum += clip.getTextureTrack(i) + clip.getMaterialTrack(i);
    g_sink = sum + clip.getDuration();
}

void readModel(const kModel& model)
{
    float sum = 0;
    for (std::uint32_t b = 0; b <= model.getBoneCount(); ++b)
    {
        const char* name = model.getBoneName(b);
        while (*name)
            sum += *name++;
        sum += model.getBoneBindPose(b).x + static_cast<float>(model.getBoneParent(b)) +
               static_cast<float>(model.getBoneBillboardMode(b));
    }
    for (std::uint32_t g = 0; g <= model.getSkinnedGroupCount(); ++g)
        sum += model.getSkinnedGroupTransform(g).scale;
    for (std::uint32_t g = 0; g <= model.getRigidGroupCount(); ++g)
        sum += model.getRigidGroupTransform(g).scale + model.getRigidGroupBone(g);
    std::uint32_t count = 0;
    const unsigned char* skin = model.getSkinBones(count);
    for (std::uint32_t i = 0; i < count; ++i)
        if (skin[i] >= model.getBoneCount())
            std::abort();
    g_sink = sum;
}
struct Listener : kABCAnimationListener
{
    void onAnimationTag(const kToken&, const kToken& tag, float time) override { g_sink = time + *tag.str(); }
    void onAnimationStart(const kToken&) override {}
    void onAnimationLoop(const kToken&) override {}
    void onAnimationEnd(const kToken&) override {}
};

void play(kAnimation& clip, kModel& model)
{
    const float duration = clip.getDuration();
    const float times[] = {-1.0f,           0.0f,     0.3f * duration, 0.9f * duration,
                           0.1f * duration, duration, 2 * duration};
    kSkeletalAnimation skeleton(model), other(model);
    ktArray<kTransform> locals, models;
    if (!skeleton.reset(clip) || !other.reset(clip) || !skeleton.setup(locals, models))
        return;
    kFrustum frustum;
    frustum.initialise(0.1f, 100.0f, 1.0f, 1.0f, false);
    frustum.lookAt(kVectorF3(1, -5, 2), kVectorF3(0, 1, 0), kVectorF3(0, 0, 1));
    const kTransform root;
    kPropertyAnimation properties(model);
    std::vector<std::string> log;
    rendertest::RecordingModelData data(kTokenPath("F"));
    rendertest::RecordingModel renderModel(log, 1, data);
    const bool propertiesBound = properties.reset(clip);
    for (float t : times)
    {
        skeleton.update(t, locals, &other, duration - t, 0.5f);
        skeleton.effect(locals, models, &root, &frustum);
        if (propertiesBound)
            properties.update(t, renderModel);
    }
    Listener listener;
    ktArray<kABCAnimationListener*> listeners;
    listeners.add(&listener);
    kAnimationState state;
    state.reset(0, kToken("F"), clip, 1, true, false, listeners);
    for (float t : times)
        state.update(t + 2 * duration, 1);
    state.releaseAnimation();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::uint8_t flags = data[0];
    std::size_t clipSize = static_cast<std::size_t>(data[1]) << 8 | data[2];
    if (clipSize > size - 3)
        clipSize = size - 3;
    Bytes clipBytes(data + 3, data + 3 + clipSize);
    const Bytes modelBytes(data + 3 + clipSize, data + size);
    if (flags & 1)
    {
        Bytes file;
        std::string error;
        if (!animformat::file(clipBytes, (flags & 2) ? 4 : 5, file, error))
            return 0;
        clipBytes = file;
    }
    Bytes archive;
    std::string error;
    if (!pakformat::build({entry("F.TAF", clipBytes), entry("F.TMF", modelBytes)}, archive, error, 32) ||
        !assetdisc::mount(archive))
        std::abort();
    {
        kModel model{kTokenPath("F.TMF")};
        model.load();
        const bool modelLoaded = settle(model);
        if (modelLoaded)
            readModel(model);
        else
            failedSays(model.getLoadMessage(), "F.TMF: ");
        kAnimation clip{kTokenPath("F.TAF")};
        clip.incRefCount();
        clip.load();
        if (settle(clip))
        {
            readClip(clip, model.getBoneCount(), model.getGroupCount());
            // As the element checks a clip against its model when it loads.
            if (modelLoaded && clip.checkMaps(model))
                readClip(clip, model.getBoneCount(), model.getGroupCount());
            else if (modelLoaded)
                failedSays(clip.getLoadMessage(), "F.TAF: ");
            if (modelLoaded)
                play(clip, model);
            clip.decRefCount();
            if (clip.getPayload())
                std::abort(); // freed with the last reference
            clip.incRefCount();
            readClip(clip, 0, 0);
        }
        else
            failedSays(clip.getLoadMessage(), "F.TAF: ");
    }
    assetdisc::unmount();
    return 0;
}
