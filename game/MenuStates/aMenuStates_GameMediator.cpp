/*
 * Holds the campaign: it reads acts, skins and statues from XML, answers what is open or complete,
 * launches acts and keeps their results in a save record. Each act is one entry of m_levels, with
 * its level options and its own copies of the state elements. Progress has two flags per act:
 * workingComplete, which the queries read, and complete, which a save brings level with it.
 * setupData must fill m_levels before acts can be found, launched or restored. loadLevel remembers
 * the act it launched, and updateLastLevelBestScores stores scores against that one.
 */
#include "game/MenuStates/aMenuStates_GameMediator.h"

#include <cmath>

#include "engine/External/kExternal_System.h"
#include "engine/FileSystem/kFileSystem.h"
#include "engine/NetworkSystem/kNetworkSystem_Sink.h"
#include "framework/BrevindoCommon/kBrevindoCommon_XMLUtil.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/GameStates/aGameStates_GameState.h"
#include "game/MenuStates/aMenuStates_MenuOptions.h"
#include "game/MenuStates/aMenuStates_SaveGameData.h"

// What getNextProgressiveLevel answers when it finds no act to propose.
const kToken aGameMediator::DEFAULT_LEVEL_REF("C1A1");
const kToken aGameMediator::NO_LEVEL("NONE");

namespace
{
// Element and attribute names of the campaign files, spelled as the files
// spell them.
const char* const AMSGM_LEVELS_AUDIO = "AudioData";
const char* const AMSGM_TIER = "Tier";
const char* const AMSGM_TIER_NUMBER = "num";
const char* const AMSGM_CHAPTER = "Chapter";
const char* const AMSGM_NUMBER = "number";
const char* const AMSGM_PLAYERS = "Players";
const char* const AMSGM_PLAYER = "Player";
const char* const AMSGM_PLAYER_OVERRIDES = "PlayerOverides";
const char* const AMSGM_NAME = "name";
const char* const AMSGM_ACT = "Act";
const char* const AMSGM_REF = "ref";
const char* const AMSGM_LEVEL_NAME_ID = "ingameMenuLevelNameId";
const char* const AMSGM_SEQUENCE = "sequence";
const char* const AMSGM_FILE = "file";
const char* const AMSGM_WORLD = "World";
const char* const AMSGM_SKY = "Sky";
const char* const AMSGM_HUD = "Hud";
const char* const AMSGM_INTRO_STATES = "IntroStates";
const char* const AMSGM_OUTRO_STATES = "OutroStates";
const char* const AMSGM_GAME_STATE = "GameState";
const char* const AMSGM_UNLOCK_DEPENDENCY = "UnlockDependancy";
const char* const AMSGM_DEPENDENCY_LEVEL = "Level";
const char* const AMSGM_INGAME_MENU_PRESENTATION = "Presentation";
const char* const AMSGM_INGAME_MENU_NAME = "name";
const char* const AMSGM_INGAME_MENU_FILE = "file";
const char* const AMSGM_SKIN = "Skin";
const char* const AMSGM_SKIN_NAME = "name";
const char* const AMSGM_SKIN_PICKUP_NAME = "pickupName";
const char* const STATUE_XML_ELEMENT = "Statue";
const char* const STATUE_XML_ATTRIBUTE_NAME = "name";

// The player limits of a launched act.
constexpr std::int32_t AMSGM_STORY_PLAYER_LIMIT = 2;
constexpr std::int32_t AMSGM_BATTLE_PLAYER_LIMIT = 4;

// Falls back to an empty text, so that the %s in refuse is not given a null pointer.
const char* amsgmDocumentName(const kXmlElement& element)
{
    const TiXmlDocument* document = element.GetDocument();
    return document && document->Value() ? document->Value() : "";
}

kToken amsgmToken(const kXmlElement& element, const char* attribute)
{
    kToken value;
    kXMLUtil::parseXMLToken(element, attribute, value, kToken());
    return value;
}

// The callers here pass -1, so a tier without a number gets -1 and its acts count as extras, which
// are the acts with a negative tier.
std::int32_t amsgmInt(const kXmlElement& element, const char* attribute, std::int32_t fallback)
{
    std::int32_t value = fallback;
    kXMLUtil::parseXMLInt(element, attribute, value, fallback);
    return value;
}

// The next element of a list: lists of the campaign files run either from
// their first element of a name through every following sibling, whatever
// its name, or over the elements of that name only.
const kXmlElement* amsgmNext(const kXmlElement& element, const char* name, bool anySibling)
{
    return anySibling ? element.NextSiblingElement() : element.NextSiblingElement(name);
}

// Appends the attribute of each element of the list under parent.
void amsgmNames(const kXmlElement* parent, const char* name, bool anySibling, const char* attribute,
                ktArray<kToken>& out)
{
    // A null parent adds nothing, so callers can pass the result of FirstChildElement without
    // testing it.
    if (!parent)
        return;
    for (const kXmlElement* e = parent->FirstChildElement(name); e; e = amsgmNext(*e, name, anySibling))
        out.add(amsgmToken(*e, attribute));
}

// The list holds bare pointers, so the elements are deleted before it is cleared.
void amsgmDeleteStates(ktLinkedList<kXmlElement*>& states)
{
    for (kXmlElement* element : states)
        delete element;
    states.clear();
}

// Each score on its own: a stored -1 always gives way.
void amsgmKeepHigher(std::int32_t& stored, std::int32_t value)
{
    if (stored == -1 || value > stored)
        stored = value;
}

// The test for -1 is what lets a first result in, as no real count or time is below -1. With -1
// stored, 95 is taken; after that 120 is passed over and 80 replaces it.
void amsgmKeepLower(std::int32_t& stored, std::int32_t value)
{
    if (stored == -1 || value < stored)
        stored = value;
}

void amsgmLocalPorts(ktArray<std::int32_t>& ports)
{
    if (const aControllerSystem* controllers = aControllerSystem::get())
        controllers->getLocalActiveControllerPorts(ports);
}

// Turns a volume back into the menu's steps of a tenth, the reverse of the division in loadLevel.
// The cast cuts off the fraction: 0.5 gives 5, and 0.75 gives 7.
std::int32_t amsgmVolumeLevel(float volume)
{
    return static_cast<std::int32_t>(volume * 10.0f);
}
} // namespace

aGameMediator::aGameMediator() : m_workingData(m_statistics), m_lastLevelPlayed(NO_LEVEL) {}

aGameMediator::~aGameMediator()
{
    releaseLevels();
}

// Frees what parseAct and copyStates allocated for each act. Pointers to acts or to their options,
// such as those in a tLevelList, are no longer valid after this.
void aGameMediator::releaseLevels()
{
    for (tLevelData& level : m_levels)
    {
        delete level.options;
        level.options = nullptr;
        amsgmDeleteStates(level.introStates);
        amsgmDeleteStates(level.outroStates);
    }
    m_levels.clear();
}

void aGameMediator::refuse(const kXmlElement& element, const char* what)
{
    kString line;
    line.printf("%s, line %d: %s", amsgmDocumentName(element), element.Row(), what);
    report(line);
}

void aGameMediator::report(const kString& line)
{
    m_setupReport += line;
    m_setupReport += "\n";
}

// Returns false just when the levels element has no Tier. Other problems are written to
// m_setupReport and reading goes on, so a true result can still come with a report. The lists for
// achievements, menu presentations, skins and statues may be null; the last three are then left
// empty.
bool aGameMediator::setupData(const kXmlElement& levels, kXmlElement* achievements, kXmlElement* ingameMenu,
                              kXmlElement* skins, kXmlElement* statues)
{
    m_setupReport = kString();
    // Read before the acts, because each act's audio is initialised against m_globalAudio.
    if (const kXmlElement* audio = levels.FirstChildElement(AMSGM_LEVELS_AUDIO))
    {
        kString error;
        // The audio reader names the file and line itself.
        if (!m_globalAudio.initialise(*audio, error))
            report(error);
    }
    const kXmlElement* firstTier = levels.FirstChildElement(AMSGM_TIER);
    if (!firstTier)
    {
        refuse(levels, "the levels file has no Tier element; no campaign was read");
        return false;
    }

    // The old acts are released only once a Tier has been found, so a file without one leaves the
    // earlier campaign in place.
    releaseLevels();
    m_tierCount = 0;
    m_canonTierCount = 0;
    // Every element after the first Tier is taken as a tier, whatever its name, so a different
    // element placed among them is counted too.
    for (const kXmlElement* tier = firstTier; tier; tier = tier->NextSiblingElement())
    {
        // The tier walk counts tiers with a byte.
        if (m_tierCount == MAX_TIERS)
        {
            refuse(*tier, "tier left out, with every tier after it: a campaign holds at most 254 tiers");
            break;
        }
        const std::int32_t number = amsgmInt(*tier, AMSGM_TIER_NUMBER, -1);
        for (const kXmlElement* chapter = tier->FirstChildElement(AMSGM_CHAPTER); chapter;
             chapter = chapter->NextSiblingElement())
            parseChapter(*chapter, number);
        // m_tierCount counts every tier and sets how far walkTiers goes; m_canonTierCount counts
        // those with a number above 0. Tiers numbered -1, 1 and 2 give 3 and 2.
        ++m_tierCount;
        if (number > 0)
            ++m_canonTierCount;
    }
    updateCompleteStatusToWorking();

    if (achievements)
        m_statistics.initialiseAchievementData(*achievements);

    m_ingameMenuPresentations.clear();
    for (const kXmlElement* e = ingameMenu ? ingameMenu->FirstChildElement(AMSGM_INGAME_MENU_PRESENTATION)
                                           : nullptr;
         e; e = e->NextSiblingElement(AMSGM_INGAME_MENU_PRESENTATION))
    {
        kTokenPath file;
        readPath(*e, AMSGM_INGAME_MENU_FILE, file);
        const kToken name = amsgmToken(*e, AMSGM_INGAME_MENU_NAME);
        m_ingameMenuPresentations.add(ktPair<kToken, kTokenPath>(name, file));
        // A presentation that the data names but the disc lacks would only
        // be missed when something shows it: it is said at once.
        kFileSystem* files = kFileSystem::get();
        // readPath succeeds on a missing attribute and leaves the path empty, so a path that is
        // not empty also means the attribute printed below exists.
        if (files && !file.isEmpty() && !files->exists(file))
        {
            kString what;
            what.printf("the presentation \"%s\" is %s, which is not on the disc", name.str(),
                        e->Attribute(AMSGM_INGAME_MENU_FILE));
            refuse(*e, what.c_str());
        }
    }

    m_skins.clear();
    m_skinPickupNames.clear();
    for (const kXmlElement* e = skins ? skins->FirstChildElement(AMSGM_SKIN) : nullptr; e;
         e = e->NextSiblingElement(AMSGM_SKIN))
    {
        // A skin over the limit is left out of both m_skins and m_skinPickupNames. The two must
        // stay the same length and order, as setSkinUnlocked uses an index from one in the other.
        if (m_skins.getCount() == MAX_SKINS)
        {
            refuse(*e, "skin left out: the save record holds at most 9 skins");
            continue;
        }
        m_skins.add(ktPair<kToken, bool>(amsgmToken(*e, AMSGM_SKIN_NAME), false));
        m_skinPickupNames.add(amsgmToken(*e, AMSGM_SKIN_PICKUP_NAME));
    }

    m_statues.clear();
    for (const kXmlElement* e = statues ? statues->FirstChildElement(STATUE_XML_ELEMENT) : nullptr; e;
         e = e->NextSiblingElement(STATUE_XML_ELEMENT))
    {
        if (m_statues.getCount() == MAX_STATUES)
        {
            refuse(*e, "statue left out: the save record holds at most 6 statues");
            continue;
        }
        m_statues.add(ktPair<kToken, bool>(amsgmToken(*e, STATUE_XML_ATTRIBUTE_NAME), false));
    }
    return true;
}

// A missing attribute is no error: it returns true and leaves out as it was. Only a path that set
// refuses returns false, after being reported with its file and line.
bool aGameMediator::readPath(const kXmlElement& element, const char* attribute, kTokenPath& out)
{
    const char* text = element.Attribute(attribute);
    kString error;
    if (!text || out.set(text, &error))
        return true;
    refuse(element, error.c_str());
    return false;
}

void aGameMediator::parseChapter(const kXmlElement& chapter, std::int32_t tier)
{
    const std::int32_t number = amsgmInt(chapter, AMSGM_NUMBER, -1);
    ktArray<kToken> players;
    amsgmNames(chapter.FirstChildElement(AMSGM_PLAYERS), AMSGM_PLAYER, true, AMSGM_NAME, players);
    for (const kXmlElement* act = chapter.FirstChildElement(AMSGM_ACT); act; act = act->NextSiblingElement())
        parseAct(*act, players, tier, number);
}

void aGameMediator::parseAct(const kXmlElement& act, const ktArray<kToken>& chapterPlayers, std::int32_t tier,
                             std::int32_t chapter)
{
    // Tested before anything is allocated, so an act that is left out needs no freeing.
    if (m_levels.getCount() == MAX_ACTS)
    {
        refuse(act, "act left out: the save record holds at most 34 acts");
        return;
    }
    tLevelData level;
    const kToken ref = amsgmToken(act, AMSGM_REF);
    const std::int32_t nameId = amsgmInt(act, AMSGM_LEVEL_NAME_ID, -1);
    const std::int32_t number = amsgmInt(act, AMSGM_NUMBER, -1);
    level.sequence = amsgmInt(act, AMSGM_SEQUENCE, -1);

    kTokenPath world;
    if (const kXmlElement* e = act.FirstChildElement(AMSGM_WORLD))
        readPath(*e, AMSGM_FILE, world);
    level.options = new aLevelOptions(ref, world, tier, chapter, number, nameId);
    aLevelOptions& options = *level.options;
    if (const kXmlElement* e = act.FirstChildElement(AMSGM_SKY))
        readPath(*e, AMSGM_FILE, options.m_skyFile);
    if (const kXmlElement* e = act.FirstChildElement(AMSGM_HUD))
        readPath(*e, AMSGM_FILE, options.m_hudFile);
    if (const kXmlElement* audio = act.FirstChildElement(AMSGM_LEVELS_AUDIO))
    {
        kString error;
        if (!options.m_audio.initialise(*audio, m_globalAudio, error))
            report(error);
    }

    const kXmlElement* overrideList = act.FirstChildElement(AMSGM_PLAYER_OVERRIDES);
    ktArray<kToken> overrides;
    amsgmNames(overrideList, AMSGM_PLAYER, false, AMSGM_NAME, overrides);
    // The presence of the override element decides, not its content: an override list with no
    // Player in it gives the act no players rather than the chapter's.
    const ktArray<kToken>& players = overrideList ? overrides : chapterPlayers;
    for (std::int32_t i = 0; i < players.getCount(); ++i)
    {
        // Only the first player gets the flag here. loadLevel clears this list and sets the flag
        // for as many slots as there are players.
        options.m_players.addPlayer(players[i], i == 0);
        level.defaultCharacters.add(players[i]);
    }

    copyStates(act.FirstChildElement(AMSGM_INTRO_STATES), level.introStates);
    copyStates(act.FirstChildElement(AMSGM_OUTRO_STATES), level.outroStates);
    amsgmNames(act.FirstChildElement(AMSGM_UNLOCK_DEPENDENCY), AMSGM_DEPENDENCY_LEVEL, true, AMSGM_REF,
               level.unlockDependencies);

    // If the entry is not stored, releaseLevels will never reach its options and states, so they
    // are freed here.
    if (!m_levels.add(level))
    {
        delete level.options;
        amsgmDeleteStates(level.introStates);
        amsgmDeleteStates(level.outroStates);
    }
}

void aGameMediator::copyStates(const kXmlElement* list, ktLinkedList<kXmlElement*>& out)
{
    if (!list)
        return;
    // Pushed at the head, so the list runs backwards; the level state runs
    // it so that the first listed runs first.
    for (const kXmlElement* state = list->FirstChildElement(AMSGM_GAME_STATE); state;
         state = state->NextSiblingElement())
    {
        // The states are cloned so that they do not depend on the document they were read from. A
        // clone that cannot be used as an element, or that the list does not take, is deleted
        // here.
        kXmlNode* copy = state->Clone();
        kXmlElement* element = copy ? copy->ToElement() : nullptr;
        if (element && !out.pushHead(element))
            delete element;
        else if (!element)
            delete copy;
    }
}

// --- Finding acts ---------------------------------------------------------

aGameMediator::tLevelData* aGameMediator::findLevel(const kToken& act)
{
    // If two acts share a name, the first one read is found.
    for (tLevelData& level : m_levels)
        if (level.options->m_name == act)
            return &level;
    return nullptr;
}

const aGameMediator::tLevelData* aGameMediator::findLevel(const kToken& act) const
{
    return const_cast<aGameMediator*>(this)->findLevel(act);
}

aGameMediator::tLevelData* aGameMediator::findLevelBySequence(std::int32_t sequence)
{
    for (tLevelData& level : m_levels)
        if (level.sequence == sequence)
            return &level;
    return nullptr;
}

// A null tier or chapter means no filter on it. Numbers are compared as bytes, so tier -1 counts
// as 255. The result points into m_levels and must not be kept across a releaseLevels.
void aGameMediator::shortListLevelData(tLevelList& out, const unsigned char* tier,
                                       const unsigned char* chapter) const
{
    for (const tLevelData& level : m_levels)
    {
        if (tier && static_cast<unsigned char>(level.options->m_tier) != *tier)
            continue;
        if (chapter && static_cast<unsigned char>(level.options->m_chapter) != *chapter)
            continue;
        out.add(const_cast<tLevelData*>(&level));
    }
}

void aGameMediator::shortListLevelData(const tLevelList& in, tLevelList& out, unsigned char chapter)
{
    for (tLevelData* level : in)
        if (static_cast<unsigned char>(level->options->m_chapter) == chapter)
            out.add(level);
}

// An empty list counts as complete, which is why walkTiers can pass over tier numbers that have no
// acts.
bool aGameMediator::isAllComplete(const tLevelList& acts)
{
    for (const tLevelData* level : acts)
        if (!level->workingComplete)
            return false;
    return true;
}

// Looks only at the acts in the list it is given, so the caller has to narrow the list to one
// chapter first.
bool aGameMediator::actsBeforeMineCompleted(const tLevelList& acts, unsigned char actNumber) const
{
    for (const tLevelData* level : acts)
        if (static_cast<unsigned char>(level->options->m_act) < actNumber &&
            !isLevelComplete(level->options->m_name))
            return false;
    return true;
}

// --- Queries --------------------------------------------------------------

bool aGameMediator::isLevelComplete(const kToken& act) const
{
    const tLevelData* level = findLevel(act);
    return level && level->workingComplete;
}

bool aGameMediator::isLevelCanon(const kToken& act) const
{
    const tLevelData* level = findLevel(act);
    return level && level->options->m_tier > 0;
}

// Visits tiers 0 to m_tierCount in rising order until the visitor returns false. The end is
// inclusive because tiers count from 1: with three tiers the walk covers 0, 1, 2 and 3. Acts of
// tier -1 have the byte value 255, which a campaign of at most 254 tiers does not reach, so extras
// are left out.
template <class F> void aGameMediator::walkTiers(F&& visit) const
{
    // tierCount is at most MAX_TIERS, so the walk ends before the byte wraps.
    for (std::int32_t t = 0; t <= m_tierCount; ++t)
    {
        const unsigned char tier = static_cast<unsigned char>(t);
        tLevelList acts;
        shortListLevelData(acts, &tier, nullptr);
        if (!visit(acts))
            return;
    }
}

void aGameMediator::getUnlockedCanonLevels(ktArray<kToken>& out) const
{
    walkTiers(
        [&](const tLevelList& acts)
        {
            // A complete tier is open in full and lets the walk go on; the first incomplete tier
            // is opened in part and ends it, so later tiers stay locked.
            if (isAllComplete(acts))
            {
                for (const tLevelData* level : acts)
                    out.add(level->options->m_name);
                return true;
            }
            ktArray<unsigned char> chapters;
            for (const tLevelData* level : acts)
                chapters.addUnique(static_cast<unsigned char>(level->options->m_chapter));
            // Each chapter opens by itself. With acts 1, 2 and 3 and only act 1 complete, acts 1
            // and 2 are open, while act 3 waits for act 2.
            for (unsigned char chapter : chapters)
            {
                tLevelList chapterActs;
                shortListLevelData(acts, chapterActs, chapter);
                for (const tLevelData* level : chapterActs)
                    if (level->options->m_act == 1 ||
                        actsBeforeMineCompleted(chapterActs,
                                                static_cast<unsigned char>(level->options->m_act)))
                        out.add(level->options->m_name);
            }
            return false;
        });
}

void aGameMediator::getCompletedCanonLevels(ktArray<kToken>& out) const
{
    for (const tLevelData& level : m_levels)
        if (level.workingComplete && level.options->m_tier > 0)
            out.add(level.options->m_name);
}

void aGameMediator::getUnlockedExtrasLevels(ktArray<kToken>& out) const
{
    for (const tLevelData& level : m_levels)
    {
        if (level.options->m_tier >= 0)
            continue;
        // An extra without dependencies is open from the start. A dependency naming an act that
        // the campaign lacks never counts as complete, so it keeps the extra locked.
        bool open = true;
        for (const kToken& dependency : level.unlockDependencies)
            open = open && isLevelComplete(dependency);
        if (open)
            out.add(level.options->m_name);
    }
}

// Proposes the incomplete act with the lowest sequence in the first tier that is not complete.
// When all are complete, the answer is the default level or, if randomWhenDone is set, a drawn
// canon act.
void aGameMediator::getNextProgressiveLevel(kToken& out, bool randomWhenDone) const
{
    out = DEFAULT_LEVEL_REF;
    bool found = false;
    walkTiers(
        [&](const tLevelList& acts)
        {
            if (isAllComplete(acts))
                return true;
            const tLevelData* first = nullptr;
            for (const tLevelData* level : acts)
                if (!level->workingComplete && (!first || level->sequence < first->sequence))
                    first = level;
            // first cannot be null here: the list was not all complete, so it holds an incomplete
            // act.
            out = first->options->m_name;
            found = true;
            return false;
        });
    if (found)
        return;
    // Every tier is complete. Without canon tiers, or when the drawn tier
    // holds no act, there is nothing to draw from and the default stays.
    if (!randomWhenDone || m_canonTierCount <= 0)
        return;
    // Draws from tiers 1 to m_canonTierCount, which relies on canon tiers being numbered from 1
    // without gaps. A remainder of 0 gives tier 1.
    const unsigned char tier = static_cast<unsigned char>(kSystem::rand() % m_canonTierCount + 1);
    tLevelList acts;
    shortListLevelData(acts, &tier, nullptr);
    if (acts.isEmpty())
        return;
    const std::int32_t index = (kSystem::rand() % acts.getCount()) % 256;
    out = acts[index]->options->m_name;
}

// Looks for the act whose sequence is one higher. An unknown act, or one with nothing after it, is
// returned unchanged. If the following act is still locked, the next progressive act is given
// instead, with no random draw.
void aGameMediator::getNextSequentialLevel(const kToken& act, kToken& next) const
{
    next = act;
    const tLevelData* level = findLevel(act);
    if (!level)
        return;
    const tLevelData* following = nullptr;
    for (const tLevelData& candidate : m_levels)
        if (candidate.sequence == level->sequence + 1)
        {
            following = &candidate;
            break;
        }
    if (!following)
        return;
    ktArray<kToken> open;
    getUnlockedCanonLevels(open);
    if (open.exists(following->options->m_name))
        next = following->options->m_name;
    else
        getNextProgressiveLevel(next, false);
}

// The visitor always returns true, so every tier is visited, including those behind an incomplete
// one. Extras are outside the walk and add no characters.
void aGameMediator::collectCharacters(ktArray<kToken>& out, bool completeOnly) const
{
    walkTiers(
        [&](const tLevelList& acts)
        {
            for (const tLevelData* level : acts)
                if (level->workingComplete || !completeOnly)
                    for (const kToken& name : level->defaultCharacters)
                        out.addUnique(name);
            return true;
        });
}

void aGameMediator::getUnlockedCanonCharacters(ktArray<kToken>& out) const
{
    collectCharacters(out, true);
}

void aGameMediator::getDeathMatchDefaultCharacterNames(ktArray<kToken>& out) const
{
    collectCharacters(out, false);
}

void aGameMediator::getPurchasedCharacters(ktArray<kToken>& out) const
{
    for (const ktPair<kToken, bool>& skin : m_skins)
        if (skin.second)
            out.add(skin.first);
}

void aGameMediator::getUnlockedStatues(ktArray<kToken>& out) const
{
    for (const ktPair<kToken, bool>& statue : m_statues)
        if (statue.second)
            out.addUnique(statue.first);
}

// For an act that is not in the campaign out is left untouched, so callers should pass an empty
// array.
void aGameMediator::getCurrentCharacterNames(const kToken& act, ktArray<kToken>& out) const
{
    if (const tLevelData* level = findLevel(act))
        level->options->m_players.getPlayerNames(out);
}

void aGameMediator::getDefaultCharacterNames(const kToken& act, ktArray<kToken>& out) const
{
    if (const tLevelData* level = findLevel(act))
        out = level->defaultCharacters;
}

void aGameMediator::getLastLogicalNames(ktArray<kToken>& out) const
{
    getCurrentCharacterNames(m_lastLevelPlayed, out);
}

// --- Changes --------------------------------------------------------------

void aGameMediator::makeLevelComplete(const kToken& act)
{
    // Sets the working flag alone; complete follows when the game is saved.
    if (tLevelData* level = findLevel(act))
        level->workingComplete = true;
}

void aGameMediator::unlockAllLevels()
{
    for (tLevelData& level : m_levels)
        level.workingComplete = true;
}

void aGameMediator::makeLevelCompleteUnion(const ktArray<kToken>& acts)
{
    for (tLevelData& level : m_levels)
        if (acts.exists(level.options->m_name))
            level.workingComplete = true;
}

// Clears every act that is not in the list and sets none. Called after makeLevelCompleteUnion with
// the same list, it leaves exactly the listed acts complete.
void aGameMediator::makeLevelCompleteIntersection(const ktArray<kToken>& acts)
{
    for (tLevelData& level : m_levels)
        if (!acts.exists(level.options->m_name))
            level.workingComplete = false;
}

// Both update methods only add completions and never take one away. This one brings saved
// completions into the flag the queries read; its counterpart copies won ones to the saved flag.
void aGameMediator::updateCompleteStatusToWorking()
{
    for (tLevelData& level : m_levels)
        level.workingComplete = level.workingComplete || level.complete;
}

void aGameMediator::updateCompleteStatusFromWorking()
{
    for (tLevelData& level : m_levels)
        level.complete = level.complete || level.workingComplete;
}

void aGameMediator::unlockStatue(const kToken& statue)
{
    for (ktPair<kToken, bool>& entry : m_statues)
        if (entry.first == statue)
        {
            entry.second = true;
            return;
        }
}

void aGameMediator::setSkinUnlocked(const kToken& pickupName)
{
    // The pickup name is looked up in one list and its index used in the other; an unknown name
    // unlocks nothing.
    const std::int32_t index = m_skinPickupNames.indexOf(pickupName);
    if (index >= 0 && index < m_skins.getCount())
        m_skins[index].second = true;
}

void aGameMediator::resetAllLevels()
{
    for (tLevelData& level : m_levels)
    {
        level.complete = false;
        level.workingComplete = false;
        // -1 stands for no score yet, which amsgmKeepHigher and amsgmKeepLower both replace with
        // the first result.
        level.bestKills = -1;
        level.fewestDeaths = -1;
        level.bestCoins = -1;
        level.bestVeltrium = -1;
        level.bestTime = -1;
        level.bestCombo = -1;
    }
}

void aGameMediator::resetAllSkins()
{
    for (ktPair<kToken, bool>& skin : m_skins)
        skin.second = false;
    m_workingData.m_skinsCollected.clear();
}

void aGameMediator::resetAllStatues()
{
    for (ktPair<kToken, bool>& statue : m_statues)
        statue.second = false;
    m_workingData.m_statuesCollected.clear();
}

void aGameMediator::resetAll()
{
    resetAllLevels();
    resetAllSkins();
    resetAllStatues();
}

// --- Launch and results ---------------------------------------------------

bool aGameMediator::loadLevel(const kToken& act, const aMenuOptions& options, const ktArray<kToken>& cheats,
                              aGameEngine& engine)
{
    // An unknown act fails before anything is changed. From here on the act's stored options and
    // m_workingData are rewritten in place, so whatever an earlier launch left has to be cleared
    // or overwritten.
    tLevelData* level = findLevel(act);
    if (!level)
        return false;
    aLevelOptions& levelOptions = *level->options;
    const std::int32_t mode = options.m_gameMode;
    const bool network = mode == aLevelOptions::GAME_MODE_NETWORK;
    const bool battle = mode == aLevelOptions::GAME_MODE_BATTLE;
    levelOptions.m_gameMode = mode;
    m_workingData.m_difficulty = static_cast<kiGameLevel::eDifficulty>(options.m_difficulty);

    levelOptions.m_players.clear();
    const std::int32_t limit = battle ? AMSGM_BATTLE_PLAYER_LIMIT : AMSGM_STORY_PLAYER_LIMIT;
    // Chosen characters count in a battle, or in a canon act that is already complete and not
    // played over the network; otherwise the act's own characters are used.
    const bool chosen = (level->workingComplete && levelOptions.m_tier > 0 && !network) || battle;
    // The index i counts slots, including skipped empty ones, and stops at 2 for story or 4 for
    // battle. With m_numPlayers at 1, slot 0 gets the flag and slot 1 does not.
    const ktArray<kToken>& players = chosen ? options.m_selectedCharacters : level->defaultCharacters;
    // A join screen writes an empty name for a player slot that has no
    // character (player 2 of an act whose chapter has one): that is no
    // player, and asking the level for its archetype only fails.
    for (std::int32_t i = 0; i < players.getCount() && i < limit; ++i)
        if (!players[i].isEmpty())
            levelOptions.m_players.addPlayer(players[i], i < options.m_numPlayers);
    levelOptions.m_audio.updatePlayerData(levelOptions.m_players);

    // Cleared for every mode, so cheats from an earlier story launch of the same act do not reach
    // a battle or network game.
    levelOptions.m_cheats.clear();
    if (mode == aLevelOptions::GAME_MODE_STORY)
        levelOptions.m_cheats = cheats;

    ktArray<std::int32_t> ports;
    amsgmLocalPorts(ports);
    // Player i takes the preferences stored under the port of the i-th active controller: if only
    // port 2 is active, player 0 gets the entry of port 2. A port outside the stored list gets the
    // defaults.
    for (std::int32_t i = 0; i < ports.getCount(); ++i)
    {
        const std::int32_t port = ports[i];
        const bool known = port >= 0 && port < options.m_perPlayerData.getCount();
        levelOptions.m_players.setPlayerPreferences(i, known ? options.m_perPlayerData[port]
                                                             : aPlayerData::DEFAULT_PREFERENCES);
    }
    // Players beyond the local controllers get default preferences: with two players and one local
    // port, that is player 1.
    for (std::int32_t i = ports.getCount(); i < options.m_numPlayers; ++i)
        levelOptions.m_players.setPlayerPreferences(i, aPlayerData::DEFAULT_PREFERENCES);

    // The menu counts volume in tenths, so level 5 becomes 0.5; updateMenuOptionsFromGameData
    // converts it back.
    m_workingData.m_soundEffectsVolume = static_cast<float>(options.m_effectsLevel) / 10.0f;
    m_workingData.m_musicVolume = static_cast<float>(options.m_musicLevel) / 10.0f;
    m_workingData.m_speechVolume = static_cast<float>(options.m_voiceLevel) / 10.0f;

    levelOptions.m_friendlyFire = options.m_friendlyFire;
    if (battle)
    {
        // A battle always has friendly fire on, whatever the menu option says.
        levelOptions.m_friendlyFire = true;
        levelOptions.m_battleTimeLimit = options.m_deathmatchTimeLimit;
        levelOptions.m_battleScoreLimit = options.m_deathmatchKillLimit;
    }
    m_workingData.m_verticalSplit = options.m_verticalSplitScreen;

    // Left empty for a network game, which therefore runs without the act's intro and outro
    // states.
    ktLinkedList<kXmlElement*> intro;
    ktLinkedList<kXmlElement*> outro;
    if (!network)
    {
        intro = level->introStates;
        outro = level->outroStates;
    }
    m_statistics.levelStarted(act, levelOptions.m_players.getLogicalPlayerCount(), network, battle);

    aGameState* state =
        m_levelStateMaker
            ? m_levelStateMaker->makeLevelState(getHeap(), m_workingData, levelOptions, *this, intro, outro)
            : nullptr;
    // Without a level state maker, or when the engine does not take the state, the launch fails
    // and m_lastLevelPlayed keeps the act launched before.
    if (!state || !engine.pushState(state))
        return false;
    m_lastLevelPlayed = act;
    m_lastLevelCompleted = false;
    return true;
}

void aGameMediator::setActComplete(const aiActHandler::tActCompleteData& data)
{
    // An act left before its end (quit from the in-game menu) neither
    // takes back a completion won before nor counts as completed: its
    // results and save screens are passed over, and the level select
    // proposes it again.
    ktArray<kToken> names;
    // If no act has this name, names stays empty, but the statistics and m_lastLevelCompleted are
    // still updated.
    for (tLevelData& level : m_levels)
        if (level.options->m_name == data.name)
        {
            level.options->m_players.getLogicalPlayerNames(names);
            level.workingComplete = level.workingComplete || data.completed;
            break;
        }
    m_statistics.levelCompleted(names);
    m_lastLevelCompleted = data.completed;
}

void aGameMediator::updateLastLevelBestScores(std::int32_t coins, std::int32_t veltrium, std::int32_t kills,
                                              std::int32_t deaths, std::int32_t combo, std::int32_t time)
{
    tLevelData* level = findLevel(m_lastLevelPlayed);
    if (!level)
        return;
    // Each score is compared alone, so the best values of one act may come from different runs.
    // Deaths and time improve downwards, the others upwards.
    amsgmKeepHigher(level->bestCoins, coins);
    amsgmKeepHigher(level->bestVeltrium, veltrium);
    amsgmKeepHigher(level->bestKills, kills);
    amsgmKeepLower(level->fewestDeaths, deaths);
    amsgmKeepLower(level->bestTime, time);
    amsgmKeepHigher(level->bestCombo, combo);
}

void aGameMediator::getBestLevelScores(const kToken& act, std::int32_t& coins, std::int32_t& veltrium,
                                       std::int32_t& kills, std::int32_t& deaths, std::int32_t& combo,
                                       std::int32_t& time) const
{
    const tLevelData* level = findLevel(act);
    if (!level)
        return;
    coins = level->bestCoins;
    veltrium = level->bestVeltrium;
    kills = level->bestKills;
    deaths = level->fewestDeaths;
    combo = level->bestCombo;
    time = level->bestTime;
}

// The volumes are always copied back; the axis settings need a last played act. Ports and players
// are paired by index as in loadLevel, and a port without a player gets both inversions turned
// off.
void aGameMediator::updateMenuOptionsFromGameData(aMenuOptions& options) const
{
    options.setMusicLevel(amsgmVolumeLevel(m_workingData.m_musicVolume));
    options.setVoiceLevel(amsgmVolumeLevel(m_workingData.m_speechVolume));
    options.setEffectsLevel(amsgmVolumeLevel(m_workingData.m_soundEffectsVolume));
    const tLevelData* level = findLevel(m_lastLevelPlayed);
    if (!level)
        return;
    ktArray<std::int32_t> ports;
    amsgmLocalPorts(ports);
    const aPlayerData& players = level->options->m_players;
    for (std::int32_t i = 0; i < ports.getCount(); ++i)
    {
        const aPlayerData::tPlayer* player = players.getPlayer(i);
        options.setPerPlayerInvertY(ports[i], player && player->preferences.invertY);
        options.setPerPlayerInvertX(ports[i], player && player->preferences.invertX);
    }
}

std::int32_t aGameMediator::getPercentageComplete() const
{
    std::int32_t canon = 0;
    std::int32_t complete = 0;
    for (const tLevelData& level : m_levels)
        if (level.options->m_tier > 0)
        {
            ++canon;
            if (level.workingComplete)
                ++complete;
        }
    // No canon act: nothing to complete, and no quotient to take.
    if (canon == 0)
        return 0;
    // Single-precision quotient and product, as the title's figure has
    // always been worked out: one of three is 34.
    const float share = static_cast<float>(complete) / static_cast<float>(canon);
    // Rounded up, so any completed act shows as more than 0. It reaches 100 only when every act is
    // complete: with at most 34 acts, 33 of 34 is 97.06 and shows as 98.
    const float percent = 100.0f * share;
    return static_cast<std::int32_t>(static_cast<float>(std::ceil(static_cast<double>(percent))));
}

// --- The save record ------------------------------------------------------

void aGameMediator::sinkScores(kSink& sink, tLevelData& level)
{
    // One function serves both directions, as the sink decides whether it reads or writes. The
    // order is the file format: a flag of one byte and six scores of four bytes make 25 bytes, and
    // the sequence before them brings an entry to 29. isSoundSaveRecord relies on the same layout.
    sink.sink(level.complete);
    sink.sink(level.bestCoins);
    sink.sink(level.bestVeltrium);
    sink.sink(level.bestKills);
    sink.sink(level.fewestDeaths);
    sink.sink(level.bestTime);
    sink.sink(level.bestCombo);
}

bool aGameMediator::saveGameData(kSink& sink, std::uint32_t size)
{
    // The flags are brought level only after a successful write, so a failed save leaves both as
    // they were. After the two calls complete and workingComplete are equal for every act.
    if (!writeSaveRecord(sink, size))
        return false;
    updateCompleteStatusFromWorking();
    updateCompleteStatusToWorking();
    return true;
}

// Writes the version, 6 statue flags, 9 skin flags, the act count and then one entry per act. The
// fields before the entries take 4 + 6 + 9 + 4 = 23 bytes, so 34 acts need 23 + 34 * 29 = 1009.
// Too small a size is refused before the first byte is written.
bool aGameMediator::writeSaveRecord(kSink& sink, std::uint32_t size) const
{
    const std::int32_t count = m_levels.getCount();
    const std::uint32_t needed = static_cast<std::uint32_t>(RECORD_HEADER_SIZE) +
                                 static_cast<std::uint32_t>(RECORD_ENTRY_SIZE) * count;
    if (!sink.isWriting() || needed > size)
        return false;

    const std::int32_t start = sink.getPosition();
    std::uint32_t version = aSaveGameData::SAVE_FILE_VERSION;
    sink.sink(version);
    for (std::int32_t i = 0; i < MAX_STATUES; ++i)
    {
        unsigned char flag = i < m_statues.getCount() && m_statues[i].second ? 1 : 0;
        sink.sink(flag);
    }
    for (std::int32_t i = 0; i < MAX_SKINS; ++i)
    {
        unsigned char flag = i < m_skins.getCount() && m_skins[i].second ? 1 : 0;
        sink.sink(flag);
    }
    std::int32_t written = count;
    sink.sink(written);
    for (const tLevelData& level : m_levels)
    {
        // The writing direction of sinkScores, on copies.
        tLevelData scores;
        scores.sequence = level.sequence;
        // Acts won since the last save are written as complete although the stored flag is still
        // unset; this method is const, and saveGameData updates the flag afterwards.
        scores.complete = level.complete || level.workingComplete;
        scores.bestCoins = level.bestCoins;
        scores.bestVeltrium = level.bestVeltrium;
        scores.bestKills = level.bestKills;
        scores.fewestDeaths = level.fewestDeaths;
        scores.bestTime = level.bestTime;
        scores.bestCombo = level.bestCombo;
        sink.sink(scores.sequence);
        sinkScores(sink, scores);
    }
    // Fills the record with zeros up to size, measured from where it began. The isGood test ends
    // the loop if the sink fails and its position stops moving.
    unsigned char zero = 0;
    while (sink.isGood() && static_cast<std::uint32_t>(sink.getPosition() - start) < size)
        sink.sink(zero);
    return sink.isGood();
}

namespace
{
// The first byte is the most significant: 0, 0, 0, 7 gives 7, and four bytes of 255 give -1.
// Widening to unsigned before the shift keeps the top byte out of a signed sign bit.
std::int32_t AGM_readInt(const unsigned char* b)
{
    return static_cast<std::int32_t>(std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 |
                                     std::uint32_t(b[2]) << 8 | std::uint32_t(b[3]));
}
} // namespace

// Checks a record without changing any progress, and stops at the first fault, which it describes
// in why with its offset. Entries are compared with m_levels, so the campaign has to be set up
// first.
bool aGameMediator::isSoundSaveRecord(const unsigned char* bytes, std::uint32_t size, kString& why) const
{
    why = kString();
    if (!bytes || size < static_cast<std::uint32_t>(RECORD_HEADER_SIZE))
    {
        why.printf("save record: %u bytes, shorter than its header", bytes ? size : 0u);
        return false;
    }
    const std::uint32_t version = static_cast<std::uint32_t>(AGM_readInt(bytes));
    if (version != aSaveGameData::SAVE_FILE_VERSION)
    {
        why.printf("save record, offset 0: version %u, not %u", version, aSaveGameData::SAVE_FILE_VERSION);
        return false;
    }
    // The statue and skin flags: the game writes 1 or 0, and 0 past its
    // lists; a list that has since grown shorter leaves a 1 there, which
    // the reader ignores.
    for (std::int32_t i = 0; i < MAX_STATUES + MAX_SKINS; ++i)
    {
        // The flags follow the four version bytes: statues at offsets 4 to 9 and skins at 10 to
        // 18.
        const std::int32_t offset = 4 + i;
        if (bytes[offset] > 1)
        {
            why.printf("save record, offset %d: %s flag %u, not 0 or 1", offset,
                       i < MAX_STATUES ? "statue" : "skin", unsigned(bytes[offset]));
            return false;
        }
    }
    const std::int32_t count = AGM_readInt(bytes + RECORD_HEADER_SIZE - 4);
    // Worked out in 64 bits, because a large count read from the record would overflow 32 when
    // multiplied by the entry size. The count is checked before any entry is read.
    const std::int64_t end = std::int64_t(RECORD_HEADER_SIZE) + std::int64_t(RECORD_ENTRY_SIZE) * count;
    if (count < 0 || count > MAX_ACTS || end > std::int64_t(size))
    {
        why.printf("save record, offset %d: %d acts, not 0 to %d that fit", RECORD_HEADER_SIZE - 4, count,
                   MAX_ACTS);
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i)
    {
        const unsigned char* entry = bytes + RECORD_HEADER_SIZE + RECORD_ENTRY_SIZE * i;
        const std::int32_t offset = RECORD_HEADER_SIZE + RECORD_ENTRY_SIZE * i;
        const std::int32_t sequence = AGM_readInt(entry);
        // The game writes each act's entry once: an act named more often
        // than the campaign has acts of that id is no record of it.
        std::int32_t acts = 0;
        for (const tLevelData& level : m_levels)
            acts += level.sequence == sequence ? 1 : 0;
        std::int32_t named = 0;
        for (std::int32_t j = 0; j < i; ++j)
            named += AGM_readInt(bytes + RECORD_HEADER_SIZE + RECORD_ENTRY_SIZE * j) == sequence ? 1 : 0;
        // With one act of sequence 5, its first entry passes as 0 is below 1, and a second is
        // refused at 1. A sequence the campaign lacks is refused at once, as 0 is not below 0.
        if (named >= acts)
        {
            why.printf("save record, offset %d: act %d %s", offset, sequence,
                       acts == 0 ? "is no act of the campaign" : "named again");
            return false;
        }
        if (entry[4] > 1)
        {
            why.printf("save record, offset %d: completion flag %u, not 0 or 1", offset + 4,
                       unsigned(entry[4]));
            return false;
        }
        // Scores are -1 (none recorded) or a count, a time or a sum: never
        // below -1.
        for (std::int32_t k = 0; k < 6; ++k)
        {
            // The six scores start after the four sequence bytes and the flag, at entry offsets 5,
            // 9, 13, 17, 21 and 25.
            const std::int32_t score = AGM_readInt(entry + 5 + 4 * k);
            if (score < -1)
            {
                why.printf("save record, offset %d: score %d below -1", offset + 5 + 4 * k, score);
                return false;
            }
        }
    }
    // writeSaveRecord pads with zeros, so any other byte after the last entry does not come from
    // it.
    for (std::int64_t i = end; i < std::int64_t(size); ++i)
        if (bytes[i] != 0)
        {
            why.printf("save record, offset %d: byte %u after the last act, not 0",
                       static_cast<std::int32_t>(i), unsigned(bytes[i]));
            return false;
        }
    return true;
}

// Resets all progress first, so a record refused for its version leaves the campaign at its
// starting state. True means that the version was accepted: a record cut short later, or naming an
// unknown act, still returns true with the reason in m_loadReport and the entries before that
// point restored.
bool aGameMediator::loadGameData(const unsigned char* bytes, std::uint32_t size)
{
    // The sink takes a signed length, so a larger size is capped at the highest 32-bit signed
    // value.
    const std::int32_t length = size > 0x7fffffffu ? 0x7fffffff : static_cast<std::int32_t>(size);
    kSink sink(reinterpret_cast<const char*>(bytes), bytes ? length : 0);
    resetAll();
    m_loadReport = kString();

    std::uint32_t version = 0;
    if (!sink.sink(version))
    {
        m_loadReport.printf("save record: %d bytes, too short for its version; nothing restored", length);
        return false;
    }
    if (version != aSaveGameData::SAVE_FILE_VERSION)
    {
        m_loadReport.printf("save record, offset 0: version %u, not %u; nothing restored", version,
                            aSaveGameData::SAVE_FILE_VERSION);
        return false;
    }

    for (std::int32_t i = 0; i < MAX_STATUES; ++i)
    {
        unsigned char flag = 0;
        if (!sink.sink(flag))
            break;
        // All flags are read even if the campaign lists fewer statues, since the skin flags must
        // start at their fixed offset.
        if (i < m_statues.getCount())
            m_statues[i].second = flag != 0;
    }
    // Skins the file no longer lists fall into the bytes read and ignored
    // after the listed ones.
    for (std::int32_t i = 0; i < MAX_SKINS; ++i)
    {
        unsigned char flag = 0;
        if (!sink.sink(flag))
            break;
        if (i < m_skins.getCount())
            m_skins[i].second = flag != 0;
    }
    std::int32_t count = 0;
    if (!sink.sink(count))
        m_loadReport.printf("save record: %d bytes, cut short before the act count at offset %d", length,
                            RECORD_HEADER_SIZE - 4);
    for (std::int32_t i = 0; i < count; ++i)
    {
        const std::int32_t offset = sink.getPosition();
        // Requiring a whole entry keeps half-read scores out of an act. With 5 acts claimed and 60
        // bytes left, two entries of 29 bytes are restored and the third stops the loop at 2
        // bytes.
        if (length - offset < RECORD_ENTRY_SIZE)
        {
            m_loadReport.printf("save record, offset %d: %d acts claimed, %d whole entries present", offset,
                                count, i);
            break;
        }
        std::int32_t sequence = -1;
        sink.sink(sequence);
        tLevelData* level = findLevelBySequence(sequence);
        // The levels file changed since the record was written: what
        // follows cannot be matched either.
        if (!level)
        {
            m_loadReport.printf("save record, offset %d: no act has sequence %d; this entry and the %d after "
                                "it are ignored",
                                offset, sequence, count - i - 1);
            break;
        }
        sinkScores(sink, *level);
    }
    // The record restores complete, but the queries read workingComplete, so the flags are copied
    // over before returning.
    updateCompleteStatusToWorking();
    return true;
}
