// The interpreter's loads, moves and slot access: handlers inlined into
// SQVM::Loop (sqvm.cpp, the only file that includes this one). Each slot
// access tries the common shapes in place (a table's string key, an
// instance's member, an array's index) and leaves the rest to Get and Set,
// with their delegates and metamethods.

// LOAD
SQ_INLINE SQVM::Step SQVM::OpLoad(const SQInstruction& i, LoopRegs& r)
{
    r.stk[i.a0] = r.lits[i.a1];
    return Step::Next;
}

// LOADINT
SQ_INLINE SQVM::Step SQVM::OpLoadInt(const SQInstruction& i, LoopRegs& r)
{
    r.stk[i.a0] = SQInteger(i.a1);
    return Step::Next;
}

// LOADFLOAT
SQ_INLINE SQVM::Step SQVM::OpLoadFloat(const SQInstruction& i, LoopRegs& r)
{
    SQFloat f;
    // The operand carries the float's raw bits, not a number to convert, so the four bytes are
    // copied as they are: an a1 of 0x3F800000 loads 1.0, where an assignment would give
    // 1065353216.0.
    std::memcpy(&f, &i.a1, 4);
    r.stk[i.a0] = f;
    return Step::Next;
}

// LOADNULLS
SQ_INLINE SQVM::Step SQVM::OpLoadNulls(const SQInstruction& i, LoopRegs& r)
{
    // a1 is a count, not a last register: a0 = 3 and a1 = 2 clear registers 3 and 4, and a count
    // of zero clears none.
    for (int32_t k = 0; k < i.a1; k++)
        r.stk[i.a0 + k].Null();
    return Step::Next;
}

// LOADBOOL
SQ_INLINE SQVM::Step SQVM::OpLoadBool(const SQInstruction& i, LoopRegs& r)
{
    r.stk[i.a0].SetBool(i.a1 != 0);
    return Step::Next;
}

// LOADROOT
SQ_INLINE SQVM::Step SQVM::OpLoadRoot(const SQInstruction& i, LoopRegs& r)
{
    r.stk[i.a0] = _roottable;
    return Step::Next;
}

// MOVE
SQ_INLINE SQVM::Step SQVM::OpMove(const SQInstruction& i, LoopRegs& r)
{
    r.stk[i.a0] = r.stk[i.a1];
    return Step::Next;
}

// GETK
SQ_INLINE SQVM::Step SQVM::OpGetK(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    const SQObjectPtr& self = r.stk[i.a2];
    // A miss here is not yet an error: it only means that the slot was not found in place, and Get
    // below decides the outcome.
    if (const SQObjectPtr* v = FindStrSlot(self, _string(r.lits[i.a1])))
    {
        r.stk[i.a0] = *v;
        // The weak reference is resolved in the register's copy, so the container's own slot stays
        // as it was.
        SQ_DEREF_WEAK(r.stk[i.a0]);
        return Step::Next;
    }
    // Get can run a metamethod, which may move the stack. So self is held in t1 instead of through
    // a reference into the registers, and the result waits in t2 until Refresh has made r.stk
    // usable again.
    Sync(r);
    t.t1 = self;
    if (!Get(t.t1, r.lits[i.a1], t.t2, false, i.a3 != 0))
        return Step::Error;
    Refresh(r);
    r.stk[i.a0] = t.t2;
    return Step::NextClear;
}

// GET
SQ_INLINE SQVM::Step SQVM::OpGet(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    const SQObjectPtr& self = r.stk[i.a1];
    const SQObjectPtr& key = r.stk[i.a2];
    if (_type(self) == OT_ARRAY && _type(key) == OT_INTEGER)
    {
        SQArray* a = _array(self);
        SQInteger k = _integer(key);
        // With three elements, keys 0 to 2 are read here. A key of -1 or 3 skips the other
        // branches too and goes to Get, which settles the failure.
        if (k >= 0 && k < SQInteger(a->_values._size))
        {
            r.stk[i.a0] = a->_values._vals[k];
            SQ_DEREF_WEAK(r.stk[i.a0]);
            return Step::Next;
        }
    }
    else if (_type(self) == OT_TABLE)
    {
        // Unlike GETK, the key may have any type here, so the table is searched with the general
        // lookup.
        SQObjectPtr* p = _table(self)->GetPtr(key);
        if (p)
        {
            r.stk[i.a0] = *p;
            SQ_DEREF_WEAK(r.stk[i.a0]);
            return Step::Next;
        }
    }
    else if (_type(key) == OT_STRING)
    {
        if (const SQObjectPtr* v = FindStrSlot(self, _string(key)))
        {
            r.stk[i.a0] = *v;
            SQ_DEREF_WEAK(r.stk[i.a0]);
            return Step::Next;
        }
    }
    Sync(r);
    t.t1 = self;
    t.t2 = key;
    // Get finishes before SetResult is entered, so its success flag and the value in t3 arrive
    // together. DELETE below hands over its result in the same way.
    return SetResult(Get(t.t1, t.t2, t.t3, false, false), i, r, t);
}

// SETK SETKR
SQ_INLINE SQVM::Step SQVM::OpSetK(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    const SQObjectPtr& self = r.stk[i.a2];
    if (_type(self) == OT_TABLE)
    {
        // Only a slot that already exists is written in place. A missing key goes on to Set, so
        // this path adds nothing to the table.
        SQTable::Node* n = _table(self)->GetStrNode(_string(r.lits[i.a1]));
        if (n)
        {
            n->val = r.stk[i.a3];
            // 0xFF in a0 means that the value of the assignment is not wanted, so it must not be
            // used as a register number.
            if (i.a0 != 0xFF)
                r.stk[i.a0] = r.stk[i.a3];
            return Step::Next;
        }
    }
    else if (_type(self) == OT_INSTANCE)
    {
        SQInstance* inst = _instance(self);
        // The class maps the member's name to an index, while the value lives in the instance. If
        // the node's index is 2, _values[2] of this instance changes and the class is untouched. A
        // member that is not a field, such as a method, is left to Set.
        SQTable::Node* n = inst->_class->_members->GetStrNode(_string(r.lits[i.a1]));
        if (n && _isfield(n->val))
        {
            inst->_values[_member_idx(n->val)] = r.stk[i.a3];
            if (i.a0 != 0xFF)
                r.stk[i.a0] = r.stk[i.a3];
            return Step::Next;
        }
    }
    Sync(r);
    t.t1 = self;
    t.t2 = r.stk[i.a3];
    // SETK and SETKR differ only in this last flag, so the difference matters only once the
    // lookups in place have missed.
    if (!Set(t.t1, r.lits[i.a1], t.t2, i.op == _OP_SETKR))
        return Step::Error;
    Refresh(r);
    // The result comes from t2, not from register a3, which a metamethod run by Set could not be
    // relied on to leave in place.
    if (i.a0 != 0xFF)
        r.stk[i.a0] = t.t2;
    return Step::NextClear;
}

// SET
SQ_INLINE SQVM::Step SQVM::OpSet(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    const SQObjectPtr& self = r.stk[i.a1];
    const SQObjectPtr& key = r.stk[i.a2];
    if (_type(self) == OT_ARRAY && _type(key) == OT_INTEGER)
    {
        SQArray* a = _array(self);
        SQInteger k = _integer(key);
        // A store in place never grows the array: with size 3, key 3 goes to Set just as a
        // negative key does.
        if (k >= 0 && k < SQInteger(a->_values._size))
        {
            a->_values._vals[k] = r.stk[i.a3];
            if (i.a0 != 0xFF)
                r.stk[i.a0] = r.stk[i.a3];
            return Step::Next;
        }
    }
    Sync(r);
    t.t1 = self;
    t.t2 = key;
    t.t3 = r.stk[i.a3];
    if (!Set(t.t1, t.t2, t.t3, false))
        return Step::Error;
    Refresh(r);
    if (i.a0 != 0xFF)
        r.stk[i.a0] = t.t3;
    return Step::Next;
}

// NEWSLOT
SQ_INLINE SQVM::Step SQVM::OpNewSlot(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    Sync(r);
    t.t1 = r.stk[i.a1];
    t.t2 = r.stk[i.a2];
    t.t3 = r.stk[i.a3];
    // The last argument is the flag that NEWSLOTA takes from the lowest bit of its a0; a plain
    // NEWSLOT always passes false.
    if (!NewSlot(t.t1, t.t2, t.t3, false))
        return Step::Error;
    Refresh(r);
    if (i.a0 != 0xFF)
        r.stk[i.a0] = t.t3;
    return Step::NextClear;
}

// DELETE
SQ_INLINE SQVM::Step SQVM::OpDelete(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    Sync(r);
    t.t1 = r.stk[i.a1];
    t.t2 = r.stk[i.a2];
    return SetResult(DeleteSlot(t.t1, t.t2, t.t3), i, r, t);
}
