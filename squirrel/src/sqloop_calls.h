// The interpreter's calls, returns, closures and variable arguments:
// handlers inlined into SQVM::Loop (sqvm.cpp, the only file that includes
// this one). A call of a script function with exactly its parameters, and
// the return from a plain script frame, are done in place; the other shapes
// go through StartCall, Execute, CallNative and LeaveFrame.

// PREPCALLK PREPCALLKR PREPCALL
SQ_INLINE SQVM::Step SQVM::OpPrepCall(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    const SQObjectPtr& self = r.stk[i.a2];
    const SQObjectPtr& key = i.op != _OP_PREPCALL ? r.lits[i.a1] : r.stk[i.a1];
    if (i.op != _OP_PREPCALL)
    {
        if (const SQObjectPtr* v = FindStrSlot(self, _string(key)))
        {
            r.stk[i.a3] = self; // keeps the table or instance alive while its slot is read
            r.stk[i.a0] = *v;
            SQ_DEREF_WEAK(r.stk[i.a0]);
            return Step::Next;
        }
    }
    Sync(r);
    t.t1 = self;
    t.t2 = key;
    // A member taken from a class object (Base.method(), ::Base.constructor())
    // runs with the caller's `this`: the way to call a base class's methods.
    // Default methods of classes (instance(), getattributes()...) get the class.
    bool classmember = _type(t.t1) == OT_CLASS && _class(t.t1)->_members->GetPtr(t.t2);
    if (!Get(t.t1, t.t2, t.t3, false, i.op == _OP_PREPCALLKR))
        return Step::Error;
    Refresh(r);
    r.stk[i.a3] = classmember ? r.stk[0] : t.t1;
    r.stk[i.a0] = t.t3;
    return Step::NextClear;
}

// CALL
SQ_INLINE SQVM::Step SQVM::OpCall(const SQInstruction& i, LoopRegs& r, LoopTemps& t, SQObjectPtr& outres)
{
    t.t1 = r.stk[i.a1];
    SQInteger nargs = i.a3;
    SQInteger base = _stackbase + i.a2;
    SQInteger target = i.a0 == 0xFF ? -1 : i.a0;
    Sync(r);
    if (!PassCheckpoint(r))
        return Step::Error;
call_again:
    switch (_type(t.t1))
    {
    case OT_CLOSURE:
    {
        SQClosure* c = _closure(t.t1);
        SQFunctionProto* f = c->Proto();
        SQInteger newtop = base + f->_stacksize;
        if (nargs == SQInteger(f->_parameters._size) + 1 && !f->_bgenerator && _type(c->_env) == OT_NULL &&
            newtop + 16 <= SQInteger(_stack._size) && _callsstack._size < _callsstack._allocated &&
            _callsstack._size < SQ_MAX_CALLS)
        {
            // the common call: a script function with exactly its parameters
            CallInfo* n = new (&_callsstack._vals[_callsstack._size++]) CallInfo;
            std::memcpy(static_cast<void*>(&n->_closure), &t.t1, sizeof(SQObject)); // takes t1's reference
            t.t1._type = OT_NULL;
            t.t1._unVal.raw = nullptr;
            n->_ip = f->_instructions._vals;
            n->_proto = f;
            n->_prevtop = _top;
            n->_stackbase = _stackbase;
            n->_target = target;
            n->_nargs = nargs;
            n->_vargsbase = SQInteger(_vargsstack._size);
            n->_vargs = 0;
            n->_etraps = SQInteger(_etraps._size);
            n->_root = false;
            n->_generator = false;
            ci = n;
            _stackbase = base;
            _top = newtop;
            Reload(r);
            for (SQInteger k = 0; k < c->_noutervalues; k++)
                r.stk[nargs + k] = c->_outervalues[k];
            return Step::Next;
        }
        if (f->_bgenerator)
        {

            if (!Execute(t.t1, nargs, base, t.u1, false))
                return Step::Error;
            Refresh(r);
            if (target >= 0)
                r.stk[target] = t.u1;
            return Step::NextClear;
        }
        if (!StartCall(c, target, nargs, base, false))
            return Step::Error;
        t.t1.Null();
        Reload(r);
        return Step::Next;
    }
    case OT_NATIVECLOSURE:
    {
        bool suspend;
        if (!CallNative(_nativeclosure(t.t1), nargs, base, t.t3, suspend))
            return Step::Error;
        Refresh(r);
        if (suspend)
        {
            if (_nnativecalls != 1)
            {
                RaiseError("cannot suspend through native calls/metamethods");
                return Step::Error;
            }
            if (target >= 0)
                r.stk[target] = t.t3;
            _suspended = 1;
            _suspended_root = ci->_root;
            _suspended_target = target;
            outres = t.t3;
            return Step::Suspended;
        }
        if (target >= 0)
            r.stk[target] = t.t3;
        return Step::NextClear;
    }
    case OT_CLASS:
    {

        t.u3 = t.t1;
        if (!CreateClassInstance(_class(t.u3), t.u1, t.u2))
            return Step::Error;
        Refresh(r);
        if (target >= 0)
            r.stk[target] = t.u1;
        if (_type(t.u2) == OT_NULL)
            return Step::NextClear;
        _stack[uint32_t(base)] = t.u1;
        if (_type(t.u2) == OT_CLOSURE)
        {
            if (!StartCall(_closure(t.u2), -1, nargs, base, false))
                return Step::Error;
            Reload(r);
            return Step::NextClear;
        }

        if (!Call(t.u2, nargs, base, t.t2, false))
            return Step::Error;
        Refresh(r);
        return Step::NextClear;
    }
    case OT_TABLE:
    case OT_USERDATA:
    case OT_INSTANCE:
    {

        bool found = _type(t.t1) == OT_INSTANCE
                         ? _instance(t.t1)->GetMetaMethod(MT_CALL, t.u1)
                         : static_cast<SQDelegable*>(_refcounted(t.t1))->GetMetaMethod(_ss, MT_CALL, t.u1);
        if (found && base - 1 >= _stackbase)
        {
            // _call(this = object, original this, args...): the object already
            // sits in the slot below `this`
            _stack[uint32_t(base - 1)] = t.t1;
            t.t1 = t.u1;
            base--;
            nargs++;
            goto call_again;
        }
        RaiseError("attempt to call '%s'", GetTypeName(t.t1));
        return Step::Error;
    }
    default:
        RaiseError("attempt to call '%s'", GetTypeName(t.t1));
        return Step::Error;
    }
}

// TAILCALL
SQ_INLINE SQVM::Step SQVM::OpTailCall(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    // return f(...): when f is a script function the current frame is dropped
    // first, so tail recursion runs in constant stack. Anything else (natives,
    // classes, generators, wrong argument counts) is an ordinary call followed
    // by the RETURN after this instruction.
    const SQObjectPtr& callee = r.stk[i.a1];
    if (_type(callee) == OT_CLOSURE && _type(ci->_gen) == OT_NULL && SQInteger(_etraps._size) == ci->_etraps)
    {
        SQFunctionProto* f = _closure(callee)->Proto();
        SQInteger nargs = i.a3;
        SQInteger paramssize = SQInteger(f->_parameters._size) + 1;
        if (!f->_bgenerator && (nargs == paramssize || (f->_varparams && nargs > paramssize)))
        {
            Sync(r);
            t.t1 = callee; // the stop hook may move the stack
            if (!PassCheckpoint(r))
                return Step::Error;
            if (Hooked())
            {
                if (!CallDebugHook('r', ci->_proto, ci->_proto->GetLine(r.ip - 1)))
                    return Step::Error;
                Refresh(r);
            }
            SQInteger oldbase = _stackbase;
            SQInteger argbase = _stackbase + i.a2;
            for (SQInteger k = 0; k < nargs; k++)
                _stack[uint32_t(oldbase + k)] = _stack[uint32_t(argbase + k)];
            for (SQInteger k = oldbase + nargs; k < _top; k++)
                _stack[uint32_t(k)].Null();
            bool root = ci->_root;
            SQInteger target = ci->_target;
            while (SQInteger(_vargsstack.size()) > ci->_vargsbase)
                _vargsstack.pop_back();
            _stackbase = ci->_stackbase;
            _top = ci->_prevtop;
            _callsstack.pop_back();
            ci = _callsstack.size() ? &_callsstack.top() : nullptr;
            if (!StartCall(_closure(t.t1), target, nargs, oldbase, true))
                return Step::Error;
            ci->_root = root;
            t.t1.Null();
            Reload(r);
            return Step::Next;
        }
    }
    return Step::Call;
}

// RETURN
SQ_INLINE SQVM::Step SQVM::OpReturn(const SQInstruction& i, LoopRegs& r, LoopTemps& t, SQObjectPtr& outres)
{
    if (i.a0 != 0xFF)
        t.t1 = r.stk[i.a1];
    else
        t.t1.Null();
    if (_type(ci->_gen) == OT_NULL && ci->_vargs == 0 && SQInteger(_etraps._size) == ci->_etraps)
    {
        // the common return: leave a plain script frame
        SQObjectPtr* s = r.stk;
        SQObjectPtr* e = &_stack._vals[_top];
        for (; s < e; s++)
            if (ISREFCOUNTED(s->_type))
                s->Null();
            else
                s->_type = OT_NULL;
        SQInteger target = ci->_target;
        bool root = ci->_root;
        _stackbase = ci->_stackbase;
        _top = ci->_prevtop;
        _callsstack._vals[--_callsstack._size].~CallInfo();
        if (root)
        {
            // back to the host (or the native) that started this run
            ci = _callsstack._size ? &_callsstack._vals[_callsstack._size - 1] : nullptr;
            outres.Take(t.t1);
            return Step::Done;
        }
        ci = &_callsstack._vals[_callsstack._size - 1];
        Reload(r);
        if (target >= 0)
        {
            SQObjectPtr& d = r.stk[target];
            if (ISREFCOUNTED(d._type))
            {
                d = t.t1;
                t.t1.Null();
            }
            else
            {
                std::memcpy(static_cast<void*>(&d), &t.t1, sizeof(SQObject)); // moves t1's reference
                t.t1._type = OT_NULL;
                t.t1._unVal.raw = nullptr;
            }
        }
        else
        {
            t.t1.Null();
        }
        return Step::Next;
    }
    Sync(r);
    bool root = ci->_root;
    SQInteger target = ci->_target;
    MarkGeneratorDead();
    LeaveFrame();
    if (root)
    {
        outres = t.t1;
        return Step::Done;
    }
    Reload(r);
    if (target >= 0)
        r.stk[target] = t.t1;
    t.t1.Null();
    return Step::Next;
}

// CLOSURE
SQ_INLINE SQVM::Step SQVM::OpClosure(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    SQFunctionProto* f = _funcproto(ci->_proto->_functions[uint32_t(i.a1)]);
    SQClosure* c = SQClosure::Create(_ss, f);
    t.t1 = SQObjectPtr(c);
    for (uint32_t k = 0; k < f->_outervalues.size(); k++)
        c->_outervalues[k] = r.stk[i.a2 + k];
    r.stk[i.a0] = t.t1;
    return Step::NextClear;
}

// VARGC
SQ_INLINE SQVM::Step SQVM::OpVargc(const SQInstruction& i, LoopRegs& r)
{
    r.stk[i.a0] = SQInteger(ci->_vargs);
    return Step::Next;
}

// GETVARGV
SQ_INLINE SQVM::Step SQVM::OpGetVargv(const SQInstruction& i, LoopRegs& r)
{
    const SQObjectPtr& idx = r.stk[i.a1];
    if (!sq_isnumber(idx) || tointeger(idx) < 0 || tointeger(idx) >= ci->_vargs)
    {
        RaiseError("the index doesn't exist");
        return Fail(r);
    }
    r.stk[i.a0] = _vargsstack[uint32_t(ci->_vargsbase + tointeger(idx))];
    return Step::Next;
}
