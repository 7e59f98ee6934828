// Fuzz target: "Name, ratio" lists, the damage resistances of an archetype,
// from a data definition as the game reads it. The input holds up to two
// files separated by 0xFF bytes, the record's own file and a file it may
// inherit ("A"); its "damageResistances" item is read into a table (or
// refused with a reason), and the table is asked the ratio of every damage
// type, alone and all together.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/DamageSystem/aDamageSystem_DamageResistances.h"
#include "tests/fuzz/fuzz_TopRecord.h"

namespace
{
volatile float g_sink;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 14))
        return 0;
    ddftest::tPakOwner owner;
    kDDFRecord ddf;
    if (!fuzzLoadTopRecord(data, size, owner, ddf))
        return 0;
    kArchetypeRecord record(ddf, kToken("Top"), kToken("Top"));
    aDamageResistances table;
    kString error;
    if (!table.createFromDDFRecord(record, error) && error.isEmpty())
        std::abort(); // a refusal must say why
    aDamageMask all;
    for (const auto& entry : table.getRatios())
    {
        const aDamageMask one = aDamageMask::fromName(entry.key());
        all |= one;
        const float ratio = table.getResistanceRatio(one);
        if (!(ratio >= 0.0f && ratio <= 1.0f))
            std::abort(); // ratios are clamped to 0..1
        g_sink = ratio;
    }
    g_sink = table.getResistanceRatio(all);
    return 0;
}
