// The interpreter's foreach and generators: handlers inlined into
// SQVM::Loop (sqvm.cpp, the only file that includes this one). A foreach
// keeps its position in the register after the value; over a generator it
// resumes the generator, whose yield comes back to POSTFOREACH.

// Where a foreach stands: the iterator state, null before the first turn.
static SQ_INLINE SQInteger ForeachPosition(const SQObjectPtr* kv)
{
    return _type(kv[2]) == OT_NULL ? 0 : _integer(kv[2]);
}

// A foreach's turn over a table or a class: the slot after the position.
template <class Keyed>
static SQ_INLINE SQVM::Step ForeachSlot(Keyed* keyed, const SQInstruction& i, SQVM::LoopRegs& r,
                                        SQVM::LoopTemps& t, SQObjectPtr* kv)
{
    const SQInteger next = keyed->Next(ForeachPosition(kv), t.t1, t.t2);
    if (next < 0)
    {
        r.ip += i.a1;
        return SQVM::Step::NextClear;
    }
    kv[0] = t.t1;
    kv[1] = t.t2;
    SQ_DEREF_WEAK(kv[1]);
    kv[2] = next;
    r.ip++; // skip POSTFOREACH
    return SQVM::Step::NextClear;
}

// FOREACH
SQ_INLINE SQVM::Step SQVM::OpForeach(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    if (!PassCheckpoint(r))
        return Step::Error;
    SQObjectPtr& cont = r.stk[i.a0];
    SQObjectPtr* kv = &r.stk[i.a2]; // key, value, iterator state
    switch (_type(cont))
    {
    case OT_TABLE:
        return ForeachSlot(_table(cont), i, r, t, kv);
    case OT_ARRAY:
    {
        const SQInteger pos = ForeachPosition(kv);
        if (pos >= _array(cont)->Size())
        {
            r.ip += i.a1;
            return Step::NextClear;
        }
        kv[0] = pos;
        kv[1] = _array(cont)->_values[uint32_t(pos)];
        SQ_DEREF_WEAK(kv[1]);
        kv[2] = pos + 1;
        r.ip++; // skip POSTFOREACH
        return Step::NextClear;
    }
    case OT_STRING:
    {
        const SQInteger pos = ForeachPosition(kv);
        if (pos >= _string(cont)->_len)
        {
            r.ip += i.a1;
            return Step::NextClear;
        }
        kv[0] = pos;
        kv[1] = SQInteger(static_cast<unsigned char>(_string(cont)->_val[pos]));
        kv[2] = pos + 1;
        r.ip++; // skip POSTFOREACH
        return Step::NextClear;
    }
    case OT_CLASS:
        return ForeachSlot(_class(cont), i, r, t, kv);
    case OT_INSTANCE:
    case OT_USERDATA:
    {
        bool found = _type(cont) == OT_INSTANCE ? _instance(cont)->GetMetaMethod(MT_NEXTI, t.u1)
                                                : _userdata(cont)->GetMetaMethod(_ss, MT_NEXTI, t.u1);
        if (found)
        {
            Sync(r);
            t.t1 = cont;
            t.t2 = kv[2];
            if (!CallMetaMethod1(t.u1, t.t1, t.t2, t.t3))
                return Step::Error;
            Refresh(r);
            if (_type(t.t3) == OT_NULL)
            {
                r.ip += i.a1;
                return Step::NextClear;
            }
            if (!Get(t.t1, t.t3, t.t4, false, false))
                return Step::Error;
            Refresh(r);
            kv = &r.stk[i.a2];
            kv[0] = t.t3;
            kv[1] = t.t4;
            kv[2] = t.t3;
            r.ip++;
            return Step::NextClear;
        }
        // without _nexti there is nothing to iterate: members are not
        RaiseError("_nexti failed");
        return Fail(r);
    }
    case OT_GENERATOR:
    {
        SQGenerator* g = _generator(cont);
        if (g->_state == SQGenerator::eDead)
        {
            r.ip += i.a1;
            return Step::NextClear;
        }
        const SQInteger pos = ForeachPosition(kv);
        kv[0] = pos;
        kv[2] = pos + 1;
        Sync(r);
        t.t1 = cont;
        if (!g->Resume(this, i.a2 + 1))
            return Step::Error;
        ci->_gen = t.t1;
        Reload(r);
        return Step::NextClear;
    }
    default:
        RaiseError("cannot iterate %s", GetTypeName(cont));
        return Fail(r);
    }
}

// POSTFOREACH
SQ_INLINE SQVM::Step SQVM::OpPostForeach(const SQInstruction& i, LoopRegs& r)
{
    if (_type(r.stk[i.a0]) == OT_GENERATOR && _generator(r.stk[i.a0])->_state == SQGenerator::eDead)
        r.ip += i.a1;
    return Step::Next;
}

// YIELD
SQ_INLINE SQVM::Step SQVM::OpYield(const SQInstruction& i, LoopRegs& r, LoopTemps& t, SQObjectPtr& outres)
{
    if (_type(ci->_gen) != OT_GENERATOR)
    {
        RaiseError("internal error: yield outside a generator");
        return Fail(r);
    }
    if (i.a0 != 0xFF)
        t.t1 = r.stk[i.a1];
    else
        t.t1.Null();
    Sync(r);
    t.t2 = ci->_gen;
    bool root = ci->_root;
    SQInteger target = ci->_target;
    _generator(t.t2)->Yield(this, target);
    ci->_gen.Null();
    // the frame's traps now belong to the generator
    ci->_etraps = SQInteger(_etraps.size());
    LeaveFrame();
    if (root)
    {
        outres = t.t1;
        return Step::Done;
    }
    Reload(r);
    if (target >= 0)
        r.stk[target] = t.t1;
    return Step::NextClear;
}

// RESUME
SQ_INLINE SQVM::Step SQVM::OpResume(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    if (_type(r.stk[i.a1]) != OT_GENERATOR)
    {
        RaiseError("trying to resume a '%s',only generators can be resumed", GetTypeName(r.stk[i.a1]));
        return Fail(r);
    }
    Sync(r);
    t.t1 = r.stk[i.a1];
    if (!_generator(t.t1)->Resume(this, i.a0))
        return Step::Error;
    ci->_gen = t.t1;
    Reload(r);
    return Step::NextClear;
}
