// Instruction set of the interpreter. Registers are slots of the current
// frame (0 is `this`). Operand fields: a0, a2, a3 are 8-bit, a1 is 32-bit.
#ifndef SQUIRREL_SQOPCODES_H
#define SQUIRREL_SQOPCODES_H

#define SQ_OPCODES(X)                                                                                        \
    X(LOAD)      /* a0 = literal[a1] */                                                                      \
    X(LOADINT)   /* a0 = a1 */                                                                               \
    X(LOADFLOAT) /* a0 = float bits a1 */                                                                    \
    X(LOADNULLS) /* a0 .. a0+a1-1 = null */                                                                  \
    X(LOADBOOL)  /* a0 = a1 != 0 */                                                                          \
    X(LOADROOT)  /* a0 = root table */                                                                       \
    X(MOVE)      /* a0 = a1 */                                                                               \
    X(GETK)      /* a0 = a2[literal a1]; a3: identifier lookup (falls back on root) */                       \
    X(GET)       /* a0 = a1[a2] */                                                                           \
    X(SETK)      /* a2[literal a1] = a3; a0 = value unless 0xFF */                                           \
    X(SETKR)     /* as SETK, identifier assignment (falls back on root) */                                   \
    X(SET)       /* a1[a2] = a3; a0 = value unless 0xFF */                                                   \
    X(NEWSLOT)   /* a1[a2] <- a3; a0 = value unless 0xFF */                                                  \
    X(NEWSLOTA)  /* class a1 member a2 <- a3; a0 bit0 static, bit1 attributes in a2-1 */                     \
    X(DELETE)    /* a0 = delete a1[a2] */                                                                    \
    X(ADD)       /* a0 = a1 + a2 */                                                                          \
    X(SUB)                                                                                                   \
    X(MUL)                                                                                                   \
    X(DIV)                                                                                                   \
    X(MOD)                                                                                                   \
    X(ADDI)   /* a0 = a2 + (int)a1 */                                                                        \
    X(ARITHK) /* a0 = a2 (op a3&0x7F) constant a1 (float bits when a3&0x80) */                               \
    X(BITW)   /* a0 = a1 (op a3) a2 */                                                                       \
    X(EQ)     /* a0 = a1 == a2 */                                                                            \
    X(NE)                                                                                                    \
    X(CMP)   /* a0 = a1 (cmp a3) a2 */                                                                       \
    X(JCMP)  /* if !(a2 (cmp a3) a0) jump a1 */                                                              \
    X(JCMPK) /* if !(a2 (cmp a3) literal[a0]) jump a1 */                                                     \
    X(NEG)   /* a0 = -a1 */                                                                                  \
    X(NOT)                                                                                                   \
    X(BWNOT)                                                                                                 \
    X(TYPEOF)                                                                                                \
    X(INSTANCEOF) /* a0 = a1 instanceof a2 */                                                                \
    X(IN)         /* a0 = a1 in a2 */                                                                        \
    X(CLONE)                                                                                                 \
    X(INC) /* a0 = a1 + (int8)a3 */                                                                          \
    X(JMP) /* ip += a1 */                                                                                    \
    X(JZ)  /* if !a0 ip += a1 */                                                                             \
    X(JNZ)                                                                                                   \
    X(JARGS)       /* if the call passed more than a0 values (this included) ip += a1 */                     \
    X(CALL)        /* a0 (0xFF none) = call a1 with a3 args from a2 */                                       \
    X(TAILCALL)    /* as CALL, in "return f(...)": a script callee takes over the frame */                   \
    X(PREPCALLK)   /* a3 = a2; a0 = a2[literal a1] */                                                        \
    X(PREPCALLKR)  /* as PREPCALLK, identifier call (falls back on root) */                                  \
    X(PREPCALL)    /* a3 = a2; a0 = a2[a1] */                                                                \
    X(RETURN)      /* return a1 (a0 == 0xFF: no value) */                                                    \
    X(CLOSURE)     /* a0 = closure of function a1; free variables from a2, a2+1, ... */                      \
    X(NEWTABLE)    /* a0 = {} sized a1 */                                                                    \
    X(NEWARRAY)    /* a0 = [] reserved a1 */                                                                 \
    X(APPENDARRAY) /* a0.append(a1) */                                                                       \
    X(GETPARENT)   /* a0 = a1.parent (delegate of a table, base of a class) */                               \
    X(DELEGATE)    /* a0 = a2 after making a1 its delegate */                                                \
    X(VARGC)                                                                                                 \
    X(GETVARGV)    /* a0 = vargv[a1] */                                                                      \
    X(FOREACH)     /* iterate a0 into a2 (key), a2+1 (value), a2+2 (state); end: a1 */                       \
    X(POSTFOREACH) /* after resuming a generator in FOREACH: when dead jump a1 */                            \
    X(YIELD)       /* yield a1 (a0 == 0xFF: null) */                                                         \
    X(RESUME)      /* a0 = resume a1 */                                                                      \
    X(PUSHTRAP)    /* catch at ip+a1, exception to a0 */                                                     \
    X(POPTRAP)     /* pop a0 traps */                                                                        \
    X(THROW)                                                                                                 \
    X(CLASS) /* a0 = class (base a1 or -1, attributes a2 or 0xFF) */

enum SQOpcode
{
#define SQ_OP_ENUM(name) _OP_##name,
    SQ_OPCODES(SQ_OP_ENUM)
#undef SQ_OP_ENUM
        _OP_COUNT
};

enum BitWiseOp
{
    BW_AND,
    BW_OR,
    BW_XOR,
    BW_SHIFTL,
    BW_SHIFTR,
    BW_USHIFTR
};
enum CmpOp
{
    CMP_G,
    CMP_GE,
    CMP_L,
    CMP_LE
};

#endif
