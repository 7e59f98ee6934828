#pragma once
// The callbacks that UI presentations fire at the game: an event with a name
// and named properties, and the interface of whatever receives them.
// kUiFaceEvent is the event a presentation of the GUI system raises; the
// receivers see it only through kUiFaceEventABC.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kUiFaceEventABC
{
public:
    virtual ~kUiFaceEventABC() = default;
    virtual kString getEventName() const = 0;
    // Each leaves value unchanged when the event has no such property (or
    // one of another type).
    virtual void getProperty(const kToken& name, kString& value) const = 0;
    virtual void getProperty(const kToken& name, bool& value) const = 0;
    virtual void getProperty(const kToken& name, long& value) const = 0;
    virtual void getProperty(const kToken& name, float& value) const = 0;
};

class kUiFaceEventCallback
{
public:
    virtual ~kUiFaceEventCallback() = default;
    virtual void onEvent(const kUiFaceEventABC& event) = 0;
};

// One typed value of a presentation: a property of an element or of an
// event. It is read back only as the type it was made with.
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

class kUiFaceEvent : public kUiFaceEventABC
{
public:
    explicit kUiFaceEvent(const kString& name) : m_name(name) {}
    kUiFaceEvent& set(const kToken& name, const kUiFaceValue& value);

    kString getEventName() const override { return m_name; }
    void getProperty(const kToken& name, kString& value) const override { read(name, value); }
    void getProperty(const kToken& name, bool& value) const override { read(name, value); }
    void getProperty(const kToken& name, long& value) const override { read(name, value); }
    void getProperty(const kToken& name, float& value) const override { read(name, value); }

private:
    const kUiFaceValue* find(const kToken& name) const;
    template <class T> void read(const kToken& name, T& value) const
    {
        if (const kUiFaceValue* v = find(name))
            v->read(value);
    }

    struct tProperty
    {
        kToken name;
        kUiFaceValue value;
    };
    kString m_name;
    ktArray<tProperty> m_properties;
};
