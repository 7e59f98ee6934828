// Fuzz target: an effect's animation tag read as a light command from
// arbitrary text. A tag that is not a well-formed command changes nothing;
// one that is changes at most the colours, the radius or the strength.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/EffectSystem/aEffectSystem_Effect.h"

namespace
{
bool sameColour(const kColour& a, const kColour& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const std::string tag(reinterpret_cast<const char*>(data), size);
    kLight light;
    const kLight before = light;
    const aeLightTag result = aReadLightTag(tag.c_str(), light);
    if (result < LIGHT_TAG_NONE || result > LIGHT_TAG_CHANGED)
        std::abort();
    const bool unchanged = sameColour(light.m_ambient, before.m_ambient) &&
                           sameColour(light.m_diffuse, before.m_diffuse) &&
                           sameColour(light.m_specular, before.m_specular) &&
                           std::memcmp(&light.m_radius, &before.m_radius, sizeof(float)) == 0 &&
                           std::memcmp(&light.m_strength, &before.m_strength, sizeof(float)) == 0;
    if (result != LIGHT_TAG_CHANGED && !unchanged)
        std::abort();
    if (light.m_type != before.m_type || light.m_linearAttenuation != before.m_linearAttenuation ||
        light.m_ambient.a != before.m_ambient.a)
        std::abort();
    return 0;
}
