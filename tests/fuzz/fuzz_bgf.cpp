// Fuzz target: BGF presentation files from arbitrary bytes, streamed into a
// fresh presentation as the GUI bridge does, in a kernel with the bridge's
// contexts (scene graph, Lua, logic, animation tracks, contracts and
// components). A refused file says why; every element reference the loader
// stored names a live element or ID_NONE; the tree it built is walked in
// full. A presentation that loads then goes on as the game takes it: reset,
// activated and focused, its clocks run over a few frames, the menu inputs
// the game sends fired into it (with and without the contract class), then
// deactivated and deleted. Its scripts run under an instruction budget and a
// cap on the interpreter's memory, and when the kernel is gone every block
// has been given back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "tests/fuzz/fuzz_LuaBudget.h"
#include "tests/fuzz/fuzz_UiContexts.h"
#include "ui/events/VZEvents_AnimationTrack.h"
#include "ui/events/VZEvents_ContractContext.h"
#include "ui/events/VZEvents_LogicContext.h"
#include "ui/events/VZEvents_SceneGraphContext.h"
#include "ui/kernel/VZKernel_Kernel.h"
#include "ui/loader/VZLoader_BGFDeserializer.h"
#include "ui/loader/VZLoader_MemoryInputStream.h"
#include "ui/lua/VZLua_Context.h"

namespace
{

using namespace Vuzor;

void CheckReference(CKernel& kernel, void* id)
{
    if (id != ID_NONE && !kernel.HasElement(id))
    {
        std::abort(); // a file id turned into something that is no element
    }
}

// Every declared reference and reference array of the element.
void CheckReferences(CKernel& kernel, CElement& element)
{
    const STypeInfo2& type = *element.GetTypeInfo();
    CAttributeMap& map = element.GetAttributeMap();
    for (std::uint32_t i = 0; i < type.attributeCount; ++i)
    {
        if (type.attributeTypes[i] == VT_ELEMENTREF)
        {
            void* id = nullptr;
            if (map.Get(i, id))
            {
                CheckReference(kernel, id);
            }
        }
        else if (type.attributeTypes[i] == VT_ELEMENTREF_ARRAY)
        {
            void** ids = nullptr;
            std::uint32_t count = 0;
            if (map.Get(i, ids, &count))
            {
                for (std::uint32_t k = 0; k < count; ++k)
                {
                    CheckReference(kernel, ids[k]);
                }
            }
        }
    }
}

// The game's time in milliseconds a presentation has been active, frame by
// frame, and the inputs its menus send.
const long FRAME_TIMES[] = {0, 16, 33, 500, 2000, 2016, 60000};
const char* const INPUTS[] = {"onUp", "onDown", "onLeft", "onRight", "onSelect", "onBack", "onStart"};

// What the game does with a presentation it has loaded.
void Play(CKernel& kernel, CPresentation& presentation)
{
    kernel.ProcessEvent(presentation.GetRoot(), "reset", &presentation);
    kernel.ActivatePresentation(&presentation, true);
    kernel.PushFocus(&presentation);
    CPresentation* active[] = {&presentation, nullptr};
    std::size_t input = 0;
    for (long time : FRAME_TIMES)
    {
        const long times[] = {time, -1};
        kernel.Update(times, active);
        kernel.Apply(nullptr);
        for (const char* eventClass : {"UIContract", static_cast<const char*>(nullptr)})
        {
            void* id = kernel.CreateEventTest(ID_NONE, INPUTS[input % std::size(INPUTS)], eventClass, ~0ul);
            if (id)
            {
                presentation.FireEvent(id);
            }
        }
        ++input;
    }
    kernel.PopFocus();
    kernel.ActivatePresentation(&presentation, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzzlua::CCappedHeap heap;
    CMemoryPoolManager::SetHeap(&heap);
    {
        CKernel kernel;
        fuzzlua::tGameContexts contexts(kernel);
        CPresentation* presentation = kernel.CreatePresentation("fuzz");
        CLuaContextData* state = CLuaContext::FindContextData(presentation);
        if (state == nullptr)
        {
            std::abort(); // the Lua context made no state for the presentation
        }
        // One budget for everything the file's scripts do, loading and playing.
        fuzzlua::StartBudget(state->m_pLuaState->GetState(), 400);
        CMemoryInputStream stream(data, static_cast<long>(size));
        CBGFDeserializer importer(kernel);
        const bool loaded = kernel.StreamPresentation(&stream, &importer, presentation);
        if (!loaded && importer.GetErrorString()[0] == 0)
        {
            std::abort(); // refused without a reason
        }
        if (kernel.GetFocus() != nullptr)
        {
            std::abort(); // the load left its focus behind
        }
        for (void* id : presentation->GetElementIDs())
        {
            CheckReferences(kernel, *kernel.GetElement(id));
        }
        void* root = presentation->GetRoot();
        if (root != nullptr && root != ID_NONE && kernel.HasElement(root))
        {
            std::size_t count = 0;
            WalkSubtree(*kernel.GetElement(root),
                        [&](CElement&)
                        {
                            ++count;
                            return true;
                        });
            if (count > presentation->GetElementIDs().size())
            {
                std::abort();
            }
        }
        if (loaded)
        {
            Play(kernel, *presentation);
        }
        kernel.DeletePresentation(presentation);
    }
    if (heap.live != 0)
    {
        std::abort(); // a block was never given back
    }
    CMemoryPoolManager::SetHeap(nullptr);
    return 0;
}
