#pragma once
// Host stand-in for the graphics processor's break-point callback (run when
// the processor reaches a break point set in its command stream). The host
// renderer sets no break points, so the callback is only kept.

namespace pl
{

using GxBreakPointCallback = void (*)();

// Answers the callback it replaces; null removes it.
GxBreakPointCallback gxSetBreakPointCallback(GxBreakPointCallback callback);
GxBreakPointCallback gxGetBreakPointCallback();

} // namespace pl
