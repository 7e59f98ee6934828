#include "framework/GameObjectSystem/kGameObjectSystem_Minaret.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/GameObjectSystem/kGameObjectSystem_ReferenceManager.h"
#include "framework/ScriptSystem/kScriptSystem.h"
#include "platform/Log/plLog_Channel.h"

void kEventScriptCallback::call(kGameObject& listener, const kMessageVariantArray& args)
{
    listener.processMessage(m_message, args);
}

kiEventCallback* kEventScriptCallback::clone() const
{
    return new (getHeap()) kEventScriptCallback(m_message);
}

void kEventFuncCallback::call(kGameObject&, const kMessageVariantArray& args)
{
    if (m_function.verifySignature(args))
        m_function.call(args);
}

kiEventCallback* kEventFuncCallback::clone() const
{
    auto* copy = new (getHeap()) kEventFuncCallback(m_function);
    if (copy && copy->m_function.isEmpty())
    {
        delete copy;
        return nullptr;
    }
    return copy;
}

namespace
{
// The broadcasts delivering on this thread, of every broadcaster.
thread_local std::int32_t t_deliveries = 0;

// Whether two filter values are the same value: equal, or floats (alone or
// in a vector) of the same bits. A NaN equals nothing, itself included, yet
// a subscription made again with it is the same subscription.
bool sameFilterValue(const kMessageVariant& a, const kMessageVariant& b)
{
    if (a == b)
        return true;
    const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    if (a.getType() != b.getType())
        return false;
    if (a.getType() == kMessageVariant::tagOf<float>())
        return bits(a.get<float>()) == bits(b.get<float>());
    if (a.getType() == kMessageVariant::tagOf<kVectorF3>())
    {
        const kVectorF3& u = a.get<kVectorF3>();
        const kVectorF3& v = b.get<kVectorF3>();
        return bits(u.x) == bits(v.x) && bits(u.y) == bits(v.y) && bits(u.z) == bits(v.z);
    }
    return false;
}
} // namespace

kMinaret::~kMinaret()
{
    bool lost = false;
    while (m_listeners.getCount())
    {
        tListener& listener = m_listeners.head();
        if (kGameObject* object = m_manager->getGameObject(listener.listenerId))
            m_manager->deregisterReference(*object, *this);
        else
            lost = true;
        delete listener.callback;
        m_listeners.delHead();
    }
    // A listener the id map does not hold (the object itself, refused by
    // its archetype before it was registered) keeps this minaret listed as
    // its holder under an address the heap will give out again.
    if (lost && m_manager->getReferenceManager())
        m_manager->getReferenceManager()->removeHolder(*this);
}

bool kMinaret::registerEventCallback(kiEventCallback& callback, kGameObject& listener, const kToken& event,
                                     const kMessageVariantArray& filter, bool persistent)
{
    tListener subscription;
    subscription.filter = filter;
    if (subscription.filter.getCount() != filter.getCount())
        return false;
    for (const kMessageVariant& value : filter)
        if (!subscription.filterObjects.add(value.getType() == kMessageVariant::tagOf<kGameObject*>()
                                                ? kGameObjectHandle(value.get<kGameObject*>())
                                                : kGameObjectHandle()))
            return false;
    subscription.listenerId = listener.getID();
    subscription.event = event;
    subscription.persistent = persistent;
    subscription.script = callback.getScriptMessage() != nullptr;
    // The limit first: a script at its limit is refused before any search.
    if (subscription.script &&
        getScriptSubscriptionCount(subscription.listenerId) >= SCRIPT_SUBSCRIPTION_LIMIT)
    {
        if (!m_limitSaid)
            pl::logLine(pl::LogLevel::Warning, "GameObjectSystem",
                        "The script of %s holds %d subscriptions to one object's events already: no more are "
                        "made for it there\n",
                        listener.getName().str(), SCRIPT_SUBSCRIPTION_LIMIT);
        m_limitSaid = true;
        return false;
    }
    if (t_deliveries > 0 && subscription.script)
    {
        // The search is the script's work: each stored subscription looked
        // at is a step of its budget, and so is each filter value compared
        // (a filter of many values, the same but for its last, would
        // otherwise buy as many comparisons a step).
        std::int64_t spent = 0;
        bool found = false;
        for (const tListener& stored : m_listeners)
        {
            ++spent;
            if (sameSubscription(stored, subscription, callback, spent))
            {
                found = true;
                break;
            }
        }
        // Past the whole budget it is all the same: the script stops.
        kScriptSystem::spendSteps(
            static_cast<SQInteger>(std::min<std::int64_t>(spent, kScriptSystem::RUNAWAY_STEPS + 1)));
        if (found)
            return true; // already there: it is served as it would be
    }
    subscription.callback = callback.clone();
    if (!subscription.callback)
        return false;
    if (subscription.script && !countScriptSubscription(subscription.listenerId))
    {
        delete subscription.callback;
        return false;
    }
    if (!m_listeners.pushHead(subscription) || !m_manager->registerReference(listener, *this))
    {
        if (m_listeners.getCount() && m_listeners.head().callback == subscription.callback)
            m_listeners.delHead();
        if (subscription.script)
            uncountScriptSubscription(subscription.listenerId);
        delete subscription.callback;
        return false;
    }
    return true;
}

bool kMinaret::countScriptSubscription(std::int32_t listenerId)
{
    auto* entry = m_scriptSubscriptions.insert(listenerId, 0);
    if (!entry)
        return false;
    ++entry->data();
    return true;
}

void kMinaret::uncountScriptSubscription(std::int32_t listenerId)
{
    auto* entry = m_scriptSubscriptions.find(listenerId);
    if (entry == m_scriptSubscriptions.end())
        return;
    if (--entry->data() <= 0)
        m_scriptSubscriptions.remove(entry);
}

bool kMinaret::filterAccepts(const tListener& listener, const kMessageVariantArray& args)
{
    constexpr std::int32_t OBJECT = kMessageVariant::tagOf<kGameObject*>();
    for (std::int32_t i = 0; i < listener.filter.getCount() && i + 1 < args.getCount(); ++i)
    {
        const kMessageVariant& wanted = listener.filter[i];
        const kMessageVariant& given = args[i + 1];
        if (wanted.getType() == OBJECT && given.getType() == OBJECT)
        {
            if (!(listener.filterObjects[i] == kGameObjectHandle(given.get<kGameObject*>())))
                return false;
        }
        else if (wanted != given)
            return false;
    }
    return true;
}

bool kMinaret::sameSubscription(const tListener& stored, const tListener& subscription,
                                const kiEventCallback& callback, std::int64_t& compared)
{
    // The plain fields first: most stored subscriptions differ in one.
    if (!stored.script || stored.listenerId != subscription.listenerId ||
        stored.event != subscription.event || stored.persistent != subscription.persistent ||
        stored.filter.getCount() != subscription.filter.getCount())
        return false;
    const kToken* message = stored.callback ? stored.callback->getScriptMessage() : nullptr;
    if (!message || !(*message == *callback.getScriptMessage()))
        return false;
    for (std::int32_t i = 0; i < stored.filter.getCount(); ++i)
    {
        ++compared;
        if (!sameFilterValue(stored.filter[i], subscription.filter[i]) ||
            !(stored.filterObjects[i] == subscription.filterObjects[i]))
            return false;
    }
    return true;
}

void kMinaret::broadcast(const kToken& event, const kMessageVariantArray& args)
{
    // The walk is in place and needs no memory, so no subscription is ever
    // left out for want of it. A subscription made during a delivery goes
    // in at the head, behind every walk under way, and waits for the next
    // broadcast; one removed during a delivery moves each walk that was to
    // visit it next on to the node after it (unlink). Broadcasts nest: the
    // walks are stacked.
    tWalk walk;
    walk.next = m_listeners.begin();
    walk.outer = m_walks;
    m_walks = &walk;
    ++t_deliveries;
    while (walk.next != m_listeners.end())
    {
        const auto it = walk.next;
        ++walk.next;
        if (it->event != event || !filterAccepts(*it, args))
            continue;
        const std::int32_t id = it->listenerId;
        if (it->persistent)
        {
            if (kGameObject* object = m_manager->getGameObject(id))
                it->callback->call(*object, args);
            continue;
        }
        // A one-shot subscription leaves just before it is served rather
        // than after, so that a delivery that broadcasts the same event
        // again does not serve it a second time (and one that always does
        // so ends); its callback goes after.
        kiEventCallback* callback = it->callback;
        it->callback = nullptr;
        removeListener(it);
        if (kGameObject* object = m_manager->getGameObject(id))
            callback->call(*object, args);
        delete callback;
    }
    --t_deliveries;
    m_walks = walk.outer;
}

ktLinkedList<kMinaret::tListener>::kIterator kMinaret::unlink(ktLinkedList<tListener>::kIterator it)
{
    for (tWalk* walk = m_walks; walk; walk = walk->outer)
        if (walk->next == it)
            ++walk->next;
    if (it->script)
        uncountScriptSubscription(it->listenerId);
    delete it->callback;
    return m_listeners.remove(it);
}

ktLinkedList<kMinaret::tListener>::kIterator kMinaret::removeListener(ktLinkedList<tListener>::kIterator it)
{
    const std::int32_t id = it->listenerId;
    auto before = unlink(it);
    // The reference manager lists this broadcaster once per listener, however
    // many subscriptions that listener has here: give it back only with the
    // last one, or the others would outlive their listener unnoticed.
    for (const tListener& other : m_listeners)
        if (other.listenerId == id)
            return before;
    if (kGameObject* object = m_manager->getGameObject(id))
        m_manager->deregisterReference(*object, *this);
    return before;
}

void kMinaret::detachReference(kGameObject& object)
{
    const std::int32_t id = object.getID();
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it)
        if (it->listenerId == id)
            it = unlink(it);
}
