// The machine's objects: reference counts, collection and every object kind.
//
// Map of the file, in order:
//  - release and weak references; the collectable chain and marking, the
//    collector (CollectGarbage);
//  - strings and the string table; delegation;
//  - tables (chained scatter table); arrays; user data;
//  - function prototypes; closures and native closures;
//  - classes; instances.
#include "squirrel/src/sqobject.h"

#include "squirrel/src/sqvm.h"

// ---------------------------------------------------------------------------
// Release: objects whose count reaches zero while another object is being
// destroyed are queued and destroyed by the outermost release, so destruction
// never recurses deeply on the C stack.
namespace
{
// Head of the queue of objects awaiting destruction. It is threaded through each object's own
// _weakref field, so queuing needs no allocation.
thread_local SQRefCounted* t_pending = nullptr;
// Set while an outermost release is running on this thread; nested releases see it and queue
// instead of destroying.
thread_local bool t_releasing = false;
} // namespace

SQRefCounted::~SQRefCounted() = default;

// Empties the weak reference of a dying object, so that holders of it read null from now on. The
// target's own count on the weak reference, taken in GetWeakRef, is given up here; if it was the
// last one, the weak reference joins the pending queue.
static void ClearWeakRef(SQRefCounted* o)
{
    if (SQWeakRef* w = o->_weakref)
    {
        // Must be cleared first: sq_releaseobject reuses this field as the queue link.
        o->_weakref = nullptr;
        // A null type also tells SQWeakRef::Release that there is no target left to write to.
        w->_obj._type = OT_NULL;
        w->_obj._unVal.raw = nullptr;
        if (--w->_uiRef == 0)
        {
            w->_weakref = reinterpret_cast<SQWeakRef*>(t_pending);
            t_pending = w;
        }
    }
}

// Called once a count has reached zero. The outermost call destroys the object, then drains
// whatever its destruction queued. For an array holding an array holding an array, each inner
// release returns at once after queuing, so the C stack stays at the depth of one destruction
// however long the nesting is.
void sq_releaseobject(SQRefCounted* o)
{
    ClearWeakRef(o);
    if (t_releasing)
    {
        o->_weakref = reinterpret_cast<SQWeakRef*>(t_pending);
        t_pending = o;
        return;
    }
    t_releasing = true;
    o->Release();
    while (t_pending)
    {
        SQRefCounted* p = t_pending;
        t_pending = reinterpret_cast<SQRefCounted*>(p->_weakref);
        // The link has to go before Release runs, or the field would be taken for a real weak
        // reference.
        p->_weakref = nullptr;
        p->Release();
    }
    t_releasing = false;
}

// Each object has at most one weak reference, made on first demand and shared by later callers.
// The returned pointer carries no count for the caller; the single count set here belongs to the
// target and is given back by ClearWeakRef.
SQWeakRef* SQRefCounted::GetWeakRef(SQObjectType type)
{
    if (!_weakref)
    {
        SQWeakRef* w = sq_new<SQWeakRef>();
        // The caller supplies the type because the weak reference has to store a full typed value,
        // not just a pointer.
        w->_obj._type = type;
        w->_obj._unVal.raw = nullptr;
        w->_obj._unVal.pRefCounted = this;
        w->_uiRef = 1; // held by the target
        _weakref = w;
    }
    return _weakref;
}

// Unhooks the weak reference from a target that still points to it, so the target is not left with
// a dangling pointer and can get a new one later.
void SQWeakRef::Release()
{
    if (_obj._type != OT_NULL)
        _obj._unVal.pRefCounted->_weakref = nullptr;
    sq_delete(this);
}

// ---------------------------------------------------------------------------
// Collectable chain and marking.
void SQCollectable::AddToChain(SQSharedState* ss)
{
    // Pushes the object at the head of the machine's chain. The collector treats whatever is still
    // on this chain after marking as garbage, so an object that can take part in a cycle must be
    // on it.
    _sharedstate = ss;
    _prev = nullptr;
    _next = ss->_gc_chain;
    if (_next)
        _next->_prev = this;
    ss->_gc_chain = this;
}

// Unlinks in constant time. A null _sharedstate means the object is not on a chain, which makes a
// second call harmless, as when a Release and a destructor both unlink.
void SQCollectable::RemoveFromChain()
{
    if (!_sharedstate)
        return;
    // An object without a predecessor is the head, so the chain's own pointer has to move on.
    if (_prev)
        _prev->_next = _next;
    else
        _sharedstate->_gc_chain = _next;
    if (_next)
        _next->_prev = _prev;
    _next = _prev = nullptr;
    _sharedstate = nullptr;
}

namespace
{
thread_local SQCollectable* t_gray = nullptr; // marked, children not yet visited
// Marked objects whose children have been visited; the live chain is rebuilt from this list.
thread_local SQCollectable* t_black = nullptr;
// The state being collected. Objects belonging to no state or to another one are left alone, since
// they are not on the chain being taken apart.
thread_local SQSharedState* t_marking = nullptr;
} // namespace

// Gives the object as a chain member, or null for kinds the collector does not trace. Strings and
// weak references fall to the default: they live by count alone, and a weak reference therefore
// does not keep its target marked.
static SQCollectable* AsCollectable(const SQObject& o)
{
    switch (o._type)
    {
    case OT_TABLE:
    case OT_ARRAY:
    case OT_USERDATA:
    case OT_CLOSURE:
    case OT_NATIVECLOSURE:
    case OT_GENERATOR:
    case OT_THREAD:
    case OT_CLASS:
    case OT_INSTANCE:
        return static_cast<SQCollectable*>(o._unVal.pRefCounted);
    default:
        return nullptr;
    }
}

// Marks an object once and queues it for a visit instead of recursing, so deep structures use no C
// stack. Cycles end here, because an object already marked is skipped.
static void MarkCollectable(SQCollectable* c)
{
    if (!c || c->_marked || c->_sharedstate != t_marking)
        return;
    c->_marked = true;
    // move from the chain to the gray list
    if (c->_prev)
        c->_prev->_next = c->_next;
    else
        t_marking->_gc_chain = c->_next;
    if (c->_next)
        c->_next->_prev = c->_prev;
    // The gray and black lists are linked through _next alone; _prev is restored when the chain is
    // rebuilt.
    c->_prev = nullptr;
    c->_next = t_gray;
    t_gray = c;
}

void sq_markobject(const SQObject& o)
{
    MarkCollectable(AsCollectable(o));
}

// Frees objects that are unreachable from the roots even when cycles keep their counts above zero.
// It marks from the roots, takes what stays on the chain as garbage, empties each such object, and
// then lets ordinary reference counting destroy them. Reachability decides, not the count: an
// object held only by a pointer the marking does not see is emptied too. Returns the number of
// objects found unreachable.
SQInteger SQSharedState::CollectGarbage(SQVM* vm)
{
    t_marking = this;
    t_gray = nullptr;
    t_black = nullptr;
    // roots
    if (_rootvm)
        MarkCollectable(_rootvm);
    // The calling machine is a root in its own right, as it may not be reachable from the root
    // machine. If it was marked already, this does nothing.
    if (vm)
        MarkCollectable(vm);
    sq_markobject(_registry);
    sq_markobject(_consts);
    sq_markobject(_refs_table);
    sq_markobject(_table_default_delegate);
    sq_markobject(_array_default_delegate);
    sq_markobject(_string_default_delegate);
    sq_markobject(_number_default_delegate);
    sq_markobject(_generator_default_delegate);
    sq_markobject(_closure_default_delegate);
    sq_markobject(_thread_default_delegate);
    sq_markobject(_class_default_delegate);
    sq_markobject(_instance_default_delegate);
    sq_markobject(_weakref_default_delegate);
    sq_markobject(_debughook);
    sq_markobject(_stoperror);
    // Each pass takes one gray object, files it as black, then marks its children, which may add
    // more gray ones. The object must leave the gray list before Mark runs, because Mark pushes
    // onto that same list.
    while (t_gray)
    {
        SQCollectable* c = t_gray;
        t_gray = c->_next;
        c->_next = t_black;
        t_black = c;
        c->Mark();
    }
    // what is left in the chain is unreachable
    SQCollectable* garbage = _gc_chain;
    // Counted now because the garbage is later joined to the live chain and its end can no longer
    // be recognised by a null link.
    SQInteger count = 0;
    for (SQCollectable* c = garbage; c; c = c->_next)
        count++;
    // rebuild the chain from the reachable objects
    _gc_chain = nullptr;
    SQCollectable* b = t_black;
    while (b)
    {
        SQCollectable* nx = b->_next;
        // The mark is cleared for the next collection; a mark left set would make MarkCollectable
        // skip the object and leave it among the garbage.
        b->_marked = false;
        b->_prev = nullptr;
        b->_next = _gc_chain;
        if (_gc_chain)
            _gc_chain->_prev = b;
        _gc_chain = b;
        b = nx;
    }
    t_black = nullptr;
    t_marking = nullptr;
    if (count == 0)
        return 0;
    // keep the garbage alive while every member drops its references, then
    // splice it back into the chain and let the counts reach zero
    SQCollectable* last = nullptr;
    // Example: tables A and B hold each other, each with a count of 1. This loop makes both 2,
    // finalizing A drops B to 1, finalizing B drops A to 1, and the last loop takes each to 0 and
    // releases it. Without the extra count, B would be destroyed in the middle of the walk over
    // the list.
    for (SQCollectable* c = garbage; c; c = c->_next)
    {
        c->_uiRef++;
        last = c;
    }
    for (SQCollectable* c = garbage; c; c = c->_next)
        c->Finalize();
    // The garbage goes back in front of the live objects so that RemoveFromChain, which the
    // destructors call, finds consistent neighbours and a correct head.
    if (_gc_chain)
        _gc_chain->_prev = last;
    last->_next = _gc_chain;
    garbage->_prev = nullptr;
    _gc_chain = garbage;
    SQCollectable* c = garbage;
    // The loop stops by count, since live objects follow the last garbage one.
    for (SQInteger i = 0; i < count; i++)
    {
        // Read before the release, which may free c. The next garbage object is still there
        // afterwards because it keeps its extra count until its own turn.
        SQCollectable* nx = c->_next;
        // An object that something else still counts survives here, emptied but valid and on the
        // chain.
        if (--c->_uiRef == 0)
            sq_releaseobject(c);
        c = nx;
    }
    return count;
}

// ---------------------------------------------------------------------------
// Strings.
SQHash sq_hashstring(const SQChar* s, size_t len)
{
    // The length seeds the hash, so an empty string hashes to 0 without reading s.
    SQHash h = SQHash(len);
    // Strings shorter than 64 characters get a step of 1 and are hashed whole. Longer ones are
    // sampled from the end: for 100 characters the step is (100 >> 5) | 1 = 3, so 33 characters
    // are read, from index 99 down to 3. Long strings that differ only in skipped characters
    // collide, which is why the string table compares contents.
    size_t step = (len >> 5) | 1;
    for (; len >= step; len -= step)
        h = h ^ ((h << 5) + (h >> 2) + SQHash(uint8_t(s[len - 1])));
    return h;
}

// The fields are zeroed first because Resize reads the old slot count and frees the old buckets.
// The slot count has to stay a power of two, as buckets are picked by masking the hash with it
// minus one.
void SQStringTable::Init()
{
    _numofslots = 0;
    _slotused = 0;
    _buckets = nullptr;
    Resize(256);
}

// Frees the buckets only, not the strings in them. Strings must be gone by then, because releasing
// one searches this table.
void SQStringTable::Destroy()
{
    if (_buckets)
        sq_vm_free(_buckets, _numofslots * sizeof(SQString*));
    _buckets = nullptr;
    _numofslots = 0;
}

// Moves every string to a new bucket array using its stored hash; a string with hash 300 goes from
// bucket 44 of 256 to bucket 300 of 512. The allocation comes first, so a refusal leaves the table
// as it was. The size must be a power of two.
void SQStringTable::Resize(SQUnsignedInteger size)
{
    SQString** nb = static_cast<SQString**>(sq_vm_malloc(sq_arraybytes(size, sizeof(SQString*))));
    std::memset(nb, 0, size * sizeof(SQString*));
    for (SQUnsignedInteger i = 0; i < _numofslots; i++)
    {
        SQString* s = _buckets[i];
        while (s)
        {
            SQString* nx = s->_nextinbucket;
            SQHash h = s->_hash & (size - 1);
            s->_nextinbucket = nb[h];
            nb[h] = s;
            s = nx;
        }
    }
    if (_buckets)
        sq_vm_free(_buckets, _numofslots * sizeof(SQString*));
    _buckets = nb;
    _numofslots = size;
}

// Returns the one shared string with these contents, creating it if needed, so equal strings are
// the same object. No count is taken for the caller in either case.
SQString* SQStringTable::Add(SQSharedState* ss, const SQChar* s, SQInteger len)
{
    SQHash h = sq_hashstring(s, size_t(len));
    for (SQString* t = _buckets[h & (_numofslots - 1)]; t; t = t->_nextinbucket)
    {
        // The length is compared first, and an empty string skips memcmp, so s is not read when
        // len is 0.
        if (t->_len == len && (len == 0 || std::memcmp(t->_val, s, size_t(len)) == 0))
            return t;
    }
    // The characters follow the header in the same block, and the terminator uses room already
    // within sizeof(SQString). Remove must work out the same size when it frees the block.
    size_t bytes = sizeof(SQString) + size_t(len);
    void* mem = sq_vm_malloc(bytes);
    SQString* ns = new (mem) SQString();
    ns->_sharedstate = ss;
    ns->_len = len;
    ns->_hash = h;
    if (len)
        std::memcpy(ns->_val, s, size_t(len));
    ns->_val[len] = '\0';
    SQUnsignedInteger b = h & (_numofslots - 1);
    ns->_nextinbucket = _buckets[b];
    _buckets[b] = ns;
    _slotused++;
    // Growth starts when there are more strings than buckets, at the 257th for 256. The new string
    // is already linked, so it moves with the rest, and a failed growth loses nothing.
    if (_slotused > _numofslots)
    {
        try
        {
            Resize(_numofslots * 2);
        }
        catch (SQOutOfMemory&)
        {
            // a crowded table still works
        }
    }
    return ns;
}

// Unlinks the string, found by address, and frees it. The bucket is computed with the current slot
// count, which matches because Resize moves every string.
void SQStringTable::Remove(SQString* s)
{
    SQUnsignedInteger b = s->_hash & (_numofslots - 1);
    SQString* prev = nullptr;
    for (SQString* t = _buckets[b]; t; prev = t, t = t->_nextinbucket)
    {
        if (t == s)
        {
            if (prev)
                prev->_nextinbucket = t->_nextinbucket;
            else
                _buckets[b] = t->_nextinbucket;
            _slotused--;
            size_t bytes = sizeof(SQString) + size_t(s->_len);
            s->~SQString();
            sq_vm_free(s, bytes);
            return;
        }
    }
}

// A negative length means s ends with a nul and is measured here. Lengths above 2^28 (268,435,456)
// are refused as out of memory, measured ones included.
SQString* SQString::Create(SQSharedState* ss, const SQChar* s, SQInteger len)
{
    if (len < 0)
        len = SQInteger(std::strlen(s));
    if (len > (1 << 28))
        throw SQOutOfMemory();
    return ss->_stringtable.Add(ss, s, len);
}

// The string is freed by the table, not by sq_delete, since its block is larger than the type.
void SQString::Release()
{
    _sharedstate->_stringtable.Remove(this);
}

// ---------------------------------------------------------------------------
// Delegation.
bool SQDelegable::SetDelegate(SQTable* t)
{
    // refuse cycles in the delegate chain
    for (SQTable* d = t; d; d = d->_delegate)
        if (d == static_cast<SQDelegable*>(this))
            return false;
    // The new delegate is counted before the old one is dropped. Setting the same delegate again
    // with a count of 1 goes to 2 and back to 1, instead of destroying it in between. A null t
    // just clears the delegate.
    if (t)
        t->_uiRef++;
    SQTable* old = _delegate;
    _delegate = t;
    if (old && --old->_uiRef == 0)
        sq_releaseobject(old);
    return true;
}

// Looks in the delegate, not in the object's own slots. Without a delegate it returns false and
// leaves res untouched.
bool SQDelegable::GetMetaMethod(SQSharedState* ss, SQMetaMethod mm, SQObjectPtr& res)
{
    if (_delegate)
        return _delegate->Get(ss->_metamethodnames[mm], res);
    return false;
}

// ---------------------------------------------------------------------------
// Tables: chained scatter table with Brent's variation. A removed entry
// keeps its place in its chain as a "dead" key (type 0, its hash in the
// value) so iteration stays stable while entries are deleted.
#define DEAD_KEY SQObjectType(0)

// Gives the hash that decides a node's main position, for live and dead keys alike. NewSlot needs
// it for dead keys as well, because they still occupy nodes and link chains.
static SQHash NodeHash(const SQObject& key)
{
    return key._type == DEAD_KEY ? SQHash(key._unVal.nInteger) : HashObj(key);
}

// Returns a table with no count taken; the caller has to add one or store it in a counted value.
SQTable* SQTable::Create(SQSharedState* ss, SQInteger ninitialsize)
{
    SQTable* t = sq_new<SQTable>();
    SQObjectPtr hold(t); // released if allocation below fails
    // The size is rounded up to a power of two, at least 4, because node positions are masked with
    // size minus one: a request for 5 gives 8.
    SQInteger size = 4;
    while (size < ninitialsize)
        size <<= 1;
    t->AllocNodes(size);
    t->AddToChain(ss);
    // Undoes the count taken by hold without triggering a release at zero; hold is then made to
    // forget the table so its destructor does nothing. The other Create methods that use hold end
    // the same way.
    t->_uiRef--;
    hold._type = OT_NULL;
    return t;
}

// Installs a fresh, empty node array. It neither frees the old array nor resets _usednodes; both
// are left to the caller. The fields change only after the allocation has succeeded.
void SQTable::AllocNodes(SQInteger size)
{
    Node* nodes = static_cast<Node*>(sq_vm_malloc(sq_arraybytes(size_t(size), sizeof(Node))));
    for (SQInteger i = 0; i < size; i++)
    {
        new (&nodes[i].val) SQObjectPtr();
        new (&nodes[i].key) SQObjectPtr();
        nodes[i].next = nullptr;
    }
    _nodes = nodes;
    _numofnodes = size;
    // The free cursor starts one past the end, as FreePos steps down before it looks.
    _firstfree = &_nodes[size];
}

SQTable::~SQTable()
{
    RemoveFromChain();
    // There are no nodes when Create failed to allocate them.
    if (_nodes)
    {
        for (SQInteger i = 0; i < _numofnodes; i++)
        {
            _nodes[i].val.~SQObjectPtr();
            // A dead key holds a hash where a live one holds its value, so there is nothing to
            // release.
            if (_nodes[i].key._type != DEAD_KEY)
                _nodes[i].key.~SQObjectPtr();
        }
        sq_vm_free(_nodes, size_t(_numofnodes) * sizeof(Node));
    }
    SetDelegate(nullptr);
}

void SQTable::Release()
{
    sq_delete(this);
}

// Dead keys need no check here: their type is not one that AsCollectable accepts.
void SQTable::Mark()
{
    if (_delegate)
        MarkCollectable(_delegate);
    for (SQInteger i = 0; i < _numofnodes; i++)
    {
        sq_markobject(_nodes[i].key);
        sq_markobject(_nodes[i].val);
    }
}

// Drops every reference the table holds but keeps its nodes, so it remains a valid empty table
// until its count reaches zero.
void SQTable::Finalize()
{
    Clear();
    SetDelegate(nullptr);
}

// Hands out empty nodes from the end downward: 3, 2, 1, 0 in a table of 4. The cursor does not go
// back up until Clear or AllocNodes resets it, and dead nodes are passed over because they still
// link chains. Null therefore means a rehash is due, not that each node holds a live entry.
SQTable::Node* SQTable::FreePos()
{
    while (_firstfree > _nodes)
    {
        _firstfree--;
        if (_firstfree->key._type == OT_NULL)
            return _firstfree;
    }
    return nullptr;
}

// Reinserts the live entries into a new node array, which also gets rid of dead keys. With 8
// nodes, 6 or more live entries double the size to 16, and fewer keep it at 8. With force unset, a
// sparse table is halved instead: 64 nodes with 8 entries become 32.
void SQTable::Rehash(bool force)
{
    SQInteger oldsize = _numofnodes;
    SQInteger nsize = oldsize;
    if (_usednodes >= oldsize - oldsize / 4)
        nsize = oldsize * 2;
    else if (!force && _usednodes <= oldsize / 8 && oldsize > 4)
        nsize = oldsize / 2;
    Node* old = _nodes;
    AllocNodes(nsize); // throws before anything changes
    // NewSlot counts each entry again as it is reinserted.
    _usednodes = 0;
    for (SQInteger i = 0; i < oldsize; i++)
    {
        Node& n = old[i];
        // The new array has room for all live entries, so these insertions do not start another
        // rehash.
        if (n.key._type != OT_NULL && n.key._type != DEAD_KEY)
            NewSlot(n.key, n.val);
        n.val.~SQObjectPtr();
        if (n.key._type != DEAD_KEY)
            n.key.~SQObjectPtr();
    }
    sq_vm_free(old, size_t(oldsize) * sizeof(Node));
}

// Sets a key, adding it if absent; the result is true in both cases and false only for a null key.
// On a collision, a node sitting outside its own main position gives way to the newcomer;
// otherwise the newcomer takes a free node. Every chain thus starts at its main position, which
// lookups rely on.
bool SQTable::NewSlot(const SQObject& key, const SQObject& val)
{
    if (key._type == OT_NULL)
        return false;
    SQHash h = HashObj(key);
    if (Node* n = GetNode(key, h))
    {
        n->val = val;
        return true;
    }
    Node* mp = &_nodes[h & SQHash(_numofnodes - 1)];
    // With an equal hash the dead node is already in the right chain, so its next link is kept and
    // no free node is used.
    if (mp->key._type == DEAD_KEY && NodeHash(mp->key) == h)
    {
        // a dead key of the same chain head: reuse in place
    }
    else if (mp->key._type != OT_NULL)
    {
        Node* f = FreePos();
        if (!f)
        {
            // Rehash frees the old nodes, so local copies have to carry the key and value across.
            // Main positions change with the size, hence the full retry.
            SQObjectPtr k(key), v(val); // key and value may live in this table
            Rehash(true);
            return NewSlot(k, v);
        }
        // Example with 8 nodes: a key with hash 3 finds node 3 taken by a key with hash 5 that had
        // overflowed from node 5. The chain from node 5 is followed to the node before 3, relinked
        // to the free node, and the occupant moves there, leaving node 3 to start its own chain.
        Node* othern = &_nodes[NodeHash(mp->key) & SQHash(_numofnodes - 1)];
        if (othern != mp)
        {
            // the occupant is out of its main position: move it to the free node
            while (othern->next != mp)
                othern = othern->next;
            othern->next = f;
            // A bytewise move transfers the references without touching their counts. The old node
            // is then set to null by hand, so that the assignments below do not release what has
            // moved.
            std::memcpy(static_cast<void*>(&f->val), &mp->val, sizeof(SQObject));
            std::memcpy(static_cast<void*>(&f->key), &mp->key, sizeof(SQObject));
            f->next = mp->next;
            mp->next = nullptr;
            mp->val._type = OT_NULL;
            mp->val._unVal.raw = nullptr;
            mp->key._type = OT_NULL;
            mp->key._unVal.raw = nullptr;
        }
        else
        {
            // The occupant is where it belongs, so the new entry goes to the free node, linked
            // right behind the head.
            f->next = mp->next;
            mp->next = f;
            mp = f;
        }
    }
    mp->key._type = OT_NULL; // a dead key holds no reference
    mp->key = key;
    mp->val = val;
    _usednodes++;
    return true;
}

// Turns the entry into a dead key and leaves its next link alone, so the entries behind it in the
// chain stay reachable. The node is reused by a key with the same hash, or recovered by a rehash
// or Clear.
bool SQTable::Remove(const SQObject& key)
{
    if (key._type == OT_NULL)
        return false;
    SQHash h = HashObj(key);
    Node* n = GetNode(key, h);
    if (!n)
        return false;
    n->val.Null();
    // The key's reference is dropped before the field is overwritten with the hash, or its count
    // would leak.
    n->key.Null();
    n->key._type = DEAD_KEY;
    n->key._unVal.nInteger = SQInteger(h);
    _usednodes--;
    return true;
}

// Empties the table but keeps its size.
void SQTable::Clear()
{
    for (SQInteger i = 0; i < _numofnodes; i++)
    {
        Node& n = _nodes[i];
        // A dead key is reset by hand, since its value is a hash and not something to release.
        if (n.key._type == DEAD_KEY)
        {
            n.key._type = OT_NULL;
            n.key._unVal.raw = nullptr;
        }
        n.key.Null();
        n.val.Null();
        n.next = nullptr;
    }
    _usednodes = 0;
    // With every node empty again, the free cursor can return to the end.
    _firstfree = &_nodes[_numofnodes];
}

// Finds the first live entry at or after pos and returns the position to pass next time, or -1 at
// the end. With live entries in nodes 0 and 3 of 4, the calls give 1, 4 and then -1. Removing
// entries during a walk moves nothing, but adding one may move nodes or rehash.
SQInteger SQTable::Next(SQInteger pos, SQObjectPtr& outkey, SQObjectPtr& outval) const
{
    for (SQInteger i = pos < 0 ? 0 : pos; i < _numofnodes; i++)
    {
        const Node& n = _nodes[i];
        if (n.key._type != OT_NULL && n.key._type != DEAD_KEY)
        {
            outkey = n.key;
            outval = n.val;
            return i + 1;
        }
    }
    return -1;
}

// Makes a shallow copy: keys, values and the delegate are shared with the original. The copy has
// as many nodes as the source, so filling it needs no rehash.
SQTable* SQTable::Clone()
{
    SQTable* nt = Create(_sharedstate, _numofnodes);
    SQObjectPtr hold(nt);
    for (SQInteger i = 0; i < _numofnodes; i++)
    {
        const Node& n = _nodes[i];
        if (n.key._type != OT_NULL && n.key._type != DEAD_KEY)
            nt->NewSlot(n.key, n.val);
    }
    nt->SetDelegate(_delegate);
    nt->_uiRef--;
    hold._type = OT_NULL;
    return nt;
}

// ---------------------------------------------------------------------------
SQArray* SQArray::Create(SQSharedState* ss, SQInteger size)
{
    SQArray* a = sq_new<SQArray>();
    // Frees the array if the resize below is refused.
    SQObjectPtr hold(a);
    a->_values.resize(uint32_t(size));
    a->AddToChain(ss);
    a->_uiRef--;
    hold._type = OT_NULL;
    return a;
}

// The array leaves the chain before its elements are destroyed.
void SQArray::Release()
{
    RemoveFromChain();
    sq_delete(this);
}

void SQArray::Mark()
{
    for (uint32_t i = 0; i < _values.size(); i++)
        sq_markobject(_values[i]);
}

// Copies the element references, not the objects they refer to.
SQArray* SQArray::Clone()
{
    SQArray* na = Create(_sharedstate, 0);
    SQObjectPtr hold(na);
    na->_values.copyfrom(_values);
    na->_uiRef--;
    hold._type = OT_NULL;
    return na;
}

// ---------------------------------------------------------------------------
SQUserData* SQUserData::Create(SQSharedState* ss, SQInteger size)
{
    // Header and payload share one block, with the payload at DataOffset(). Nothing after this
    // allocation can throw, so no holder is needed.
    void* mem = sq_vm_malloc(DataOffset() + size_t(size));
    SQUserData* ud = new (mem) SQUserData();
    ud->_size = size;
    std::memset(ud->Data(), 0, size_t(size));
    ud->AddToChain(ss);
    return ud;
}

SQUserData::~SQUserData()
{
    RemoveFromChain();
    SetDelegate(nullptr);
}

void SQUserData::Release()
{
    // The hook runs first, while the payload and the delegate are still in place.
    if (_hook)
        _hook(Data(), _size);
    // The size is read before the destructor ends the object's lifetime.
    size_t bytes = DataOffset() + size_t(_size);
    this->~SQUserData();
    sq_vm_free(this, bytes);
}

// The payload is raw bytes to the collector; object references kept inside it are not seen.
void SQUserData::Mark()
{
    if (_delegate)
        MarkCollectable(_delegate);
}

void SQUserData::Finalize()
{
    SetDelegate(nullptr);
}

// ---------------------------------------------------------------------------
SQFunctionProto* SQFunctionProto::Create()
{
    // Prototypes are not put on the collector's chain and live by their count alone.
    return sq_new<SQFunctionProto>();
}

void SQFunctionProto::Release()
{
    sq_delete(this);
}

SQInteger SQFunctionProto::GetLine(const SQInstruction* curr) const
{
    if (_lineinfos.size() == 0)
        return 0;
    SQInteger op = SQInteger(curr - _instructions._vals);
    SQInteger line = _lineinfos[0]._line;
    // lineinfos are ordered by op: take the last entry at or before op
    uint32_t lo = 0, hi = _lineinfos.size();
    while (lo < hi)
    {
        uint32_t mid = (lo + hi) / 2;
        if (_lineinfos[mid]._op <= op)
        {
            line = _lineinfos[mid]._line;
            lo = mid + 1;
        }
        else
        {
            hi = mid;
        }
    }
    return line;
}

// Finds the local number nseq, counted from 0, among those whose range includes instruction nop,
// both ends included. On success it pushes the variable's value on v and returns its name;
// otherwise it returns null and pushes nothing. The caller must therefore pop only when the result
// is not null.
const SQChar* SQFunctionProto::GetLocal(SQVM* v, SQUnsignedInteger stackbase, SQUnsignedInteger nseq,
                                        SQUnsignedInteger nop) const
{
    SQUnsignedInteger nvars = _localvarinfos.size();
    const SQChar* res = nullptr;
    if (nvars >= nseq)
    {
        for (SQUnsignedInteger i = 0; i < nvars; i++)
        {
            const SQLocalVarInfo& lv = _localvarinfos[i];
            if (SQUnsignedInteger(lv._start_op) <= nop && SQUnsignedInteger(lv._end_op) >= nop)
            {
                if (nseq == 0)
                {
                    v->Push(v->_stack[uint32_t(stackbase + SQUnsignedInteger(lv._pos))]);
                    res = _string(lv._name)->_val;
                    break;
                }
                // This variable is live but not the one asked for: with nseq at 1, the first live
                // one is skipped and the second returned.
                nseq--;
            }
        }
    }
    return res;
}

// ---------------------------------------------------------------------------
SQClosure* SQClosure::Create(SQSharedState* ss, SQFunctionProto* func)
{
    // The captured values start out null; filling them in is left to the caller.
    SQClosure* c = sq_new<SQClosure>();
    SQObjectPtr hold(c);
    c->_function = SQObjectPtr(func);
    SQInteger n = SQInteger(func->_outervalues.size());
    if (n)
    {
        c->_outervalues =
            static_cast<SQObjectPtr*>(sq_vm_malloc(sq_arraybytes(size_t(n), sizeof(SQObjectPtr))));
        for (SQInteger i = 0; i < n; i++)
            new (&c->_outervalues[i]) SQObjectPtr();
        // Set only once the slots exist, so a closure destroyed after a refused allocation has no
        // slots to tear down.
        c->_noutervalues = n;
    }
    c->AddToChain(ss);
    c->_uiRef--;
    hold._type = OT_NULL;
    return c;
}

SQClosure::~SQClosure()
{
    RemoveFromChain();
    for (SQInteger i = 0; i < _noutervalues; i++)
        _outervalues[i].~SQObjectPtr();
    if (_outervalues)
        sq_vm_free(_outervalues, size_t(_noutervalues) * sizeof(SQObjectPtr));
}

void SQClosure::Release()
{
    sq_delete(this);
}

// The prototype is not visited, as it is not a kind the collector traces.
void SQClosure::Mark()
{
    for (SQInteger i = 0; i < _noutervalues; i++)
        sq_markobject(_outervalues[i]);
}

// The slots are emptied but not freed: the destructor still needs the array and its length.
void SQClosure::Finalize()
{
    for (SQInteger i = 0; i < _noutervalues; i++)
        _outervalues[i].Null();
    _env.Null();
}

// The copy shares the prototype and the captured objects. Nothing after Create allocates, so no
// holder is needed here.
SQClosure* SQClosure::Clone()
{
    SQClosure* c = Create(_sharedstate, Proto());
    for (SQInteger i = 0; i < _noutervalues; i++)
        c->_outervalues[i] = _outervalues[i];
    c->_env = _env;
    return c;
}

SQNativeClosure* SQNativeClosure::Create(SQSharedState* ss, SQFUNCTION func, SQInteger nouters)
{
    SQNativeClosure* c = sq_new<SQNativeClosure>();
    SQObjectPtr hold(c);
    c->_function = func;
    if (nouters)
    {
        c->_outervalues =
            static_cast<SQObjectPtr*>(sq_vm_malloc(sq_arraybytes(size_t(nouters), sizeof(SQObjectPtr))));
        for (SQInteger i = 0; i < nouters; i++)
            new (&c->_outervalues[i]) SQObjectPtr();
        c->_noutervalues = nouters;
    }
    c->AddToChain(ss);
    c->_uiRef--;
    hold._type = OT_NULL;
    return c;
}

SQNativeClosure::~SQNativeClosure()
{
    RemoveFromChain();
    for (SQInteger i = 0; i < _noutervalues; i++)
        _outervalues[i].~SQObjectPtr();
    if (_outervalues)
        sq_vm_free(_outervalues, size_t(_noutervalues) * sizeof(SQObjectPtr));
}

void SQNativeClosure::Release()
{
    sq_delete(this);
}

void SQNativeClosure::Mark()
{
    for (SQInteger i = 0; i < _noutervalues; i++)
        sq_markobject(_outervalues[i]);
}

void SQNativeClosure::Finalize()
{
    for (SQInteger i = 0; i < _noutervalues; i++)
        _outervalues[i].Null();
    _env.Null();
}

SQNativeClosure* SQNativeClosure::Clone()
{
    SQNativeClosure* c = Create(_sharedstate, _function, _noutervalues);
    // Needed here, unlike in SQClosure::Clone, because copying the type checks allocates and may
    // throw.
    SQObjectPtr hold(c);
    for (SQInteger i = 0; i < _noutervalues; i++)
        c->_outervalues[i] = _outervalues[i];
    c->_typecheck.copyfrom(_typecheck);
    c->_nparamscheck = _nparamscheck;
    c->_name = _name;
    c->_env = _env;
    c->_uiRef--;
    hold._type = OT_NULL;
    return c;
}

// ---------------------------------------------------------------------------
// Classes.
SQClass* SQClass::Create(SQSharedState* ss, SQClass* base)
{
    SQClass* c = sq_new<SQClass>();
    SQObjectPtr hold(c);
    // On the chain from the start; if a later copy throws, hold destroys the class and the
    // destructor unlinks it.
    c->AddToChain(ss);
    if (base)
    {
        c->_base = base;
        base->_uiRef++;
        // Inheritance is by copy: members added to the base later do not appear in this class.
        // Both lists are copied in order, so the indexes stored in the cloned member table stay
        // valid.
        c->_defaultvalues.copyfrom(base->_defaultvalues);
        c->_methods.copyfrom(base->_methods);
        for (int i = 0; i < MT_LAST; i++)
            c->_metamethods[i] = base->_metamethods[i];
        c->_udsize = base->_udsize;
        c->_members = base->_members->Clone();
    }
    else
    {
        c->_members = SQTable::Create(ss, 0);
    }
    // Clone and Create return the table uncounted; this is the class's own count.
    c->_members->_uiRef++;
    c->_uiRef--;
    hold._type = OT_NULL;
    return c;
}

SQClass::~SQClass()
{
    RemoveFromChain();
    // Releases everything but the member table, which is dropped right after. If the collector has
    // finalized the class already, this second run finds nothing left to release.
    Finalize();
    if (_members)
    {
        SQTable* m = _members;
        _members = nullptr;
        if (--m->_uiRef == 0)
            sq_releaseobject(m);
    }
}

void SQClass::Release()
{
    sq_delete(this);
}

void SQClass::Mark()
{
    if (_members)
        MarkCollectable(_members);
    if (_base)
        MarkCollectable(_base);
    for (uint32_t i = 0; i < _defaultvalues.size(); i++)
    {
        sq_markobject(_defaultvalues[i].val);
        sq_markobject(_defaultvalues[i].attrs);
    }
    for (uint32_t i = 0; i < _methods.size(); i++)
    {
        sq_markobject(_methods[i].val);
        sq_markobject(_methods[i].attrs);
    }
    for (int i = 0; i < MT_LAST; i++)
        sq_markobject(_metamethods[i]);
    sq_markobject(_attributes);
}

// The values and the table that indexes them are emptied together; a name left in the table would
// point past the end of a list.
void SQClass::Finalize()
{
    _attributes.Null();
    _defaultvalues.resize(0);
    _methods.resize(0);
    for (int i = 0; i < MT_LAST; i++)
        _metamethods[i].Null();
    // the member table stays (empty): instances still look members up in it
    if (_members)
        _members->Clear();
    if (_base)
    {
        SQClass* b = _base;
        // Cleared before the release, so this class no longer points to a base that may be going
        // away.
        _base = nullptr;
        if (--b->_uiRef == 0)
            sq_releaseobject(b);
    }
}

// Adds or changes a member. The member table maps each name to a tagged index: a field index into
// _defaultvalues, copied into each instance, or a method index into _methods, shared by the class.
// Functions and static values go to _methods, other values to _defaultvalues.
bool SQClass::NewSlot(SQSharedState* ss, const SQObjectPtr& key, const SQObjectPtr& val, bool bstatic)
{
    if (!_members)
        return false;
    bool belongs = _type(val) == OT_CLOSURE || _type(val) == OT_NATIVECLOSURE || bstatic;
    SQObjectPtr* existing = _members->GetPtr(key);
    if (_locked)
        return false; // a class is fixed once it has an instance
    // A plain value replaces the existing one in whichever list the name already points to, so a
    // method name given a plain value stays in _methods.
    if (existing && !belongs)
    {
        if (_isfield(*existing))
            _defaultvalues[uint32_t(_member_idx(*existing))].val = val;
        else
            _methods[uint32_t(_member_idx(*existing))].val = val;
        return true;
    }
    if (belongs)
    {
        SQInteger mmidx = ss->GetMetaMethodIdx(key);
        // A function under a metamethod name is stored in the direct array as well as under its
        // name. A static value that is not a function is not.
        if (mmidx >= 0 && (_type(val) == OT_CLOSURE || _type(val) == OT_NATIVECLOSURE))
            _metamethods[mmidx] = val;
        // Overriding an inherited method keeps its index. If the name was a field, a new method is
        // appended and the name redirected to it, while the old field slot stays in place so the
        // other field indexes do not shift.
        if (existing && _ismethod(*existing))
        {
            _methods[uint32_t(_member_idx(*existing))].val = val;
        }
        else
        {
            SQClassMember m;
            m.val = val;
            _methods.push_back(m);
            // The third method, for example, is stored as MEMBER_TYPE_METHOD | 2.
            _members->NewSlot(key, SQObjectPtr(SQInteger(MEMBER_TYPE_METHOD | (_methods.size() - 1))));
        }
        return true;
    }
    SQClassMember m;
    m.val = val;
    _defaultvalues.push_back(m);
    _members->NewSlot(key, SQObjectPtr(SQInteger(MEMBER_TYPE_FIELD | (_defaultvalues.size() - 1))));
    return true;
}

// For a field this gives the class's default, not the value of some instance.
bool SQClass::Get(const SQObjectPtr& key, SQObjectPtr& val)
{
    if (!_members)
        return false;
    SQObjectPtr* p = _members->GetPtr(key);
    if (!p)
        return false;
    if (_isfield(*p))
        val = _defaultvalues[uint32_t(_member_idx(*p))].val;
    else
        val = _methods[uint32_t(_member_idx(*p))].val;
    return true;
}

// Attributes are kept beside each member's value, so the name must already exist. Unlike NewSlot,
// this also works on a locked class.
bool SQClass::SetAttributes(const SQObjectPtr& key, const SQObjectPtr& val)
{
    if (!_members)
        return false;
    SQObjectPtr* p = _members->GetPtr(key);
    if (!p)
        return false;
    if (_isfield(*p))
        _defaultvalues[uint32_t(_member_idx(*p))].attrs = val;
    else
        _methods[uint32_t(_member_idx(*p))].attrs = val;
    return true;
}

bool SQClass::GetAttributes(const SQObjectPtr& key, SQObjectPtr& outval)
{
    if (!_members)
        return false;
    SQObjectPtr* p = _members->GetPtr(key);
    if (!p)
        return false;
    if (_isfield(*p))
        outval = _defaultvalues[uint32_t(_member_idx(*p))].attrs;
    else
        outval = _methods[uint32_t(_member_idx(*p))].attrs;
    return true;
}

// Walks the member table with its position convention, replacing the tagged index found there by
// the member's value.
SQInteger SQClass::Next(SQInteger pos, SQObjectPtr& outkey, SQObjectPtr& outval)
{
    if (!_members)
        return -1;
    SQObjectPtr idx;
    SQInteger r = _members->Next(pos, outkey, idx);
    if (r < 0)
        return r;
    if (_isfield(idx))
        outval = _defaultvalues[uint32_t(_member_idx(idx))].val;
    else
        outval = _methods[uint32_t(_member_idx(idx))].val;
    return r;
}

// An ordinary member lookup; a constructor the base had when this class was created is found too,
// since members are copied down.
bool SQClass::GetConstructor(SQObjectPtr& ctor)
{
    return Get(_sharedstate->_constructoridx, ctor);
}

SQInstance* SQClass::CreateInstance()
{
    return SQInstance::Create(_sharedstate, this);
}

// ---------------------------------------------------------------------------
SQInstance* SQInstance::Create(SQSharedState* ss, SQClass* cls)
{
    // The object, its field values and its user area share one block, the latter two starting at
    // multiples of 16. If the header took 120 bytes and a value 16, three values would start at
    // 128 and end at 176, and a 10-byte user area would bring the block to 186 bytes.
    SQInteger n = SQInteger(cls->_defaultvalues.size());
    size_t valoff = (sizeof(SQInstance) + 15) & ~size_t(15);
    size_t udoff = valoff + size_t(n) * sizeof(SQObjectPtr);
    udoff = (udoff + 15) & ~size_t(15);
    size_t bytes = udoff + size_t(cls->_udsize);
    void* mem = sq_vm_malloc(bytes);
    SQInstance* inst = new (mem) SQInstance();
    // Recorded because Release needs the exact size, and the class's field list may have been
    // emptied by then.
    inst->_memsize = SQInteger(bytes);
    inst->_class = cls;
    cls->_uiRef++;
    // From here on NewSlot refuses changes, so field indexes in the class keep matching the slots
    // of its instances.
    cls->_locked = true;
    inst->_values = reinterpret_cast<SQObjectPtr*>(static_cast<char*>(mem) + valoff);
    inst->_nvalues = n;
    // Defaults are copied as references: a table used as a default is shared by all instances
    // until one assigns its own.
    for (SQInteger i = 0; i < n; i++)
        new (&inst->_values[i]) SQObjectPtr(cls->_defaultvalues[uint32_t(i)].val);
    if (cls->_udsize)
    {
        inst->_userpointer = static_cast<char*>(mem) + udoff;
        std::memset(inst->_userpointer, 0, size_t(cls->_udsize));
    }
    inst->AddToChain(ss);
    return inst;
}

SQInstance::~SQInstance()
{
    RemoveFromChain();
    for (SQInteger i = 0; i < _nvalues; i++)
        _values[i].~SQObjectPtr();
    // The class goes last, after the values. It may be destroyed here if this was its final
    // reference.
    if (_class && --_class->_uiRef == 0)
        sq_releaseobject(_class);
}

void SQInstance::Release()
{
    if (_hook)
    {
        SQRELEASEHOOK h = _hook;
        // Cleared before the call, so the hook cannot run twice.
        _hook = nullptr;
        h(_userpointer, 0);
    }
    size_t bytes = size_t(_memsize);
    this->~SQInstance();
    sq_vm_free(this, bytes);
}

// An instance keeps its class reachable, and through it the base classes.
void SQInstance::Mark()
{
    if (_class)
        MarkCollectable(_class);
    for (SQInteger i = 0; i < _nvalues; i++)
        sq_markobject(_values[i]);
}

// The class reference is kept until the destructor, so the emptied instance still has a class.
void SQInstance::Finalize()
{
    for (SQInteger i = 0; i < _nvalues; i++)
        _values[i].Null();
}

// Walks from the instance's own class up through its bases, so a class matches itself. A null trg
// matches nothing.
bool SQInstance::InstanceOf(SQClass* trg) const
{
    for (SQClass* c = _class; c; c = c->_base)
        if (c == trg)
            return true;
    return false;
}

// Copies the field values by reference. The user area of the copy starts zeroed, the release hook
// is not carried over, and no constructor is run.
SQInstance* SQInstance::Clone(SQSharedState* ss)
{
    SQInstance* ni = Create(ss, _class);
    // The two counts differ if the class has been finalized since this instance was made: its
    // field list is then empty, and only slots present in both may be touched.
    SQInteger n = _nvalues < ni->_nvalues ? _nvalues : ni->_nvalues;
    for (SQInteger i = 0; i < n; i++)
        ni->_values[i] = _values[i];
    return ni;
}

// Values without a reference count, such as integers, give null: there is no object a weak
// reference could be attached to.
SQRefCounted* sq_weakreftarget(const SQObject& o)
{
    return ISREFCOUNTED(o._type) ? o._unVal.pRefCounted : nullptr;
}
