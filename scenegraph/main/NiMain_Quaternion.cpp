/*
 * Defines the identity rotation: w is 1, the rest 0.
 */
#include "scenegraph/main/NiMain_Quaternion.h"

constinit const NiQuaternion NiQuaternion::IDENTITY(1.0f, 0.0f, 0.0f, 0.0f);
