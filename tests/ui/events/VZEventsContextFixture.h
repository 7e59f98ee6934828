#pragma once
// A kernel on the test heap with the five contexts the host makes, in the
// host's order, and helpers that build presentations the way the loader
// does: elements made in the presentation, attached below its root, rules
// made from a filled attribute map. A listener records every event the
// presentation's listeners see as "name@label" (labels name the elements a
// test cares about).
#include <map>
#include <string>
#include <vector>

#include "ui/events/VZEvents_AnimationTrack.h"
#include "ui/events/VZEvents_ContractContext.h"
#include "ui/events/VZEvents_LogicContext.h"
#include "ui/events/VZEvents_NodeFacade.h"
#include "ui/events/VZEvents_SceneGraphContext.h"
#include "ui/events/VZEvents_Time.h"
#include "ui/kernel/VZTestHeap.h"

namespace VZTest
{

class CContextFixture : public CHeapFixture
{
protected:
    void SetUp() override
    {
        CHeapFixture::SetUp();
        kernel = new Vuzor::CKernel();
        sceneGraph = new Vuzor::CSceneGraphContext(*kernel);
        logic = new Vuzor::CLogicContext(*kernel);
        animation = new Vuzor::CAnimationTrackContext(*kernel);
        contracts = new Vuzor::CContractContext(*kernel);
        components = new Vuzor::CComponentContext(*kernel);
        listener.handler = &Heard;
        listener.user = this;
    }
    void ReleaseAll() override
    {
        // The host's order: the contexts go first, then the kernel with the
        // presentations that are left.
        delete components;
        delete contracts;
        delete animation;
        delete logic;
        delete sceneGraph;
        delete kernel;
        kernel = nullptr;
    }

    // A presentation whose root is a scene, with the listener on it.
    Vuzor::CPresentation* Presentation(const char* name = "p")
    {
        Vuzor::CPresentation* p = kernel->CreatePresentation(name);
        void* root = p->CreateElement("scene", nullptr);
        p->SetRoot(root);
        Vuzor::CNodeFacade::SetActiveToDefault(*kernel->GetElement(root));
        Vuzor::CTimeFacade::SetActiveToDefault(*kernel->GetElement(root));
        p->GetEventRegistrar()->Register(Vuzor::ID_NONE, Vuzor::CEventRegistrar::GLOBAL_EVENT, &listener, 0);
        labels[root] = std::string(name) + ".root";
        return p;
    }
    // An element of the type, attached below parent (the root when null).
    Vuzor::CElement* Add(Vuzor::CPresentation* p, const char* type, const std::string& label,
                         Vuzor::CElement* parent = nullptr)
    {
        void* id = p->CreateElement(type, nullptr);
        p->Attach(id, parent != nullptr ? parent->GetID() : p->GetRoot());
        labels[id] = label;
        return kernel->GetElement(id);
    }
    // An element outside the scene tree (tracks, result events).
    Vuzor::CElement* Loose(Vuzor::CPresentation* p, const char* type, const std::string& label)
    {
        void* id = p->CreateElement(type, nullptr);
        labels[id] = label;
        return kernel->GetElement(id);
    }
    Vuzor::CElement* Event(Vuzor::CPresentation* p, const char* name, Vuzor::CElement* target,
                           const std::string& label)
    {
        Vuzor::CElement* e = Loose(p, "event", label);
        Vuzor::CEventFacade::SetEventName(*e, name);
        Vuzor::CEventFacade::SetTargetElementID(*e, target != nullptr ? target->GetID() : Vuzor::ID_NONE);
        Vuzor::CEventFacade::SetAutoDelete(*e, false);
        return e;
    }
    // Fires an auto-deleting event at p; processed in the next update.
    Vuzor::CElement* Fire(Vuzor::CPresentation* p, const char* name, Vuzor::CElement* target)
    {
        void* id = kernel->CreateEvent(target != nullptr ? target->GetID() : Vuzor::ID_NONE, name, nullptr,
                                       p->GetID());
        p->FireEvent(id);
        return kernel->GetElement(id);
    }
    void Update(long time)
    {
        const long times[] = {time, -1};
        kernel->Update(times, nullptr);
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(heard);
        return out;
    }
    // What a name hash's element attribute holds on the element alone.
    template <class T> T Value(Vuzor::CElement* e, std::uint32_t key, T absent)
    {
        return e->GetOr(key, absent, Vuzor::GRAPH_NONE);
    }

    static bool Heard(void* const& id, void* self, long)
    {
        auto* f = static_cast<CContextFixture*>(self);
        const Vuzor::CElement& e = *f->kernel->GetElement(id);
        std::string text = Vuzor::CEventFacade::GetEventName(e).c_str();
        if (text == "onUpdate")
        {
            return false;
        }
        void* target = Vuzor::CEventFacade::GetTargetElementID(e);
        const auto label = f->labels.find(target);
        text += "@" + (target == Vuzor::ID_NONE   ? std::string("-")
                       : label != f->labels.end() ? label->second
                                                  : std::string("?"));
        f->heard.push_back(text);
        return false;
    }

    Vuzor::CKernel* kernel = nullptr;
    Vuzor::CSceneGraphContext* sceneGraph = nullptr;
    Vuzor::CLogicContext* logic = nullptr;
    Vuzor::CAnimationTrackContext* animation = nullptr;
    Vuzor::CContractContext* contracts = nullptr;
    Vuzor::CComponentContext* components = nullptr;
    Vuzor::CHandleEventTriggers listener;
    std::map<void*, std::string> labels;
    std::vector<std::string> heard;
};

} // namespace VZTest
