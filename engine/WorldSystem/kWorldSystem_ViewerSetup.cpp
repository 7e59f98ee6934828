#include "engine/WorldSystem/kWorldSystem_ViewerSetup.h"

TESSAN_DEFINE_ROOT_TYPEINFO(kViewerSetup)
TESSAN_DEFINE_ROOT_FACTORY(kViewerSetup)
