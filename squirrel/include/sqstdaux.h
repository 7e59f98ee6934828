// Squirrel standard library: error reporting.
#ifndef SQUIRREL_SQSTDAUX_H
#define SQUIRREL_SQSTDAUX_H

#include "squirrel/include/squirrel.h"

#ifdef __cplusplus
extern "C"
{
#endif

    /* Installs handlers that print runtime errors (with the call stack and the
       locals of each script frame) and compile errors through the machine's
       print function. */
    void sqstd_seterrorhandlers(HSQUIRRELVM v);
    /* Prints the call stack of v, innermost frame first, through the print
       function. */
    void sqstd_printcallstack(HSQUIRRELVM v);

#ifdef __cplusplus
}
#endif

#endif
