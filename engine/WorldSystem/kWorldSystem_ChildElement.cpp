/*
 * Reads or writes one child reference, the element pointer first and its local transform second.
 */
#include "engine/WorldSystem/kWorldSystem_ChildElement.h"

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/WorldSystem/kWorldSystem_Element.h"

void kChildElement::transcribe(kScribe& scribe)
{
    scribe.transcribe("Element", m_element, false);
    scribe.transcribe("LocalTransform", m_localTransform);
}
