#pragma once
// Moves a handler makes at every element a walk visits, in the forms that
// leave a walk no place of its own to go on from: the tree is
// root{G{P{c0..cN-1}},Q{q0}}, with X{x0..xN-1} and Y outside it, and at the
// visit of each c the handler moves (or destroys) around it.
#include <map>
#include <string>
#include <vector>

#include "ui/kernel/VZKernel_ElementHub.h"

namespace VZTest
{

enum class EWalkMove
{
    AncestorAwayAndBack,    // P below X and back below G
    GrandparentAwayAndBack, // G below X and back below root
    AncestorToEnd,          // G to the end of root's children
    WithBeforeToEnd,        // the sibling before c, then c, to the end of P
    WithBeforeAwayAndBack,  // the two below Y, then back where they stood
    NextToFront,            // the sibling after c before P's first
    OutsiderToFront,        // x (c's number) before P's first
    NextOut,                // the sibling after c below Y
    DestroyBefore,          // the sibling before c destroyed, P away and back
    OutsiderBelowFinished,  // x below the sibling before c (done with)
    AncestorOutUntilQ0,     // P below Y at c0, back below G at q0
};

class CWalkMoves
{
public:
    // make(type-of-role, name): the element; leaves are "leaf", the rest
    // "inner", the root "root".
    template <class Make>
    CWalkMoves(Vuzor::CElementHub& hub, Vuzor::CElementGraph& graph, EWalkMove move, int n, Make make)
        : m_Hub(hub), m_Graph(graph), m_Move(move)
    {
        const auto add = [&](const std::string& name, const char* role, const char* parent)
        {
            Vuzor::CElement* e = make(role);
            m_Named[name] = e;
            m_Names[e->GetID()] = name;
            if (parent != nullptr)
            {
                m_Graph.Attach(e->GetID(), m_Named.at(parent)->GetID());
            }
        };
        add("root", "root", nullptr);
        add("G", "inner", "root");
        add("P", "inner", "G");
        for (int k = 0; k < n; ++k)
        {
            add("c" + std::to_string(k), "leaf", "P");
        }
        add("Q", "inner", "root");
        add("q0", "leaf", "Q");
        add("X", "inner", nullptr);
        add("Y", "inner", nullptr);
        for (int k = 0; k < n; ++k)
        {
            add("x" + std::to_string(k), "leaf", "X");
        }
    }

    Vuzor::CElement& At(const char* name) const { return *m_Named.at(name); }
    // The name of a live element's id; "?" for any other.
    std::string Name(void* id) const
    {
        const auto found = m_Names.find(id);
        return found == m_Names.end() ? "?" : found->second;
    }

    // The visit of e: the case's moves, when e is one they are made at.
    void Visited(Vuzor::CElement& e)
    {
        const std::string name = Name(e.GetID());
        if (m_Move == EWalkMove::AncestorOutUntilQ0 && name == "q0")
        {
            Attach("P", "G");
            return;
        }
        if (name.empty() || name[0] != 'c')
        {
            return;
        }
        const std::string number = name.substr(1);
        // Found by a scan of the list (as a move's removal does), only
        // where a case needs it.
        const bool needsBefore =
            m_Move == EWalkMove::WithBeforeToEnd || m_Move == EWalkMove::WithBeforeAwayAndBack ||
            m_Move == EWalkMove::DestroyBefore || m_Move == EWalkMove::OutsiderBelowFinished;
        Vuzor::CElement* const before = needsBefore ? SiblingBefore(e) : nullptr;
        Vuzor::CElement* const next = e.GetNextSibling();
        Vuzor::CElement* const first = At("P").GetFirstChild();
        switch (m_Move)
        {
        case EWalkMove::AncestorAwayAndBack:
            Attach("P", "X");
            Attach("P", "G");
            break;
        case EWalkMove::GrandparentAwayAndBack:
            Attach("G", "X");
            Attach("G", "root");
            break;
        case EWalkMove::AncestorToEnd:
            Attach("G", "root");
            break;
        case EWalkMove::WithBeforeToEnd:
            if (before != nullptr)
            {
                m_Graph.Attach(before->GetID(), At("P").GetID());
            }
            m_Graph.Attach(e.GetID(), At("P").GetID());
            break;
        case EWalkMove::WithBeforeAwayAndBack:
            if (before != nullptr)
            {
                m_Graph.Attach(before->GetID(), At("Y").GetID());
            }
            m_Graph.Attach(e.GetID(), At("Y").GetID());
            if (before != nullptr)
            {
                Before(*before, next);
            }
            Before(e, next);
            break;
        case EWalkMove::NextToFront:
            if (next != nullptr)
            {
                Before(*next, first);
            }
            break;
        case EWalkMove::OutsiderToFront:
            Before(At(("x" + number).c_str()), first);
            break;
        case EWalkMove::NextOut:
            if (next != nullptr)
            {
                m_Graph.Attach(next->GetID(), At("Y").GetID());
            }
            break;
        case EWalkMove::DestroyBefore:
            if (before != nullptr)
            {
                m_Hub.DestroyElement(before->GetID());
            }
            Attach("P", "X");
            Attach("P", "G");
            break;
        case EWalkMove::OutsiderBelowFinished:
            if (before != nullptr)
            {
                m_Graph.Attach(At(("x" + number).c_str()).GetID(), before->GetID());
            }
            break;
        case EWalkMove::AncestorOutUntilQ0:
            if (number == "0")
            {
                Attach("P", "Y");
            }
            break;
        }
    }

private:
    void Attach(const char* child, const char* parent)
    {
        m_Graph.Attach(At(child).GetID(), At(parent).GetID());
    }
    // Into P before `at` (at its end when at is null).
    void Before(Vuzor::CElement& child, Vuzor::CElement* at)
    {
        if (at == nullptr || at == &child)
        {
            m_Graph.Attach(child.GetID(), At("P").GetID());
            return;
        }
        m_Graph.Attach(child.GetID(), at->GetID(), At("P").GetID());
    }
    static Vuzor::CElement* SiblingBefore(Vuzor::CElement& e)
    {
        Vuzor::CElement* before = nullptr;
        if (e.GetParent() == nullptr)
        {
            return nullptr;
        }
        for (Vuzor::CElement* s = e.GetParent()->GetFirstChild(); s != nullptr && s != &e;
             s = s->GetNextSibling())
        {
            before = s;
        }
        return before;
    }

    Vuzor::CElementHub& m_Hub;
    Vuzor::CElementGraph& m_Graph;
    EWalkMove m_Move;
    std::map<std::string, Vuzor::CElement*> m_Named;
    std::map<void*, std::string> m_Names;
};

} // namespace VZTest
