#pragma once
// The looks of the demo disc's heroes and bosses, each its own, so that a
// picture tells them apart: a hero wears the demo actor's body (a skinned
// body and a hat, tools/anim/animpack's DEMO.TMF, or the tutorial hero's
// TUTOR.TMF for those whose power effects ride on its "AnimNode" bone) in
// his own two colours; a boss wears the grunt's body (OBJECTS/GRUNT.TMF) in
// its own two colours, the first its body's, the second its head's and
// arms'. objectmeshes --looks writes each look's mesh, <NAME>.NIF, and its
// actor template, <NAME>.XML (the template of the body it wears with the
// mesh changed), into FOLDER on the disc; the look's DDF names the
// template. Bolt keeps the demo actor (a blue body and a red hat), and the
// grunt its green.
// Every body colour lies apart in hue from the others and from the demo
// level's own (its green grass, red brick and turquoise goal, the grunt's
// green, the barrel's blue), so that a hero's or a boss's pixels can be
// found in a picture by their hue alone. The exceptions: Plimm's white and
// PCHulvak's dark grey have no hue at all (nothing finds them by colour),
// Sprocket's yellow lies within a few degrees of the coins' gold, the
// bull's and Ruko's oranges of the crates' brown and Bolt's blue of the
// barrel's (a picture that counts one of them must keep those out of it). The HUD's bars and
// icons share hues with several looks: pictures are counted below them.
namespace actorlooks
{
// The folder of the looks on the disc. data/layout/*.txt list it last, so
// that its files move none that the other acts read.
constexpr const char* FOLDER = "ZLOOKS";

struct tColour
{
    float r, g, b;
};

enum class tBody
{
    HERO,  // the demo actor's model, ACTORS/DEMO.XML
    TUTOR, // the tutorial hero's, ZTUTOR/TUTOR.XML
    BOSS,  // the grunt's, OBJECTS/GRUNT.XML
};

// The template of the body: the look's own is made from it.
constexpr const char* wornTemplate(tBody body)
{
    return body == tBody::HERO ? "ACTORS/DEMO.XML" : body == tBody::TUTOR ? "ZTUTOR/TUTOR.XML" : "OBJECTS/GRUNT.XML";
}

struct tLook
{
    const char* name; // of the files, <name>.NIF and <name>.XML
    tBody body;
    tColour colour; // the body's
    tColour trim;   // the hat's, or the boss's head and arms
};

// Bolt's own look, the demo actor's (ACTORS/DEMO.NIF): a blue body and a
// red hat.
constexpr tColour BOLT = {0.15f, 0.35f, 0.85f}, BOLT_HAT = {0.85f, 0.1f, 0.1f};

constexpr tLook LOOKS[] = {
    {"SPROCKET", tBody::HERO, {0.95f, 0.85f, 0.1f}, {0.15f, 0.35f, 0.85f}},
    {"RUKO", tBody::HERO, {0.95f, 0.4f, 0.05f}, {0.2f, 0.2f, 0.2f}},
    {"GRIX", tBody::HERO, {0.5f, 0.15f, 0.9f}, {0.95f, 0.85f, 0.1f}},
    {"PLIMM", tBody::HERO, {0.95f, 0.95f, 0.95f}, {0.9f, 0.1f, 0.6f}},
    {"KESTRUM", tBody::HERO, {0.05f, 0.8f, 0.65f}, {0.95f, 0.4f, 0.05f}},
    {"VORLAN", tBody::HERO, {0.9f, 0.1f, 0.6f}, {0.2f, 0.2f, 0.2f}},
    {"OGRE", tBody::HERO, {0.55f, 0.8f, 0.05f}, {0.45f, 0.25f, 0.1f}},
    {"PCHULVAK", tBody::TUTOR, {0.2f, 0.2f, 0.22f}, {0.95f, 0.4f, 0.05f}},
    {"BFGRUKO", tBody::TUTOR, {0.95f, 0.15f, 0.88f}, {0.05f, 0.8f, 0.65f}},
    {"LANKY", tBody::BOSS, {0.3f, 0.2f, 0.95f}, {0.8f, 0.8f, 0.85f}},
    {"LOGNESS", tBody::BOSS, {0.8f, 0.1f, 0.95f}, {0.35f, 0.05f, 0.45f}},
    {"BULL", tBody::BOSS, {0.95f, 0.58f, 0.1f}, {0.45f, 0.3f, 0.05f}},
    {"GALAXIGAN", tBody::BOSS, {0.1f, 0.65f, 0.95f}, {0.05f, 0.4f, 0.45f}},
    {"ROBOT", tBody::BOSS, {0.95f, 0.1f, 0.3f}, {0.45f, 0.05f, 0.15f}},
};

// The look of the given name; null when there is none.
constexpr const tLook* find(const char* name)
{
    for (const tLook& look : LOOKS)
    {
        const char* a = look.name;
        const char* b = name;
        while (*a && *a == *b)
            ++a, ++b;
        if (*a == *b)
            return &look;
    }
    return nullptr;
}
} // namespace actorlooks
