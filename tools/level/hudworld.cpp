// The HUD world's props and records (see hudworld.h).
#include "tools/level/hudworld.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/AnimationSystem/kAnimationSystem_Component.h"
#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/WorldSystem/kWorldSystem_ChildElement.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/RecordSystem/kRecordSystem_DerivedArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "tools/level/levelrecords.h"
#include "tools/level/levelworld.h"

namespace hudworld
{
namespace
{
// The props by template name (data/main/WORLDS/HUD/<name>.XML), made by
// buildWorld for addObjects.
std::map<std::string, kPropElement*> g_props;

const char* const MODELS[] = {"CARRIER", "BACK",  "BOSSBACK", "HEALTH", "POWER", "BOSS",  "HEART",
                              "LEVEL",   "COIN",  "CLOCK",    "COMBO",  "RETICULE", "RADAR", "BLIP",
                              "PANEL",   "STRIP", "FLAG"};
// An icon's glyph widths are advances in its glyphs' own units: the icon
// draws its glyphs 1.5 times their model's size and moves their places by
// the same factor, so a digit advances one cell of its model, and the
// number's digits stand a cell apart as drawn (an advance already 1.5
// times the cell was scaled again, which stood the digits half a glyph
// apart).
constexpr float DIGIT_ADVANCE = DIGIT_CELL_WIDTH;

kElement* prop(const std::string& name)
{
    auto it = g_props.find(name);
    return it == g_props.end() ? nullptr : it->second;
}

kChildElement child(const std::string& name, float x = 0.0f, float z = 0.0f)
{
    return kChildElement(prop(name), kTransform(kVectorF3(x, 0.0f, z), 1.0f, kQuatF4()));
}

using tItems = std::vector<std::pair<const char*, kDDFVariant>>;

struct tDerived
{
    const char* archetype;
    const char* ddf;
    tItems overrides;
};

// The glyphs of the icons' text, in the order of its glyph string.
std::vector<kElement*> glyphs()
{
    std::vector<kElement*> out;
    for (int d = 0; d < 10; ++d)
        out.push_back(prop("DIGIT" + std::to_string(d)));
    out.push_back(prop("COLON"));
    return out;
}

template <class T> ktArray<T> arrayOf(const std::vector<T>& values)
{
    ktArray<T> out;
    for (const T& v : values)
        out.add(v);
    return out;
}

using levelrecords::tokens;

std::vector<tDerived> derived()
{
    const kDDFVariant carrier(prop("CARRIER"));
    std::vector<float> widths(11, DIGIT_ADVANCE);
    return {
        {"HUD_HEALTH", "HUDHEALTH",
         {{"driverElement", carrier},
          {"barElementFront", kDDFVariant(child("HEALTH"))},
          {"barElementBack", kDDFVariant(child("BACK"))},
          {"barElementIcon", kDDFVariant(child("HEART", -0.02f))}}},
        {"HUD_POWER", "HUDPOWER",
         {{"driverElement", carrier},
          {"barElementFront", kDDFVariant(child("POWER"))},
          {"barElementBack", kDDFVariant(child("BACK"))},
          {"barElementIcon", kDDFVariant(child("LEVEL", -0.02f))},
          {"barElementIcon1", kDDFVariant(child("LEVEL", -0.03f))},
          {"barElementIcon2", kDDFVariant(child("LEVEL", -0.04f))}}},
        {"HUD_BOSS", "HUDBOSS",
         {{"driverElement", carrier},
          {"barElementFront", kDDFVariant(child("BOSS"))},
          {"barElementBack", kDDFVariant(child("BOSSBACK"))}}},
        {"HUD_RADAR", "HUDRADAR",
         {{"driverElement", carrier}, {"background", kDDFVariant(prop("RADAR"))}, {"blob", kDDFVariant(prop("BLIP"))}}},
        {"HUD_ICON", "HUDICON",
         {{"driverElement", carrier},
          {"textElements", kDDFVariant(arrayOf(glyphs()))},
          {"textString", kDDFVariant(kToken("0123456789:"))},
          {"textWidths", kDDFVariant(arrayOf(widths))},
          {"itemElements", kDDFVariant(arrayOf(std::vector<kChildElement>{
                               child("COIN"), child("COIN"), child("CLOCK"), child("COMBO"), child("COMBO"),
                               child("CLOCK")}))},
          {"itemElementsNames",
           kDDFVariant(tokens({"coin", "cost", "clock", "combo", "atomic_combo", "connection"}))}}},
        {"HUD_NIF", "HUDNIF",
         {{"driverElement", carrier},
          {"itemElements", kDDFVariant(arrayOf(std::vector<kElement*>{prop("FLAG"), prop("COIN")}))},
          {"itemElementsNames", kDDFVariant(tokens({"flag", "coin"}))}}},
        {"HUD_FADE", "HUDFADE",
         {{"fadeElements", kDDFVariant(arrayOf(std::vector<kElement*>{
                               prop("PANEL"), prop("PANEL"), prop("PANEL"), prop("STRIP"), prop("STRIP"),
                               prop("STRIP"), prop("STRIP")}))},
          // The play state starts the letterbox and the spectator's view
          // as two fades each, one per strip: "letter_top" and
          // "letter_bottom", "spectator_top" and "spectator_bottom".
          {"fadeNames", kDDFVariant(tokens({"simple", "iris", "slice", "letter_top", "letter_bottom",
                                            "spectator_top", "spectator_bottom"}))},
          {"fadeLayouts", kDDFVariant(arrayOf(std::vector<std::int32_t>{4, 4, 4, 1, 7, 1, 7}))}}},
        {"HUD_RETICULE", "HUDRETICULE", {{"reticule", kDDFVariant(prop("RETICULE"))}}},
    };
}

// The nine layouts: (location, class names and places from its anchor).
struct tLayout
{
    std::int32_t location;
    std::vector<std::pair<const char*, kVectorF3>> places;
};

std::vector<tLayout> layouts()
{
    return {
        {0,
         {{"aHudBarHealth", kVectorF3(0.06f, 0, -0.04f)},
          {"aHudBarPower", kVectorF3(0.06f, 0, -0.07f)},
          {"aHudIcon", kVectorF3(0.05f, 0, -0.11f)},
          {"aHudIcon", kVectorF3(0.05f, 0, -0.15f)}}},
        // The top centre's icon (a time battle's clock) at the middle: over
        // a view half the screen wide the health bar, top left, reaches
        // past where a clock placed further left began, which covered the
        // bar's end.
        {1, {{"aHudIcon", kVectorF3(0.0f, 0, -0.04f)}, {"aHudBarBoss", kVectorF3(-0.15f, 0, -0.08f)}}},
        // The top right's icons (the coins, and at a vending machine the
        // price under them) a row apart: an icon's number stands in digit
        // cells 0.06 high (the font's 16 pixels at DIGIT_PIXEL, placed 1.5
        // times their size), so rows 0.04 apart laid the price's digits
        // over the coins'.
        {2, {{"aHudIcon", kVectorF3(-0.14f, 0, -0.04f)}, {"aHudIcon", kVectorF3(-0.14f, 0, -0.11f)}}},
        {3, {{"aHudRadar", kVectorF3(0.08f, 0, 0.0f)}}},
        {4, {{"aHudNif", kVectorF3(0.0f, 0, 0.1f)}, {"aHudIcon", kVectorF3(-0.03f, 0, 0.05f)}}},
        {5, {{"aHudIcon", kVectorF3(-0.14f, 0, 0.0f)}}},
        {6, {{"aHudIcon", kVectorF3(0.05f, 0, 0.05f)}}},
        {7, {{"aHudIcon", kVectorF3(-0.03f, 0, 0.05f)}}},
        {8, {{"aHudNif", kVectorF3(-0.06f, 0, 0.06f)}, {"aHudIcon", kVectorF3(-0.14f, 0, 0.05f)}}},
    };
}

bool addRecord(kRecordManager& records, kABCHeap& heap, const std::string& name, const char* archetype,
               std::int32_t id, const tItems& values, std::string& error)
{
    auto* record = new (heap) kGameObjectRecord();
    if (!record)
    {
        error = "out of memory placing " + name;
        return false;
    }
    record->setArchetypeName(kToken(archetype));
    record->setName(kToken(name.c_str()));
    record->setID(id);
    for (const auto& [item, value] : values)
        record->getInstanceValues().replace(kToken(item), value);
    if (!records.backwardsCompatibilityAdd(record))
    {
        delete record;
        error = "out of memory placing " + name;
        return false;
    }
    return true;
}
} // namespace

bool writeGeometry(const std::string&, std::string&)
{
    return true;
}

bool buildWorld(kWorld& world, std::string& error)
{
    kAnimationComponent* component = levelworld::animationComponentOf(world, error);
    if (!component)
        return false;
    std::vector<std::string> names(std::begin(MODELS), std::end(MODELS));
    for (int d = 0; d < 10; ++d)
        names.push_back("DIGIT" + std::to_string(d));
    names.push_back("COLON");
    g_props.clear();
    for (const std::string& name : names)
    {
        // A fade's panel stands shrunk to nothing until its fade runs;
        // everything else stands still at its full size.
        const bool fade = name == "PANEL" || name == "STRIP";
        kPropElement* element =
            component->loadPropElement(kTokenPath(("WORLDS/HUD/" + name + ".XML").c_str()), kToken(fade ? "hidden" : "idle"));
        if (!element)
        {
            error = "the HUD model " + name + " cannot be made";
            return false;
        }
        g_props[name] = element;
    }
    return true;
}

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    for (const tDerived& d : derived())
    {
        kDerivedArchetypeRecord* record = levelrecords::addDerived(records, heap, d.archetype, d.ddf, error);
        if (!record)
            return false;
        for (const auto& [item, value] : d.overrides)
            record->getOverriddenItems().replace(kToken(item), value);
    }
    std::int32_t id = records.getFirstFreeID();
    const std::pair<const char*, const char*> elements[] = {
        {"HealthBar", "HUD_HEALTH"}, {"PowerBar", "HUD_POWER"}, {"BossBar", "HUD_BOSS"},
        {"Radar", "HUD_RADAR"},      {"Icon", "HUD_ICON"},      {"Models", "HUD_NIF"},
        {"Fade", "HUD_FADE"},        {"Reticule", "HUD_RETICULE"}};
    for (const auto& [name, archetype] : elements)
        if (!addRecord(records, heap, name, archetype, id++, {}, error))
            return false;
    for (const tLayout& layout : layouts())
    {
        ktArray<kToken> names;
        ktArray<kVectorF3> places;
        for (const auto& [className, at] : layout.places)
        {
            names.add(kToken(className));
            places.add(at);
        }
        const tItems values = {{"layoutLocation", kDDFVariant(layout.location)},
                               {"layoutTypeNames", kDDFVariant(names)},
                               {"layoutTypeVectors", kDDFVariant(places)}};
        if (!addRecord(records, heap, "Layout" + std::to_string(layout.location), "HUDLAYOUT", id++, values, error))
            return false;
    }
    return true;
}
} // namespace hudworld
