// The interpreter's tables, arrays, classes and the operators on them:
// handlers inlined into SQVM::Loop (sqvm.cpp, the only file that includes
// this one).

// NEWTABLE
SQ_INLINE SQVM::Step SQVM::OpNewTable(const SQInstruction& i, LoopRegs& r)
{
    r.stk[i.a0] = SQObjectPtr(SQTable::Create(_ss, i.a1));
    return Step::Next;
}

// NEWARRAY
SQ_INLINE SQVM::Step SQVM::OpNewArray(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    SQArray* a = SQArray::Create(_ss, 0);
    t.t1 = SQObjectPtr(a);
    // Only room is reserved and the length stays 0, so the APPENDARRAY instructions that follow
    // fill the array from index 0.
    a->_values.reserve(uint32_t(i.a1));
    r.stk[i.a0] = t.t1;
    return Step::NextClear;
}

// APPENDARRAY
SQ_INLINE SQVM::Step SQVM::OpAppendArray(const SQInstruction& i, LoopRegs& r)
{
    // The type is not checked: register a0 must already hold an array, as it does after NEWARRAY.
    _array(r.stk[i.a0])->_values.push_back(r.stk[i.a1]);
    return Step::Next;
}

// GETPARENT
SQ_INLINE SQVM::Step SQVM::OpGetParent(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    const SQObjectPtr& o = r.stk[i.a1];
    switch (_type(o))
    {
    case OT_TABLE:
    case OT_USERDATA:
        t.t1 = SQObjectPtr(static_cast<SQDelegable*>(_refcounted(o))->_delegate);
        break;
    case OT_CLASS:
        t.t1 = SQObjectPtr(_class(o)->_base);
        break;
    default:
        RaiseError("'parent' applies to tables and classes (%s given)", GetTypeName(o));
        return Fail(r);
    }
    // t1 holds the parent because a0 may be the same register as a1: overwriting the child there
    // could drop the last other reference to its parent.
    r.stk[i.a0] = t.t1;
    return Step::NextClear;
}

// DELEGATE
SQ_INLINE SQVM::Step SQVM::OpDelegate(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    t.t1 = r.stk[i.a1];
    t.t2 = r.stk[i.a2];
    // a2 is the table that changes and a1 its new delegate. Both types are checked before
    // SetDelegate, so a wrong operand leaves the table as it was.
    if (_type(t.t2) != OT_TABLE)
    {
        RaiseError("only a table can have a delegate (%s given)", GetTypeName(t.t2));
        return Fail(r);
    }
    if (_type(t.t1) != OT_TABLE && _type(t.t1) != OT_NULL)
    {
        RaiseError("a delegate must be a table or null (%s given)", GetTypeName(t.t1));
        return Fail(r);
    }
    // A null delegate is passed as nullptr. A link that would close a loop is refused, such as B
    // delegating to A when A already delegates to B.
    if (!_table(t.t2)->SetDelegate(_type(t.t1) == OT_TABLE ? _table(t.t1) : nullptr))
    {
        RaiseError("delegate cycle");
        return Fail(r);
    }
    r.stk[i.a0] = t.t2;
    return Step::NextClear;
}

// CLONE
SQ_INLINE SQVM::Step SQVM::OpClone(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    Sync(r);
    t.t1 = r.stk[i.a1];
    return SetResult(Clone(t.t1, t.t3), i, r, t);
}

// CLASS
SQ_INLINE SQVM::Step SQVM::OpClass(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    Sync(r);
    // The two optional operands have different marks for "absent": -1 in a1 for the base, 0xFF in
    // a2 for the attributes. An absent one reaches DoClass as nullptr, which keeps it apart from a
    // register that holds null.
    if (i.a1 != -1)
        t.t1 = r.stk[i.a1];
    if (i.a2 != 0xFF)
        t.t2 = r.stk[i.a2];
    return SetResult(DoClass(t.t3, i.a1 != -1 ? &t.t1 : nullptr, i.a2 != 0xFF ? &t.t2 : nullptr), i, r, t);
}

// NEWSLOTA
SQ_INLINE SQVM::Step SQVM::OpNewSlotA(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    Sync(r);
    t.t1 = r.stk[i.a1];
    t.t2 = r.stk[i.a2];
    t.t3 = r.stk[i.a3];
    // a0 holds flags here, not a target register. The value 2 says that attributes sit just below
    // the key: with a2 = 5 they come from register 4. The value 1 is passed on with the new
    // member.
    if (i.a0 & 2)
        t.t4 = r.stk[i.a2 - 1];
    else
        t.t4.Null();
    if (_type(t.t1) != OT_CLASS)
    {
        RaiseError("trying to add a member to a %s", GetTypeName(t.t1));
        return Step::Error;
    }
    SQClass* c = _class(t.t1);
    if (_type(c->_metamethods[MT_NEWMEMBER]) != OT_NULL)
    {
        t.u1 = c->_metamethods[MT_NEWMEMBER];

        // The class goes first, as `this`, and the count of 5 below must match these pushes. The
        // metamethod replaces the default work: neither NewSlot nor SetAttributes runs here, and
        // its result in u2 is not used.
        Push(t.t1);
        Push(t.t2);
        Push(t.t3);
        Push(t.t4);
        Push(SQObjectPtr::Bool((i.a0 & 1) != 0));
        if (!CallMetaMethod(t.u1, 5, t.u2))
            return Step::Error;
    }
    else
    {
        if (!NewSlot(t.t1, t.t2, t.t3, (i.a0 & 1) != 0))
            return Step::Error;
        // Attributes are attached only after NewSlot has accepted the member.
        if (i.a0 & 2)
            c->SetAttributes(t.t2, t.t4);
    }
    Refresh(r);
    return Step::NextClear;
}
