// Fuzz target: a damage-mask reaction table read from arbitrary texts, one
// entry per line (as a data file's token list would hold them). A table
// either fills or is refused with one of its three messages, and a filled
// table answers every mask with one of its items or the no-match name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tests/fuzz/fuzz_Lines.h"
#include "game/DamageSystem/aDamageSystem_PrioritizedDamageMaskToStringMapper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    using aMapper = aPrioritizedDamageMaskToStringMapper;
    const ktArray<kToken> entries = fuzzTokenLines(data, size);
    aMapper mapper;
    kString error;
    if (!mapper.initialise(entries, kToken("Default"), error))
    {
        if (error != aMapper::FORM_ERROR && error != aMapper::PRIORITY_RANGE_ERROR &&
            error != aMapper::REPEATED_PRIORITY_ERROR)
            std::abort();
        return 0;
    }
    if (!error.isEmpty())
        std::abort();
    for (const auto& entry : mapper.getEntries())
    {
        if (entry.key() != aMapper::PRIORITY_DEFAULT && (entry.key() < 0.0f || entry.key() > 1.0f))
            std::abort();
        // An entry's own types always reach it or a higher entry.
        const kToken& answer = mapper.getString(entry.data().first);
        if (answer == aMapper::NO_STRING)
            std::abort();
    }
    if (mapper.getString(aDamageMask()) == aMapper::NO_STRING)
        std::abort();
    return 0;
}
