// Error reporting through the machine's print function.
#include "squirrel/include/sqstdaux.h"

namespace
{

void PrintLocal(HSQUIRRELVM v, SQPRINTFUNCTION pf, const SQChar* name)
{
    switch (sq_gettype(v, -1))
    {
    case OT_NULL:
        pf(v, "[%s] NULL\n", name);
        break;
    case OT_INTEGER:
    {
        SQInteger i = 0;
        sq_getinteger(v, -1, &i);
        pf(v, "[%s] %d\n", name, i);
        break;
    }
    case OT_FLOAT:
    {
        SQFloat f = 0;
        sq_getfloat(v, -1, &f);
        pf(v, "[%s] %.14g\n", name, double(f));
        break;
    }
    case OT_BOOL:
    {
        SQBool b = 0;
        sq_getbool(v, -1, &b);
        pf(v, "[%s] %s\n", name, b ? "true" : "false");
        break;
    }
    case OT_STRING:
    {
        const SQChar* s = "";
        sq_getstring(v, -1, &s);
        pf(v, "[%s] \"%s\"\n", name, s);
        break;
    }
    case OT_USERPOINTER:
        pf(v, "[%s] USERPOINTER\n", name);
        break;
    case OT_TABLE:
        pf(v, "[%s] TABLE\n", name);
        break;
    case OT_ARRAY:
        pf(v, "[%s] ARRAY\n", name);
        break;
    case OT_CLOSURE:
        pf(v, "[%s] CLOSURE\n", name);
        break;
    case OT_NATIVECLOSURE:
        pf(v, "[%s] NATIVECLOSURE\n", name);
        break;
    case OT_GENERATOR:
        pf(v, "[%s] GENERATOR\n", name);
        break;
    case OT_USERDATA:
        pf(v, "[%s] USERDATA\n", name);
        break;
    case OT_THREAD:
        pf(v, "[%s] THREAD\n", name);
        break;
    case OT_CLASS:
        pf(v, "[%s] CLASS\n", name);
        break;
    case OT_INSTANCE:
        pf(v, "[%s] INSTANCE\n", name);
        break;
    case OT_WEAKREF:
        pf(v, "[%s] WEAKREF\n", name);
        break;
    default:
        pf(v, "[%s] ?\n", name);
        break;
    }
}

SQInteger AuxErrorHandler(HSQUIRRELVM v)
{
    SQPRINTFUNCTION pf = sq_getprintfunc(v);
    if (!pf)
        return 0;
    const SQChar* msg = "unknown";
    if (sq_gettop(v) >= 2)
    {
        if (sq_gettype(v, 2) == OT_STRING)
        {
            sq_getstring(v, 2, &msg);
        }
        else if (SQ_SUCCEEDED(sq_tostring(v, 2)))
        {
            sq_getstring(v, -1, &msg);
        }
    }
    pf(v, "\nAN ERROR HAS OCCURED [%s]\n", msg);
    sqstd_printcallstack(v);
    return 0;
}

void AuxCompilerError(HSQUIRRELVM v, const SQChar* desc, const SQChar* source, SQInteger line,
                      SQInteger column)
{
    if (SQPRINTFUNCTION pf = sq_getprintfunc(v))
        pf(v, "%s line = (%d) column = (%d) : error %s\n", source, line, column, desc);
}

} // namespace

extern "C" void sqstd_printcallstack(HSQUIRRELVM v)
{
    SQPRINTFUNCTION pf = sq_getprintfunc(v);
    if (!pf)
        return;
    SQStackInfos si;
    // level 0 is the handler itself when called from one; start at the first
    // frame that is not this library's error handler
    SQInteger level = 1;
    pf(v, "\nCALLSTACK\n");
    for (SQInteger l = level; SQ_SUCCEEDED(sq_stackinfos(v, l, &si)); l++)
    {
        pf(v, "*FUNCTION [%s()] %s line [%d]\n", si.funcname, si.source, si.line);
    }
    pf(v, "\nLOCALS\n");
    for (SQInteger l = level; SQ_SUCCEEDED(sq_stackinfos(v, l, &si)); l++)
    {
        for (SQUnsignedInteger seq = 0;; seq++)
        {
            SQInteger top = sq_gettop(v);
            const SQChar* name = sq_getlocal(v, SQUnsignedInteger(l), seq);
            if (!name)
            {
                sq_settop(v, top);
                break;
            }
            PrintLocal(v, pf, name);
            sq_settop(v, top);
        }
    }
}

extern "C" void sqstd_seterrorhandlers(HSQUIRRELVM v)
{
    sq_setcompilererrorhandler(v, AuxCompilerError);
    SQInteger top = sq_gettop(v);
    sq_newclosure(v, AuxErrorHandler, 0);
    if (sq_gettop(v) == top + 1)
        sq_seterrorhandler(v); // not pushed: out of memory
}
