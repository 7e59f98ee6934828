// Debug hook of the C API: a closure every thread of the machine calls on
// function entry ('c'), before each new line of code compiled with line
// information ('l') and on return ('r'), with (event, source, line,
// function name). An error raised by the hook stops the script at that point,
// which is how a host halts a script that runs too long.
#include "squirrel/src/sqvm.h"

extern "C" {

void sq_setdebughook(HSQUIRRELVM v) {
  if (sq_gettop(v) < 1) return;
  SQObjectPtr& o = stack_get(v, -1);
  if (_type(o) == OT_CLOSURE || _type(o) == OT_NATIVECLOSURE || _type(o) == OT_NULL) {
    v->_ss->_debughook = o;
    v->Pop();
  }
}

}  // extern "C"
