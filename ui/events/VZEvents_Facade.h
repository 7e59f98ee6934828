#pragma once
// Events are elements: an element of type "event" or of one of its subtypes
// ("eventref", "animateevent", "logicevent"), known by its id. The facade
// creates and destroys them and reads and writes the attributes that give
// them their meaning, so that the registrar, the processor, the dispatcher
// and the contexts never deal in attribute indices. Every read looks at the
// event alone: an event never inherits a value from a parent.
#include <cstdint>

#include "ui/kernel/VZKernel_ElementHub.h"

namespace Vuzor
{

class CEventFacade
{
public:
    static const TString s_EmptyString;

    static bool IsEvent(const CElement& element) { return element.GetTypeInfo()->IsKindOf(TYPEID_EVENT); }
    static bool IsEventRef(const CElement& element)
    {
        return element.GetTypeInfo()->IsKindOf(TYPEID_EVENTREF);
    }

    // A new event: the hub's creation triggers run before the target, name
    // and class are set. Null when the hub cannot make the element.
    static CElement* Create(CElementHub& hub, void* const& targetId, const char* name, const char* className,
                            std::uint32_t presentationId);
    static CElement* Create(CElementHub& hub, CAttributeMap& map, std::uint32_t presentationId,
                            std::uint32_t typeHash);
    static void Destroy(CElementHub& hub, void* const& eventId) { hub.DestroyElement(eventId); }

    // A null name stores the empty string; a null class changes nothing.
    static void SetEventName(CElement& element, const char* name);
    static const TString& GetEventName(const CElement& element);
    static void SetEventClass(CElement& element, const char* className);

    // Absence means auto-delete, so true removes the attribute.
    static void SetAutoDelete(CElement& element, bool autoDelete);
    static bool GetAutoDelete(const CElement& element);

    static void SetTargetElementID(CElement& element, void* const& targetId);
    static void* GetTargetElementID(const CElement& element);
    static bool GetTargetElementList(const CElement& element, void**& ids, unsigned long* count);
    static void* GetActiveElementID(const CElement& element);

    static void SetGlobal(CElement& element, bool global);
    static bool IsGlobal(const CElement& element);

    // The "referenceeventarray" of an event reference; 0 (ids null) when
    // absent.
    static unsigned long GetReferencedEvents(const CElement& element, void**& ids);
};

class CLogicFacade
{
public:
    // The element's own type, not its kind: a subtype would not qualify.
    static bool IsLogic(const CElement& element)
    {
        return element.GetTypeInfo()->typeID == TYPEID_LOGICEVENT;
    }
    static unsigned long GetResultList(const CElement& element, void**& ids);
};

} // namespace Vuzor
