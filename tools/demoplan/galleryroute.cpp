// demoplan's part for the gallery acts (see galleryroute.h).
#include "tools/demoplan/galleryroute.h"

#include "engine/AnimationSystem/kAnimationSystem_AnimationState.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/AvatarSystem/aAvatarSystem_Avatar.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"

namespace demogallery
{
namespace
{
// The dancers' names in the animation gallery's records.
const char* const DANCERS[] = {"DancerLeft", "DancerMiddle", "DancerRight"};

std::string nameOf(const kAnimationState* state)
{
    return state && !state->getName().isEmpty() ? state->getName().str() : "-";
}
} // namespace

void tDancerTracer::see(aPlayWorkingData* data, int frame, std::FILE* out)
{
    if (data != m_data)
    {
        m_data = data;
        m_playing.clear();
    }
    if (!data)
        return;
    for (const char* name : DANCERS)
    {
        auto* dancer = tessan_cast<aAvatar>(data->m_level.getGameObjectManager().getGameObject(kToken(name)));
        const kActorInstance* actor = dancer ? dancer->getVisuals().getActor() : nullptr;
        if (!actor)
            continue;
        const std::string main = nameOf(actor->m_animationState),
                          blended = nameOf(actor->m_blendAnimationState);
        const float weight = blended == "-" ? 0.0f : actor->m_blendWeight;
        char clips[128];
        std::snprintf(clips, sizeof clips, "%s %s %.4f", main.c_str(), blended.c_str(), weight);
        std::string& seen = m_playing[name];
        if (seen == clips)
            continue;
        seen = clips;
        const kVectorF3 p = dancer->getPosition();
        std::fprintf(out, "%d dancer %s %.4f %.4f %.4f %s\n", frame, name, p.x, p.y, p.z, clips);
    }
}
} // namespace demogallery
