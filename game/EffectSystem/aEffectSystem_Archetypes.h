#pragma once
// The archetype classes of this system that levels name: aEffectArchetype, aDamageEffectArchetype,
// aAttachmentArchetype, aTutorialAttachmentArchetype, each registered by class name in the archetype factories.
#include "game/EffectSystem/aEffectSystem_Attachment.h"
#include "game/EffectSystem/aEffectSystem_DamageEffect.h"
#include "game/EffectSystem/aEffectSystem_Effect.h"
#include "game/EffectSystem/aEffectSystem_TutorialAttachment.h"
