// Fuzz target: BGF presentation files from arbitrary bytes, streamed into a
// fresh presentation as the GUI bridge does. A refused file says why; every
// element reference the loader stored names a live element or ID_NONE; the
// tree it built is walked in full; and when the kernel is gone every block
// has been given back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tests/support/VZTestSupport_MallocHeap.h"
#include "ui/kernel/VZKernel_Kernel.h"
#include "ui/loader/VZLoader_BGFDeserializer.h"
#include "ui/loader/VZLoader_MemoryInputStream.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static VZTestSupport::CMallocHeap heap;
    CMemoryPoolManager::SetHeap(&heap);
    {
        CKernel kernel;
        CPresentation* presentation = kernel.CreatePresentation("fuzz");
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
    }
    if (heap.live != 0)
    {
        std::abort(); // a block was never given back
    }
    CMemoryPoolManager::SetHeap(nullptr);
    return 0;
}
