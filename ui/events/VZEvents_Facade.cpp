/*
 * Gives event attributes their meaning by pairing each read with a fallback for an absent value.
 * Create makes the element through the hub and then uses the setters, so later reads see what they
 * stored. The array getters share ReadRefArray, which turns an absent array into a null pointer
 * and a count of 0. The reads pass GRAPH_NONE, which keeps them to the element itself.
 */
#include "ui/events/VZEvents_Facade.h"

namespace Vuzor
{

// GetEventName returns a reference, so its fallback has to outlive the call; a local empty string
// would not.
const TString CEventFacade::s_EmptyString;

namespace
{

constexpr std::uint32_t Index(int attribute)
{
    return static_cast<std::uint32_t>(attribute);
}

// False, with ids null and count 0, when the event holds no such array.
bool ReadRefArray(const CElement& element, int attribute, void**& ids, unsigned long& count)
{
    std::uint32_t n = 0;
    if (!element.Get(Index(attribute), ids, &n, GRAPH_NONE, CElement::DUMMY_ELEMENTID))
    {
        ids = nullptr;
        count = 0;
        return false;
    }
    count = n;
    return true;
}

unsigned long RefArrayCount(const CElement& element, int attribute, void**& ids)
{
    unsigned long count = 0;
    // The result can be dropped: a failed read has already set ids to null and count to 0.
    ReadRefArray(element, attribute, ids, count);
    return count;
}

} // namespace

CElement* CEventFacade::Create(CElementHub& hub, void* const& targetId, const char* name,
                               const char* className, std::uint32_t presentationId)
{
    CElement* element = hub.CreateElement(TYPE_EVENT, presentationId);
    if (element == nullptr)
    {
        return nullptr;
    }
    SetTargetElementID(*element, targetId);
    SetEventName(*element, name);
    // A null class stores no attribute, whereas a null name still stores an empty string.
    SetEventClass(*element, className);
    return element;
}

CElement* CEventFacade::Create(CElementHub& hub, CAttributeMap& map, std::uint32_t presentationId,
                               std::uint32_t typeHash)
{
    return hub.CreateElement(typeHash, map, presentationId);
}

void CEventFacade::SetEventName(CElement& element, const char* name)
{
    element.Set(Index(ATTRIB_EVENT_NAME_ID), TString(name != nullptr ? name : ""));
}

const TString& CEventFacade::GetEventName(const CElement& element)
{
    return element.String(Index(ATTRIB_EVENT_NAME_ID), s_EmptyString, GRAPH_NONE);
}

void CEventFacade::SetEventClass(CElement& element, const char* className)
{
    if (className != nullptr)
    {
        element.Set(Index(ATTRIB_EVENT_CLASS_ID), TString(className));
    }
}

void CEventFacade::SetAutoDelete(CElement& element, bool autoDelete)
{
    if (autoDelete)
    {
        element.Remove(Index(ATTRIB_EVENT_AUTODELETE_ID), GRAPH_NONE);
    }
    else
    {
        element.Set(Index(ATTRIB_EVENT_AUTODELETE_ID), false);
    }
}

bool CEventFacade::GetAutoDelete(const CElement& element)
{
    // The fallback must stay true: SetAutoDelete expresses true by removing the attribute and
    // stores only false.
    return element.Boolean(Index(ATTRIB_EVENT_AUTODELETE_ID), true, GRAPH_NONE);
}

void CEventFacade::SetTargetElementID(CElement& element, void* const& targetId)
{
    element.Set(Index(ATTRIB_EVENT_TARGETID_ID), targetId);
}

void* CEventFacade::GetTargetElementID(const CElement& element)
{
    return element.ElementRef(Index(ATTRIB_EVENT_TARGETID_ID), ID_NONE, GRAPH_NONE);
}

bool CEventFacade::GetTargetElementList(const CElement& element, void**& ids, unsigned long* count)
{
    unsigned long n = 0;
    // Read into a local because count may be null when the caller wants only the ids.
    const bool found = ReadRefArray(element, ATTRIB_EVENT_TARGETIDLIST_ID, ids, n);
    if (count != nullptr)
    {
        *count = n;
    }
    return found;
}

void* CEventFacade::GetActiveElementID(const CElement& element)
{
    // For a logic rule this is the gate that CLogicContext checks before firing; ID_NONE means
    // there is no gate.
    return element.ElementRef(Index(ATTRIB_EVENT_ACTIVEELEMENTID_ID), ID_NONE, GRAPH_NONE);
}

void CEventFacade::SetGlobal(CElement& element, bool global)
{
    element.Set(Index(ATTRIB_EVENT_GLOBAL_ID), global);
}

bool CEventFacade::IsGlobal(const CElement& element)
{
    return element.Boolean(Index(ATTRIB_EVENT_GLOBAL_ID), false, GRAPH_NONE);
}

unsigned long CEventFacade::GetReferencedEvents(const CElement& element, void**& ids)
{
    // Subtypes of eventref pass this test. For other elements ids is cleared, so the caller is not
    // left with an old pointer.
    if (!IsEventRef(element))
    {
        ids = nullptr;
        return 0;
    }
    return RefArrayCount(element, ATTRIB_EVENTREF_REFERENCEEVENTARRAY_ID, ids);
}

unsigned long CLogicFacade::GetResultList(const CElement& element, void**& ids)
{
    if (!IsLogic(element))
    {
        ids = nullptr;
        return 0;
    }
    // Copy the ids before creating or changing elements, as CLogicContext::Fire does, since the
    // array may move.
    return RefArrayCount(element, ATTRIB_LOGICEVENT_RESULTSLIST_ID, ids);
}

} // namespace Vuzor
