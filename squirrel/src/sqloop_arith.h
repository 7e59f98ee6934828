// The interpreter's arithmetic, comparisons and other operators: handlers
// inlined into SQVM::Loop (sqvm.cpp, the only file that includes this one).
// Integers wrap around on 32 bits; values that are not both numbers go to
// the general operators, with their metamethods.

template <char kOp, class T> static SQ_INLINE T ApplyArith(T a, T b)
{
    // The operator is chosen at compile time, and anything but '+' and '-' multiplies. The integer
    // caller passes uint32_t, so overflow wraps instead of being undefined: 0x7FFFFFFF + 1 gives
    // 0x80000000.
    if constexpr (kOp == '+')
        return a + b;
    else if constexpr (kOp == '-')
        return a - b;
    else
        return a * b;
}

// ADD SUB MUL
template <char kOp> SQ_INLINE SQVM::Step SQVM::OpArith(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    const SQObjectPtr& x = r.stk[i.a1];
    const SQObjectPtr& y = r.stk[i.a2];
    // Integers are tested first so that they stay integers; the number test below would turn them
    // into floats.
    if (_type(x) == OT_INTEGER && _type(y) == OT_INTEGER)
    {
        r.stk[i.a0] = SQInteger(ApplyArith<kOp>(uint32_t(_integer(x)), uint32_t(_integer(y))));
        return Step::Next;
    }
    // Reached with at least one float, so the other operand is converted: 1 + 2.5 gives 3.5.
    if (sq_isnumber(x) && sq_isnumber(y))
    {
        r.stk[i.a0] = SQFloat(ApplyArith<kOp>(tofloat(x), tofloat(y)));
        return Step::Next;
    }
    Sync(r);
    // The operands are copied, so what ArithOp works on does not depend on the registers while a
    // metamethod runs.
    t.t1 = x;
    t.t2 = y;
    return SetResult(ArithOp(kOp, t.t3, t.t1, t.t2), i, r, t);
}

// DIV MOD
SQ_INLINE SQVM::Step SQVM::OpDivMod(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    {
        const SQObjectPtr& x = r.stk[i.a1];
        const SQObjectPtr& y = r.stk[i.a2];
        // A divisor above zero rules out both division by zero and the lowest integer divided by
        // -1, which overflows. The quotient is cut toward zero and the remainder takes the sign of
        // x: -7 / 2 is -3 and -7 % 2 is -1. Other divisors go to ArithOp.
        if (_type(x) == OT_INTEGER && _type(y) == OT_INTEGER && _integer(y) > 0)
        {
            r.stk[i.a0] =
                i.op == _OP_DIV ? SQInteger(_integer(x) / _integer(y)) : SQInteger(_integer(x) % _integer(y));
            return Step::Next;
        }
        // Only float by float division is done here; mixed operands and a float remainder take the
        // general path.
        if (_type(x) == OT_FLOAT && _type(y) == OT_FLOAT && i.op == _OP_DIV)
        {
            r.stk[i.a0] = SQFloat(_float(x) / _float(y));
            return Step::Next;
        }
    }
    Sync(r);
    t.t1 = r.stk[i.a1];
    t.t2 = r.stk[i.a2];
    return SetResult(ArithOp(i.op == _OP_DIV ? '/' : '%', t.t3, t.t1, t.t2), i, r, t);
}

// ADDI
SQ_INLINE SQVM::Step SQVM::OpAddI(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    // The register operand is in a2 and a1 is the number to add itself, not a register index.
    const SQObjectPtr& x = r.stk[i.a2];
    if (_type(x) == OT_INTEGER)
    {
        r.stk[i.a0] = SQInteger(uint32_t(_integer(x)) + uint32_t(i.a1));
    }
    else if (_type(x) == OT_FLOAT)
    {
        r.stk[i.a0] = SQFloat(_float(x) + SQFloat(i.a1));
    }
    else
    {
        Sync(r);
        t.t1 = x;
        // The immediate has to become an object here, since ArithOp takes objects for both
        // operands.
        t.t2 = SQObjectPtr(SQInteger(i.a1));
        return SetResult(ArithOp('+', t.t3, t.t1, t.t2), i, r, t);
    }
    return Step::NextClear;
}

// ARITHK
SQ_INLINE SQVM::Step SQVM::OpArithK(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    const SQObjectPtr& x = r.stk[i.a2];
    // a3 packs two things: the low seven bits are the operator character and the top bit says that
    // the constant is a float. 0xAB, for example, is 0x80 | '+', an addition of a float constant.
    int opc = i.a3 & 0x7F;
    if (i.a3 & 0x80)
    {
        SQFloat k;
        // a1 carries the bit pattern of the float, not its value, so it is copied rather than
        // converted: 0x3F800000 becomes 1.0.
        std::memcpy(&k, &i.a1, 4);
        if (sq_isnumber(x))
        {
            SQFloat a = tofloat(x);
            switch (opc)
            {
            case '+':
                r.stk[i.a0] = SQFloat(a + k);
                return Step::Next;
            case '-':
                r.stk[i.a0] = SQFloat(a - k);
                return Step::Next;
            case '*':
                r.stk[i.a0] = SQFloat(a * k);
                return Step::Next;
            case '/':
                r.stk[i.a0] = SQFloat(a / k);
                return Step::Next;
            // Stands for '%'. fmod keeps the sign of a, so -7.5 and 2 give -1.5.
            default:
                r.stk[i.a0] = SQFloat(std::fmod(a, k));
                return Step::Next;
            }
        }
        t.t2 = SQObjectPtr(k);
    }
    else
    {
        SQInteger k = i.a1;
        if (_type(x) == OT_INTEGER)
        {
            SQInteger a = _integer(x);
            switch (opc)
            {
            case '+':
                r.stk[i.a0] = SQInteger(uint32_t(a) + uint32_t(k));
                return Step::Next;
            case '-':
                r.stk[i.a0] = SQInteger(uint32_t(a) - uint32_t(k));
                return Step::Next;
            case '*':
                r.stk[i.a0] = SQInteger(uint32_t(a) * uint32_t(k));
                return Step::Next;
            case '/':
                // With a constant of zero or below, the break leaves the switch and the operation
                // goes on to ArithOp at the end, as in OpDivMod.
                if (k > 0)
                {
                    r.stk[i.a0] = SQInteger(a / k);
                    return Step::Next;
                }
                break;
            default:
                if (k > 0)
                {
                    r.stk[i.a0] = SQInteger(a % k);
                    return Step::Next;
                }
                break;
            }
        }
        else if (_type(x) == OT_FLOAT && opc != '%')
        {
            // '%' was kept out by the condition above, so the default case below can only be a
            // division.
            SQFloat a = _float(x), b = SQFloat(k);
            switch (opc)
            {
            case '+':
                r.stk[i.a0] = SQFloat(a + b);
                return Step::Next;
            case '-':
                r.stk[i.a0] = SQFloat(a - b);
                return Step::Next;
            case '*':
                r.stk[i.a0] = SQFloat(a * b);
                return Step::Next;
            default:
                r.stk[i.a0] = SQFloat(a / b);
                return Step::Next;
            }
        }
        t.t2 = SQObjectPtr(k);
    }
    Sync(r);
    t.t1 = x;
    return SetResult(ArithOp(opc, t.t3, t.t1, t.t2), i, r, t);
}

// INC
SQ_INLINE SQVM::Step SQVM::OpInc(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    const SQObjectPtr& x = r.stk[i.a1];
    // Read as a signed byte, so one instruction serves both directions: 0xFF is -1 and subtracts
    // one.
    SQInteger inc = SQInteger(int8_t(i.a3));
    if (_type(x) == OT_INTEGER)
    {
        r.stk[i.a0] = SQInteger(uint32_t(_integer(x)) + uint32_t(inc));
    }
    else if (_type(x) == OT_FLOAT)
    {
        r.stk[i.a0] = SQFloat(_float(x) + SQFloat(inc));
    }
    else
    {
        Sync(r);
        t.t1 = x;
        t.t2 = SQObjectPtr(inc);
        return SetResult(ArithOp('+', t.t3, t.t1, t.t2), i, r, t);
    }
    return Step::NextClear;
}

// NEG
SQ_INLINE SQVM::Step SQVM::OpNeg(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    Sync(r);
    t.t1 = r.stk[i.a1];
    return SetResult(NegOp(t.t3, t.t1), i, r, t);
}

// BITW
SQ_INLINE SQVM::Step SQVM::OpBitwise(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    Sync(r);
    return SetResult(BitwiseOp(i.a3, t.t3, r.stk[i.a1], r.stk[i.a2]), i, r, t);
}

// BWNOT
SQ_INLINE SQVM::Step SQVM::OpBwNot(const SQInstruction& i, LoopRegs& r)
{
    // There is no way through a metamethod here: anything but an integer, floats included, is an
    // error.
    if (_type(r.stk[i.a1]) != OT_INTEGER)
    {
        RaiseError("attempt to perform a bitwise op on a %s", GetTypeName(r.stk[i.a1]));
        return Fail(r);
    }
    r.stk[i.a0] = SQInteger(~uint32_t(_integer(r.stk[i.a1])));
    return Step::Next;
}

// EQ NE
SQ_INLINE SQVM::Step SQVM::OpEquals(const SQInstruction& i, LoopRegs& r)
{
    // Unlike the ordering compare below, equality has no failing path here and works on operands
    // of any type.
    bool eq = IsEqual(r.stk[i.a1], r.stk[i.a2]);
    r.stk[i.a0].SetBool(i.op == _OP_EQ ? eq : !eq);
    return Step::Next;
}

// CMP
SQ_INLINE SQVM::Step SQVM::OpCompare(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    const SQObjectPtr& x = r.stk[i.a1];
    const SQObjectPtr& y = r.stk[i.a2];
    // a3 names the ordering to test. Only two integers are decided here; floats and mixed numbers
    // also go through CmpOp, which can fail.
    if (_type(x) == OT_INTEGER && _type(y) == OT_INTEGER)
    {
        r.stk[i.a0].SetBool(OrderHolds(i.a3, _integer(x), _integer(y)));
        return Step::Next;
    }
    Sync(r);
    t.t1 = x;
    t.t2 = y;
    return SetResult(CmpOp(i.a3, t.t1, t.t2, t.t3), i, r, t);
}

// NOT
SQ_INLINE SQVM::Step SQVM::OpNot(const SQInstruction& i, LoopRegs& r)
{
    r.stk[i.a0].SetBool(sq_isfalse(r.stk[i.a1]));
    return Step::Next;
}

// TYPEOF
SQ_INLINE SQVM::Step SQVM::OpTypeOf(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    Sync(r);
    t.t1 = r.stk[i.a1];
    return SetResult(TypeOf(t.t1, t.t3), i, r, t);
}

// INSTANCEOF
SQ_INLINE SQVM::Step SQVM::OpInstanceOf(const SQInstruction& i, LoopRegs& r)
{
    const SQObjectPtr& cls = r.stk[i.a2];
    // Only the right operand has to be a class. A left operand that is not an instance gives false
    // rather than an error.
    if (_type(cls) != OT_CLASS)
    {
        RaiseError("cannot apply instanceof between a %s and a %s", GetTypeName(r.stk[i.a1]),
                   GetTypeName(cls));
        return Fail(r);
    }
    // The type test must come first, as _instance is meaningful only for an instance.
    const bool is = _type(r.stk[i.a1]) == OT_INSTANCE && _instance(r.stk[i.a1])->InstanceOf(_class(cls));
    r.stk[i.a0].SetBool(is);
    return Step::Next;
}

// IN
SQ_INLINE SQVM::Step SQVM::OpIn(const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    Sync(r);
    // t1 is the key and t2 the container searched.
    t.t1 = r.stk[i.a1];
    t.t2 = r.stk[i.a2];
    bool found = false;
    switch (_type(t.t2))
    {
    case OT_TABLE:
        // Follows the chain of delegates until the key is found or the chain ends, so an inherited
        // slot counts. Only the presence of the slot is tested, not its value.
        for (SQTable* tab = _table(t.t2); tab && !found; tab = tab->_delegate)
            found = tab->GetPtr(t.t1) != nullptr;
        break;
    case OT_ARRAY:
        // For arrays and strings the key is an index, not an element: 2 in [10, 20, 30] is true
        // and 10 is false. A key that is not a number gives false.
        found = sq_isnumber(t.t1) && tointeger(t.t1) >= 0 && tointeger(t.t1) < _array(t.t2)->Size();
        break;
    case OT_STRING:
        found = sq_isnumber(t.t1) && tointeger(t.t1) >= 0 && tointeger(t.t1) < _string(t.t2)->_len;
        break;
    case OT_INSTANCE:
        // An instance is searched through the members of its class; a class without a member table
        // gives false.
        found = _instance(t.t2)->_class->_members && _instance(t.t2)->_class->_members->GetPtr(t.t1);
        break;
    case OT_CLASS:
        found = _class(t.t2)->_members && _class(t.t2)->_members->GetPtr(t.t1);
        break;
    case OT_USERDATA:
        // A userdata has no slots of its own to search here, so the walk begins at its delegate,
        // and without one the result is false.
        for (SQTable* tab = _userdata(t.t2)->_delegate; tab && !found; tab = tab->_delegate)
            found = tab->GetPtr(t.t1) != nullptr;
        break;
    default:
        RaiseError("cannot apply 'in' to a %s", GetTypeName(t.t2));
        return Step::Error;
    }
    r.stk[i.a0].SetBool(found);
    return Step::NextClear;
}
