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
// event.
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

    static kUiFaceValue ofBool(bool v)
    {
        kUiFaceValue value;
        value.type = BOOL;
        value.b = v;
        return value;
    }
    static kUiFaceValue ofLong(long v)
    {
        kUiFaceValue value;
        value.type = LONG;
        value.l = v;
        return value;
    }
    static kUiFaceValue ofFloat(float v)
    {
        kUiFaceValue value;
        value.type = FLOAT;
        value.f = v;
        return value;
    }
    static kUiFaceValue ofString(const kString& v)
    {
        kUiFaceValue value;
        value.type = STRING;
        value.s = v;
        return value;
    }
};

class kUiFaceEvent : public kUiFaceEventABC
{
public:
    explicit kUiFaceEvent(const kString& name) : m_name(name) {}
    kUiFaceEvent& set(const kToken& name, const kUiFaceValue& value);

    kString getEventName() const override { return m_name; }
    void getProperty(const kToken& name, kString& value) const override;
    void getProperty(const kToken& name, bool& value) const override;
    void getProperty(const kToken& name, long& value) const override;
    void getProperty(const kToken& name, float& value) const override;

private:
    const kUiFaceValue* find(const kToken& name, kUiFaceValue::eType type) const;

    struct tProperty
    {
        kToken name;
        kUiFaceValue value;
    };
    kString m_name;
    ktArray<tProperty> m_properties;
};
