#pragma once
// An element hub with the 38 types registered, on the test heap, and a
// recorder of attribute triggers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "VZTestHeap.h"
#include "ui/kernel/VZKernel_ElementHub.h"

namespace VZTest
{

// The names a walk met, sorted and joined by spaces; each must have been
// met once.
inline std::string MetOnce(std::vector<std::string> met)
{
    std::sort(met.begin(), met.end());
    std::string joined;
    for (std::size_t i = 0; i < met.size(); ++i)
    {
        EXPECT_TRUE(i == 0 || met[i] != met[i - 1]) << met[i] << " met twice";
        joined += (i == 0 ? "" : " ") + met[i];
    }
    return joined;
}

class CHubFixture : public CHeapFixture
{
protected:
    void SetUp() override
    {
        CHeapFixture::SetUp();
        hub = new Vuzor::CElementHub();
        Vuzor::VZRegisterElementTypes(hub->GetVariantHeap());
        graph = new Vuzor::CElementGraph(Vuzor::GRAPH_SCENE, *hub);
    }
    void ReleaseAll() override
    {
        delete graph;
        graph = nullptr;
        delete hub;
        hub = nullptr;
    }
    Vuzor::CElement* Make(const char* type) { return hub->CreateElement(type, 1); }
    std::vector<Vuzor::CElement*> Children(Vuzor::CElement* parent)
    {
        std::vector<Vuzor::CElement*> out;
        for (Vuzor::CElementChildrenIterator it(parent); !it.IsDone(); ++it)
        {
            out.push_back(it.Get());
        }
        return out;
    }

    Vuzor::CElementHub* hub = nullptr;
    Vuzor::CElementGraph* graph = nullptr;
};

// Records (element, attribute) for every call of the triggers made from it.
struct STriggerLog
{
    std::vector<std::pair<Vuzor::CElement*, std::uint32_t>> calls;
    static bool Record(Vuzor::CElement& element, const std::uint32_t& attribute, void* log)
    {
        static_cast<STriggerLog*>(log)->calls.emplace_back(&element, attribute);
        return true;
    }
};

} // namespace VZTest
