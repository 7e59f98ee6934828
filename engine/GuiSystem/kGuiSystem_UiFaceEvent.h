#pragma once
// The events that UI presentations fire at the game: an event with a name
// and named properties, and the interface of whatever receives them.
// kUiFaceEvent is the event the UI face hands to a callback, read from the
// runtime's event element; kUiFaceEventValues is an event made of values,
// for callers (and tests) that raise an event without a presentation.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

namespace Vuzor
{
class CElement;
}

class kUiFaceEventABC
{
public:
    virtual ~kUiFaceEventABC() = default;
    virtual kString getEventName() const = 0;
    // Each answers false, value unchanged, when the event has no such
    // property (or one of another type).
    virtual bool getProperty(const kToken& name, bool& value) const = 0;
    virtual bool getProperty(const kToken& name, long& value) const = 0;
    virtual bool getProperty(const kToken& name, float& value) const = 0;
    virtual bool getProperty(const kToken& name, kString& value) const = 0;
};

class kUiFaceEventCallback
{
public:
    virtual ~kUiFaceEventCallback() = default;
    virtual void onEvent(const kUiFaceEventABC& event) = 0;
};

// Reads an event element of the UI runtime; properties are the element's
// own attributes (not its parents').
class kUiFaceEventImpl
{
public:
    explicit kUiFaceEventImpl(Vuzor::CElement* element) : m_pElement(element) {}
    kString getEventName() const;
    bool getProperty(const kToken& name, bool& value) const { return getElementProperty(name, value); }
    bool getProperty(const kToken& name, long& value) const;
    bool getProperty(const kToken& name, float& value) const { return getElementProperty(name, value); }
    bool getProperty(const kToken& name, kString& value) const;

private:
    template <class T> bool getElementProperty(const kToken& name, T& value) const;
    Vuzor::CElement* m_pElement;
};

class kUiFaceEvent : public kUiFaceEventABC
{
public:
    explicit kUiFaceEvent(kUiFaceEventImpl* impl) : m_pImpl(impl) {}
    kString getEventName() const override { return m_pImpl->getEventName(); }
    bool getProperty(const kToken& n, bool& v) const override { return m_pImpl->getProperty(n, v); }
    bool getProperty(const kToken& n, long& v) const override { return m_pImpl->getProperty(n, v); }
    bool getProperty(const kToken& n, float& v) const override { return m_pImpl->getProperty(n, v); }
    bool getProperty(const kToken& n, kString& v) const override { return m_pImpl->getProperty(n, v); }

private:
    kUiFaceEventImpl* m_pImpl;
};

// One typed value: read back only as the type it was made with.
struct kUiFaceValue
{
    enum eType : std::int32_t
    {
        NONE,
        BOOL,
        LONG,
        FLOAT,
        STRING
    };
    eType type = NONE;
    bool b = false;
    long l = 0;
    float f = 0.0f;
    kString s;

    // Which type tag and field hold a T.
    template <class T> struct tSlot;

    template <class T> static kUiFaceValue of(const T& v)
    {
        kUiFaceValue value;
        value.type = tSlot<T>::TYPE;
        value.*tSlot<T>::FIELD = v;
        return value;
    }
    // False, out unchanged, when the value is of another type.
    template <class T> bool read(T& out) const
    {
        if (type != tSlot<T>::TYPE)
            return false;
        out = this->*tSlot<T>::FIELD;
        return true;
    }
};
template <> struct kUiFaceValue::tSlot<bool>
{
    static constexpr eType TYPE = BOOL;
    static constexpr bool kUiFaceValue::*FIELD = &kUiFaceValue::b;
};
template <> struct kUiFaceValue::tSlot<long>
{
    static constexpr eType TYPE = LONG;
    static constexpr long kUiFaceValue::*FIELD = &kUiFaceValue::l;
};
template <> struct kUiFaceValue::tSlot<float>
{
    static constexpr eType TYPE = FLOAT;
    static constexpr float kUiFaceValue::*FIELD = &kUiFaceValue::f;
};
template <> struct kUiFaceValue::tSlot<kString>
{
    static constexpr eType TYPE = STRING;
    static constexpr kString kUiFaceValue::*FIELD = &kUiFaceValue::s;
};

class kUiFaceEventValues : public kUiFaceEventABC
{
public:
    explicit kUiFaceEventValues(const kString& name) : m_name(name) {}
    kUiFaceEventValues& set(const kToken& name, const kUiFaceValue& value);

    kString getEventName() const override { return m_name; }
    bool getProperty(const kToken& n, bool& v) const override { return read(n, v); }
    bool getProperty(const kToken& n, long& v) const override { return read(n, v); }
    bool getProperty(const kToken& n, float& v) const override { return read(n, v); }
    bool getProperty(const kToken& n, kString& v) const override { return read(n, v); }

private:
    const kUiFaceValue* find(const kToken& name) const;
    template <class T> bool read(const kToken& name, T& value) const
    {
        const kUiFaceValue* v = find(name);
        return v && v->read(value);
    }

    struct tProperty
    {
        kToken name;
        kUiFaceValue value;
    };
    kString m_name;
    ktArray<tProperty> m_properties;
};
