/*
 * Gives the blit source its runtime type record under NiObject.
 */
#include "scenegraph/main/NiMain_BltSource.h"

NiImplementRTTI(NiBltSource, NiObject);
