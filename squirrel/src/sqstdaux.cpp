// Error reports through the machine's print function: the error, the call
// stack innermost first, and the locals of every script frame.
#include "squirrel/include/sqstdaux.h"

namespace
{

// How a local is shown: numbers, bools and strings by value, null as NULL,
// anything else by its kind, so that reporting an error never runs script
// code (a _tostring) or prints a whole container.
const SQChar* KindWord(SQObjectType type)
{
    switch (type)
    {
    case OT_TABLE:
        return "TABLE";
    case OT_ARRAY:
        return "ARRAY";
    case OT_CLOSURE:
        return "CLOSURE";
    case OT_NATIVECLOSURE:
        return "NATIVECLOSURE";
    case OT_GENERATOR:
        return "GENERATOR";
    case OT_USERDATA:
        return "USERDATA";
    case OT_USERPOINTER:
        return "USERPOINTER";
    case OT_THREAD:
        return "THREAD";
    case OT_CLASS:
        return "CLASS";
    case OT_INSTANCE:
        return "INSTANCE";
    case OT_WEAKREF:
        return "WEAKREF";
    default:
        return "?";
    }
}

// Prints the value on top of the stack as the local `name`.
void PrintLocal(HSQUIRRELVM v, SQPRINTFUNCTION print, const SQChar* name)
{
    SQObjectType type = sq_gettype(v, -1);
    switch (type)
    {
    case OT_NULL:
        print(v, "[%s] NULL\n", name);
        return;
    case OT_STRING:
    {
        const SQChar* s = "";
        sq_getstring(v, -1, &s);
        print(v, "[%s] \"%s\"\n", name, s);
        return;
    }
    case OT_INTEGER:
    case OT_FLOAT:
    case OT_BOOL:
    {
        // the machine's own number and bool text, as print() shows them
        const SQChar* text = "?";
        if (SQ_SUCCEEDED(sq_tostring(v, -1)))
            sq_getstring(v, -1, &text);
        print(v, "[%s] %s\n", name, text);
        return;
    }
    default:
        print(v, "[%s] %s\n", name, KindWord(type));
        return;
    }
}

// Frames from the one that called the reporting code (level 1) outwards.
constexpr SQInteger kFirstReportedLevel = 1;

void PrintFrames(HSQUIRRELVM v, SQPRINTFUNCTION print)
{
    SQStackInfos si;
    for (SQInteger level = kFirstReportedLevel; SQ_SUCCEEDED(sq_stackinfos(v, level, &si)); level++)
        print(v, "*FUNCTION [%s()] %s line [%d]\n", si.funcname, si.source, si.line);
}

void PrintLocals(HSQUIRRELVM v, SQPRINTFUNCTION print)
{
    SQStackInfos si;
    for (SQInteger level = kFirstReportedLevel; SQ_SUCCEEDED(sq_stackinfos(v, level, &si)); level++)
    {
        for (SQUnsignedInteger seq = 0;; seq++)
        {
            SQInteger top = sq_gettop(v);
            const SQChar* name = sq_getlocal(v, SQUnsignedInteger(level), seq); // pushes the value
            if (name)
                PrintLocal(v, print, name);
            sq_settop(v, top);
            if (!name)
                break;
        }
    }
}

// The runtime error handler: called with (this, error).
SQInteger ReportRuntimeError(HSQUIRRELVM v)
{
    SQPRINTFUNCTION print = sq_getprintfunc(v);
    if (!print)
        return 0;
    const SQChar* message = "unknown";
    if (sq_gettop(v) >= 2 && SQ_SUCCEEDED(sq_tostring(v, 2)))
        sq_getstring(v, -1, &message);
    print(v, "\nAN ERROR HAS OCCURED [%s]\n", message);
    sqstd_printcallstack(v);
    return 0;
}

void ReportCompileError(HSQUIRRELVM v, const SQChar* desc, const SQChar* source, SQInteger line,
                        SQInteger column)
{
    if (SQPRINTFUNCTION print = sq_getprintfunc(v))
        print(v, "%s line = (%d) column = (%d) : error %s\n", source, line, column, desc);
}

} // namespace

extern "C"
{

    void sqstd_printcallstack(HSQUIRRELVM v)
    {
        SQPRINTFUNCTION print = sq_getprintfunc(v);
        if (!print)
            return;
        print(v, "\nCALLSTACK\n");
        PrintFrames(v, print);
        print(v, "\nLOCALS\n");
        PrintLocals(v, print);
    }

    void sqstd_seterrorhandlers(HSQUIRRELVM v)
    {
        sq_setcompilererrorhandler(v, ReportCompileError);
        SQInteger top = sq_gettop(v);
        sq_newclosure(v, ReportRuntimeError, 0);
        if (sq_gettop(v) == top + 1) // nothing is pushed when memory is refused
            sq_seterrorhandler(v);
    }

} // extern "C"
