// Fuzz target: world-UI objects made from an arbitrary data definition. The
// input holds up to two files separated by 0xFF bytes, the record's own file
// and a file it may inherit ("A"). The record is taken as the archetype and
// object record of every world-UI kind at once; whatever the items hold,
// each kind is made or refused with a reason, and the world they form is
// activated, updated and sent the events its states name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/GuiSystem/aGuiSystem_WorldStateObject.h"
#include "game/GuiSystem/aGuiSystem_WorldText.h"
#include "tests/fuzz/fuzz_TopRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 14))
        return 0;
    ddftest::tPakOwner owner;
    kDDFRecord ddf;
    if (!fuzzLoadTopRecord(data, size, owner, ddf))
        return 0;
    kArchetypeRecord archetypeRecord(ddf, kToken("Top"), kToken("Top"));
    kGameObjectRecord objectRecord(archetypeRecord, kTransform(), kToken("object"), 1);

    aUiFaceWorldObjectCharactersArchetype font;
    aUiFaceWorldObjectTextArchetype text;
    aUiFaceWorldObjectVarArchetype var;
    aUiFaceWorldObjectStateArchetype state;
    aUiFaceWorldObjectAttachArchetype attach;
    aUiFaceWorldObjectBaseArchetype* kinds[] = {&font, &var, &state, &text, &attach};
    auto world = std::make_unique<aUiFaceWorld>();
    for (aUiFaceWorldObjectBaseArchetype* kind : kinds)
    {
        kString err;
        if (!kind->initialise(archetypeRecord, err))
        {
            if (err.isEmpty())
                std::abort(); // a refusal always says why
            continue;
        }
        aUiFaceWorldObjectBase* object = kind->instantiateWorldObject(objectRecord, err);
        if (!object)
        {
            if (err.isEmpty())
                std::abort();
            continue;
        }
        if (!world->addObject(object, objectRecord, err))
            std::abort(); // nothing here fails after creation
    }
    world->activate();
    for (int frame = 0; frame < 3; ++frame)
    {
        world->update(1.0f);
        if (const aUiFaceWorldObjectState* current = world->getCurrentState())
        {
            const auto& events = current->getState().getEvents();
            if (events.getCount() > 0)
                world->fireEvent(events[frame % events.getCount()].name);
        }
    }
    return 0;
}
