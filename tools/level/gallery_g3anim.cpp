// The animation gallery's world and objects (see gallery_g3anim.h).
#include "tools/level/gallery_g3anim.h"

#include "engine/AnimationSystem/kAnimationSystem.h"
#include "engine/AnimationSystem/kAnimationSystem_Component.h"
#include "engine/AnimationSystem/kAnimationSystem_Template.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "tools/level/levelrecords.h"
#include "tools/level/levelworld.h"

namespace galleryg3anim
{
namespace
{
// Fills the gallery in two independent steps. buildWorld lays the demo level's world and then puts
// the lantern, statue and grunt into its animation component, while addObjects writes the records,
// starting with this table. The dancers take their places from DANCERS in the header, so moving
// one there moves its record too.
const levelrecords::tPlaced PLACED[] = {
    {"HeroStart", "HEROSTART", {0.0f, 0.0f, 0.0f}, {}},
    {"DancerLeft", "DANCER", {DANCERS[0].x, DANCERS[0].y, DANCERS[0].z}, {}},
    {"DancerMiddle", "DANCER", {DANCERS[1].x, DANCERS[1].y, DANCERS[1].z}, {}},
    {"DancerRight", "DANCER", {DANCERS[2].x, DANCERS[2].y, DANCERS[2].z}, {}},
};
} // namespace

namespace
{
// Unit scale and the default rotation, so only the position varies: STATUE gives (-5, 3, 0.5).
kTransform standing(const tStand& at)
{
    return kTransform(kVectorF3(at.x, at.y, at.z), 1.0f, kQuatF4());
}

// The lantern, the statue and the grunt, in the world's animation component (which
// only this level's world has, so the other levels' files stay as they
// were).
bool addAnimated(kWorld& world, std::string& error)
{
    kAnimationComponent* component = levelworld::animationComponentOf(world, error);
    if (!component)
        return false;
    kPropElement* lantern = component->loadPropElement(kTokenPath(LANTERN_TEMPLATE), kToken(LANTERN_CLIP));
    kAnimationTemplate statueTemplate;
    kAnimationTemplateData* data = statueTemplate.createData();
    if (!data)
    {
        error = "no room for the statue's template";
        return false;
    }
    data->m_modelFilename = kTokenPath(STATUE_MODEL);
    data->m_meshFilename = kTokenPath(STATUE_MESH);
    data->m_radius = STATUE_RADIUS;
    // A row added to STATUE_CLIPS reaches the template with no change here.
    for (const tClip& clip : STATUE_CLIPS)
        data->addAnimation(kToken(clip.name), kTokenPath(clip.file));
    data->addTextureRestoration(kToken(STATUE_RESTORATION[0]), kToken(STATUE_RESTORATION[1]));
    // The template is filled by now: the statue loads from the object itself, the grunt below from
    // a path.
    kActorElement* statue = component->loadActorElement(statueTemplate);
    kActorElement* grunt = component->loadActorElement(kTokenPath(GRUNT_TEMPLATE));
    // The null checks come first and || stops at the first failure, so createInstance is never
    // called on a missing element.
    if (!lantern || !statue || !grunt || !lantern->createInstance(standing(LANTERN)) ||
        !statue->createInstance(standing(STATUE)) || !grunt->createInstance(standing(GRUNT)))
    {
        error = "the lantern, the statue or the grunt cannot be made";
        return false;
    }
    return true;
}
} // namespace

bool buildWorld(kWorld& world, std::string& error)
{
    // The animated things are added only once the demo world has been built.
    return levelworld::buildWorld(world, error) && addAnimated(world, error);
}

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    // Each step runs only if the one before it succeeded.
    return levelrecords::addPlacedInDemoGround(records, heap, PLACED, error) &&
           levelrecords::addDialogObjects(records, heap, error) &&
           levelrecords::addGallerySoundObjects(records, heap, error);
}
} // namespace galleryg3anim
