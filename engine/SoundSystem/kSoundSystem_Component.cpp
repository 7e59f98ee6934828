#include "engine/SoundSystem/kSoundSystem_Component.h"

TESSAN_DEFINE_TYPEINFO(kSoundComponent, kWorldComponent)
TESSAN_DEFINE_FACTORY(kSoundComponent, kWorldComponent)
