/*
 * Implements a typed value on top of a shared variant cell, and the plain data of a state. Reads
 * check the kind held before touching the cell and fall back to a default, while writes build a
 * fresh cell and swap it in. Comparison decides whether assignment needs to share the other side's
 * cell. The state side only stores what it is given and reports whether the copying worked.
 */
#include "game/GuiSystem/aGuiSystem_WorldVar.h"

#include <cstring>

namespace
{
bool sameBits(const kVectorF4& a, const kVectorF4& b)
{
    const float x[4] = {a.x, a.y, a.z, a.w};
    const float y[4] = {b.x, b.y, b.z, b.w};
    return std::memcmp(x, y, sizeof x) == 0;
}
} // namespace

aUiFaceWorldVar& aUiFaceWorldVar::operator=(const aUiFaceWorldVar& other)
{
    if (*this != other)
        m_cell = other.m_cell;
    return *this;
}

bool aUiFaceWorldVar::operator!=(const aUiFaceWorldVar& other) const
{
    // The order matters: identical cells are settled first, then emptiness, then kind, so the
    // typed reads below only run on two filled cells of one kind.
    if (this == &other || m_cell.getImpl() == other.m_cell.getImpl())
        return false;
    if (m_cell.isEmpty() || other.m_cell.isEmpty())
        return true;
    if (m_cell.getType() != other.m_cell.getType())
        return true;
    switch (getType())
    {
    case tType::BOOL:
        return getBool() != other.getBool();
    case tType::SINT:
        return getSint() != other.getSint();
    case tType::STRING:
        return m_cell.get<kString>() != other.m_cell.get<kString>();
    case tType::REAL:
        return !sameBits(m_cell.get<kVectorF4>(), other.m_cell.get<kVectorF4>());
    default:
        return true;
    }
}

aUiFaceWorldVar::tType::tEnum aUiFaceWorldVar::getType() const
{
    switch (m_cell.getType())
    {
    case tCell::tagOf<bool>():
        return tType::BOOL;
    case tCell::tagOf<std::int32_t>():
        return tType::SINT;
    case tCell::tagOf<kVectorF4>():
        return tType::REAL;
    case tCell::tagOf<kString>():
        return tType::STRING;
    default:
        return tType::NONE;
    }
}

// Setting the kind already held still resets the value to its default.
void aUiFaceWorldVar::setType(std::int32_t type)
{
    switch (type)
    {
    case tType::BOOL:
        m_cell = tCell(false);
        break;
    case tType::SINT:
        m_cell = tCell(std::int32_t(0));
        break;
    case tType::REAL:
        m_cell = tCell(kVectorF4());
        break;
    case tType::STRING:
        m_cell = tCell(kString());
        break;
    default:
        m_cell.Release();
        break;
    }
}

void aUiFaceWorldVar::setBool(bool value)
{
    m_cell = tCell(value);
}

void aUiFaceWorldVar::setSint(std::int32_t value)
{
    m_cell = tCell(value);
}

void aUiFaceWorldVar::setString(const kString& value)
{
    m_cell = tCell(value);
}

// Copies the four components, changes one and stores the result; component must be 0 to 3. On an
// integer variable holding 7, setRealMin(2) yields the real (0, 2, 0, 0).
void aUiFaceWorldVar::setRealComponent(std::int32_t component, float value)
{
    kVectorF4 real = getRealRange();
    float* parts[4] = {&real.x, &real.y, &real.z, &real.w};
    *parts[component] = value;
    m_cell = tCell(real);
}

// The value is not clamped to the stored range: with a maximum of 3, setReal(5) holds 5.
void aUiFaceWorldVar::setReal(float value)
{
    setRealComponent(0, value);
}
void aUiFaceWorldVar::setRealMin(float value)
{
    setRealComponent(1, value);
}
void aUiFaceWorldVar::setRealMax(float value)
{
    setRealComponent(2, value);
}
void aUiFaceWorldVar::setRealIncrement(float value)
{
    setRealComponent(3, value);
}

bool aUiFaceWorldVar::getBool() const
{
    return getType() == tType::BOOL && m_cell.get<bool>();
}

// Kinds are not converted: an integer 5 read through getReal gives 0.
std::int32_t aUiFaceWorldVar::getSint() const
{
    return getType() == tType::SINT ? m_cell.get<std::int32_t>() : 0;
}

float aUiFaceWorldVar::getReal() const
{
    return getRealRange().x;
}

kVectorF4 aUiFaceWorldVar::getRealRange() const
{
    return getType() == tType::REAL ? m_cell.get<kVectorF4>() : kVectorF4();
}

kString aUiFaceWorldVar::getString() const
{
    return getType() == tType::STRING ? m_cell.get<kString>() : kString();
}

// Target and duration are stored even without a timer, so readers check hasTimer first.
void aUiFaceWorldState::setTransition(bool hasTimer, const kToken& target, float duration)
{
    m_hasTimer = hasTimer;
    m_transitionTarget = target;
    m_timerDuration = duration;
}

bool aUiFaceWorldState::tAnimated::set(const ktArray<kInstanceHandle>& list, const kString& name, bool loop)
{
    animation = kToken(name);
    loops = loop;
    // The list is cleared before the copy, so the argument must not be this object's own array.
    // Comparing counts afterwards is how a short copy is noticed.
    instances.clear();
    instances = list;
    return instances.getCount() == list.getCount();
}

bool aUiFaceWorldState::setChainInstances(const ktArray<tChainPair>& pairs)
{
    m_chain = pairs;
    return m_chain.getCount() == pairs.getCount();
}

// Appends without looking for duplicates, so events sharing a name are kept in the order added.
// Later setters on the caller's variable do not alter the stored value.
bool aUiFaceWorldState::addEvent(const kToken& name, std::int32_t action, const kToken& target,
                                 const aUiFaceWorldVar& value)
{
    TEventData event;
    event.name = name;
    event.action = action;
    event.target = target;
    event.value = value;
    return m_events.add(event);
}
