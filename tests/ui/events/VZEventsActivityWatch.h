#pragma once
// An observer of one element type's activity that records what the activity
// reads each time the observers are told of it.
#include <cstdint>
#include <vector>

#include "ui/events/VZEvents_NodeFacade.h"
#include "ui/kernel/VZKernel_ElementHub.h"

namespace VZTest
{

class CActivityWatch
{
public:
    CActivityWatch(Vuzor::CElementHub& hub, std::uint32_t type) : m_hub(hub), m_type(type)
    {
        registered = hub.RegisterTrigger(type, Vuzor::ATTRIB_ELEMENT_GLOBALACTIVE_ID, &m_trigger);
    }
    ~CActivityWatch()
    {
        if (registered)
        {
            m_hub.UnregisterTrigger(m_type, Vuzor::ATTRIB_ELEMENT_GLOBALACTIVE_ID, &m_trigger);
        }
    }
    CActivityWatch(const CActivityWatch&) = delete;
    CActivityWatch& operator=(const CActivityWatch&) = delete;

    bool registered = false;
    std::vector<bool> values;

private:
    static bool Heard(Vuzor::CElement& element, const std::uint32_t&, void* user)
    {
        static_cast<CActivityWatch*>(user)->values.push_back(Vuzor::CNodeFacade::GetActive(element));
        return true;
    }

    Vuzor::CElementHub& m_hub;
    std::uint32_t m_type;
    Vuzor::CElementAttributeTrigger m_trigger{&CActivityWatch::Heard, this};
};

} // namespace VZTest
