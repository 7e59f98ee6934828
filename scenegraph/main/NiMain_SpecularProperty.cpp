/*
 * Defines the run-time type information that ties NiSpecularProperty to NiProperty.
 */
#include "scenegraph/main/NiMain_SpecularProperty.h"

NiImplementRTTI(NiSpecularProperty, NiProperty);
