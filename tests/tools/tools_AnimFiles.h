#pragma once
// What the tests of the animation tools share: a written file's bytes, and
// the engine's checks of a clip file.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/AnimationSystem/kAnimationSystem_Animation.h"

namespace animfiles
{
inline std::vector<unsigned char> read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// The clip file expands and its payload passes the engine's checks.
inline void expectWellFormedClip(const std::vector<unsigned char>& clip, const char* name)
{
    ASSERT_GT(clip.size(), 12u) << name;
    kString message;
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    unsigned char* payload =
        kAnimation::expandFile(clip.data(), static_cast<std::uint32_t>(clip.size()), heap, message);
    ASSERT_NE(payload, nullptr) << name << ": " << message.c_str();
    const std::uint32_t size =
        static_cast<std::uint32_t>(clip[8]) << 24 | clip[9] << 16 | clip[10] << 8 | clip[11];
    EXPECT_TRUE(kAnimation::validatePayload(payload, size, false, message))
        << name << ": " << message.c_str();
    kPooledObject::deleteArray(payload);
}
} // namespace animfiles
