// Squirrel 2 scripting language: public C API.
//
// A stack-based interface in the shape of Squirrel 2.2: values are pushed on
// the stack of a virtual machine (HSQUIRRELVM) and referred to by index
// (positive from the bottom of the current frame, negative from the top).
// Integers and floats are 32 bits wide, as on the console the scripts were
// written for.
#ifndef SQUIRREL_SQUIRREL_H
#define SQUIRREL_SQUIRREL_H

#include <stddef.h>

#ifdef __cplusplus
extern "C"
{
#endif

    typedef int SQInteger;
    typedef unsigned int SQUnsignedInteger;
    typedef unsigned int SQHash;
    typedef int SQInt32;
    typedef float SQFloat;
    typedef SQUnsignedInteger SQBool;
    typedef SQInteger SQRESULT;
    typedef char SQChar;
    typedef void* SQUserPointer;

#define SQTrue (1)
#define SQFalse (0)

#define SQ_OK (0)
#define SQ_ERROR (-1)
#define SQ_SUSPEND_FLAG (-666)
#define SQ_FAILED(res) ((res) < 0)
#define SQ_SUCCEEDED(res) ((res) >= 0)

#define SQ_MATCHTYPEMASKSTRING (-99999)

#define SQ_VMSTATE_IDLE 0
#define SQ_VMSTATE_RUNNING 1
#define SQ_VMSTATE_SUSPENDED 2

#define SQUIRREL_VERSION "Squirrel 2.2 (Quorvel)"
#define SQUIRREL_VERSION_NUMBER 220

#define _SC(a) a

    struct SQVM;
    struct SQTable;
    struct SQArray;
    struct SQString;
    struct SQClosure;
    struct SQGenerator;
    struct SQNativeClosure;
    struct SQUserData;
    struct SQFunctionProto;
    struct SQRefCounted;
    struct SQClass;
    struct SQInstance;
    struct SQWeakRef;
    struct SQSharedState;

#define _RT_NULL 0x00000001
#define _RT_INTEGER 0x00000002
#define _RT_FLOAT 0x00000004
#define _RT_BOOL 0x00000008
#define _RT_STRING 0x00000010
#define _RT_TABLE 0x00000020
#define _RT_ARRAY 0x00000040
#define _RT_USERDATA 0x00000080
#define _RT_CLOSURE 0x00000100
#define _RT_NATIVECLOSURE 0x00000200
#define _RT_GENERATOR 0x00000400
#define _RT_USERPOINTER 0x00000800
#define _RT_THREAD 0x00001000
#define _RT_FUNCPROTO 0x00002000
#define _RT_CLASS 0x00004000
#define _RT_INSTANCE 0x00008000
#define _RT_WEAKREF 0x00010000

#define SQOBJECT_REF_COUNTED 0x08000000
#define SQOBJECT_NUMERIC 0x04000000
#define SQOBJECT_DELEGABLE 0x02000000
#define SQOBJECT_CANBEFALSE 0x01000000

#define _RAW_TYPE(type) ((type)&0x00FFFFFF)
#define ISREFCOUNTED(t) ((t)&SQOBJECT_REF_COUNTED)

    typedef enum tagSQObjectType
    {
        OT_NULL = (_RT_NULL | SQOBJECT_CANBEFALSE),
        OT_INTEGER = (_RT_INTEGER | SQOBJECT_NUMERIC | SQOBJECT_CANBEFALSE),
        OT_FLOAT = (_RT_FLOAT | SQOBJECT_NUMERIC | SQOBJECT_CANBEFALSE),
        OT_BOOL = (_RT_BOOL | SQOBJECT_CANBEFALSE),
        OT_STRING = (_RT_STRING | SQOBJECT_REF_COUNTED),
        OT_TABLE = (_RT_TABLE | SQOBJECT_REF_COUNTED | SQOBJECT_DELEGABLE),
        OT_ARRAY = (_RT_ARRAY | SQOBJECT_REF_COUNTED),
        OT_USERDATA = (_RT_USERDATA | SQOBJECT_REF_COUNTED | SQOBJECT_DELEGABLE),
        OT_CLOSURE = (_RT_CLOSURE | SQOBJECT_REF_COUNTED),
        OT_NATIVECLOSURE = (_RT_NATIVECLOSURE | SQOBJECT_REF_COUNTED),
        OT_GENERATOR = (_RT_GENERATOR | SQOBJECT_REF_COUNTED),
        OT_USERPOINTER = _RT_USERPOINTER,
        OT_THREAD = (_RT_THREAD | SQOBJECT_REF_COUNTED),
        OT_FUNCPROTO = (_RT_FUNCPROTO | SQOBJECT_REF_COUNTED),
        OT_CLASS = (_RT_CLASS | SQOBJECT_REF_COUNTED),
        OT_INSTANCE = (_RT_INSTANCE | SQOBJECT_REF_COUNTED | SQOBJECT_DELEGABLE),
        OT_WEAKREF = (_RT_WEAKREF | SQOBJECT_REF_COUNTED)
    } SQObjectType;

    typedef union tagSQObjectValue
    {
        struct SQTable* pTable;
        struct SQArray* pArray;
        struct SQClosure* pClosure;
        struct SQGenerator* pGenerator;
        struct SQNativeClosure* pNativeClosure;
        struct SQString* pString;
        struct SQUserData* pUserData;
        SQInteger nInteger;
        SQFloat fFloat;
        SQUserPointer pUserPointer;
        struct SQFunctionProto* pFunctionProto;
        struct SQRefCounted* pRefCounted;
        struct SQVM* pThread;
        struct SQClass* pClass;
        struct SQInstance* pInstance;
        struct SQWeakRef* pWeakRef;
        void* raw;
    } SQObjectValue;

    typedef struct tagSQObject
    {
        SQObjectType _type;
        SQObjectValue _unVal;
    } SQObject;

    typedef struct SQVM* HSQUIRRELVM;
    typedef SQObject HSQOBJECT;

    typedef SQInteger (*SQFUNCTION)(HSQUIRRELVM);
    typedef SQInteger (*SQRELEASEHOOK)(SQUserPointer, SQInteger size);
    typedef void (*SQCOMPILERERROR)(HSQUIRRELVM, const SQChar* desc, const SQChar* source, SQInteger line,
                                    SQInteger column);
    typedef void (*SQPRINTFUNCTION)(HSQUIRRELVM, const SQChar*, ...);
    typedef SQInteger (*SQWRITEFUNC)(SQUserPointer, SQUserPointer, SQInteger);
    typedef SQInteger (*SQREADFUNC)(SQUserPointer, SQUserPointer, SQInteger);
    typedef SQInteger (*SQLEXREADFUNC)(SQUserPointer);
    typedef SQRESULT (*SQSTOPHOOK)(HSQUIRRELVM);

    typedef struct tagSQRegFunction
    {
        const SQChar* name;
        SQFUNCTION f;
        SQInteger nparamscheck;
        const SQChar* typemask;
    } SQRegFunction;

    typedef struct tagSQStackInfos
    {
        const SQChar* funcname;
        const SQChar* source;
        SQInteger line;
    } SQStackInfos;

    /* Memory: every block of every machine is taken and given back through one
       set of hooks. A hook answering null makes the request fail with a script
       error ("out of memory"); nothing crashes. */
    typedef void* (*SQMALLOCHOOK)(void* user, size_t size);
    typedef void* (*SQREALLOCHOOK)(void* user, void* block, size_t oldSize, size_t newSize);
    typedef void (*SQFREEHOOK)(void* user, void* block, size_t size);
    void sq_setallocatorhooks(SQMALLOCHOOK m, SQREALLOCHOOK r, SQFREEHOOK f, void* user);
    /* Without hooks, blocks come from the C allocator and the bytes held by all
       machines together are counted: a request that would take the total past
       the budget is refused like a hook answering null. The budget is 256 MiB
       until set; bytes <= 0 removes the limit. It does not apply to hooks or a
       memory manager, which keep their own accounts. */
    void sq_setmemorybudget(SQInteger bytes);
    /* Bytes the built-in allocator holds for all machines now. */
    SQInteger sq_getmemoryinuse(void);
    /* A block from the machines' allocator (hooks, manager or the built-in
       one), for native objects that live and die with script values; null
       when refused. Give it back with sq_free and the same size. */
    void* sq_malloc(SQUnsignedInteger size);
    void sq_free(void* block, SQUnsignedInteger size);

    /* vm */
    HSQUIRRELVM sq_open(SQInteger initialstacksize);
    HSQUIRRELVM sq_newthread(HSQUIRRELVM friendvm, SQInteger initialstacksize);
    void sq_seterrorhandler(HSQUIRRELVM v);
    void sq_close(HSQUIRRELVM v);
    void sq_setforeignptr(HSQUIRRELVM v, SQUserPointer p);
    SQUserPointer sq_getforeignptr(HSQUIRRELVM v);
    void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION printfunc);
    SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v);
    SQRESULT sq_suspendvm(HSQUIRRELVM v);
    /* Called from a native function that v is running: when that function
       returns normally (a result that is not an error), v suspends as if it had
       returned sq_suspendvm(), and the function's return value is kept for the
       script. The request is forgotten at the start of every native call. */
    SQRESULT sq_suspendvmthrunative(HSQUIRRELVM v);
    SQRESULT sq_wakeupvm(HSQUIRRELVM v, SQBool resumedret, SQBool retval, SQBool raiseerror);
    SQInteger sq_getvmstate(HSQUIRRELVM v);

    /* compiler */
    SQRESULT sq_compile(HSQUIRRELVM v, SQLEXREADFUNC read, SQUserPointer p, const SQChar* sourcename,
                        SQBool raiseerror);
    SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar* s, SQInteger size, const SQChar* sourcename,
                              SQBool raiseerror);
    void sq_enabledebuginfo(HSQUIRRELVM v, SQBool enable);
    void sq_notifyallexceptions(HSQUIRRELVM v, SQBool enable);
    void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCOMPILERERROR f);

    /* stack operations */
    void sq_push(HSQUIRRELVM v, SQInteger idx);
    void sq_pop(HSQUIRRELVM v, SQInteger nelemstopop);
    void sq_poptop(HSQUIRRELVM v);
    void sq_remove(HSQUIRRELVM v, SQInteger idx);
    SQInteger sq_gettop(HSQUIRRELVM v);
    void sq_settop(HSQUIRRELVM v, SQInteger newtop);
    SQRESULT sq_reservestack(HSQUIRRELVM v, SQInteger nsize);
    SQInteger sq_cmp(HSQUIRRELVM v);
    void sq_move(HSQUIRRELVM dest, HSQUIRRELVM src, SQInteger idx);

    /* object creation handling */
    SQUserPointer sq_newuserdata(HSQUIRRELVM v, SQUnsignedInteger size);
    void sq_newtable(HSQUIRRELVM v);
    void sq_newarray(HSQUIRRELVM v, SQInteger size);
    /* Pops nfreevars values as the native's free variables: the first pushed is
       free variable 0, and the native finds them after its arguments in that
       order. */
    void sq_newclosure(HSQUIRRELVM v, SQFUNCTION func, SQUnsignedInteger nfreevars);
    SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar* typemask);
    SQRESULT sq_bindenv(HSQUIRRELVM v, SQInteger idx);
    void sq_pushstring(HSQUIRRELVM v, const SQChar* s, SQInteger len);
    void sq_pushfloat(HSQUIRRELVM v, SQFloat f);
    void sq_pushinteger(HSQUIRRELVM v, SQInteger n);
    void sq_pushbool(HSQUIRRELVM v, SQBool b);
    void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p);
    void sq_pushnull(HSQUIRRELVM v);
    SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx);
    SQInteger sq_getsize(HSQUIRRELVM v, SQInteger idx);
    SQRESULT sq_getbase(HSQUIRRELVM v, SQInteger idx);
    SQBool sq_instanceof(HSQUIRRELVM v);
    SQRESULT sq_tostring(HSQUIRRELVM v, SQInteger idx);
    void sq_tobool(HSQUIRRELVM v, SQInteger idx, SQBool* b);
    SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar** c);
    SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger* i);
    SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat* f);
    SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool* b);
    SQRESULT sq_getthread(HSQUIRRELVM v, SQInteger idx, HSQUIRRELVM* thread);
    SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p);
    SQRESULT sq_getuserdata(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer* typetag);
    SQRESULT sq_settypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag);
    SQRESULT sq_gettypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer* typetag);
    void sq_setreleasehook(HSQUIRRELVM v, SQInteger idx, SQRELEASEHOOK hook);
    SQChar* sq_getscratchpad(HSQUIRRELVM v, SQInteger minsize);
    SQRESULT sq_getclosureinfo(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger* nparams,
                               SQUnsignedInteger* nfreevars);
    SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar* name);
    SQRESULT sq_setinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer p);
    SQRESULT sq_getinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer typetag);
    SQRESULT sq_setclassudsize(HSQUIRRELVM v, SQInteger idx, SQInteger udsize);
    SQRESULT sq_newclass(HSQUIRRELVM v, SQBool hasbase);
    SQRESULT sq_createinstance(HSQUIRRELVM v, SQInteger idx);
    SQRESULT sq_setattributes(HSQUIRRELVM v, SQInteger idx);
    SQRESULT sq_getattributes(HSQUIRRELVM v, SQInteger idx);
    SQRESULT sq_getclass(HSQUIRRELVM v, SQInteger idx);
    void sq_weakref(HSQUIRRELVM v, SQInteger idx);
    SQRESULT sq_getdefaultdelegate(HSQUIRRELVM v, SQObjectType t);

    /* object manipulation */
    void sq_pushroottable(HSQUIRRELVM v);
    void sq_pushregistrytable(HSQUIRRELVM v);
    void sq_pushconsttable(HSQUIRRELVM v);
    SQRESULT sq_setroottable(HSQUIRRELVM v);
    SQRESULT sq_setconsttable(HSQUIRRELVM v);
    SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool bstatic);
    SQRESULT sq_deleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval);
    SQRESULT sq_set(HSQUIRRELVM v, SQInteger idx);
    SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx);
    SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx);
    SQRESULT sq_rawset(HSQUIRRELVM v, SQInteger idx);
    SQRESULT sq_rawdeleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval);
    SQRESULT sq_arrayappend(HSQUIRRELVM v, SQInteger idx);
    SQRESULT sq_arraypop(HSQUIRRELVM v, SQInteger idx, SQBool pushval);
    SQRESULT sq_arrayresize(HSQUIRRELVM v, SQInteger idx, SQInteger newsize);
    SQRESULT sq_arrayreverse(HSQUIRRELVM v, SQInteger idx);
    SQRESULT sq_arrayremove(HSQUIRRELVM v, SQInteger idx, SQInteger itemidx);
    SQRESULT sq_arrayinsert(HSQUIRRELVM v, SQInteger idx, SQInteger destpos);
    SQRESULT sq_setdelegate(HSQUIRRELVM v, SQInteger idx);
    SQRESULT sq_getdelegate(HSQUIRRELVM v, SQInteger idx);
    SQRESULT sq_clone(HSQUIRRELVM v, SQInteger idx);
    SQRESULT sq_setfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval);
    SQRESULT sq_next(HSQUIRRELVM v, SQInteger idx);
    SQRESULT sq_getweakrefval(HSQUIRRELVM v, SQInteger idx);
    SQRESULT sq_clear(HSQUIRRELVM v, SQInteger idx);

    /* calls */
    SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror);
    SQRESULT sq_resume(HSQUIRRELVM v, SQBool retval, SQBool raiseerror);
    const SQChar* sq_getlocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger idx);
    const SQChar* sq_getfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval);
    SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar* err);
    void sq_reseterror(HSQUIRRELVM v);
    void sq_getlasterror(HSQUIRRELVM v);

    /* raw object handling */
    SQRESULT sq_getstackobj(HSQUIRRELVM v, SQInteger idx, HSQOBJECT* po);
    void sq_pushobject(HSQUIRRELVM v, HSQOBJECT obj);
    void sq_addref(HSQUIRRELVM v, HSQOBJECT* po);
    SQBool sq_release(HSQUIRRELVM v, HSQOBJECT* po);
    void sq_resetobject(HSQOBJECT* po);
    const SQChar* sq_objtostring(HSQOBJECT* o);
    SQBool sq_objtobool(HSQOBJECT* o);
    SQInteger sq_objtointeger(HSQOBJECT* o);
    SQFloat sq_objtofloat(HSQOBJECT* o);
    SQRESULT sq_getobjtypetag(HSQOBJECT* o, SQUserPointer* typetag);

    /* GC */
    SQInteger sq_collectgarbage(HSQUIRRELVM v);

    /* debug */
    SQRESULT sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos* si);
    /* Pops a closure, native closure or null: the debug hook shared by the
       machine and its threads, called as hook(event, source, line, funcname)
       with event 'c' (call), 'l' (line; only code compiled with debug info) or
       'r' (return). An error the hook raises is raised where the script is,
       which may catch it: to stop a script for good, see sq_setstophook. */
    void sq_setdebughook(HSQUIRRELVM v);
    /* Stopping a runaway script (this build's addition; scripts can neither
       see, replace nor remove it, unlike the debug hook). Every thread of the
       machine calls hook(v) whenever script code jumps back (each turn of a
       while, do, for or foreach loop), on each call it makes and on each
       tail call, whether the code has line information or not; NULL removes
       it. The hook returns SQ_OK to let the script go on, or
       sq_throwerror(v, msg) to stop it. A stop cannot be caught: the error
       passes every try/catch and ends each script frame up to the host's
       call (sq_call, sq_resume, sq_wakeupvm...), which fails with it. Should
       a native in between swallow the error, the script fails again with the
       same error at its next jump back or call, without asking the hook,
       until the host's outermost call returns. The hook must not run
       scripts on the machine; it is not called while it runs. */
    void sq_setstophook(HSQUIRRELVM v, SQSTOPHOOK hook);

#define sq_isnumeric(o) ((o)._type & SQOBJECT_NUMERIC)
#define sq_istable(o) ((o)._type == OT_TABLE)
#define sq_isarray(o) ((o)._type == OT_ARRAY)
#define sq_isfunction(o) ((o)._type == OT_FUNCPROTO)
#define sq_isclosure(o) ((o)._type == OT_CLOSURE)
#define sq_isgenerator(o) ((o)._type == OT_GENERATOR)
#define sq_isnativeclosure(o) ((o)._type == OT_NATIVECLOSURE)
#define sq_isstring(o) ((o)._type == OT_STRING)
#define sq_isinteger(o) ((o)._type == OT_INTEGER)
#define sq_isfloat(o) ((o)._type == OT_FLOAT)
#define sq_isuserpointer(o) ((o)._type == OT_USERPOINTER)
#define sq_isuserdata(o) ((o)._type == OT_USERDATA)
#define sq_isthread(o) ((o)._type == OT_THREAD)
#define sq_isnull(o) ((o)._type == OT_NULL)
#define sq_isclass(o) ((o)._type == OT_CLASS)
#define sq_isinstance(o) ((o)._type == OT_INSTANCE)
#define sq_isbool(o) ((o)._type == OT_BOOL)
#define sq_isweakref(o) ((o)._type == OT_WEAKREF)
#define sq_type(o) ((o)._type)

#define sq_createslot(v, n) sq_newslot(v, n, SQFalse)

#ifdef __cplusplus
}

/* The host's memory manager. Once installed with sq_setMemManager, every
   allocation, reallocation and release of every machine goes through it;
   sizes are in bytes and free/realloc are told the block's current size.
   Answering null refuses the request: the operation fails with the script
   error "out of memory". A refused realloc leaves the old block with the
   machine (it is given back later through free with its old size), so a
   manager must not release the old block when it cannot supply the new one.
   Install it before the first machine is opened and keep it while any
   machine exists; null goes back to the C allocator. */
class SQMemManager
{
public:
    virtual void* malloc(long size) = 0;
    virtual void* realloc(void* block, long oldSize, long newSize) = 0;
    virtual void free(void* block, long size) = 0;

protected:
    ~SQMemManager() = default;
};
void sq_setMemManager(SQMemManager* manager);
#endif

#endif
