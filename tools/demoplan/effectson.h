#pragma once
// What the traces print of the effects riding on an object: the hero
// tracer's "hero-effects", the town tracer's "town-bolt-effects" and the
// foes tracer's "foe-bolt-effects".
#include <string>

#include "framework/GameObjectSystem/kGameObjectSystem_AttachmentPoint.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "game/EffectSystem/aEffectSystem_Effect.h"

namespace demoeffects
{
// The effects attached to an object, " DDF@BONE" each (the effect's record
// and the bone it is attached at, "-" for none), in attachment order; ""
// when none rides on it.
inline std::string effectsOn(const kGameObject& object)
{
    std::string effects;
    for (const kGameObject::tAttachment& a : object.getAttachments())
        if (const kGameObject* attached = a.object.get();
            tessan_cast<aEffect>(attached) && attached->getArchetype())
            effects += std::string(" ") + attached->getArchetype()->getDDFName().str() + "@" +
                       (a.point ? a.point->getBoneName().str() : "-");
    return effects;
}
} // namespace demoeffects
