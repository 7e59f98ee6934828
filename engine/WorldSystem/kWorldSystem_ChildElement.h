#pragma once
// A reference to a sub-element: the element and its local transform. The
// default is no element and the identity transform.
#include "engine/Math/kMath_Transform.h"

class kElement;
class kScribe;

class kChildElement
{
public:
    kChildElement() = default;
    kChildElement(kElement* element, const kTransform& localTransform)
        : m_element(element), m_localTransform(localTransform)
    {
    }

    // "Element", a reference (an object id, patched after loading), then
    // "LocalTransform".
    void transcribe(kScribe& scribe);

    bool operator==(const kChildElement& other) const
    {
        return m_element == other.m_element && m_localTransform == other.m_localTransform;
    }
    bool operator!=(const kChildElement& other) const { return !(*this == other); }

    kElement* m_element = nullptr;
    kTransform m_localTransform;
};
