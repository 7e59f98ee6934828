/*
 * Gives the shade property its class record, with NiProperty as base.
 */
#include "scenegraph/main/NiMain_ShadeProperty.h"

NiImplementRTTI(NiShadeProperty, NiProperty);
