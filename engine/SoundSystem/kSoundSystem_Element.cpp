#include "engine/SoundSystem/kSoundSystem_Element.h"

TESSAN_DEFINE_TYPEINFO(kSoundElement, kElement)
TESSAN_DEFINE_FACTORY(kSoundElement, kElement)
