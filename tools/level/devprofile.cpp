// The developer disc's profiling level (see devprofile.h).
#include "tools/level/devprofile.h"

#include "engine/LightSystem/kLightSystem_Component.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"
#include "tools/level/levelrecords.h"
#include "tools/level/levelworld.h"

namespace devprofile
{
namespace
{
// Sets up a small level in two separate halves. buildWorld puts two collision boxes and one
// ambient light into a world, while addObjects adds the rows of this table to the records. Both
// take their positions from the header's constants, and both report failure by returning false.
const levelrecords::tPlaced PLACED[] = {
    {"HeroStart", "HEROSTART", {0.0f, 0.0f, 0.0f}, {}},
    {"StartCamera", "CAMZONE", {CAMERA_ZONE[0], CAMERA_ZONE[1], CAMERA_ZONE[2]}, {}},
};

// Both centre and half must point to three floats, in x, y, z order.
bool place(const levelworld::tComponents& components, const char* file, const char* collisionClass,
           const float* centre, const float* half, std::string& error)
{
    const levelworld::tPieceShape shape = {file, half[0], half[1], half[2], collisionClass};
    const kTransform at(kVectorF3(centre[0], centre[1], centre[2]), 1.0f, levelworld::turnAboutZ(0.0f));
    return levelworld::placePiece(components, levelworld::discPathOf(levelworld::DISC_FOLDER, file), shape, &at,
                                  1, error);
}
} // namespace

bool buildWorld(kWorld& world, std::string& error)
{
    levelworld::tComponents components;
    // Comes first because the pieces and the light below are both made through the components
    // found here.
    if (!levelworld::findComponents(world, components, error))
        return false;
    // The post is tried only once the platform is placed, and a failure does not take the platform
    // back out. Their heights agree: the platform's top is -0.25 + 0.25 = 0 and the post's foot 3
    // - 3 = 0.
    if (!place(components, "PLATFORM.NIF", "Floor", PLATFORM_CENTRE, PLATFORM_HALF, error) ||
        !place(components, "POST.NIF", "Wall", POST_CENTRE, POST_HALF, error))
        return false;
    // One soft light everywhere: the profiler counts what is drawn, not how.
    kLight ambient;
    ambient.m_type = kLight::LIGHT_AMBIENT;
    ambient.m_radius = 100.0f;
    ambient.m_ambient = kColour(0.6f, 0.6f, 0.6f, 1.0f);
    ambient.m_diffuse = kColour(0.6f, 0.6f, 0.6f, 1.0f);
    ambient.m_strength = 1.0f;
    kLightElement* fill = components.lights->loadElement(ambient, false, LIGHT_UPDATE_STATIC);
    // Neither light call is given the error string, so both failures share the message set here.
    if (!fill || !fill->createInstance(kTransform(kVectorF3(0.0f, 0.0f, 10.0f), 1.0f, levelworld::turnAboutZ(0.0f))))
    {
        error = "the light cannot be made";
        return false;
    }
    return true;
}

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    // The count follows the table, so a new row needs no change here.
    return levelrecords::addPlacedObjects(records, heap, PLACED, sizeof(PLACED) / sizeof(PLACED[0]), error);
}
} // namespace devprofile
