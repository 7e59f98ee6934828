#pragma once
// A hub with the element types registered, a processor, a registrar and a
// dispatcher on it, and a journal that records which trigger saw which event
// in which pass.
#include <functional>
#include <string>
#include <vector>

#include "ui/events/VZEvents_Dispatch.h"
#include "ui/events/VZEvents_Facade.h"
#include "ui/kernel/VZTestHub.h"

namespace VZTest
{

struct SSeen
{
    std::string who;
    void* id;
    bool operator==(const SSeen&) const = default;
};

class CEventsFixture : public CHubFixture
{
protected:
    void SetUp() override
    {
        CHubFixture::SetUp();
        processor = new Vuzor::CEventProcessor(*hub);
        registrar = new Vuzor::CEventRegistrar();
        dispatch = new Vuzor::CEventDispatch(*registrar, *processor, *hub);
    }
    void ReleaseAll() override
    {
        delete dispatch;
        delete registrar;
        delete processor;
        dispatch = nullptr;
        registrar = nullptr;
        processor = nullptr;
        CHubFixture::ReleaseAll();
    }

    void* Event(const char* name, void* target = Vuzor::ID_NONE, bool autoDelete = true)
    {
        Vuzor::CElement* e = Vuzor::CEventFacade::Create(*hub, target, name, nullptr, 1);
        Vuzor::CEventFacade::SetAutoDelete(*e, autoDelete);
        return e->GetID();
    }
    bool Live(void* id) const { return hub->HasElement(id); }

    Vuzor::CEventProcessor* processor = nullptr;
    Vuzor::CEventRegistrar* registrar = nullptr;
    Vuzor::CEventDispatch* dispatch = nullptr;
    std::vector<SSeen> seen;
};

// A trigger record (a pass trigger or a listener) that records each event
// it sees under its label, runs an optional action, and claims the event
// when told to.
template <class Record> struct SProbe
{
    std::string label;
    std::vector<SSeen>* journal;
    bool claim = false;
    std::function<void(void*)> action;
    Record record;

    SProbe(std::string l, std::vector<SSeen>& j, std::int32_t priority = 0x3FFFFFFF)
        : label(std::move(l)), journal(&j)
    {
        record.handler = &Handler;
        record.user = this;
        record.priority = priority;
    }
    template <class... Extra> static bool Handler(void* const& id, void* user, Extra...)
    {
        auto* self = static_cast<SProbe*>(user);
        self->journal->push_back({self->label, id});
        if (self->action)
        {
            self->action(id);
        }
        return self->claim;
    }
};
using SPassProbe = SProbe<Vuzor::CEventProcessorTriggers>;
using SListenerProbe = SProbe<Vuzor::CHandleEventTriggers>;

} // namespace VZTest
