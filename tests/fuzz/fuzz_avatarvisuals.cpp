// Fuzz target: the texts of an avatar type's visual data. Every line is
// read as an attachment ("NAME, BONE") and as a damage effect
// ("EFFECT, <SOUND,> RATIO"); the input's bytes, taken as signed numbers,
// are read as a trace's outline runs over a pool of four points. Each is
// either accepted whole, with names present and a ratio within 0..1, or
// refused with one of its own messages.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/Math/kMath_Vector.h"
#include "game/AvatarSystem/aAvatarSystem_TraceComponentFoundation.h"
#include "game/AvatarSystem/aAvatarSystem_VisualsComponentFoundation.h"
#include "tests/fuzz/fuzz_Lines.h"

namespace
{
void line(const kString& text)
{
    using aFoundation = aVisualsComponentFoundation;
    kToken name, bone;
    if (aFoundation::parseAttachment(text, name, bone) && (name.isEmpty() || bone.isEmpty()))
        std::abort();
    aFoundation::tDamageEffect effect;
    kString error;
    if (aFoundation::parseDamageEffect(text, effect, error))
    {
        if (effect.effect.isEmpty() || !(effect.lifeRatio >= 0.0f && effect.lifeRatio <= 1.0f) ||
            !error.isEmpty())
            std::abort();
    }
    else if (error != aFoundation::DAMAGE_EFFECT_FORM_ERROR &&
             error != aFoundation::DAMAGE_EFFECT_RATIO_ERROR)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    fuzzLines(data, size, line);

    ktArray<kVectorF3> pool;
    for (int i = 0; i < 4; ++i)
        pool.add(kVectorF3(static_cast<float>(i), 0.0f, 0.0f));
    ktArray<std::int32_t> runs;
    for (std::size_t i = 0; i < size; ++i)
        runs.add(static_cast<std::int8_t>(data[i]));
    ktArray<ktArray<kVectorF3>> outlines;
    kString error;
    if (aTraceComponentFoundation::buildOutlines(pool, runs, outlines, error))
    {
        std::int32_t used = 0;
        for (const ktArray<kVectorF3>& outline : outlines)
        {
            if (outline.isEmpty())
                std::abort();
            used += outline.getCount() + 1;
        }
        if (used != runs.getCount())
            std::abort();
    }
    else if (error.find(0, "invalid outline ") != 0)
        std::abort();
    return 0;
}
