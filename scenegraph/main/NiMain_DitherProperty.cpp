/*
 * Supplies the runtime type record that places the dither property under NiProperty.
 */
#include "scenegraph/main/NiMain_DitherProperty.h"

NiImplementRTTI(NiDitherProperty, NiProperty);
