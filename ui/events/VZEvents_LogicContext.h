#pragma once
// Runs the logic rules of presentations. A rule is a logicevent element:
// when an event of its name and its two parameters reaches its target (or
// any target, for a rule without one) and its gate element (if any) is
// active, it fires its result events. Rules are filed in their
// presentation's own registrar as they are created and removed as they are
// destroyed. In pass 0 of every processing cycle each event is matched
// against the rules of the presentation being processed; a match fires an
// event reference listing the rule's results, which, fired during pass 0,
// joins the same cycle: its results pass through the rules in turn (rules
// chain) and then reach the listeners.
//
// A rule is filed with the presentation it belongs to, whichever has the
// focus when it is created or destroyed. Rules whose element is gone and
// gates that name no element are skipped; a gate that is gone keeps its rule
// from firing.
#include <cstdint>

#include "ui/events/VZEvents_Context.h"

namespace Vuzor
{

inline constexpr std::uint32_t VZ_LOGIC_CONTEXT_ID = CHash::Hash("LogicContext");

class CLogicContext;

class CLogicContextData : public CContextData<VZ_LOGIC_CONTEXT_ID>
{
public:
    static constexpr const char* TYPE_NAME = "CLogicContextData";
    static constexpr std::size_t MATCH_ENTRIES = 1024;

    CLogicContextData() { matches.reserve(MATCH_ENTRIES); }

    CEventRegistrar rules;
    CEventRegistrar::TListenerList matches;
};

// The context's link to the kernel and to the processors.
class CEventTraverserBridge
{
public:
    static constexpr std::int32_t ITERATE_PRIORITY = 0x3FFFFFFF;

    CEventTraverserBridge(CKernel& k, CLogicContext& c)
        : kernel(k), context(c), iterateTrigger{&Static_Iterate, this, ITERATE_PRIORITY}
    {
    }
    static void Static_PresentationEvent(CKernel::ENotifyType type, CPresentation* presentation, void* user);
    static bool Static_Iterate(void* const& eventId, void* user);

    CKernel& kernel;
    CLogicContext& context;
    CEventProcessorTriggers iterateTrigger;
};

class CLogicContext
{
public:
    // References inside references are followed this deep, and for at most
    // this many listed ids per event: a reference that lists itself, or
    // references that list each other many times over, must end.
    static constexpr int MAX_REFERENCE_DEPTH = 16;
    static constexpr long REFERENCE_BUDGET = 4096;

    explicit CLogicContext(CKernel& kernel);
    ~CLogicContext();
    CLogicContext(const CLogicContext&) = delete;
    CLogicContext& operator=(const CLogicContext&) = delete;

    static void Static_CreateLogicEvent(CElement& element, void* user);
    static void Static_DestroyLogicEvent(CElement& element, void* user);
    void CreateLogicEvent(CElement& element);
    void DestroyLogicEvent(CElement& element);

    // Matches one event (or the events of a reference) against the rules of
    // the focused presentation.
    void Trigger(void* const& eventId)
    {
        m_lReferenceBudget = REFERENCE_BUDGET;
        Trigger(eventId, 0);
    }

    void OnPresentationEvent(CKernel::ENotifyType type, CPresentation* presentation);
    CPresentation* GetFocusedPresentation() const { return m_Focus.presentation; }

private:
    void Trigger(void* const& eventId, int depth);
    bool Matches(const CElement& rule, const CElement& event) const;
    bool GateOpen(const CElement& rule) const;
    void Fire(const CElement& rule, void* const& target, const TString& name);
    // The rules of the presentation an element belongs to, or else of the
    // focused one.
    CLogicContextData* RulesFor(const CElement& element) const;
    // Files (or unfiles) a rule with its presentation.
    void File(const CElement& element, bool add);

    CKernel& m_Kernel;
    CVariantHeap& m_VariantHeap;
    CAttributeMap* m_pEventRefTemplate = nullptr;
    CElementCreationTriggers* m_pCreationTriggers = nullptr;
    CEventTraverserBridge* m_pBridge = nullptr;
    SContextFocus<CLogicContextData> m_Focus;
    long m_lReferenceBudget = REFERENCE_BUDGET;
    // The references being expanded, outermost first.
    void* m_ReferencePath[MAX_REFERENCE_DEPTH] = {};
};

} // namespace Vuzor
