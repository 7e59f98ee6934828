#pragma once
// The event broadcaster of one game object. Other objects subscribe to its
// named events, optionally filtered on the arguments, once (removed after
// the first delivery) or for good; the newest subscription is served first.
// A subscription holds its listener by id and registers the broadcaster as
// a holder of a reference to it, so it goes away with the listener. A filter
// value that names an object matches that object only, by its handle: never
// another object made later at the address of a destroyed one.
// A delivery may run scripts that subscribe, broadcast again or deliver a
// one-shot subscription first: each broadcast serves the subscriptions that
// matched when it began and that are still there when their turn comes, not
// one made during it; a one-shot subscription is removed just before its
// delivery, not after it, so a nested broadcast of the same event does not
// serve it again.
// A subscription made while any broadcast is delivering, identical to one
// that is already there (the same listener, event, filter, persistence and
// script message), is not stored again: a script that subscribes once more
// inside its own delivery would otherwise double its subscriptions with
// every broadcast, and each would be served. Subscriptions made outside
// deliveries are all stored, as asked; function callbacks cannot be
// compared and are always stored.
// A listener's script may hold SCRIPT_SUBSCRIPTION_LIMIT subscriptions on
// one broadcaster; one more is refused before anything is searched, and
// native subscriptions neither count nor are refused. The search for an
// identical subscription during a delivery is paid from the script's
// budget (one step a stored subscription looked at and one a filter value
// compared), so no script makes a broadcast's work grow faster than the
// budget it spends.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_Variant.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_LinkedList.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectHandle.h"
#include "framework/GameObjectSystem/kGameObjectSystem_ReferenceManager.h"
#include "framework/MessageSystem/kMessageSystem_MessageFunc.h"

class kGameObject;
class kGameObjectManager;

// What a subscription does on delivery.
class kiEventCallback : public kPooledObject
{
public:
    virtual ~kiEventCallback() = default;
    virtual void call(kGameObject& listener, const kMessageVariantArray& args) = 0;
    // A copy on the heap of this one; null when that heap is exhausted.
    virtual kiEventCallback* clone() const = 0;
    // The message a script callback sends on delivery; null for the others.
    virtual const kToken* getScriptMessage() const { return nullptr; }
};

// Forwards the event to the listener as the named message (its script
// function and message handlers of that name).
class kEventScriptCallback final : public kiEventCallback
{
public:
    explicit kEventScriptCallback(const kToken& message) : m_message(message) {}
    void call(kGameObject& listener, const kMessageVariantArray& args) override;
    kiEventCallback* clone() const override;
    const kToken* getScriptMessage() const override { return &m_message; }

private:
    kToken m_message;
};

// Runs a message function when its signature accepts the event's arguments.
class kEventFuncCallback final : public kiEventCallback
{
public:
    explicit kEventFuncCallback(const ktMessageFunc& function) : m_function(function) {}
    void call(kGameObject& listener, const kMessageVariantArray& args) override;
    kiEventCallback* clone() const override;

private:
    ktMessageFunc m_function;
};

class kMinaret : public kiGameObjectReferent, public kPooledObject
{
public:
    struct tListener
    {
        kMessageVariantArray filter;
        // One per filter value: the object of a value that names one.
        ktArray<kGameObjectHandle> filterObjects;
        std::int32_t listenerId = -1;
        kiEventCallback* callback = nullptr;
        kToken event;
        bool persistent = false;
        // Made for a script (counted towards its listener's limit).
        bool script = false;
    };

    // A broadcast walks the list in place while its callbacks subscribe and
    // unsubscribe: new subscriptions go in at the head, behind every walk,
    // and a removal moves any walk standing on it on to the next (unlink).
    explicit kMinaret(kGameObjectManager& manager) : m_manager(&manager)
    {
        m_listeners.allowChangeDuringWalk();
    }
    virtual ~kMinaret();
    kMinaret(const kMinaret&) = delete;
    kMinaret& operator=(const kMinaret&) = delete;

    // Stores a subscription with copies of filter and callback at the head
    // (during a delivery, a script subscription the same as a stored one is
    // not stored again, and the answer is true); false when they cannot be
    // stored, or when a script subscription would give its listener more
    // than SCRIPT_SUBSCRIPTION_LIMIT script subscriptions here.
    bool registerEventCallback(kiEventCallback& callback, kGameObject& listener, const kToken& event,
                               const kMessageVariantArray& filter, bool persistent);
    // Delivers event to the matching subscriptions. Filter value i is
    // compared with argument i + 1 (argument 0 is the broadcaster); filter
    // values past the last argument do not reject.
    void broadcast(const kToken& event, const kMessageVariantArray& args);
    // Drops every subscription of object.
    void detachReference(kGameObject& object) override;

    std::int32_t getListenerCount() const { return m_listeners.getCount(); }
    // The script subscriptions the listener of that id holds here.
    std::int32_t getScriptSubscriptionCount(std::int32_t listenerId) const
    {
        const auto* found = m_scriptSubscriptions.find(listenerId);
        return found != m_scriptSubscriptions.end() ? found->data() : 0;
    }

    // A script that subscribes anew in each of its deliveries, each time
    // with another filter, doubles its subscriptions with every broadcast,
    // and every one is served: the limit, on one listener's script
    // subscriptions to one broadcaster, keeps a broadcast's work bounded.
    // The game's own scripts hold a handful on any object.
    static constexpr std::int32_t SCRIPT_SUBSCRIPTION_LIMIT = 256;

private:
    static bool filterAccepts(const tListener& listener, const kMessageVariantArray& args);
    // Whether a stored subscription is the one subscription would be;
    // compared grows by the filter values compared.
    static bool sameSubscription(const tListener& stored, const tListener& subscription,
                                 const kiEventCallback& callback, std::int64_t& compared);
    // Deletes the callback and unlinks the subscription; when no other
    // subscription of this broadcaster has that listener, the reference is
    // given back. Answers the iterator before the removed one.
    ktLinkedList<tListener>::kIterator removeListener(ktLinkedList<tListener>::kIterator it);
    // Deletes the callback and unlinks the subscription, moving on any
    // broadcast whose next node it is. Answers the iterator before it.
    ktLinkedList<tListener>::kIterator unlink(ktLinkedList<tListener>::kIterator it);

    // One more script subscription of the listener (false when the count
    // cannot be kept), or one fewer.
    bool countScriptSubscription(std::int32_t listenerId);
    void uncountScriptSubscription(std::int32_t listenerId);

    ktLinkedList<tListener> m_listeners;
    kGameObjectManager* m_manager;
    // By listener id: the script subscriptions it holds here (none listed
    // when it holds none).
    ktArrayMap<std::int32_t, std::int32_t> m_scriptSubscriptions;
    // The broadcasts under way, innermost first: each one's next node.
    struct tWalk
    {
        ktLinkedList<tListener>::kIterator next;
        tWalk* outer = nullptr;
    };
    tWalk* m_walks = nullptr;
    // The limit is said once for each broadcaster.
    bool m_limitSaid = false;
};
