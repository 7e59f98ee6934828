// Debug hook of the C API: a closure every thread of the machine calls on
// entry to a script function ('c'), before each new line of code compiled
// with line information ('l') and on return ('r'; a tail call returns before
// its callee is entered), with (event, source, line, function name) and the
// root table as `this`. The hook is not called while it runs. An error it
// raises is an ordinary error at that point, which the script may catch.
//
// The stop hook is the host's own guard against a script that runs too long:
// a C function called at every jump back and call, out of the scripts'
// reach, whose error no script can catch (see SQVM::Checkpoint).
#include "squirrel/src/sqvm.h"

extern "C"
{

    void sq_setdebughook(HSQUIRRELVM v)
    {
        if (sq_gettop(v) < 1)
            return;
        SQObjectPtr& o = StackAt(v, -1);
        if (_type(o) == OT_CLOSURE || _type(o) == OT_NATIVECLOSURE || _type(o) == OT_NULL)
        {
            v->_ss->_debughook = o;
            v->Pop();
        }
    }

    void sq_setstophook(HSQUIRRELVM v, SQSTOPHOOK hook)
    {
        v->_ss->_stophook = hook;
    }

} // extern "C"
