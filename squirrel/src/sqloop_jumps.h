// The interpreter's jumps: handlers inlined into SQVM::Loop (sqvm.cpp, the
// only file that includes this one). Every jump back passes the checkpoint,
// where an instruction budget or the host's stop hook can end a loop that
// nothing else would.

// JMP
SQ_INLINE SQVM::Step SQVM::OpJmp(const SQInstruction& i, LoopRegs& r)
{
    if (i.a1 < 0 && !PassCheckpoint(r))
        return Step::Error;
    r.ip += i.a1;
    return Step::Next;
}

// JZ
SQ_INLINE SQVM::Step SQVM::OpJz(const SQInstruction& i, LoopRegs& r)
{
    if (sq_isfalse(r.stk[i.a0]))
        r.ip += i.a1;
    return Step::Next;
}

// JNZ
SQ_INLINE SQVM::Step SQVM::OpJnz(const SQInstruction& i, LoopRegs& r)
{
    if (!sq_isfalse(r.stk[i.a0]))
    {
        if (i.a1 < 0 && !PassCheckpoint(r))
            return Step::Error;
        r.ip += i.a1;
    }
    return Step::Next;
}

// JARGS: the jump over a default parameter value the call passed
SQ_INLINE SQVM::Step SQVM::OpJargs(const SQInstruction& i, LoopRegs& r)
{
    if (ci->_nargs > i.a0)
        r.ip += i.a1;
    return Step::Next;
}

// The jump of JCMP and JCMPK: past the loop or branch unless register a2
// orders against y as a3 says.
SQ_INLINE SQVM::Step SQVM::JumpUnlessOrdered(const SQInstruction& i, LoopRegs& r, LoopTemps& t,
                                             const SQObjectPtr& y)
{
    const SQObjectPtr& x = r.stk[i.a2];
    bool holds;
    if (_type(x) == OT_INTEGER && _type(y) == OT_INTEGER)
    {
        holds = OrderHolds(i.a3, _integer(x), _integer(y));
    }
    else
    {
        Sync(r);
        t.t1 = x;
        t.t2 = y;
        if (!CmpOp(i.a3, t.t1, t.t2, t.t3))
            return Step::Error;
        Refresh(r);
        holds = !sq_isfalse(t.t3);
        t.Clear();
    }
    if (!holds)
        r.ip += i.a1;
    return Step::Next;
}

// JCMP: against a register
SQ_INLINE SQVM::Step SQVM::OpJCmp(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    return JumpUnlessOrdered(i, r, t, r.stk[i.a0]);
}

// JCMPK: against a literal
SQ_INLINE SQVM::Step SQVM::OpJCmpK(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    return JumpUnlessOrdered(i, r, t, r.lits[i.a0]);
}
