// The public C API: the host's view of a machine as a stack of values.
//
// Conventions every entry point keeps:
// - Nothing thrown inside the machine reaches the host. A refused block
//   (SQOutOfMemory) becomes the machine's error "out of memory" and a failed
//   result; see Guarded().
// - A failure leaves its description as the machine's last error
//   (sq_getlasterror), set through Fail() or by the virtual machine itself.
// - Values a call takes from the top of the stack (keys, values, a new
//   delegate, an environment) are consumed whether or not the call succeeds,
//   so a host can restore its stack the same way on both paths. The
//   exceptions are spelled out where they occur.
// - Stack indices are trusted: 1 is the frame's first value, -1 the top. An
//   index outside the frame is a host bug, as in every Squirrel host.
//
// Map of the file, in order:
//  - guarding the host from the machine's failures, operand checks, masks,
//    iteration and frame helpers;
//  - machines; compiling; the stack; making values; reading values;
//  - classes and instances; tables, arrays and slots;
//  - calls and errors; handles held by the host; collection and debugging.
#include <cstdarg>
#include <cstdio>

#include "squirrel/src/sqvm.h"

namespace
{

// --- guarding the host from the machine's failures --------------------------

// Runs body (which answers an SQRESULT); a refused block fails the call.
template <typename Body> SQRESULT Guarded(HSQUIRRELVM v, Body&& body)
{
    // The body's own failures do not come through the handler: it sets the machine's error itself
    // and returns SQ_ERROR the ordinary way. SQOutOfMemory is the one exception translated here.
    // The body's locals, with the references they hold, are already destroyed when the handler
    // runs, so half-built values held in an SQObjectPtr are released first.
    try
    {
        return body();
    }
    catch (SQOutOfMemory&)
    {
        v->RaiseOutOfMemory();
        return SQ_ERROR;
    }
}

// Pushes a value that already exists; a refused block fails the call.
SQRESULT PushValue(HSQUIRRELVM v, const SQObjectPtr& value)
{
    // This may be called from inside another Guarded body: the inner handler turns the refused
    // block into SQ_ERROR and the outer body just returns it. The outer guard is still needed when
    // the argument is made on the spot, as in PushValue(v, SQObjectPtr(SQClass::Create(...))),
    // because the argument is built before this function is entered.
    return Guarded(v,
                   [&]
                   {
                       v->Push(value);
                       return SQ_OK;
                   });
}

// The same for entry points that answer something else: `refused` is the
// answer when a block is refused.
template <typename T, typename Body> T GuardedOr(HSQUIRRELVM v, T refused, Body&& body)
{
    // Callers whose refused answer is nullptr must name T, as in GuardedOr<SQChar*>(v, nullptr,
    // ...). Deduced from nullptr, T would be std::nullptr_t and the pointer the body returns would
    // not convert to it.
    try
    {
        return body();
    }
    catch (SQOutOfMemory&)
    {
        v->RaiseOutOfMemory();
        return refused;
    }
}

// For entry points without a result: the error is all the host gets.
template <typename Body> void GuardedVoid(HSQUIRRELVM v, Body&& body)
{
    // What the body did before the exception stays done. A body with several steps must therefore
    // leave the stack in a usable state after each of them.
    try
    {
        body();
    }
    catch (SQOutOfMemory&)
    {
        v->RaiseOutOfMemory();
    }
}

// Sets the machine's error and answers SQ_ERROR.
SQRESULT Fail(HSQUIRRELVM v, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The text is formatted into a fixed buffer first: anything past 255 characters is cut by
// vsnprintf, which still terminates the string. The result is SQ_ERROR on every path, so a caller
// can write "return Fail(...)" in any function that answers an SQRESULT.
SQRESULT Fail(HSQUIRRELVM v, const char* fmt, ...)
{
    char text[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    // The finished text goes through "%s" because it may itself contain a percent sign, for
    // instance from a quoted type mask, which must not be read as a format a second time.
    v->RaiseError("%s", text);
    return SQ_ERROR;
}

// --- reading the stack -------------------------------------------------------

SQObjectPtr& At(HSQUIRRELVM v, SQInteger idx)
{
    // The reference points into the machine's stack, and a push that grows the stack may move it.
    // Callers that push, allocate or run script code while they still need the value copy it into
    // an SQObjectPtr first.
    return StackAt(v, idx);
}

// The number of values in the current frame.
SQInteger Depth(HSQUIRRELVM v)
{
    // _top is the absolute index of the first free slot and _stackbase that of the frame's first
    // value. With _stackbase 9 and _top 12 the frame holds 3 values, in slots 9 to 11, reached as
    // 1 to 3 or as -3 to -1.
    return v->_top - v->_stackbase;
}

// Whether the frame holds the n values a call is about to take; an error
// otherwise.
bool Holds(HSQUIRRELVM v, SQInteger n)
{
    // Only the number of values is checked. Whether an index given by the host falls inside the
    // frame is not tested here.
    if (Depth(v) >= n)
        return true;
    Fail(v, "the stack holds %d values, %d needed", Depth(v), n);
    return false;
}

// The calls that consume operands start here: the value at idx is read,
// then the values on top are taken off the stack. False (and an error) when
// the frame holds too few values.
bool TakeOperands(HSQUIRRELVM v, SQInteger idx, SQObjectPtr& target, SQObjectPtr& top)
{
    // Two values are needed: the operand and the target it applies to. If they are not there
    // nothing is read or popped. Past this check the operand is gone from the stack even when the
    // caller then refuses its type, and the SQObjectPtr copies keep both values alive after the
    // pop.
    if (!Holds(v, 2))
        return false;
    target = At(v, idx); // first: idx may name a value about to be popped
    top = At(v, -1);
    v->Pop();
    return true;
}

// The form for a key and a value: the host pushes the key first, so it ends up in below, and the
// value in top. For a frame [t, k, x], index 1 and index -3 both name t, since indices count from
// before the pop. Afterwards the frame is [t].
bool TakeOperands(HSQUIRRELVM v, SQInteger idx, SQObjectPtr& target, SQObjectPtr& below, SQObjectPtr& top)
{
    if (!Holds(v, 3))
        return false;
    target = At(v, idx);
    below = At(v, -2);
    top = At(v, -1);
    v->Pop(2);
    return true;
}

// The error half of Expect, kept out of its callers.
__attribute__((noinline, cold)) SQObjectPtr* Unexpected(HSQUIRRELVM v, const SQObjectPtr& o,
                                                        SQObjectType wanted)
{
    // Answers null in every case, so that Expect can return this call's result directly as its own
    // failure.
    Fail(v, "%s expected, found %s", RawTypeName(wanted), GetTypeName(o));
    return nullptr;
}

// The value at idx when it has the wanted type; null and an error naming both
// types otherwise. Native functions read every argument through here, so
// the check stays in the caller and only the error is a call.
inline SQObjectPtr* Expect(HSQUIRRELVM v, SQInteger idx, SQObjectType wanted)
{
    // The pointer handed back is a stack slot, with the same limits as At. Callers that go on to
    // allocate or run code, such as sq_createinstance and sq_resume, copy the value out of it
    // before they do.
    SQObjectPtr& o = At(v, idx);
    if (_type(o) == wanted) [[likely]]
        return &o;
    return Unexpected(v, o, wanted);
}

// For calls that accept several types, described in words, where Expect handles exactly one. The
// wanted text is put before "expected" in the message, so it should be a noun phrase such as
// "table or class".
SQRESULT WrongType(HSQUIRRELVM v, const SQObject& o, const char* wanted)
{
    return Fail(v, "%s expected, found %s", wanted, GetTypeName(o));
}

// --- compiling from memory ----------------------------------------------------

// Feeds the compiler one byte at a time from a buffer; 0 marks the end.
struct BufferReader
{
    const SQChar* text;
    // Counted in SQChars. The text needs no terminator, since Read stops by this count.
    SQInteger size;
    // Index of the next character to hand out. It starts at 0 and stops growing once it reaches
    // size.
    SQInteger next;

    static SQInteger Read(SQUserPointer self)
    {
        // The compiler passes back the pointer it was given together with this function, so it
        // must be the address of a BufferReader that outlives the compilation.
        auto* r = static_cast<BufferReader*>(self);
        // At the end next is not advanced, so further reads keep answering 0. A zero byte inside
        // the text gives the same answer and so reads as the end mark too.
        if (r->next >= r->size)
            return 0;
        // The cast keeps bytes above 127 positive. Where char is signed, the byte 0xE9 would
        // otherwise arrive as -23 instead of 233.
        return static_cast<unsigned char>(r->text[r->next++]);
    }
};

// --- parameter masks -----------------------------------------------------------

// The type bits one letter of a parameter mask accepts (0: not a letter of
// the mask language).
SQInteger MaskLetterBits(SQChar c)
{
    // The results are combined with a bitwise or by ParseTypeMask, which also takes 0 as "nothing
    // read yet". A new letter must therefore map to at least one bit.
    switch (c)
    {
    case 'o':
        return _RT_NULL;
    case 'i':
        return _RT_INTEGER;
    case 'f':
        return _RT_FLOAT;
    case 'n':
        return _RT_INTEGER | _RT_FLOAT;
    case 's':
        return _RT_STRING;
    case 't':
        return _RT_TABLE;
    case 'a':
        return _RT_ARRAY;
    case 'u':
        return _RT_USERDATA;
    case 'c':
        return _RT_CLOSURE | _RT_NATIVECLOSURE;
    case 'g':
        return _RT_GENERATOR;
    case 'p':
        return _RT_USERPOINTER;
    case 'v':
        return _RT_THREAD;
    case 'x':
        return _RT_INSTANCE;
    case 'y':
        return _RT_CLASS;
    case 'b':
        return _RT_BOOL;
    case 'r':
        return _RT_WEAKREF;
    case '.':
        // -1 has all bits set, so it stays -1 whatever alternatives are joined to it, and a test
        // against any type bit succeeds.
        return -1; // any type
    default:
        return 0;
    }
}

// Turns a mask such as "t|y|x n s|o" into one accepted-types word per
// parameter. False when the mask is malformed (an unknown letter, or a '|'
// with nothing on one side).
bool ParseTypeMask(const SQChar* mask, sqvector<SQInteger>& params)
{
    // A parameter is finished only when the next letter arrives without a '|' before it. For
    // "t|y|x n s|o", the letters t, y and x gather in one word, n pushes that word and starts the
    // next, s pushes n's, and o joins s. The result is three words: table, class or instance;
    // integer or float; string or null.
    SQInteger accepted = 0; // of the parameter being read
    bool wantAlternative = false;
    for (const SQChar* p = mask; *p; p++)
    {
        // Spaces are skipped wherever they stand and do not separate anything by themselves: "ts"
        // and "t s" both describe two parameters, and "t | y" describes one.
        if (*p == ' ')
            continue;
        if (*p == '|')
        {
            // Refuses a '|' at the very start, where nothing has been accepted yet, and a doubled
            // one as in "t||y", where the first is still waiting for its letter.
            if (accepted == 0 || wantAlternative)
                return false;
            wantAlternative = true;
            continue;
        }
        SQInteger bits = MaskLetterBits(*p);
        if (bits == 0)
            return false;
        // A letter that follows a complete parameter begins a new one, so the gathered word is
        // stored before the new letter's bits are added.
        if (accepted != 0 && !wantAlternative)
        {
            params.push_back(accepted);
            accepted = 0;
        }
        accepted |= bits;
        wantAlternative = false;
    }
    // Catches a mask that ends in '|', such as "t|", whose last alternative never came.
    if (wantAlternative)
        return false;
    // The last parameter has no following letter to push it, so it is stored here. An empty mask
    // has nothing gathered and succeeds with no parameters at all.
    if (accepted != 0)
        params.push_back(accepted);
    return true;
}

// --- closures -------------------------------------------------------------------

// The free-variable slot n of a script or native closure; null when there is
// no such slot.
SQObjectPtr* FreeVariable(const SQObject& closure, SQUnsignedInteger n)
{
    // The count is converted to unsigned so that both sides compare alike. As n is unsigned, this
    // single test covers the whole range of bad slots. The address returned lies inside the
    // closure and is good only as long as the closure lives.
    if (_type(closure) == OT_CLOSURE && n < SQUnsignedInteger(_closure(closure)->_noutervalues))
        return &_closure(closure)->_outervalues[n];
    if (_type(closure) == OT_NATIVECLOSURE && n < SQUnsignedInteger(_nativeclosure(closure)->_noutervalues))
        return &_nativeclosure(closure)->_outervalues[n];
    return nullptr;
}

// --- iteration --------------------------------------------------------------------

// One step of sq_next: fills key and value of the entry at or after pos and
// answers the position to continue from, or -1 at the end.
SQInteger IterateFrom(const SQObjectPtr& o, SQInteger pos, SQObjectPtr& key, SQObjectPtr& value)
{
    // Each container gives its own meaning to pos. The rules they share are that 0 starts, that
    // the answer is what to pass in next, and that a negative answer means key and value are not
    // to be used.
    switch (_type(o))
    {
    case OT_TABLE:
        return _table(o)->Next(pos, key, value);
    case OT_CLASS:
        return _class(o)->Next(pos, key, value);
    case OT_ARRAY:
        // For an array the position is simply the index. With two elements, position 0 gives key 0
        // and answers 1, position 1 gives key 1 and answers 2, and position 2 answers -1.
        if (pos >= _array(o)->Size())
            return -1;
        key = SQObjectPtr(pos);
        value = _array(o)->_values[uint32_t(pos)];
        return pos + 1;
    case OT_INSTANCE:
    {
        // an instance shows its class's members with its own field values
        SQInstance* inst = _instance(o);
        // A class without a member table has nothing to show, so the walk over its instance ends
        // at once.
        if (!inst->_class->_members)
            return -1;
        // The member table walk supplies the key. What the table stores under it describes the
        // class's member, not this object's value, so it is dropped and the value is looked up in
        // the instance by key.
        SQObjectPtr memberIndex;
        SQInteger next = inst->_class->_members->Next(pos, key, memberIndex);
        if (next >= 0)
            inst->Get(key, value);
        return next;
    }
    default:
        return -1;
    }
}

// --- held references ------------------------------------------------------------

// Handles the host holds (sq_addref) are counted in a table of the shared
// state, object -> count; the table's own reference keeps each object alive.
SQTable* HeldReferences(HSQUIRRELVM v)
{
    // Null when the shared state has no such table at the moment. sq_addref and sq_release both
    // test for that and then leave the counts alone.
    return _type(v->_ss->_refs_table) == OT_TABLE ? _table(v->_ss->_refs_table) : nullptr;
}

// --- default delegates ------------------------------------------------------------

const SQObjectPtr* DefaultDelegateOf(SQSharedState* ss, SQObjectType t)
{
    // The answer is the address of the shared state's own field, so all threads of a family see
    // the same delegates. Integers and floats share one table, and so do script and native
    // closures: a slot added through one type shows up for the other. Types without a case here
    // give null, which sq_getdefaultdelegate turns into an error.
    switch (t)
    {
    case OT_TABLE:
        return &ss->_table_default_delegate;
    case OT_ARRAY:
        return &ss->_array_default_delegate;
    case OT_STRING:
        return &ss->_string_default_delegate;
    case OT_INTEGER:
    case OT_FLOAT:
        return &ss->_number_default_delegate;
    case OT_GENERATOR:
        return &ss->_generator_default_delegate;
    case OT_CLOSURE:
    case OT_NATIVECLOSURE:
        return &ss->_closure_default_delegate;
    case OT_THREAD:
        return &ss->_thread_default_delegate;
    case OT_CLASS:
        return &ss->_class_default_delegate;
    case OT_INSTANCE:
        return &ss->_instance_default_delegate;
    case OT_WEAKREF:
        return &ss->_weakref_default_delegate;
    default:
        return nullptr;
    }
}

// --- call frames --------------------------------------------------------------------

// The frame `level` steps out from the innermost one (0), or null.
CallInfo* FrameAt(HSQUIRRELVM v, SQInteger level)
{
    // Frames are stored outermost first while levels count from the innermost. With 3 frames,
    // level 0 is entry 2, level 2 is entry 0, and level 3 is outside. The test for negative levels
    // also stops large unsigned levels that sq_getlocal has cast to signed.
    SQInteger depth = SQInteger(v->_callsstack.size());
    if (level < 0 || level >= depth)
        return nullptr;
    return &v->_callsstack[uint32_t(depth - 1 - level)];
}

// Where the locals of the frame `level` steps out start on the stack. A frame
// records its caller's base; its own is what the next frame in recorded.
SQInteger FrameBase(HSQUIRRELVM v, SQInteger level)
{
    // The innermost frame has no frame further in to record its base, but that base is the
    // machine's current one. With 3 frames, level 1 is entry 1 and its base was recorded by entry
    // 2, which is 3 - 1. The level must already have passed FrameAt.
    if (level == 0)
        return v->_stackbase;
    SQInteger depth = SQInteger(v->_callsstack.size());
    return v->_callsstack[uint32_t(depth - level)]._stackbase;
}

// The instruction a frame running proto is executing: its ip has already
// moved past it.
SQInteger CurrentInstruction(const CallInfo& frame, const SQFunctionProto* proto)
{
    // The offset of ip from the first instruction counts the one being executed, so an offset of 5
    // means instruction 4. A frame with no ip, or one that has not started, answers instruction 0
    // instead of going negative.
    SQInteger n = frame._ip ? SQInteger(frame._ip - proto->_instructions._vals) : 0;
    return n > 0 ? n - 1 : 0;
}

} // namespace

extern "C"
{

    // =============================================================================
    // Machines
    // =============================================================================

    HSQUIRRELVM sq_open(SQInteger initialstacksize)
    {
        // Both pointers are declared outside the try so that the handler can tell how far
        // construction got.
        SQSharedState* ss = nullptr;
        SQVM* vm = nullptr;
        try
        {
            ss = sq_new<SQSharedState>();
            ss->Init();
            vm = sq_new<SQVM>(ss);
            vm->_uiRef = 1; // the root machine is owned by sq_close, not by references
            vm->AddToChain(ss);
            // Set before Init and the registrations below. If one of those is refused a block, the
            // handler calls sq_close, which finds the machine to tear down through this field.
            ss->_rootvm = vm;
            vm->Init(nullptr, initialstacksize);
            sq_init_default_delegates(ss, vm);
            sq_base_register(vm);
            return vm;
        }
        catch (SQOutOfMemory&)
        {
            // Once the machine exists, sq_close takes down both it and the shared state. With only
            // the shared state made, that alone is destroyed, and with neither there is nothing to
            // free. No machine is left to carry an error, so null is all the host gets.
            if (vm)
            {
                sq_close(vm);
            }
            else if (ss)
            {
                ss->Destroy();
                sq_delete(ss);
            }
            return nullptr;
        }
    }

    HSQUIRRELVM sq_newthread(HSQUIRRELVM friendvm, SQInteger initialstacksize)
    {
        return GuardedOr<HSQUIRRELVM>(friendvm, nullptr,
                                      [&]() -> HSQUIRRELVM
                                      {
                                          // The thread is built on the friend's shared state and
                                          // joins the same chain. It therefore shares strings,
                                          // registry and delegates with the friend, while its
                                          // stack is its own.
                                          SQVM* thread = sq_new<SQVM>(friendvm->_ss);
                                          SQObjectPtr owner(thread); // from here on references own it
                                          thread->AddToChain(friendvm->_ss);
                                          thread->Init(friendvm, initialstacksize);
                                          // The friend's stack slot now holds the reference that
                                          // keeps the thread alive. The pointer returned adds
                                          // none, so a host that pops the slot must hold the
                                          // thread in some other way first. If Init or this push
                                          // is refused a block, owner releases the thread on the
                                          // way out.
                                          friendvm->Push(owner);
                                          return thread;
                                      });
    }

    void sq_close(HSQUIRRELVM v)
    {
        // every friend thread belongs to the shared state: closing any of
        // them closes the family
        SQSharedState* ss = v->_ss;
        // From here on only these two locals are used and not v, which may be a friend thread that
        // goes away together with the rest of the family.
        SQVM* root = ss->_rootvm;
        root->RemoveFromChain();
        root->Finalize();
        ss->Destroy();
        // Gives back the reference sq_open set by hand, after the last step that could still look
        // at the machine. The objects are then freed directly and not through reference counting.
        root->_uiRef = 0;
        sq_delete(root);
        sq_delete(ss);
    }

    SQInteger sq_getvmstate(HSQUIRRELVM v)
    {
        // Tested first because a suspended thread keeps its call frames until it is woken, so by
        // the size of the call stack alone it would pass for running.
        if (v->_suspended)
            return SQ_VMSTATE_SUSPENDED;
        return v->_callsstack.size() != 0 ? SQ_VMSTATE_RUNNING : SQ_VMSTATE_IDLE;
    }

    void sq_seterrorhandler(HSQUIRRELVM v)
    {
        // With an empty frame there is no value to take, and the handler in place stays as it was.
        // Past this point the top value is popped whether or not it is accepted.
        if (Depth(v) < 1)
            return;
        SQObjectPtr handler = At(v, -1);
        v->Pop();
        // anything but a function (or null: no handler) is not callable and
        // is dropped
        if (_type(handler) == OT_CLOSURE || _type(handler) == OT_NATIVECLOSURE || _type(handler) == OT_NULL)
            v->_errorhandler = handler;
    }

    void sq_setforeignptr(HSQUIRRELVM v, SQUserPointer p)
    {
        // Stored on this one machine or thread, unlike the print function below, which lives in
        // the shared state and so changes for the whole family at once.
        v->_foreignptr = p;
    }

    SQUserPointer sq_getforeignptr(HSQUIRRELVM v)
    {
        return v->_foreignptr;
    }

    void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION printfunc)
    {
        v->_ss->_printfunc = printfunc;
    }

    SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v)
    {
        return v->_ss->_printfunc;
    }

    SQRESULT sq_suspendvm(HSQUIRRELVM)
    {
        // the interpreter recognises this result of a native call
        return SQ_SUSPEND_FLAG;
    }

    SQRESULT sq_suspendvmthrunative(HSQUIRRELVM v)
    {
        // This only raises a flag. The thread is not suspended when the call returns, and the
        // state sq_getvmstate reports does not change here.
        v->_suspendrequest = true;
        return SQ_OK;
    }

    SQRESULT sq_wakeupvm(HSQUIRRELVM v, SQBool resumedret, SQBool retval, SQBool raiseerror)
    {
        if (!v->_suspended)
            return Fail(v, "the thread is not suspended");
        return Guarded(v,
                       [&]
                       {
                           if (resumedret)
                           {
                               // the value becomes the result of the call that suspended
                               SQObjectPtr handed = At(v, -1);
                               // The value has to leave the stack before Execute runs, because the
                               // current _top is passed to it as the place to work from.
                               v->Pop();
                               // The target is counted from the frame's base: with base 10 and
                               // target 3 the value goes to slot 13. A target of -1 means the
                               // suspended call's result has no destination, and the value is
                               // dropped.
                               if (v->_suspended_target != -1)
                                   v->GetAt(v->_stackbase + v->_suspended_target) = handed;
                           }
                           // Resuming continues frames that are already on the call stack, so
                           // there is no closure to name and no argument to count. An empty value
                           // and 0 stand in their places.
                           SQObjectPtr none, result;
                           if (!v->Execute(none, 0, v->_top, result, raiseerror != 0, SQVM::ET_RESUME_VM))
                               return SQ_ERROR;
                           return retval ? PushValue(v, result) : SQ_OK;
                       });
    }

    // =============================================================================
    // Compiling
    // =============================================================================

    SQRESULT sq_compile(HSQUIRRELVM v, SQLEXREADFUNC read, SQUserPointer p, const SQChar* sourcename,
                        SQBool raiseerror)
    {
        return Guarded(
            v,
            [&]
            {
                SQObjectPtr proto;
                // This is another function of the same name, told apart by its parameter list. It
                // leaves the compiled prototype in proto. The debug flag is read from the shared
                // state at this moment, so sq_enabledebuginfo affects later compilations and not
                // functions that already exist.
                if (!sq_compile(v, read, p, sourcename, proto, raiseerror != 0, v->_ss->_debuginfo))
                    return SQ_ERROR;
                // Nothing has been executed yet: the host receives a closure and runs it with
                // sq_call. The local proto keeps the prototype alive while the closure is being
                // allocated.
                return PushValue(v, SQObjectPtr(SQClosure::Create(v->_ss, _funcproto(proto))));
            });
    }

    SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar* s, SQInteger size, const SQChar* sourcename,
                              SQBool raiseerror)
    {
        // The reader can live in this call's own frame because the text is consumed before
        // sq_compile returns. The error paths are those of sq_compile, so no extra guard is needed
        // here.
        BufferReader reader{s, size, 0};
        return sq_compile(v, BufferReader::Read, &reader, sourcename, raiseerror);
    }

    void sq_enabledebuginfo(HSQUIRRELVM v, SQBool enable)
    {
        v->_ss->_debuginfo = enable != 0;
    }

    void sq_notifyallexceptions(HSQUIRRELVM v, SQBool enable)
    {
        v->_ss->_notifyallexceptions = enable != 0;
    }

    void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCOMPILERERROR f)
    {
        // Like the flags above, this belongs to the shared state: setting it through one thread
        // sets it for all threads of the family.
        v->_ss->_compilererrorhandler = f;
    }

    // =============================================================================
    // The stack
    // =============================================================================

    void sq_push(HSQUIRRELVM v, SQInteger idx)
    {
        // copied first: growing the stack may move the slot
        SQObjectPtr copy = At(v, idx);
        GuardedVoid(v, [&] { v->Push(copy); });
    }

    void sq_pop(HSQUIRRELVM v, SQInteger nelemstopop)
    {
        // The count is passed on unchecked. The host must not ask for more values than sq_gettop
        // answers.
        v->Pop(nelemstopop);
    }

    void sq_poptop(HSQUIRRELVM v)
    {
        v->Pop();
    }

    void sq_remove(HSQUIRRELVM v, SQInteger idx)
    {
        v->Remove(idx);
    }

    SQInteger sq_gettop(HSQUIRRELVM v)
    {
        return Depth(v);
    }

    void sq_settop(HSQUIRRELVM v, SQInteger newtop)
    {
        SQInteger depth = Depth(v);
        // Shrinking releases the values above the new top: from depth 5 to 3 the upper 2 go.
        // Asking for the present depth falls through to the loop below, which then does nothing.
        if (newtop < depth)
        {
            v->Pop(depth - newtop);
            return;
        }
        // Growing pads with nulls, so from depth 2 to 4 two are pushed. If a block is refused part
        // of the way, the nulls pushed so far stay, and sq_gettop tells how far it got.
        GuardedVoid(v,
                    [&]
                    {
                        for (SQInteger i = depth; i < newtop; i++)
                            v->Push(SQObjectPtr());
                    });
    }

    SQRESULT sq_reservestack(HSQUIRRELVM v, SQInteger nsize)
    {
        // nsize is the room wanted above the present top, not the total size: with _top at 20 and
        // nsize 30, slots up to 50 are asked for. The number of values in the frame does not
        // change.
        return Guarded(v, [&] { return v->EnsureStack(v->_top + nsize) ? SQ_OK : SQ_ERROR; });
    }

    SQInteger sq_cmp(HSQUIRRELVM v)
    {
        // the top value is compared with the one below it
        SQObjectPtr first = At(v, -1), second = At(v, -2);
        // 0 is also the answer when a block is refused during the comparison, so it does not by
        // itself prove the values equal. Both operands stay on the stack, and the copies taken
        // above keep them steady if the comparison runs script code.
        SQInteger order = 0;
        GuardedVoid(v, [&] { v->ObjCmp(first, second, order); });
        return order;
    }

    void sq_move(HSQUIRRELVM dest, HSQUIRRELVM src, SQInteger idx)
    {
        SQObjectPtr copy = At(src, idx);
        // The value stays on the source stack. A refused block is reported on dest, because that
        // is the stack that has to grow.
        GuardedVoid(dest, [&] { dest->Push(copy); });
    }

    // =============================================================================
    // Making values
    // =============================================================================

    SQUserPointer sq_newuserdata(HSQUIRRELVM v, SQUnsignedInteger size)
    {
        // The limit is written as a subtraction from the largest signed 32-bit value, because size
        // plus the header could wrap around and look small. With a header of 40 bytes, for
        // example, the largest size accepted would be 2147483607. Throwing here lets this case
        // share the handler, and with it the error, of a real allocation failure.
        return GuardedOr<SQUserPointer>(v, nullptr,
                                        [&]() -> SQUserPointer
                                        {
                                            // sizes the block header would overflow are refused like any
                                            // block the allocator cannot give
                                            if (size >
                                                SQUnsignedInteger(0x7FFFFFFF) - SQUserData::DataOffset())
                                                throw SQOutOfMemory();
                                            SQUserData* ud = SQUserData::Create(v->_ss, SQInteger(size));
                                            // This stack slot holds the reference to the block.
                                            // The address returned points inside it and is good
                                            // only while something still refers to the user data.
                                            v->Push(SQObjectPtr(ud));
                                            return ud->Data();
                                        });
    }

    void sq_newtable(HSQUIRRELVM v)
    {
        GuardedVoid(v, [&] { v->Push(SQObjectPtr(SQTable::Create(v->_ss, 0))); });
    }

    void sq_newarray(HSQUIRRELVM v, SQInteger size)
    {
        // A negative size gives an empty array instead of an error.
        GuardedVoid(v, [&] { v->Push(SQObjectPtr(SQArray::Create(v->_ss, size > 0 ? size : 0))); });
    }

    void sq_newclosure(HSQUIRRELVM v, SQFUNCTION func, SQUnsignedInteger nfreevars)
    {
        GuardedVoid(v,
                    [&]
                    {
                        SQNativeClosure* closure =
                            SQNativeClosure::Create(v->_ss, func, SQInteger(nfreevars));
                        // Keeps the new closure alive between its creation and the push below,
                        // including when that push is refused a block.
                        SQObjectPtr hold(closure);
                        // the first value pushed is free variable 0: the native finds them
                        // after its arguments in the order they were pushed
                        SQInteger first = v->_top - SQInteger(nfreevars);
                        // With _top at 12 and 3 free variables, first is 9, so slots 9, 10 and 11
                        // become variables 0, 1 and 2. The values are copied while they are still
                        // on the stack, which is why the pop comes after the loop.
                        for (SQUnsignedInteger i = 0; i < nfreevars; i++)
                            closure->_outervalues[i] = v->GetAt(first + SQInteger(i));
                        v->Pop(SQInteger(nfreevars));
                        v->Push(hold);
                    });
    }

    SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar* typemask)
    {
        // The closure to change must be the top value. It stays there, so a host can create it,
        // set its checks and name it before storing it in a slot.
        SQObjectPtr* top = Expect(v, -1, OT_NATIVECLOSURE);
        if (!top)
            return SQ_ERROR;
        SQNativeClosure* closure = _nativeclosure(*top);
        return Guarded(v,
                       [&]
                       {
                           // The old type words are dropped first, so a call without a mask also
                           // removes the checks that an earlier mask had set.
                           closure->_typecheck.resize(0);
                           closure->_nparamscheck = nparamscheck;
                           if (!typemask)
                               return SQ_OK;
                           // Only the first character counts. Whatever follows the '*' is not
                           // parsed and so cannot make the mask invalid.
                           if (typemask[0] == '*')
                           {
                               // checks nothing, not even the count the mask would imply
                               if (nparamscheck == SQ_MATCHTYPEMASKSTRING)
                                   closure->_nparamscheck = 0;
                               return SQ_OK;
                           }
                           if (!ParseTypeMask(typemask, closure->_typecheck))
                           {
                               // Parsing may have stored some parameters before it met the error:
                               // for "t s ?" the word for t is already in the list when '?' is
                               // refused. Clearing it keeps half a mask from being applied to
                               // calls.
                               closure->_typecheck.resize(0);
                               // The mask is quoted up to 64 characters, which leaves room for the
                               // rest of the message in Fail's buffer.
                               return Fail(v, "invalid type mask '%.64s'", typemask);
                           }
                           // The count comes from the mask itself: "t|y|x n s|o" describes three
                           // parameters, so 3 is stored.
                           if (nparamscheck == SQ_MATCHTYPEMASKSTRING)
                               closure->_nparamscheck = SQInteger(closure->_typecheck.size());
                           return SQ_OK;
                       });
    }

    SQRESULT sq_bindenv(HSQUIRRELVM v, SQInteger idx)
    {
        SQObjectPtr target, env;
        if (!TakeOperands(v, idx, target, env))
            return SQ_ERROR;
        if (_type(target) != OT_CLOSURE && _type(target) != OT_NATIVECLOSURE)
            return WrongType(v, target, "function");
        // The three types accepted are all reference counted, which the cast to a counted object
        // below relies on.
        if (_type(env) != OT_TABLE && _type(env) != OT_CLASS && _type(env) != OT_INSTANCE)
            return WrongType(v, env, "table, class or instance");
        return Guarded(v,
                       [&]
                       {
                           // the environment is held weakly: binding must not keep it alive
                           SQObjectPtr weakEnv(_refcounted(env)->GetWeakRef(_type(env)));
                           SQObjectPtr bound;
                           if (_type(target) == OT_CLOSURE)
                           {
                               // The environment is set on a clone, so the function at idx and
                               // whoever else refers to it keep their own environment. The host
                               // gets the bound copy on top.
                               SQClosure* copy = _closure(target)->Clone();
                               // The clone goes into a counting holder at once, so it is released
                               // if a later step throws.
                               bound = SQObjectPtr(copy);
                               copy->_env = weakEnv;
                           }
                           else
                           {
                               SQNativeClosure* copy = _nativeclosure(target)->Clone();
                               bound = SQObjectPtr(copy);
                               copy->_env = weakEnv;
                           }
                           return PushValue(v, bound);
                       });
    }

    void sq_pushstring(HSQUIRRELVM v, const SQChar* s, SQInteger len)
    {
        // A null pointer pushes the null value, so the stack grows by one either way and the
        // host's indices stay the same.
        GuardedVoid(v, [&] { v->Push(s ? SQObjectPtr(SQString::Create(v->_ss, s, len)) : SQObjectPtr()); });
    }

    void sq_pushfloat(HSQUIRRELVM v, SQFloat f)
    {
        // Numbers, booleans and null carry no reference, so they are written as a type and a word
        // without building an SQObjectPtr. The push can still need a larger stack, hence the
        // guard.
        GuardedVoid(v, [&] { v->PushPlain(OT_FLOAT, sq_floatword(f)); });
    }

    void sq_pushinteger(HSQUIRRELVM v, SQInteger n)
    {
        GuardedVoid(v, [&] { v->PushPlain(OT_INTEGER, sq_intword(n)); });
    }

    void sq_pushbool(HSQUIRRELVM v, SQBool b)
    {
        // Any nonzero SQBool is stored as 1, so two true values hold the same word whatever the
        // host passed in.
        GuardedVoid(v, [&] { v->PushPlain(OT_BOOL, sq_intword(b != 0 ? 1 : 0)); });
    }

    void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p)
    {
        GuardedVoid(v, [&] { v->Push(SQObjectPtr::UserPointer(p)); });
    }

    void sq_pushnull(HSQUIRRELVM v)
    {
        GuardedVoid(v, [&] { v->PushPlain(OT_NULL, sq_intword(0)); });
    }

    // =============================================================================
    // Reading values
    // =============================================================================

    SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx)
    {
        return _type(At(v, idx));
    }

    SQInteger sq_getsize(HSQUIRRELVM v, SQInteger idx)
    {
        // The unit depends on the type: characters for a string, occupied entries for a table,
        // elements for an array, and user data bytes for the rest. A type without a size answers
        // SQ_ERROR in place of a count, so the host must test for that before using the number. An
        // answer of 0 is a valid size.
        const SQObjectPtr& o = At(v, idx);
        switch (_type(o))
        {
        case OT_STRING:
            return _string(o)->_len;
        case OT_TABLE:
            return _table(o)->CountUsed();
        case OT_ARRAY:
            return _array(o)->Size();
        case OT_USERDATA:
            return _userdata(o)->_size;
        case OT_CLASS:
            return _class(o)->_udsize;
        case OT_INSTANCE:
            // An instance stores no size of its own. The class's can stand for it because
            // sq_setclassudsize refuses to change it once the class is locked.
            return _instance(o)->_class->_udsize;
        default:
            return WrongType(v, o, "string, table, array, user data, class or instance");
        }
    }

    SQRESULT sq_getbase(HSQUIRRELVM v, SQInteger idx)
    {
        SQObjectPtr* cls = Expect(v, idx, OT_CLASS);
        if (!cls)
            return SQ_ERROR;
        // A class without a base is not an error: null is pushed, and the stack grows by one in
        // both cases.
        SQClass* base = _class(*cls)->_base;
        return PushValue(v, base ? SQObjectPtr(base) : SQObjectPtr());
    }

    SQBool sq_instanceof(HSQUIRRELVM v)
    {
        // The instance must have been pushed before the class. Both values stay on the stack,
        // unlike the operands of the slot calls.
        const SQObjectPtr& inst = At(v, -2);
        const SQObjectPtr& cls = At(v, -1);
        if (_type(inst) != OT_INSTANCE || _type(cls) != OT_CLASS)
        {
            // A false answer thus has two meanings. The last error tells a wrong pair of types
            // from an instance that is simply of another class.
            Fail(v, "an instance and a class expected, found %s and %s", GetTypeName(inst), GetTypeName(cls));
            return SQFalse;
        }
        return _instance(inst)->InstanceOf(_class(cls)) ? SQTrue : SQFalse;
    }

    SQRESULT sq_tostring(HSQUIRRELVM v, SQInteger idx)
    {
        // Copied because _tostring may run script code that pushes values and moves the slot.
        SQObjectPtr o = At(v, idx);
        return Guarded(v,
                       [&]
                       {
                           SQObjectPtr text;
                           if (!v->ToString(o, text)) // may run _tostring
                               return SQ_ERROR;
                           return PushValue(v, text);
                       });
    }

    void sq_tobool(HSQUIRRELVM v, SQInteger idx, SQBool* b)
    {
        *b = sq_isfalse(At(v, idx)) ? SQFalse : SQTrue;
    }

    SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger* i)
    {
        const SQObjectPtr& o = At(v, idx);
        // Integers and floats both pass, and a float is converted. A failure here sets no error
        // and leaves the caller's variable untouched, whereas sq_getstring and the others built on
        // Expect do set a message.
        if (!sq_isnumber(o))
            return SQ_ERROR;
        *i = tointeger(o);
        return SQ_OK;
    }

    SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat* f)
    {
        const SQObjectPtr& o = At(v, idx);
        // Integers are accepted and converted as well. As in sq_getinteger, a failure is silent.
        if (!sq_isnumber(o))
            return SQ_ERROR;
        *f = tofloat(o);
        return SQ_OK;
    }

    SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool* b)
    {
        const SQObjectPtr& o = At(v, idx);
        // Strict, unlike sq_tobool: the integer 1 is refused here, while sq_tobool judges a value
        // of any type by its truth.
        if (_type(o) != OT_BOOL)
            return SQ_ERROR;
        *b = _integer(o) ? SQTrue : SQFalse;
        return SQ_OK;
    }

    SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar** c)
    {
        // The pointer handed out is the string object's own text, not a copy. It is good only
        // while something, such as this stack slot, still refers to the string.
        SQObjectPtr* o = Expect(v, idx, OT_STRING);
        if (!o)
            return SQ_ERROR;
        *c = _string(*o)->_val;
        return SQ_OK;
    }

    SQRESULT sq_getthread(HSQUIRRELVM v, SQInteger idx, HSQUIRRELVM* thread)
    {
        SQObjectPtr* o = Expect(v, idx, OT_THREAD);
        if (!o)
            return SQ_ERROR;
        *thread = _thread(*o);
        return SQ_OK;
    }

    SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p)
    {
        SQObjectPtr* o = Expect(v, idx, OT_USERPOINTER);
        if (!o)
            return SQ_ERROR;
        *p = _userpointer(*o);
        return SQ_OK;
    }

    SQRESULT sq_getuserdata(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer* typetag)
    {
        // The type tag is an optional extra: a host that passes null for it gets the data pointer
        // alone.
        SQObjectPtr* o = Expect(v, idx, OT_USERDATA);
        if (!o)
            return SQ_ERROR;
        *p = _userdata(*o)->Data();
        if (typetag)
            *typetag = _userdata(*o)->_typetag;
        return SQ_OK;
    }

    SQRESULT sq_settypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag)
    {
        // A tag set on a class is also what its instances report, because the readers go through
        // the instance to its class. That is why an instance is not accepted here.
        SQObjectPtr& o = At(v, idx);
        if (_type(o) == OT_USERDATA)
            _userdata(o)->_typetag = typetag;
        else if (_type(o) == OT_CLASS)
            _class(o)->_typetag = typetag;
        else
            return WrongType(v, o, "user data or class");
        return SQ_OK;
    }

    SQRESULT sq_gettypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer* typetag)
    {
        SQObjectPtr& o = At(v, idx);
        // The handle version has no machine to report to and fails silently, so the message is
        // added here.
        if (SQ_FAILED(sq_getobjtypetag(&o, typetag)))
            return WrongType(v, o, "user data, class or instance");
        return SQ_OK;
    }

    void sq_setreleasehook(HSQUIRRELVM v, SQInteger idx, SQRELEASEHOOK hook)
    {
        // Without a result to return, an empty frame and a value of any other type are both passed
        // over without an error.
        if (Depth(v) < 1)
            return;
        SQObjectPtr& o = At(v, idx);
        if (_type(o) == OT_USERDATA)
            _userdata(o)->_hook = hook;
        else if (_type(o) == OT_INSTANCE)
            _instance(o)->_hook = hook;
        else if (_type(o) == OT_CLASS)
            _class(o)->_hook = hook;
    }

    SQChar* sq_getscratchpad(HSQUIRRELVM v, SQInteger minsize)
    {
        // The pad belongs to the shared state, so all threads of a family use the same one. Its
        // contents may be lost at the next request, and the host must not free it.
        return GuardedOr<SQChar*>(v, nullptr, [&] { return v->_ss->GetScratchPad(minsize); });
    }

    SQRESULT sq_getclosureinfo(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger* nparams,
                               SQUnsignedInteger* nfreevars)
    {
        const SQObjectPtr& o = At(v, idx);
        if (_type(o) == OT_CLOSURE)
        {
            // `this` counts as a parameter
            *nparams = SQUnsignedInteger(_closure(o)->Proto()->_parameters.size() + 1);
            *nfreevars = SQUnsignedInteger(_closure(o)->_noutervalues);
            return SQ_OK;
        }
        if (_type(o) == OT_NATIVECLOSURE)
        {
            // a native declares no parameter list: 0 stands for "any number"
            *nparams = 0;
            *nfreevars = SQUnsignedInteger(_nativeclosure(o)->_noutervalues);
            return SQ_OK;
        }
        return WrongType(v, o, "function");
    }

    SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar* name)
    {
        SQObjectPtr* o = Expect(v, idx, OT_NATIVECLOSURE);
        if (!o)
            return SQ_ERROR;
        SQNativeClosure* closure = _nativeclosure(*o);
        return Guarded(v,
                       [&]
                       {
                           // The name is copied into a string object, so the host's text need not
                           // outlive the call. sq_stackinfos later shows it for frames that run
                           // this closure.
                           closure->_name = SQObjectPtr(SQString::Create(v->_ss, name));
                           return SQ_OK;
                       });
    }

    // =============================================================================
    // Classes and instances
    // =============================================================================

    SQRESULT sq_setinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer p)
    {
        SQObjectPtr* o = Expect(v, idx, OT_INSTANCE);
        if (!o)
            return SQ_ERROR;
        // Just the address is stored; what it points to stays the host's business.
        // sq_setreleasehook is the way to attach a function for when the instance goes.
        _instance(*o)->_userpointer = p;
        return SQ_OK;
    }

    SQRESULT sq_getinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer typetag)
    {
        SQObjectPtr* o = Expect(v, idx, OT_INSTANCE);
        if (!o)
            return SQ_ERROR;
        SQInstance* inst = _instance(*o);
        *p = inst->_userpointer;
        // Without a tag no check is made, and the pointer already stored in *p stands, whatever
        // class the instance has.
        if (!typetag)
            return SQ_OK;
        // a script class derived from a native one carries the native pointer:
        // the tag may sit on any class of the chain
        for (SQClass* cls = inst->_class; cls; cls = cls->_base)
            if (cls->_typetag == typetag)
                return SQ_OK;
        *p = nullptr;
        // The pointer is cleared before failing, so a host that overlooks the result does not go
        // on with an address of the wrong type. As an example of success, if B derives from A and
        // A has the tag asked for, an instance of B passes on the second step of the loop.
        return Fail(v, "the instance is not of the class with the given type tag");
    }

    SQRESULT sq_setclassudsize(HSQUIRRELVM v, SQInteger idx, SQInteger udsize)
    {
        SQObjectPtr* o = Expect(v, idx, OT_CLASS);
        if (!o)
            return SQ_ERROR;
        SQClass* cls = _class(*o);
        if (cls->_locked)
            return Fail(v, "the class has instances: its user data size is fixed");
        // Both ends are included: 0 and 16777216 are accepted, while -1 and 16777217 are refused.
        if (udsize < 0 || udsize > (1 << 24))
            return Fail(v, "user data size %d out of range", udsize);
        cls->_udsize = udsize;
        return SQ_OK;
    }

    SQRESULT sq_newclass(HSQUIRRELVM v, SQBool hasbase)
    {
        SQObjectPtr base;
        if (hasbase)
        {
            // The base is taken off the stack before its type is looked at, so it is consumed even
            // when it is refused. The local copy keeps the class alive until the new one has been
            // built on it.
            base = At(v, -1);
            v->Pop();
            if (_type(base) != OT_CLASS)
                return WrongType(v, base, "base class");
        }
        return Guarded(v,
                       [&]
                       {
                           SQClass* baseClass = hasbase ? _class(base) : nullptr;
                           return PushValue(v, SQObjectPtr(SQClass::Create(v->_ss, baseClass)));
                       });
    }

    SQRESULT sq_createinstance(HSQUIRRELVM v, SQInteger idx)
    {
        SQObjectPtr* o = Expect(v, idx, OT_CLASS);
        if (!o)
            return SQ_ERROR;
        // Making the instance may allocate and the push may move the stack, so the class is held
        // by a copy from here on and the slot pointer is not used again.
        SQObjectPtr cls = *o;
        return Guarded(v, [&] { return PushValue(v, SQObjectPtr(_class(cls)->CreateInstance())); });
    }

    SQRESULT sq_setattributes(HSQUIRRELVM v, SQInteger idx)
    {
        SQObjectPtr cls, key, attrs;
        if (!TakeOperands(v, idx, cls, key, attrs))
            return SQ_ERROR;
        if (_type(cls) != OT_CLASS)
            return WrongType(v, cls, "class");
        return Guarded(v,
                       [&]
                       {
                           // The attributes in place are read before they are replaced, since they
                           // are what the call pushes as its result.
                           SQObjectPtr old;
                           if (_type(key) == OT_NULL)
                           {
                               // null stands for the class itself
                               old = _class(cls)->_attributes;
                               _class(cls)->_attributes = attrs;
                           }
                           else if (!_class(cls)->GetAttributes(key, old) ||
                                    !_class(cls)->SetAttributes(key, attrs))
                           {
                               // Reached when the class has no such member. The lookup comes first
                               // in the condition, so SetAttributes is not called for an unknown
                               // key.
                               return Fail(v, "wrong index");
                           }
                           return PushValue(v, old);
                       });
    }

    SQRESULT sq_getattributes(HSQUIRRELVM v, SQInteger idx)
    {
        SQObjectPtr cls, key;
        if (!TakeOperands(v, idx, cls, key))
            return SQ_ERROR;
        if (_type(cls) != OT_CLASS)
            return WrongType(v, cls, "class");
        return Guarded(v,
                       [&]
                       {
                           SQObjectPtr attrs;
                           if (_type(key) == OT_NULL)
                               attrs = _class(cls)->_attributes;
                           else if (!_class(cls)->GetAttributes(key, attrs))
                               return Fail(v, "wrong index");
                           return PushValue(v, attrs);
                       });
    }

    SQRESULT sq_getclass(HSQUIRRELVM v, SQInteger idx)
    {
        SQObjectPtr* o = Expect(v, idx, OT_INSTANCE);
        if (!o)
            return SQ_ERROR;
        // The class an instance was made from, not a base further up. sq_getbase continues from
        // there.
        SQClass* cls = _instance(*o)->_class;
        return PushValue(v, SQObjectPtr(cls));
    }

    void sq_weakref(HSQUIRRELVM v, SQInteger idx)
    {
        SQObjectPtr o = At(v, idx);
        GuardedVoid(v,
                    [&]
                    {
                        // values without a reference count are their own weak reference
                        if (ISREFCOUNTED(_type(o)))
                            v->Push(SQObjectPtr(_refcounted(o)->GetWeakRef(_type(o))));
                        else
                            v->Push(o);
                    });
    }

    SQRESULT sq_getweakrefval(HSQUIRRELVM v, SQInteger idx)
    {
        SQObjectPtr* o = Expect(v, idx, OT_WEAKREF);
        if (!o)
            return SQ_ERROR;
        // The local takes a full reference, so the target cannot die between being read from the
        // weak reference and being pushed.
        SQObjectPtr target(_weakref(*o)->_obj); // null once the target died
        return PushValue(v, target);
    }

    SQRESULT sq_getdefaultdelegate(HSQUIRRELVM v, SQObjectType t)
    {
        const SQObjectPtr* delegate = DefaultDelegateOf(v->_ss, t);
        if (!delegate)
            return Fail(v, "%s has no default delegate", RawTypeName(t));
        return PushValue(v, *delegate);
    }

    // =============================================================================
    // Tables, arrays and slots
    // =============================================================================

    void sq_pushroottable(HSQUIRRELVM v)
    {
        // The root table belongs to this machine or thread. The registry and the constants below
        // sit in the shared state, so each thread of a family gets the same ones.
        GuardedVoid(v, [&] { v->Push(v->_roottable); });
    }

    void sq_pushregistrytable(HSQUIRRELVM v)
    {
        GuardedVoid(v, [&] { v->Push(v->_ss->_registry); });
    }

    void sq_pushconsttable(HSQUIRRELVM v)
    {
        GuardedVoid(v, [&] { v->Push(v->_ss->_consts); });
    }

    SQRESULT sq_setroottable(HSQUIRRELVM v)
    {
        SQObjectPtr root = At(v, -1);
        v->Pop();
        // Null is accepted and leaves the machine without a root table. The value has been popped
        // by then in either case, and a refusal keeps the old root.
        if (_type(root) != OT_TABLE && _type(root) != OT_NULL)
            return WrongType(v, root, "table");
        v->_roottable = root;
        return SQ_OK;
    }

    SQRESULT sq_setconsttable(HSQUIRRELVM v)
    {
        SQObjectPtr consts = At(v, -1);
        v->Pop();
        if (_type(consts) != OT_TABLE)
            return WrongType(v, consts, "table");
        // This replaces the constants for the whole family of threads, not just for v. Unlike the
        // root, null is refused above, so the field goes from one table to another.
        v->_ss->_consts = consts;
        return SQ_OK;
    }

    SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool bstatic)
    {
        SQObjectPtr self, key, value;
        if (!TakeOperands(v, idx, self, key, value))
            return SQ_ERROR;
        if (_type(self) != OT_TABLE && _type(self) != OT_CLASS)
            return WrongType(v, self, "table or class");
        // Checked after the operands were taken, so a null key still consumes both the key and the
        // value.
        if (_type(key) == OT_NULL)
            return Fail(v, "null cannot be a key");
        return Guarded(v, [&] { return v->NewSlot(self, key, value, bstatic != 0) ? SQ_OK : SQ_ERROR; });
    }

    SQRESULT sq_deleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval)
    {
        SQObjectPtr self, key;
        if (!TakeOperands(v, idx, self, key))
            return SQ_ERROR;
        return Guarded(v,
                       [&]
                       {
                           // Filled by the machine with the value that was removed. The caller
                           // gets it only on request, but it has to be received in either case.
                           SQObjectPtr removed;
                           if (!v->DeleteSlot(self, key, removed)) // may run _delslot
                               return SQ_ERROR;
                           return pushval ? PushValue(v, removed) : SQ_OK;
                       });
    }

    SQRESULT sq_rawdeleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval)
    {
        SQObjectPtr self, key;
        if (!TakeOperands(v, idx, self, key))
            return SQ_ERROR;
        if (_type(self) != OT_TABLE)
            return WrongType(v, self, "table");
        return Guarded(v,
                       [&]
                       {
                           SQObjectPtr removed;
                           // The value must be read before the entry goes. The lookup's answer is
                           // not tested: a missing key is no error here, and with pushval the host
                           // then gets removed as it stands.
                           _table(self)->Get(key, removed);
                           _table(self)->Remove(key);
                           return pushval ? PushValue(v, removed) : SQ_OK;
                       });
    }

    SQRESULT sq_set(HSQUIRRELVM v, SQInteger idx)
    {
        SQObjectPtr self, key, value;
        if (!TakeOperands(v, idx, self, key, value))
            return SQ_ERROR;
        // Goes through the machine's own assignment and not straight to the container, which is
        // the difference from sq_rawset.
        return Guarded(v, [&] { return v->Set(self, key, value, false) ? SQ_OK : SQ_ERROR; });
    }

    SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx)
    {
        SQObjectPtr self, key;
        if (!TakeOperands(v, idx, self, key))
            return SQ_ERROR;
        return Guarded(v,
                       [&]
                       {
                           SQObjectPtr value;
                           if (!v->Get(self, key, value, false, false)) // delegates and _get apply
                               return SQ_ERROR;
                           return PushValue(v, value);
                       });
    }

    SQRESULT sq_rawset(HSQUIRRELVM v, SQInteger idx)
    {
        SQObjectPtr self, key, value;
        if (!TakeOperands(v, idx, self, key, value))
            return SQ_ERROR;
        if (_type(key) == OT_NULL)
            return Fail(v, "null cannot be a key");
        return Guarded(v,
                       [&]
                       {
                           // Every case below works on the container directly, so no delegate or
                           // metamethod takes part. The containers still differ in what they
                           // allow: some create a missing slot, others only overwrite.
                           bool stored = false;
                           switch (_type(self))
                           {
                           case OT_TABLE:
                               stored = _table(self)->NewSlot(key, value); // creates a missing slot
                               break;
                           case OT_CLASS:
                               stored = _class(self)->NewSlot(v->_ss, key, value, false);
                               break;
                           case OT_INSTANCE:
                               stored = _instance(self)->Set(key, value); // existing fields only
                               break;
                           case OT_ARRAY:
                               // The key's type is tested first because tointeger is meant for
                               // numbers. Float keys are accepted and converted. An index the
                               // array refuses leaves stored false and ends in the same error as a
                               // missing field.
                               stored = sq_isnumber(key) && _array(self)->Set(tointeger(key), value);
                               break;
                           default:
                               return WrongType(v, self, "table, class, instance or array");
                           }
                           if (stored)
                               return SQ_OK;
                           // Shared by all the containers above, and worded by the machine from
                           // the key itself.
                           v->RaiseMissingIndex(key);
                           return SQ_ERROR;
                       });
    }

    SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx)
    {
        SQObjectPtr self, key;
        if (!TakeOperands(v, idx, self, key))
            return SQ_ERROR;
        return Guarded(v,
                       [&]
                       {
                           // The counterpart of sq_rawset: only what the container itself holds is
                           // looked at, without the delegates and the _get that sq_get would
                           // consult.
                           SQObjectPtr value;
                           bool found = false;
                           switch (_type(self))
                           {
                           case OT_TABLE:
                               found = _table(self)->Get(key, value);
                               break;
                           case OT_CLASS:
                               found = _class(self)->Get(key, value);
                               break;
                           case OT_INSTANCE:
                               found = _instance(self)->Get(key, value);
                               break;
                           case OT_ARRAY:
                               found = sq_isnumber(key) && _array(self)->Get(tointeger(key), value);
                               break;
                           default:
                               return WrongType(v, self, "table, class, instance or array");
                           }
                           // Covers a missing key, an index outside the array and an array key
                           // that is not a number. The operand is consumed and nothing is pushed
                           // in its place.
                           if (!found)
                               return Fail(v, "the index doesn't exist");
                           return PushValue(v, value);
                       });
    }

    SQRESULT sq_arrayappend(HSQUIRRELVM v, SQInteger idx)
    {
        SQObjectPtr array, value;
        if (!TakeOperands(v, idx, array, value))
            return SQ_ERROR;
        if (_type(array) != OT_ARRAY)
            return WrongType(v, array, "array");
        return Guarded(v,
                       [&]
                       {
                           // The local value still holds its reference here, so the element being
                           // added stays alive while the array grows.
                           _array(array)->_values.push_back(value);
                           return SQ_OK;
                       });
    }

    SQRESULT sq_arraypop(HSQUIRRELVM v, SQInteger idx, SQBool pushval)
    {
        SQObjectPtr* o = Expect(v, idx, OT_ARRAY);
        if (!o)
            return SQ_ERROR;
        // The copy keeps the array alive while values, a reference into it, is in use, whatever
        // happens to its stack slot.
        SQObjectPtr array = *o;
        sqvector<SQObjectPtr>& values = _array(array)->_values;
        if (values.empty())
            return Fail(v, "empty array");
        // Taken before pop_back, which destroys the array's own copy. If the push at the end is
        // refused a block, the element has left the array all the same.
        SQObjectPtr last = values.top();
        values.pop_back();
        if (!pushval)
            return SQ_OK;
        return PushValue(v, last);
    }

    SQRESULT sq_arrayresize(HSQUIRRELVM v, SQInteger idx, SQInteger newsize)
    {
        SQObjectPtr* o = Expect(v, idx, OT_ARRAY);
        if (!o)
            return SQ_ERROR;
        // The size is converted to an unsigned number below, where -1 would turn into 4294967295,
        // so negative values have to be stopped before that.
        if (newsize < 0)
            return Fail(v, "negative size");
        SQObjectPtr array = *o;
        return Guarded(v,
                       [&]
                       {
                           _array(array)->_values.resize(uint32_t(newsize));
                           return SQ_OK;
                       });
    }

    SQRESULT sq_arrayreverse(HSQUIRRELVM v, SQInteger idx)
    {
        SQObjectPtr* o = Expect(v, idx, OT_ARRAY);
        if (!o)
            return SQ_ERROR;
        sqvector<SQObjectPtr>& values = _array(*o)->_values;
        // swapping the raw values moves references without counting them
        for (uint32_t lo = 0, hi = values.size(); lo + 1 < hi; lo++, hi--)
        {
            // Viewed as plain SQObject, so the three assignments copy type and word without
            // touching any count. hi is one past the upper element: with 5 elements, 0 and 4 are
            // swapped, then 1 and 3, and the loop ends at lo 2, hi 3 with the middle in place. For
            // an empty array 1 < 0 is false and nothing is read.
            SQObject& a = values[lo];
            SQObject& b = values[hi - 1];
            SQObject t = a;
            a = b;
            b = t;
        }
        return SQ_OK;
    }

    SQRESULT sq_arrayremove(HSQUIRRELVM v, SQInteger idx, SQInteger itemidx)
    {
        SQObjectPtr* o = Expect(v, idx, OT_ARRAY);
        if (!o)
            return SQ_ERROR;
        SQArray* array = _array(*o);
        // Valid positions run from 0 to size - 1, so an empty array refuses every index. The
        // removed element is not pushed; a host that wants it has to read it first.
        if (itemidx < 0 || itemidx >= array->Size())
            return Fail(v, "index out of range");
        array->_values.remove(uint32_t(itemidx));
        return SQ_OK;
    }

    SQRESULT sq_arrayinsert(HSQUIRRELVM v, SQInteger idx, SQInteger destpos)
    {
        SQObjectPtr array, value;
        if (!TakeOperands(v, idx, array, value))
            return SQ_ERROR;
        if (_type(array) != OT_ARRAY)
            return WrongType(v, array, "array");
        // A position equal to the size is allowed and appends: for 3 elements, 0 to 3 are valid.
        // The value has been consumed by now even if the position is refused.
        if (destpos < 0 || destpos > _array(array)->Size())
            return Fail(v, "index out of range");
        return Guarded(v,
                       [&]
                       {
                           _array(array)->_values.insert(uint32_t(destpos), value);
                           return SQ_OK;
                       });
    }

    SQRESULT sq_setdelegate(HSQUIRRELVM v, SQInteger idx)
    {
        SQObjectPtr self, delegate;
        if (!TakeOperands(v, idx, self, delegate))
            return SQ_ERROR;
        if (_type(self) != OT_TABLE && _type(self) != OT_USERDATA)
            return WrongType(v, self, "table or user data");
        if (_type(delegate) != OT_TABLE && _type(delegate) != OT_NULL)
            return WrongType(v, delegate, "table or null delegate");
        // The cast relies on the type check above: tables and user data are the two kinds of
        // object treated as SQDelegable here.
        auto* owner = static_cast<SQDelegable*>(_refcounted(self));
        // SetDelegate refuses a table whose own delegates lead back to this object, since a lookup
        // along such a chain would not end. A null delegate removes the one in place.
        if (!owner->SetDelegate(_type(delegate) == OT_TABLE ? _table(delegate) : nullptr))
            return Fail(v, "delegate cycle");
        return SQ_OK;
    }

    SQRESULT sq_getdelegate(HSQUIRRELVM v, SQInteger idx)
    {
        SQObjectPtr self = At(v, idx);
        if (_type(self) != OT_TABLE && _type(self) != OT_USERDATA)
            return WrongType(v, self, "table or user data");
        // This reports the object's own delegate. When a table has none, null is pushed and not
        // the default delegate, which sq_getdefaultdelegate gives.
        SQTable* delegate = static_cast<SQDelegable*>(_refcounted(self))->_delegate;
        return PushValue(v, delegate ? SQObjectPtr(delegate) : SQObjectPtr());
    }

    SQRESULT sq_clone(HSQUIRRELVM v, SQInteger idx)
    {
        // Copied before the machine clones it, since _cloned is script code and may move the stack
        // under the slot.
        SQObjectPtr original = At(v, idx);
        return Guarded(v,
                       [&]
                       {
                           SQObjectPtr copy;
                           if (!v->Clone(original, copy)) // may run _cloned
                               return SQ_ERROR;
                           return PushValue(v, copy);
                       });
    }

    SQRESULT sq_setfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval)
    {
        SQObjectPtr closure, value;
        if (!TakeOperands(v, idx, closure, value))
            return SQ_ERROR;
        if (_type(closure) != OT_CLOSURE && _type(closure) != OT_NATIVECLOSURE)
            return WrongType(v, closure, "function");
        // The address lies in the closure and not on the stack. The local closure keeps it valid
        // until the assignment is done, although the value has already been popped.
        SQObjectPtr* slot = FreeVariable(closure, nval);
        if (!slot)
            return Fail(v, "the function has no free variable %u", nval);
        *slot = value;
        return SQ_OK;
    }

    SQRESULT sq_next(HSQUIRRELVM v, SQInteger idx)
    {
        SQObjectPtr container = At(v, idx);
        if (_type(container) != OT_TABLE && _type(container) != OT_CLASS && _type(container) != OT_ARRAY &&
            _type(container) != OT_INSTANCE)
            return Fail(v, "cannot iterate %s", GetTypeName(container));
        // the iterator on top: null to start, then the position to go on from
        const SQObjectPtr& iterator = At(v, -1);
        SQInteger pos =
            _type(iterator) == OT_NULL ? 0 : (_type(iterator) == OT_INTEGER ? _integer(iterator) : -1);
        // An iterator that is neither null nor an integer was mapped to -1 above, so it ends the
        // walk here just like a negative position, without a message.
        if (pos < 0)
            return SQ_ERROR;
        return Guarded(v,
                       [&]
                       {
                           SQObjectPtr key, value;
                           SQInteger next = IterateFrom(container, pos, key, value);
                           if (next < 0)
                               return SQ_ERROR; // the end: no error message
                           // Replaced before the pushes, while -1 still names the iterator. From
                           // [array, null] the first step gives [array, 1, key, value]. The host
                           // pops two values and calls again with the same index. At the end of
                           // the container the iterator is left as it was and nothing is pushed.
                           At(v, -1) = SQObjectPtr(next);
                           v->Push(key);
                           return PushValue(v, value);
                       });
    }

    SQRESULT sq_clear(HSQUIRRELVM v, SQInteger idx)
    {
        // The container itself stays where it is, emptied in place, so everyone who refers to it
        // sees it empty.
        SQObjectPtr& o = At(v, idx);
        if (_type(o) == OT_TABLE)
            _table(o)->Clear();
        else if (_type(o) == OT_ARRAY)
            _array(o)->_values.resize(0);
        else
            return WrongType(v, o, "table or array");
        return SQ_OK;
    }

    // =============================================================================
    // Calls and errors
    // =============================================================================

    // sq_call of anything else than a plain script function: a native
    // closure, a class, a callable instance, a generator function. Out of
    // line, so that the script function's call needs no frame of its own.
    static __attribute__((noinline)) SQRESULT CallValue(HSQUIRRELVM v, SQInteger params, SQBool retval,
                                                        SQBool raiseerror)
    {
        return Guarded(v,
                       [&]
                       {
                           // The callee lies just below its arguments. With _top at 12 and 2
                           // arguments, the arguments start at slot 10, which is base, and the
                           // callee is at index -3, slot 9. It stays on the stack after the call.
                           SQObjectPtr& slot = At(v, -(params + 1));
                           SQObjectPtr result;
                           SQInteger base = v->_top - params;
                           bool ok;
                           // A script function's frame starts at the arguments, and
                           // leaving it (a return, a tail call on the way) clears every
                           // slot of it; only a generator function returns without
                           // having run.
                           bool argsCleared = false;
                           if (_type(slot) == OT_CLOSURE)
                           {
                               argsCleared = !_closure(slot)->Proto()->_bgenerator;
                               // Execute holds its own reference to the closure
                               ok = v->Execute(slot, params, base, result, raiseerror != 0);
                           }
                           else
                           {
                               // Call receives a copy because the reference in slot would point to
                               // the wrong place if the call made the stack grow and move.
                               SQObjectPtr callee = slot;
                               ok = v->Call(callee, params, base, result, raiseerror != 0);
                           }
                           // a call that suspended the thread keeps its frame on the stack
                           // until it is woken up
                           if (ok && v->_suspended)
                               return SQ_OK;
                           if (ok && argsCleared)
                           {
                               // The stack is as the call found it, less the arguments'
                               // values: the first of their slots takes the result as it
                               // is, reference and all.
                               if (retval)
                                   v->_stack[uint32_t(base)].Take(result);
                               v->_top = retval ? base + 1 : base;
                               return SQ_OK;
                           }
                           // Done before the result of the call is tested, so the arguments are
                           // consumed on failure too.
                           v->Pop(params);
                           if (!ok)
                               return SQ_ERROR;
                           // the arguments' first slot is free now: the result moves
                           // there without growing the stack or counting references
                           if (retval)
                           {
                               // With no arguments there is no freed slot to reuse, and the slot
                               // above may not exist yet. The ordinary push, which can grow the
                               // stack, is used then.
                               if (params > 0)
                                   v->_stack[uint32_t(v->_top++)].Take(result);
                               else
                                   v->Push(result);
                           }
                           return SQ_OK;
                       });
    }

    SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror)
    {
        // The arguments and the callee below them must all be in the frame. For 2 arguments that
        // makes 3 values.
        if (!Holds(v, params + 1))
            return SQ_ERROR;
        const SQObjectPtr& callee = At(v, -(params + 1));
        // Plain script functions take the short path. Calling a generator function does not run
        // its body but yields a generator, so it goes to CallValue with natives, classes and the
        // rest.
        if (_type(callee) == OT_CLOSURE && !_closure(callee)->Proto()->_bgenerator)
            return v->CallScriptFromHost(_closure(callee), params, retval != 0, raiseerror != 0);
        return CallValue(v, params, retval, raiseerror);
    }

    SQRESULT sq_resume(HSQUIRRELVM v, SQBool retval, SQBool raiseerror)
    {
        SQObjectPtr* top = Expect(v, -1, OT_GENERATOR);
        if (!top)
            return SQ_ERROR;
        // The generator stays on the stack so that it can be resumed again. The copy keeps it
        // alive while its body runs, which may push values and move the slot.
        SQObjectPtr generator = *top;
        return Guarded(
            v,
            [&]
            {
                SQObjectPtr yielded;
                // The first argument is the generator itself and not a closure, and there are no
                // arguments, because execution picks up inside a frame the generator has kept.
                if (!v->Execute(generator, 0, v->_top, yielded, raiseerror != 0, SQVM::ET_RESUME_GENERATOR))
                    return SQ_ERROR;
                return retval ? PushValue(v, yielded) : SQ_OK;
            });
    }

    const SQChar* sq_getlocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger idx)
    {
        CallInfo* frame = FrameAt(v, SQInteger(level));
        if (!frame || !frame->_proto) // natives have no named locals
            return nullptr;
        SQInteger base = FrameBase(v, SQInteger(level));
        // The instruction being executed goes to GetLocal along with the base, since which local
        // answers to idx depends on where in the function the frame stands.
        SQUnsignedInteger op = SQUnsignedInteger(CurrentInstruction(*frame, frame->_proto));
        return GuardedOr<const SQChar*>(
            v, nullptr, [&] { return frame->_proto->GetLocal(v, SQUnsignedInteger(base), idx, op); });
    }

    const SQChar* sq_getfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval)
    {
        // only script functions name their free variables
        SQObjectPtr closure = At(v, idx);
        if (_type(closure) != OT_CLOSURE)
            return nullptr;
        SQObjectPtr* slot = FreeVariable(closure, nval);
        if (!slot)
            return nullptr;
        SQObjectPtr value = *slot;
        // Names are kept once in the prototype and values in each closure, under the same numbers.
        // The bound checked by FreeVariable is the closure's, so the two lists must have the same
        // length.
        const SQObjectPtr& name = _closure(closure)->Proto()->_outervalues[uint32_t(nval)]._name;
        return GuardedOr<const SQChar*>(v, nullptr,
                                        [&]() -> const SQChar*
                                        {
                                            // A value is pushed whenever the answer is not null,
                                            // even for a variable without a name. The host can
                                            // thus take null to mean that there is nothing to pop.
                                            v->Push(value);
                                            return _type(name) == OT_STRING ? _string(name)->_val : "";
                                        });
    }

    SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar* err)
    {
        try
        {
            // Both paths end in SQ_ERROR, so a native function can return this call's result
            // directly to make its caller fail. The text is copied into a string object and need
            // not outlive the call.
            v->RaiseError(SQObjectPtr(SQString::Create(v->_ss, err)));
        }
        catch (SQOutOfMemory&)
        {
            v->RaiseOutOfMemory(); // the message is lost, the failure is not
        }
        return SQ_ERROR;
    }

    void sq_reseterror(HSQUIRRELVM v)
    {
        v->_lasterror.Null();
    }

    void sq_getlasterror(HSQUIRRELVM v)
    {
        // Reading the error does not clear it: it stays until another one replaces it or
        // sq_reseterror is called. The copy is what gets pushed, because a refused block would
        // overwrite the field itself.
        SQObjectPtr error = v->_lasterror;
        GuardedVoid(v, [&] { v->Push(error); });
    }

    // =============================================================================
    // Handles held by the host
    // =============================================================================

    SQRESULT sq_getstackobj(HSQUIRRELVM v, SQInteger idx, HSQOBJECT* po)
    {
        *po = At(v, idx); // not counted: valid while the stack slot holds it
        return SQ_OK;
    }

    void sq_pushobject(HSQUIRRELVM v, HSQOBJECT obj)
    {
        GuardedVoid(v, [&] { v->Push(obj); });
    }

    void sq_addref(HSQUIRRELVM v, HSQOBJECT* po)
    {
        SQTable* held = HeldReferences(v);
        // Values without a reference count need no keeping alive, so nothing is recorded for them.
        // sq_release answers SQTrue for such values without looking for an entry.
        if (!ISREFCOUNTED(_type(*po)) || !held)
            return;
        GuardedVoid(v,
                    [&]
                    {
                        SQObjectPtr count;
                        // A first hold finds no entry and starts from 0, so 1 is stored; a second
                        // hold of the same object makes it 2. The table is keyed by the object, so
                        // holds through different handles add up in one count.
                        SQInteger n = held->Get(*po, count) ? _integer(count) : 0;
                        held->NewSlot(*po, SQObjectPtr(n + 1));
                    });
    }

    SQBool sq_release(HSQUIRRELVM v, HSQOBJECT* po)
    {
        SQTable* held = HeldReferences(v);
        SQObjectPtr count;
        // After two sq_addref calls the count is 2. The first release stores 1, answers SQFalse
        // and leaves the handle usable. The second finds 1, fails this test and goes on to remove
        // the entry.
        if (ISREFCOUNTED(_type(*po)) && held && held->Get(*po, count) && _integer(count) > 1)
        {
            held->Set(*po, SQObjectPtr(_integer(count) - 1));
            return SQFalse;
        }
        if (ISREFCOUNTED(_type(*po)) && held)
        {
            // the object may die with its entry: the key must outlive Remove
            SQObjectPtr last(*po);
            held->Remove(*po);
        }
        // Comes last because the handle was still needed as the key. It is blanked since the
        // object may be gone now, and a value without an entry or without a count ends up here in
        // the same way.
        sq_resetobject(po);
        return SQTrue;
    }

    void sq_resetobject(HSQOBJECT* po)
    {
        // This only blanks the handle and gives back no reference. A handle counted with sq_addref
        // must go through sq_release, or its entry stays in the table.
        po->_type = OT_NULL;
        po->_unVal.raw = nullptr;
    }

    const SQChar* sq_objtostring(HSQOBJECT* o)
    {
        // The handle calls have no machine to report to, so a wrong type shows only in the answer,
        // here null. The text belongs to the string object and lasts as long as that does.
        return _type(*o) == OT_STRING ? _string(*o)->_val : nullptr;
    }

    SQBool sq_objtobool(HSQOBJECT* o)
    {
        // Strict like sq_getbool: a handle holding the integer 1 answers false, and so does
        // anything else that is not a boolean.
        return (_type(*o) == OT_BOOL && _integer(*o)) ? SQTrue : SQFalse;
    }

    SQInteger sq_objtointeger(HSQOBJECT* o)
    {
        // 0 stands both for a number that is zero and for a value that is not a number. A host
        // that has to tell them apart must look at the handle's type.
        return sq_isnumber(*o) ? tointeger(*o) : 0;
    }

    SQFloat sq_objtofloat(HSQOBJECT* o)
    {
        return sq_isnumber(*o) ? tofloat(*o) : 0.0f;
    }

    SQRESULT sq_getobjtypetag(HSQOBJECT* o, SQUserPointer* typetag)
    {
        // An instance reports the tag of its own class and not one found further up the chain, as
        // sq_getinstanceup does. When the call fails, the caller's variable is left unwritten.
        switch (_type(*o))
        {
        case OT_USERDATA:
            *typetag = _userdata(*o)->_typetag;
            return SQ_OK;
        case OT_CLASS:
            *typetag = _class(*o)->_typetag;
            return SQ_OK;
        case OT_INSTANCE:
            *typetag = _instance(*o)->_class->_typetag;
            return SQ_OK;
        default:
            return SQ_ERROR;
        }
    }

    // =============================================================================
    // Collection and debugging
    // =============================================================================

    SQInteger sq_collectgarbage(HSQUIRRELVM v)
    {
        return v->_ss->CollectGarbage(v);
    }

    SQRESULT sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos* si)
    {
        CallInfo* frame = FrameAt(v, level);
        if (!frame)
            return SQ_ERROR;
        // The defaults are filled in first and replaced by whatever the frame can tell, so the
        // fields are set even for a function without a name. For a native frame the source and the
        // line of -1 stay as they are here.
        si->funcname = "unknown";
        si->source = "NATIVE";
        si->line = -1;
        const SQObjectPtr& callee = frame->_closure;
        if (_type(callee) == OT_CLOSURE)
        {
            SQFunctionProto* proto = _closure(callee)->Proto();
            if (_type(proto->_name) == OT_STRING)
                si->funcname = _string(proto->_name)->_val;
            if (_type(proto->_sourcename) == OT_STRING)
                si->source = _string(proto->_sourcename)->_val;
            // The index is turned back into an address because GetLine looks up the line by
            // instruction. The names stored above are the prototype's own strings, not copies, so
            // the host should read them while the function is still alive.
            si->line = proto->GetLine(proto->_instructions._vals + CurrentInstruction(*frame, proto));
        }
        else if (_type(callee) == OT_NATIVECLOSURE)
        {
            const SQObjectPtr& name = _nativeclosure(callee)->_name;
            if (_type(name) == OT_STRING)
                si->funcname = _string(name)->_val;
        }
        return SQ_OK;
    }

} // extern "C"
