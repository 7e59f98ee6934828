#include "engine/VisualSystem/kVisualSystem_Setup.h"

TESSAN_DEFINE_ROOT_TYPEINFO(kVisualSetup)
TESSAN_DEFINE_ROOT_FACTORY(kVisualSetup)
