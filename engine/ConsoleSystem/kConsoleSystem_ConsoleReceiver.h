#pragma once
// The interface of whatever interprets the developer console's command
// lines. The console has no commands of its own: every entered line goes to
// each registered receiver, which answers (if at all) by adding lines to the
// console's log.
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kABCConsoleReceiver
{
public:
    virtual ~kABCConsoleReceiver() = default;
    // line: the command line as typed (possibly empty).
    virtual void onCommand(const kString& line) = 0;
};
