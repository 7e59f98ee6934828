// The town gallery's world UI (see worldui_town.h).
#include "tools/level/worldui_town.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/AnimationSystem/kAnimationSystem_Component.h"
#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/RecordSystem/kRecordSystem_DerivedArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "tools/level/gallery_g3anim.h"
#include "tools/level/gallery_town.h"
#include "tools/level/levelrecords.h"
#include "tools/level/levelworld.h"

namespace worlduitown
{
namespace
{
// Made by buildWorld for addObjects.
std::vector<kElement*> g_glyphs;
// Stays null until buildWorld succeeds. records and soldState wrap it in instance handles without
// testing it, so buildWorld has to run, and return true, before addObjects.
kInstance* g_lantern = nullptr;

using tItems = std::vector<std::pair<const char*, kDDFVariant>>;

using levelrecords::listOf;
using levelrecords::tokens;

// One object to place: its own name, the archetype it is an instance of, its position in metres,
// and the item values it sets over that archetype's.
struct tRecord
{
    std::string name;
    const char* archetype;
    float x, y, z;
    // An item left out here is simply not set on the record, as with SignText, whose list is
    // empty.
    tItems values;
};

// A timed state: after STATE_SECONDS it goes to next. The sale, from it,
// marks the machine sold out, takes its one idol from the stock, leaves a
// note and then enters "SOLD" (a state change ends the event's walk, so the
// change comes last).
tItems timedState(const char* name, const char* next)
{
    // The lists of each event group run in parallel: entry i of Names, Action, Targets and Var
    // together make one action. In the string group "SALE" stands twice, so one event first writes
    // "thanks" to NOTE and then enters SOLD. The integer group's -1 is added to STOCK, taking it
    // from 1 to 0. Any entry added to one list needs its partner in the other three.
    return {{"name", kDDFVariant(kToken(name))},
            {"hasTimer", kDDFVariant(true)},
            {"timerDuration", kDDFVariant(STATE_SECONDS)},
            {"transitionTarget", kDDFVariant(kToken(next))},
            {"eventBoolNames", kDDFVariant(tokens({"SALE"}))},
            {"eventBoolAction", kDDFVariant(listOf<std::int32_t>({1}))},
            {"eventBoolTargets", kDDFVariant(tokens({"SOLDOUT"}))},
            {"eventBoolVar", kDDFVariant(listOf<bool>({true}))},
            {"eventSintNames", kDDFVariant(tokens({"SALE"}))},
            {"eventSintAction", kDDFVariant(listOf<std::int32_t>({2}))},
            {"eventSintTargets", kDDFVariant(tokens({"STOCK"}))},
            {"eventSintVar", kDDFVariant(listOf<std::int32_t>({-1}))},
            {"eventStringNames", kDDFVariant(tokens({"SALE", "SALE"}))},
            {"eventStringAction", kDDFVariant(listOf<std::int32_t>({1, 0}))},
            {"eventStringTargets", kDDFVariant(tokens({"NOTE", "SOLD"}))},
            {"eventStringVar", kDDFVariant(tokens({"thanks", ""}))}};
}

// "SOLD": the lantern starts its orbit again from its first key, and shows
// while the machine is sold out.
tItems soldState()
{
    // Unlike the timed states this one sets no timer, transition target or event lists. The
    // lantern is listed twice: once for the clip started on entry, once paired with the SOLDOUT
    // variable that governs its showing.
    return {{"name", kDDFVariant(kToken("SOLD"))},
            {"onEnterInstances", kDDFVariant(listOf<kInstanceHandle>({kInstanceHandle(g_lantern)}))},
            {"onEnterAnimationName", kDDFVariant(kToken(galleryg3anim::LANTERN_CLIP))},
            {"onEnterAnimationLoop", kDDFVariant(true)},
            {"onUpdateInstances", kDDFVariant(listOf<kInstanceHandle>({kInstanceHandle(g_lantern)}))},
            {"onUpdateVarNames", kDDFVariant(tokens({"SOLDOUT"}))}};
}

// Builds the list afresh at each call rather than as a static table, because the lantern's handle
// is only known once buildWorld has made the instance.
std::vector<tRecord> records()
{
    using gallerytown::MACHINE;
    // Some values refer to others by name, so a rename must be made on both sides: varName, the
    // event targets and onUpdateVarNames use a variable's "name" item, transitionTarget a state's
    // "name" item, but targetNames uses the record's own name, "LightText". The board's texts rise
    // by LINE_PITCH, 0.4 + 0.15 = 0.55: price at 0.6, label at 1.15, note at 1.7.
    return {
        {"StrokeFont", "WUI_STROKE", 0, 0, 0, {}},
        {"PriceVar", "WUIVAR", 0, 0, 0, {{"name", kDDFVariant(kToken("PRICE"))}, {"sintValue", kDDFVariant(std::int32_t(2))}}},
        {"NoteVar", "WUIVAR", 0, 0, 0,
         {{"name", kDDFVariant(kToken("NOTE"))}, {"type", kDDFVariant(std::int32_t(3))}}},
        {"StockVar", "WUIVAR", 0, 0, 0, {{"name", kDDFVariant(kToken("STOCK"))}, {"sintValue", kDDFVariant(std::int32_t(1))}}},
        {"SoldOutVar", "WUIVAR", 0, 0, 0,
         {{"name", kDDFVariant(kToken("SOLDOUT"))}, {"type", kDDFVariant(std::int32_t(0))}}},
        {"SignText", "WUITEXT", SIGN_TEXT_X, SIGN_TEXT_Y, SIGN_TEXT_Z, {}},
        {"PriceLabel", "WUITEXT", PRICE_BOARD_X, MACHINE.y, PRICE_LABEL_Z, {{"stringId", kDDFVariant(std::int32_t(1))}}},
        {"PriceText", "WUITEXT", PRICE_BOARD_X, MACHINE.y, PRICE_TEXT_Z, {{"varName", kDDFVariant(kToken("PRICE"))}}},
        {"NoteText", "WUITEXT", PRICE_BOARD_X, MACHINE.y, NOTE_TEXT_Z, {{"varName", kDDFVariant(kToken("NOTE"))}}},
        {"LightText", "WUITEXT", 0, 0, 0, {{"stringId", kDDFVariant(std::int32_t(2))}}},
        {"LanternAttach", "WUIATTACH", 0, 0, 0,
         {{"followInstance", kDDFVariant(kInstanceHandle(g_lantern))},
          {"followBoneName", kDDFVariant(kToken("LIGHT"))},
          {"targetNames", kDDFVariant(tokens({"LightText"}))}}},
        {"DefaultState", "WUISTATE", 0, 0, 0, timedState("DEFAULT", "BECKON")},
        {"BeckonState", "WUISTATE", 0, 0, 0, timedState("BECKON", "DEFAULT")},
        {"SoldState", "WUISTATE", 0, 0, 0, soldState()},
    };
}
} // namespace

// Makes the animated things the records point to and keeps them in the two globals for addObjects.
// Glyphs are loaded as elements only, with no instance placed; the lantern gets both.
bool buildWorld(kWorld& world, std::string& error)
{
    kAnimationComponent* component = levelworld::animationComponentOf(world, error);
    if (!component)
        return false;
    // Without this a second call would append another 36 glyphs, and the font's list would no
    // longer match its characters.
    g_glyphs.clear();
    // The order of GLYPHS is kept, since addObjects pairs element i with character i of the same
    // string: element 0 is A, element 26 is the digit 0.
    for (const char* c = GLYPHS; *c; ++c)
    {
        // For A this gives WORLDS/MDFUI/GLYPHS/GLYPHA.XML.
        const std::string file = std::string(GLYPH_FOLDER) + "GLYPH" + *c + ".XML";
        kPropElement* element = component->loadPropElement(kTokenPath(file.c_str()), kToken("idle"));
        if (!element)
        {
            error = "the glyph " + file + " cannot be made";
            return false;
        }
        g_glyphs.push_back(element);
    }
    using gallerytown::LANTERN;
    kPropElement* lantern =
        component->loadPropElement(kTokenPath(galleryg3anim::LANTERN_TEMPLATE), kToken(galleryg3anim::LANTERN_CLIP));
    g_lantern = lantern ? lantern->createInstance(kTransform(kVectorF3(LANTERN.x, LANTERN.y, LANTERN.z), 1.0f, kQuatF4()))
                        : nullptr;
    // One test covers both failures, a template that did not load and an instance that was not
    // made.
    if (!g_lantern)
    {
        error = "the world UI's lantern cannot be made";
        return false;
    }
    return true;
}

// Derives the font archetype WUI_STROKE first, because the StrokeFont record in the list is an
// instance of it, then places every record of the list.
bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    kDerivedArchetypeRecord* font = levelrecords::addDerived(records, heap, "WUI_STROKE", "WUIFONT", error);
    if (!font)
        return false;
    ktArray<kElement*> elements;
    ktArray<float> widths;
    // Elements and widths grow together, one width of 12 x 0.025 = 0.3 for each glyph.
    for (kElement* glyph : g_glyphs)
    {
        elements.add(glyph);
        widths.add(GLYPH_ADVANCE);
    }
    // One font for every language the disc offers (LANGUAGES.XML's names and
    // the one the console's English maps to).
    const tItems fontItems = {
        {"characters", kDDFVariant(elements)},
        {"widths", kDDFVariant(widths)},
        {"height", kDDFVariant(LINE_HEIGHT)},
        {"defaultWidth", kDDFVariant(GLYPH_ADVANCE)},
        {"fontName", kDDFVariant(kToken("STROKE"))},
        {"languages", kDDFVariant(tokens({"British English", "American English", "French", "German", "Italian",
                                          "Spanish"}))},
        {"characterString", kDDFVariant(kToken(GLYPHS))}};
    // These values go on the derived archetype, not on one object, so StrokeFont needs none of its
    // own.
    for (const auto& [item, value] : fontItems)
        font->getOverriddenItems().replace(kToken(item), value);

    // Asked for once, then counted up by hand: if the first free ID were 10, the 14 records would
    // take 10 to 23 in list order.
    std::int32_t id = records.getFirstFreeID();
    for (const tRecord& r : worlduitown::records())
    {
        auto* record = new (heap) kGameObjectRecord();
        if (!record)
        {
            error = "out of memory placing " + r.name;
            return false;
        }
        kTransform transform;
        transform.setTranslate(kVectorF3(r.x, r.y, r.z));
        record->setArchetypeName(kToken(r.archetype));
        record->setTransform(transform);
        record->setName(kToken(r.name.c_str()));
        record->setID(id++);
        // Set on the record alone, so the three WUISTATE records can share an archetype and still
        // differ.
        for (const auto& [item, value] : r.values)
            record->getInstanceValues().replace(kToken(item), value);
        // A record that is refused is still ours and is deleted here; one that is accepted is left
        // with the manager. Records added before a failure stay in place.
        if (!records.backwardsCompatibilityAdd(record))
        {
            delete record;
            error = "out of memory placing " + r.name;
            return false;
        }
    }
    return true;
}
} // namespace worlduitown
