// The interpreter's try, catch and throw: handlers inlined into SQVM::Loop
// (sqvm.cpp, the only file that includes this one). An error that leaves
// the loop is unwound to the innermost trap by SQVM::Recover.

// PUSHTRAP: entering a try block
SQ_INLINE SQVM::Step SQVM::OpPushTrap(const SQInstruction& i, LoopRegs& r)
{
    SQTrap trap;
    trap._stackbase = _stackbase;
    trap._stacksize = _top;
    trap._ip = r.ip + i.a1;
    trap._catchreg = i.a0;
    trap._callsdepth = SQInteger(_callsstack.size());
    _etraps.push_back(trap);
    return Step::Next;
}

// POPTRAP: leaving try blocks
SQ_INLINE SQVM::Step SQVM::OpPopTrap(const SQInstruction& i)
{
    for (int k = 0; k < i.a0; k++)
        _etraps.pop_back();
    return Step::Next;
}

// THROW: any value, null included
SQ_INLINE SQVM::Step SQVM::OpThrow(const SQInstruction& i, LoopRegs& r)
{
    _lasterror = r.stk[i.a0];
    _errorhandled = false;
    return Fail(r);
}
