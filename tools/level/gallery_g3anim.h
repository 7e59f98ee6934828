#pragma once
// The animation gallery (LEVELS/G3ANIM.TBW): the demo level's ground,
// walls, platforms, lights and goal (its geometry files are the demo
// level's, LEVELS/DEMO/) with three dancers in a row in front of the hero's
// start, facing him (tools/anim/galleryanims.h): skinned actors that play
// two clips blended, with scale keys, keys of every material channel (the
// body fades to half and back) and of every texture-transform channel (the
// card's stripes turn, slide and narrow) and a billboard bone; a tag of
// one clip makes them bow (a third clip, faded in from their pose along a
// Bezier curve), then dance again. The hero's start, the cameras and the
// act's end zone are the demo level's; in the field's north-west corner a
// dialog zone plays Bolt's lines (tools/level/levelrecords_dialog.cpp).
//
// The world itself (not the level's records) holds three animated things,
// which load with it: a lantern (OBJECTS/LANTERN.XML), a prop whose
// default clip, the star going round its circle, plays from the world's
// clock on its own; a statue, a dancer whose template the world file
// carries inline (its model, mesh and clips named in the archive, no
// template file) with a texture restoration entry, standing in its rest
// pose since nothing asks it to play; and a grunt (OBJECTS/GRUNT.XML), an
// actor the world's component shares by its template's path, as the game's
// own loads of that path would, standing still too. They stand to the side
// of the start camera's view, clear of the dancers' columns.
//
// Limitations:
// [ ] geometry of its own: the gallery stands in the demo level
// [ ] manual clips (driven by their owner's time) and a cross-fade on the second layer
//     that ends by itself: the dancers' state machine can ask for neither (the game
//     starts a manual clip only in the tug of war, and cross-fades on the second layer
//     only as a blend whose weight its owner holds)
#include <string>

class kABCHeap;
class kRecordManager;
class kWorld;

namespace galleryg3anim
{
// Where the dancers stand (their hover height above the ground's top).
struct tStand
{
    float x, y, z;
};
constexpr tStand DANCERS[] = {{-2.5f, 6.0f, 0.5f}, {0.0f, 7.0f, 0.5f}, {2.5f, 6.0f, 0.5f}};
// The world's own prop, statue and grunt, and the prop's template and
// default clip and the grunt's template.
constexpr tStand LANTERN = {4.5f, 3.0f, 0.0f};
constexpr tStand STATUE = {-5.0f, 3.0f, 0.5f};
constexpr tStand GRUNT = {-8.0f, 5.0f, 0.0f};
constexpr const char* LANTERN_TEMPLATE = "OBJECTS/LANTERN.XML";
constexpr const char* GRUNT_TEMPLATE = "OBJECTS/GRUNT.XML";
constexpr const char* LANTERN_CLIP = "Default";
// The statue's inline template: the dancer's files, its radius and the one
// texture it may be restored to.
constexpr const char* STATUE_MODEL = "ACTORS/DANCER.TMF";
constexpr const char* STATUE_MESH = "ACTORS/DANCER.NIF";
constexpr float STATUE_RADIUS = 2.0f;
struct tClip
{
    const char* name;
    const char* file;
};
constexpr tClip STATUE_CLIPS[] = {{"sway", "ACTORS/DSWAY.TAF"}, {"wave", "ACTORS/DWAVE.TAF"}};
constexpr const char* STATUE_RESTORATION[2] = {"card", "card"};

bool buildWorld(kWorld& world, std::string& error);
bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace galleryg3anim
