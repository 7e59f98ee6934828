// Value representation and the heap objects of the language.
#ifndef SQUIRREL_SQOBJECT_H
#define SQUIRREL_SQOBJECT_H

#include <cstdint>
#include <cstring>

#include "platform/Numbers/plNumbers_Whole.h"
#include "squirrel/include/squirrel.h"
#include "squirrel/src/sqmem.h"

// Defines how a script value is stored and how the heap objects it can point to are laid out and
// kept alive. A value is a type tag plus one 64-bit word; SQObjectPtr owns a counted reference to
// whatever the word points at, while a plain SQObject does not count. Copying, assigning and
// destroying SQObjectPtr slots drives the reference counts, and a count reaching zero hands the
// object to sq_releaseobject. Objects that can form cycles also join a chain held per shared
// state. Table lookup, hashing and equality are inline here and must agree with each other.
struct SQSharedState;
struct SQObjectPtr;
struct SQCollectable;

enum SQMetaMethod
{
    MT_ADD,
    MT_SUB,
    MT_MUL,
    MT_DIV,
    MT_UNM,
    MT_MODULO,
    MT_SET,
    MT_GET,
    MT_TYPEOF,
    MT_NEXTI,
    MT_CMP,
    MT_CALL,
    MT_CLONED,
    MT_NEWSLOT,
    MT_DELSLOT,
    MT_TOSTRING,
    MT_NEWMEMBER,
    MT_INHERITED,
    // Sizes SQClass::_metamethods, which is indexed directly by these values, so new entries go
    // before this one and the numbering stays gapless from 0.
    MT_LAST
};

// ---------------------------------------------------------------------------
// Reference counting. When a count drops to zero the object is destroyed at
// once; destruction cascades iteratively (a long chain of tables does not
// recurse on the C stack).
struct SQRefCounted
{
    // A new object starts with no owner. The first SQObjectPtr built on it makes this 1, and if
    // that slot is its only owner, destroying the slot brings it back to 0 and releases the
    // object.
    SQUnsignedInteger _uiRef = 0;
    SQWeakRef* _weakref = nullptr;
    virtual ~SQRefCounted();
    virtual void Release() = 0;
    SQWeakRef* GetWeakRef(SQObjectType type);
};

// __Release calls this once the count has reached zero, so the pointer must not be used after it
// returns.
void sq_releaseobject(SQRefCounted* o);

// The interpreter loop inlines every opcode handler so that each keeps its
// own dispatch. Under the sanitizers that one function takes minutes to
// compile and the instrumented build is not measured for speed, so there
// the compiler decides.
#if defined(__SANITIZE_ADDRESS__)
#define SQ_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test sits in its own nested #if because a preprocessor without __has_feature could
// not parse the call, even behind a defined() check on the same line.
#define SQ_SANITIZED 1
#endif
#endif
#ifdef SQ_SANITIZED
#define SQ_INLINE inline
#else
#define SQ_INLINE inline __attribute__((always_inline))
#endif

// For types that are not reference counted the word holds a number or a plain pointer, so the tag
// has to be tested before pRefCounted is touched.
SQ_INLINE void __AddRef(SQObjectType t, const SQObjectValue& v)
{
    if (ISREFCOUNTED(t))
        v.pRefCounted->_uiRef++;
}
// Destruction can set off further releases, so a caller should have its own slot in a consistent
// state first. The assignment operators below store the new value before they call this.
SQ_INLINE void __Release(SQObjectType t, const SQObjectValue& v)
{
    if (ISREFCOUNTED(t) && --v.pRefCounted->_uiRef == 0)
        sq_releaseobject(v.pRefCounted);
}

// A 32-bit number's value word: built whole in a register and stored with one
// write. Writing the clear word and then the low half separately makes the
// next full-word read of the slot (a copy, a return) wait for both stores.
static_assert(sizeof(SQObjectValue) == sizeof(uint64_t), "the value word is 64 bits");
// Going through uint32_t keeps the upper half clear instead of sign-extending: -1 becomes
// 0x00000000FFFFFFFF.
SQ_INLINE SQObjectValue sq_intword(SQInteger n)
{
    uint64_t bits = uint32_t(n); // the host is little-endian: the number is the low half
    SQObjectValue v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
// Carries the float's bit pattern, not its numeric value: 1.0f has the bits 0x3F800000, so the
// word is 0x000000003F800000. The casts through SQInteger and back to uint32_t leave those bits
// unchanged.
SQ_INLINE SQObjectValue sq_floatword(SQFloat f)
{
    uint32_t low;
    std::memcpy(&low, &f, sizeof low);
    return sq_intword(SQInteger(low));
}

// These accessors share names with members such as _type and _class. A function-like macro expands
// only when a parenthesis follows the name, so o._type is left alone. None of them checks the tag;
// the caller must know the type before reading a union field.
#define _type(o) ((o)._type)
#define _integer(o) ((o)._unVal.nInteger)
#define _float(o) ((o)._unVal.fFloat)
#define _string(o) ((o)._unVal.pString)
#define _table(o) ((o)._unVal.pTable)
#define _array(o) ((o)._unVal.pArray)
#define _closure(o) ((o)._unVal.pClosure)
#define _nativeclosure(o) ((o)._unVal.pNativeClosure)
#define _generator(o) ((o)._unVal.pGenerator)
#define _userdata(o) ((o)._unVal.pUserData)
#define _userpointer(o) ((o)._unVal.pUserPointer)
#define _funcproto(o) ((o)._unVal.pFunctionProto)
#define _thread(o) ((o)._unVal.pThread)
#define _class(o) ((o)._unVal.pClass)
#define _instance(o) ((o)._unVal.pInstance)
#define _weakref(o) ((o)._unVal.pWeakRef)
#define _refcounted(o) ((o)._unVal.pRefCounted)
#define _rawval(o) ((o)._unVal.raw)
// Yields the masked tag bits rather than a bool, so test it for nonzero and do not compare it with
// true.
#define sq_isnumber(o) (_type(o) & SQOBJECT_NUMERIC)
// Whatever is not an integer is read as a float, so the value must already be known to be a
// number. The argument is evaluated more than once and should have no side effects.
#define tofloat(o) ((_type(o) == OT_INTEGER) ? SQFloat(_integer(o)) : _float(o))
// Only a float is converted; other types give the word's integer field as it stands, so a bool
// gives 0 or 1. sq_floattoint is defined further down, which works because the macro expands only
// where it is used.
#define tointeger(o) ((_type(o) == OT_FLOAT) ? sq_floattoint(_float(o)) : _integer(o))

// Float to integer conversion that is defined for every input: values out of
// range give the nearest end and NaN gives 0 (the one conversion every
// script number taken as an integer goes through).
inline SQInteger sq_floattoint(SQFloat f)
{
    return pl::saturatedWholeNumber<SQInteger>(f, 0);
}

struct SQObjectPtr : public SQObject
{
    SQObjectPtr()
    {
        _type = OT_NULL;
        _unVal.raw = nullptr;
    }
    // Needed beside the SQObject overload: without it the compiler would supply a copy constructor
    // that copies the word without counting.
    SQ_INLINE SQObjectPtr(const SQObjectPtr& o)
    {
        _type = o._type;
        _unVal = o._unVal;
        __AddRef(_type, _unVal);
    }
    // Turns an uncounted value into an owning one. The source keeps whatever standing it had, so
    // the object must still be alive at this point.
    SQObjectPtr(const SQObject& o)
    {
        _type = o._type;
        _unVal = o._unVal;
        __AddRef(_type, _unVal);
    }
// A null pointer gives a null value instead of a typed one, so a tag of OT_TABLE from here implies
// a real table. The pointer is stored through its own union field but counted through pRefCounted,
// so SQRefCounted has to sit at the very start of each type listed below.
#define SQ_OBJPTR_CTOR(T, OT, field)                                                                         \
    SQObjectPtr(T* p)                                                                                        \
    {                                                                                                        \
        _type = p ? OT : OT_NULL;                                                                            \
        _unVal.raw = nullptr;                                                                                \
        _unVal.field = p;                                                                                    \
        __AddRef(_type, _unVal);                                                                             \
    }
    SQ_OBJPTR_CTOR(SQTable, OT_TABLE, pTable)
    SQ_OBJPTR_CTOR(SQArray, OT_ARRAY, pArray)
    SQ_OBJPTR_CTOR(SQString, OT_STRING, pString)
    SQ_OBJPTR_CTOR(SQClosure, OT_CLOSURE, pClosure)
    SQ_OBJPTR_CTOR(SQNativeClosure, OT_NATIVECLOSURE, pNativeClosure)
    SQ_OBJPTR_CTOR(SQGenerator, OT_GENERATOR, pGenerator)
    SQ_OBJPTR_CTOR(SQUserData, OT_USERDATA, pUserData)
    SQ_OBJPTR_CTOR(SQFunctionProto, OT_FUNCPROTO, pFunctionProto)
    SQ_OBJPTR_CTOR(SQVM, OT_THREAD, pThread)
    SQ_OBJPTR_CTOR(SQClass, OT_CLASS, pClass)
    SQ_OBJPTR_CTOR(SQInstance, OT_INSTANCE, pInstance)
    SQ_OBJPTR_CTOR(SQWeakRef, OT_WEAKREF, pWeakRef)
#undef SQ_OBJPTR_CTOR
    explicit SQObjectPtr(SQInteger n)
    {
        _type = OT_INTEGER;
        _unVal = sq_intword(n);
    }
    explicit SQObjectPtr(SQFloat f)
    {
        _type = OT_FLOAT;
        _unVal = sq_floatword(f);
    }
    // A bool handed to a number constructor would produce a number tag, so truth values are made
    // here. The word is exactly 0 or 1, which lets sq_rawequal compare two bools as integers.
    static SQObjectPtr Bool(bool b)
    {
        SQObjectPtr o;
        o._type = OT_BOOL;
        o._unVal = sq_intword(b ? 1 : 0);
        return o;
    }
    static SQObjectPtr UserPointer(SQUserPointer p)
    {
        SQObjectPtr o;
        o._type = OT_USERPOINTER;
        o._unVal.pUserPointer = p;
        return o;
    }
    SQ_INLINE ~SQObjectPtr()
    {
        __Release(_type, _unVal);
    }

    // The new value is stored and counted before the old one is released. That makes
    // self-assignment harmless: a count of 1 goes to 2 and back to 1. It also covers a source that
    // lives inside the old object, as when a slot holding a table is assigned one of that table's
    // own values; releasing first could destroy the value before it was read.
    SQ_INLINE SQObjectPtr& operator=(const SQObjectPtr& o)
    {
        SQObjectType t = _type;
        SQObjectValue v = _unVal;
        _type = o._type;
        _unVal = o._unVal;
        __AddRef(_type, _unVal);
        __Release(t, v);
        return *this;
    }
    SQ_INLINE SQObjectPtr& operator=(const SQObject& o)
    {
        SQObjectType t = _type;
        SQObjectValue v = _unVal;
        _type = o._type;
        _unVal = o._unVal;
        __AddRef(_type, _unVal);
        __Release(t, v);
        return *this;
    }
    // A number needs no counting, but the old value still has to be released, and only after the
    // slot holds the number, since the release may run other destructors.
    SQ_INLINE SQObjectPtr& operator=(SQInteger n)
    {
        SQObjectType t = _type;
        SQObjectValue v = _unVal;
        _type = OT_INTEGER;
        _unVal = sq_intword(n);
        __Release(t, v);
        return *this;
    }
    SQ_INLINE SQObjectPtr& operator=(SQFloat f)
    {
        SQObjectType t = _type;
        SQObjectValue v = _unVal;
        _type = OT_FLOAT;
        _unVal = sq_floatword(f);
        __Release(t, v);
        return *this;
    }
    SQ_INLINE void SetBool(bool b)
    {
        SQObjectType t = _type;
        SQObjectValue v = _unVal;
        _type = OT_BOOL;
        _unVal = sq_intword(b ? 1 : 0);
        __Release(t, v);
    }
    // Takes o's value and its reference without counting; o becomes null.
    SQ_INLINE void Take(SQObjectPtr& o)
    {
        SQObjectType t = _type;
        SQObjectValue v = _unVal;
        _type = o._type;
        _unVal = o._unVal;
        o._type = OT_NULL;
        o._unVal.raw = nullptr;
        __Release(t, v);
    }
    // The slot reads as null before the release starts, so code reached through the object's
    // destruction does not find a pointer to a dying object here.
    SQ_INLINE void Null()
    {
        SQObjectType t = _type;
        SQObjectValue v = _unVal;
        _type = OT_NULL;
        _unVal.raw = nullptr;
        __Release(t, v);
    }
};

// Identity of two values as table keys and for ==.
SQ_INLINE bool sq_rawequal(const SQObject& a, const SQObject& b)
{
    // No conversion happens between types: integer 1, float 1.0 and true are three different keys.
    if (a._type != b._type)
        return false;
    switch (a._type)
    {
    case OT_NULL:
        return true;
    case OT_INTEGER:
    case OT_BOOL:
        return a._unVal.nInteger == b._unVal.nInteger;
    // Floats are compared by bits, to match HashObj. As a result 0.0 and -0.0 are different keys,
    // while a NaN equals another NaN with the same bits and can be found again in a table.
    case OT_FLOAT:
    {
        uint32_t x, y;
        std::memcpy(&x, &a._unVal.fFloat, 4);
        std::memcpy(&y, &b._unVal.fFloat, 4);
        return x == y;
    }
    // Everything else is equal only if it is the same object. For strings this relies on equal
    // text sharing one SQString.
    default:
        return a._unVal.raw == b._unVal.raw;
    }
}

SQ_INLINE bool sq_isfalse(const SQObject& o)
{
    switch (o._type)
    {
    case OT_NULL:
        return true;
    case OT_INTEGER:
    case OT_BOOL:
        return o._unVal.nInteger == 0;
    case OT_FLOAT:
        return o._unVal.fFloat == 0.0f;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Objects that can take part in reference cycles are kept in one chain per
// shared state, so that the cycle collector can find them.
struct SQCollectable : public SQRefCounted
{
    // Links in both directions let an object leave the chain from its own position, without a walk
    // from the head.
    SQCollectable* _next = nullptr;
    SQCollectable* _prev = nullptr;
    SQSharedState* _sharedstate = nullptr;
    bool _marked = false;
    virtual void Mark() = 0;     // marks every object this one refers to
    virtual void Finalize() = 0; // drops every reference this one holds
    // Recovers the value tag from a bare object pointer, as when walking the chain, where no
    // SQObject is at hand.
    virtual SQObjectType GetType() = 0;
    void AddToChain(SQSharedState* ss);
    void RemoveFromChain();
};

void sq_markobject(const SQObject& o);

// The weak reference is a counted object in its own right, so it can outlive its target for as
// long as someone holds it. Storing the target as an SQObjectPtr would keep the target alive and
// defeat the purpose.
struct SQWeakRef : public SQRefCounted
{
    SQObject _obj; // not counted: cleared when the target dies
    void Release() override;
};

// ---------------------------------------------------------------------------
struct SQString : public SQRefCounted
{
    SQSharedState* _sharedstate;
    SQString* _nextinbucket;
    SQInteger _len;
    // HashObj and GetStrNode read this without recomputing it, so it must be set before the string
    // is used as a key and must not change afterwards.
    SQHash _hash;
    SQChar _val[1];
    void Release() override;
    static SQString* Create(SQSharedState* ss, const SQChar* s, SQInteger len = -1);
};

struct SQStringTable
{
    SQString** _buckets = nullptr;
    SQUnsignedInteger _numofslots = 0;
    SQUnsignedInteger _slotused = 0;
    void Init();
    void Destroy();
    SQString* Add(SQSharedState* ss, const SQChar* s, SQInteger len);
    void Remove(SQString* s);
    void Resize(SQUnsignedInteger size);
};

SQHash sq_hashstring(const SQChar* s, size_t len);

// Keys that sq_rawequal calls equal must hash alike, so each case hashes the same bits that are
// compared there. The reverse need not hold: integer 1 and true share a hash and are told apart by
// type during the lookup.
SQ_INLINE SQHash HashObj(const SQObject& key)
{
    switch (key._type)
    {
    case OT_STRING:
        return key._unVal.pString->_hash;
    case OT_INTEGER:
    case OT_BOOL:
        return SQHash(key._unVal.nInteger);
    case OT_FLOAT:
    {
        uint32_t x;
        std::memcpy(&x, &key._unVal.fFloat, 4);
        return x;
    }
    default:
        // Drops the low three address bits, which alignment tends to make identical and which
        // would crowd objects into few buckets: 0x1000 gives 0x200 and 0x1008 gives 0x201.
        return SQHash(reinterpret_cast<uintptr_t>(key._unVal.raw) >> 3);
    }
}

// ---------------------------------------------------------------------------
struct SQDelegable : public SQCollectable
{
    SQTable* _delegate = nullptr; // counted
    bool SetDelegate(SQTable* t);
    bool GetMetaMethod(SQSharedState* ss, SQMetaMethod mm, SQObjectPtr& res);
};

struct SQTable : public SQDelegable
{
    struct Node
    {
        SQObjectPtr val;
        SQObjectPtr key;
        // Links the nodes to be searched after this one. The lookups start at the node the hash
        // selects and follow these links until null.
        Node* next;
    };
    Node* _nodes = nullptr;
    SQInteger _numofnodes = 0;
    SQInteger _usednodes = 0;
    Node* _firstfree = nullptr;

    static SQTable* Create(SQSharedState* ss, SQInteger ninitialsize);
    ~SQTable() override;
    void Release() override;
    void Mark() override;
    void Finalize() override;
    SQObjectType GetType() override { return OT_TABLE; }

    // The mask stands in for a modulo, so _numofnodes must be a power of two: with 8 nodes, hash
    // 21 starts at node 21 & 7 = 5. The first node is read before any test, so the array must hold
    // at least one node even when the table is empty.
    SQ_INLINE Node* GetNode(const SQObject& key, SQHash hash) const
    {
        Node* n = &_nodes[hash & SQHash(_numofnodes - 1)];
        do
        {
            if (n->key._type == key._type && sq_rawequal(n->key, key))
                return n;
            n = n->next;
        } while (n);
        return nullptr;
    }
    // Shortcut for string keys that compares only the pointer. It finds an entry only if s is the
    // same SQString object that was stored as the key, not merely equal text.
    SQ_INLINE Node* GetStrNode(SQString* s) const
    {
        Node* n = &_nodes[s->_hash & SQHash(_numofnodes - 1)];
        do
        {
            if (n->key._type == OT_STRING && n->key._unVal.pString == s)
                return n;
            n = n->next;
        } while (n);
        return nullptr;
    }
    // The result points into the node array, so do not keep it across an operation that may
    // rebuild that array.
    SQ_INLINE SQObjectPtr* GetPtr(const SQObject& key) const
    {
        // A null key would compare equal to any node whose own key is null, so it is turned away
        // before the search.
        if (key._type == OT_NULL)
            return nullptr;
        Node* n = GetNode(key, HashObj(key));
        return n ? &n->val : nullptr;
    }
    // Looks in this table alone and does not consult _delegate. On a miss val keeps its former
    // content.
    bool Get(const SQObject& key, SQObjectPtr& val) const
    {
        SQObjectPtr* p = GetPtr(key);
        if (!p)
            return false;
        val = *p;
        return true;
    }
    // Overwrites an existing entry but never creates one; a missing or null key returns false. Use
    // NewSlot to insert.
    bool Set(const SQObject& key, const SQObject& val)
    {
        SQObjectPtr* p = GetPtr(key);
        if (!p)
            return false;
        *p = val;
        return true;
    }
    // Inserts or overwrites; false when the key is null.
    bool NewSlot(const SQObject& key, const SQObject& val);
    bool Remove(const SQObject& key);
    void Clear();
    SQInteger CountUsed() const { return _usednodes; }
    // Iteration: returns the next position (>= 0) and fills key and value,
    // or -1 at the end.
    SQInteger Next(SQInteger pos, SQObjectPtr& outkey, SQObjectPtr& outval) const;
    SQTable* Clone();

private:
    void AllocNodes(SQInteger size);
    void Rehash(bool force);
    Node* FreePos();
};

struct SQArray : public SQCollectable
{
    sqvector<SQObjectPtr> _values;
    static SQArray* Create(SQSharedState* ss, SQInteger size);
    void Release() override;
    void Mark() override;
    void Finalize() override { _values.resize(0); }
    SQObjectType GetType() override { return OT_ARRAY; }
    SQInteger Size() const { return SQInteger(_values.size()); }
    bool Get(SQInteger idx, SQObjectPtr& val) const
    {
        // The range is checked while the index is still signed, before the cast to uint32_t.
        // Negative indices are refused, not counted from the end.
        if (idx < 0 || idx >= Size())
            return false;
        val = _values[uint32_t(idx)];
        return true;
    }
    bool Set(SQInteger idx, const SQObject& val)
    {
        // Writing at Size() is refused as well, so this cannot grow the array.
        if (idx < 0 || idx >= Size())
            return false;
        _values[uint32_t(idx)] = val;
        return true;
    }
    SQArray* Clone();
};

struct SQUserData : public SQDelegable
{
    SQInteger _size = 0;
    SQRELEASEHOOK _hook = nullptr;
    SQUserPointer _typetag = nullptr;
    static SQUserData* Create(SQSharedState* ss, SQInteger size);
    // The payload follows the header in the same block, so the object has to be allocated with
    // room for DataOffset() plus the payload and cannot be a plain SQUserData.
    SQUserPointer Data() { return reinterpret_cast<char*>(this) + DataOffset(); }
    // Rounds the header size up to a multiple of 16, so the payload is 16-byte aligned whenever
    // the block is. A header of 72 bytes, for example, gives (72 + 15) & ~15 = 80.
    static size_t DataOffset() { return (sizeof(SQUserData) + 15) & ~size_t(15); }
    ~SQUserData() override;
    void Release() override;
    void Mark() override;
    void Finalize() override;
    SQObjectType GetType() override { return OT_USERDATA; }
};

// ---------------------------------------------------------------------------
// Compiled functions.
struct SQInstruction
{
    // The one-byte fields can name registers 0 to 255. Where an opcode takes 0xFF to mean that no
    // result is wanted, register 255 cannot be its target.
    uint8_t op;
    uint8_t a0;
    uint8_t a2;
    uint8_t a3;
    // Signed, so that a jump distance can be negative and lead backwards. It also holds literal
    // indices, full 32-bit integers and float bits, depending on the opcode.
    int32_t a1;
};

enum SQOuterType
{
    otLOCAL = 0,
    otOUTER = 1
};
struct SQOuterVar
{
    SQObjectPtr _name;
    SQInteger _src;
    SQOuterType _type;
};
struct SQLocalVarInfo
{
    SQObjectPtr _name;
    SQInteger _pos;
    SQInteger _start_op;
    SQInteger _end_op;
};
struct SQLineInfo
{
    SQInteger _line;
    SQInteger _op;
};

// A plain counted object, outside the cycle chain: it derives from SQRefCounted directly and has
// no Mark or Finalize.
struct SQFunctionProto : public SQRefCounted
{
    SQObjectPtr _sourcename;
    SQObjectPtr _name;
    SQInteger _stacksize = 0;
    bool _bgenerator = false;
    bool _varparams = false;
    SQInteger _ndefaultparams = 0; // the last parameters may be left out
    sqvector<SQInstruction> _instructions;
    sqvector<SQObjectPtr> _literals;
    sqvector<SQObjectPtr> _functions;
    sqvector<SQObjectPtr> _parameters;
    sqvector<SQOuterVar> _outervalues;
    sqvector<SQLocalVarInfo> _localvarinfos;
    sqvector<SQLineInfo> _lineinfos;
    static SQFunctionProto* Create();
    void Release() override;
    SQInteger GetLine(const SQInstruction* curr) const;
    const SQChar* GetLocal(SQVM* v, SQUnsignedInteger stackbase, SQUnsignedInteger nseq,
                           SQUnsignedInteger nop) const;
};

struct SQClosure : public SQCollectable
{
    SQObjectPtr _function; // the SQFunctionProto
    SQObjectPtr _env;      // weak reference to a bound environment, or null
    SQInteger _noutervalues = 0;
    // A raw array of _noutervalues counted slots. The length is kept only in that field, so the
    // two must change together.
    SQObjectPtr* _outervalues = nullptr;
    static SQClosure* Create(SQSharedState* ss, SQFunctionProto* func);
    ~SQClosure() override;
    void Release() override;
    void Mark() override;
    void Finalize() override;
    SQObjectType GetType() override { return OT_CLOSURE; }
    SQClosure* Clone();
    // Reads the pointer without checking the tag, so _function must hold a function prototype when
    // this is called.
    SQFunctionProto* Proto() const { return _funcproto(_function); }
};

struct SQNativeClosure : public SQCollectable
{
    SQFUNCTION _function = nullptr;
    SQInteger _nparamscheck = 0;
    sqvector<SQInteger> _typecheck;
    SQObjectPtr _name;
    SQObjectPtr _env;
    SQInteger _noutervalues = 0;
    SQObjectPtr* _outervalues = nullptr;
    static SQNativeClosure* Create(SQSharedState* ss, SQFUNCTION func, SQInteger nouters);
    ~SQNativeClosure() override;
    void Release() override;
    void Mark() override;
    void Finalize() override;
    SQObjectType GetType() override { return OT_NATIVECLOSURE; }
    SQNativeClosure* Clone();
};

// ---------------------------------------------------------------------------
// Classes and instances.
struct SQClassMember
{
    SQObjectPtr val;
    SQObjectPtr attrs;
};

// Member index encoding stored in SQClass::_members.
#define MEMBER_TYPE_METHOD 0x01000000
// The kind sits above a 24-bit index. Field 3 is stored as 0x02000003: _isfield gives a nonzero
// result, _ismethod gives 0 and _member_idx gives 3. An index above 0x00FFFFFF would run into the
// kind bits.
#define MEMBER_TYPE_FIELD 0x02000000
#define _ismethod(o) (_integer(o) & MEMBER_TYPE_METHOD)
#define _isfield(o) (_integer(o) & MEMBER_TYPE_FIELD)
#define _member_idx(o) (_integer(o) & 0x00FFFFFF)

struct SQClass : public SQCollectable
{
    // Maps a member's key to its encoded integer, not to its value. The value is then found
    // through the index, in an instance's _values for a field or in _methods for a method.
    SQTable* _members = nullptr; // counted
    SQClass* _base = nullptr;    // counted
    sqvector<SQClassMember> _defaultvalues;
    sqvector<SQClassMember> _methods;
    // One slot per SQMetaMethod value; null means the class has no such metamethod.
    SQObjectPtr _metamethods[MT_LAST];
    SQObjectPtr _attributes;
    SQUserPointer _typetag = nullptr;
    SQRELEASEHOOK _hook = nullptr;
    bool _locked = false;
    SQInteger _udsize = 0;

    static SQClass* Create(SQSharedState* ss, SQClass* base);
    ~SQClass() override;
    void Release() override;
    void Mark() override;
    void Finalize() override;
    SQObjectType GetType() override { return OT_CLASS; }
    bool NewSlot(SQSharedState* ss, const SQObjectPtr& key, const SQObjectPtr& val, bool bstatic);
    bool Get(const SQObjectPtr& key, SQObjectPtr& val);
    bool SetAttributes(const SQObjectPtr& key, const SQObjectPtr& val);
    bool GetAttributes(const SQObjectPtr& key, SQObjectPtr& outval);
    SQInstance* CreateInstance();
    SQInteger Next(SQInteger pos, SQObjectPtr& outkey, SQObjectPtr& outval);
    bool GetConstructor(SQObjectPtr& ctor);
};

struct SQInstance : public SQCollectable
{
    // A raw pointer, so the count must be adjusted by hand wherever it is set or dropped. It keeps
    // the class, and with it the member table that every lookup here uses, alive as long as the
    // instance.
    SQClass* _class = nullptr; // counted
    SQUserPointer _userpointer = nullptr;
    SQRELEASEHOOK _hook = nullptr;
    SQInteger _nvalues = 0;
    SQInteger _memsize = 0;
    SQObjectPtr* _values = nullptr;

    static SQInstance* Create(SQSharedState* ss, SQClass* cls);
    ~SQInstance() override;
    void Release() override;
    void Mark() override;
    void Finalize() override;
    SQObjectType GetType() override { return OT_INSTANCE; }
    // The value of a member, given its entry in the class's member table:
    // the instance's own field, or the class's method.
    SQObjectPtr& MemberValue(const SQObjectPtr& member)
    {
        return _isfield(member) ? _values[_member_idx(member)]
                                : _class->_methods[uint32_t(_member_idx(member))].val;
    }
    // Finds fields and methods alike. An unknown or null key returns false and leaves val as it
    // was.
    bool Get(const SQObjectPtr& key, SQObjectPtr& val)
    {
        SQObjectPtr* p = _class->_members->GetPtr(key);
        if (!p)
            return false;
        val = MemberValue(*p);
        return true;
    }
    bool Set(const SQObjectPtr& key, const SQObjectPtr& val)
    {
        SQObjectPtr* p = _class->_members->GetPtr(key);
        // Only fields can be written. A method's key returns false, which keeps one instance from
        // replacing a method its whole class shares.
        if (p && _isfield(*p))
        {
            _values[_member_idx(*p)] = val;
            return true;
        }
        return false;
    }
    bool InstanceOf(SQClass* trg) const;
    // Reads the class's own array only and does not walk up through _base, so an inherited
    // metamethod is found only if it is present in that array.
    bool GetMetaMethod(SQMetaMethod mm, SQObjectPtr& res)
    {
        if (_type(_class->_metamethods[mm]) != OT_NULL)
        {
            res = _class->_metamethods[mm];
            return true;
        }
        return false;
    }
    SQInstance* Clone(SQSharedState* ss);
};

SQRefCounted* sq_weakreftarget(const SQObject& o);

#endif
