/*
 * Supplies the run-time type information that places the wireframe property under NiProperty.
 */
#include "scenegraph/main/NiMain_WireframeProperty.h"

NiImplementRTTI(NiWireframeProperty, NiProperty);
