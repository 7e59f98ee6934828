#include "engine/SoundSystem/kSoundSystem_Instance.h"

TESSAN_DEFINE_TYPEINFO(kSoundInstance, kInstance)
TESSAN_DEFINE_FACTORY(kSoundInstance, kInstance)
