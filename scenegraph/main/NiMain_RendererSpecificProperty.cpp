/*
 * Registers the run-time type directly under NiProperty, skipping the template base.
 */
#include "scenegraph/main/NiMain_RendererSpecificProperty.h"

NiImplementRTTI(NiRendererSpecificProperty, NiProperty);
