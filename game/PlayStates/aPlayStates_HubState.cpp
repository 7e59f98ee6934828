// The hub state: reading the hub file, the menu's layout, colours and
// cursor, and starting an act.
#include "game/PlayStates/aPlayStates_HubState.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/GuiSystem/kGuiSystem.h"
#include "framework/BrevindoCommon/kBrevindoCommon_XMLUtil.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/ControllerSystem/aControllerSystem_MenuInputTokens.h"
#include "game/DialogSystem/aDialogSystem.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/PlayStates/aPlayStates_LevelState.h"
#include "platform/Log/plLog_Channel.h"

// Turns hub XML into a tree of chapters and acts with GUI texts, then lets a controller walk that
// tree and push the chosen act as a level state. Initialising goes from the file through tiers and
// chapters to acts, and leaves the cursor one step before the first act because gaining focus
// always steps it forward. After that each tick reads the direction edges, moves the cursor,
// recolours the texts and only then looks at the accept button. The acts' options and cloned state
// elements belong to the hub and are lent to each level it starts. When an act ends, the level
// reports back through setActComplete.
TESSAN_DEFINE_TYPEINFO(aHubState, aXmlGameState)
TESSAN_DEFINE_FACTORY(aHubState, aXmlGameState)

const kToken aHubState::ACCEPT_BUTTON("MENUSKIP");
const kToken aHubState::SELECT_BUTTON("SELECT");

namespace
{
const char* const APSHS_HELP_NAVIGATE = "Use the left stick of the controller to navigate the menu.";
const char* const APSHS_HELP_PLAY =
    "A to play the selected level. Select/Back+A to profile the selected level.";
// Grid rows of the two help texts. The second is a minimum: readHub moves that text lower when the
// first one wraps.
constexpr float APSHS_HELP_Y[2] = {600.0f, 630.0f};
// A help text wider than the screen less this margin each side (the menu's
// left column, in grid pixels) goes on over further lines this far apart.
constexpr float APSHS_HELP_MARGIN = 50.0f;
// Equal to the gap between the two rows, 630 - 600, so a first text of one line leaves the second
// exactly on its own row.
constexpr float APSHS_HELP_LINE_SPACING = 30.0f;
const kColour APSHS_ORANGE(1.0f, 0.5f, 0.0f, 1.0f);
// Three columns by four rows give the twelve places that calcTextPos accepts; a larger grid needs
// its range check and its divisor changed too.
constexpr float APSHS_COLUMNS[3] = {50.0f, 440.0f, 730.0f};
constexpr float APSHS_ROWS[4] = {122.0f, 222.0f, 380.0f, 480.0f};
constexpr float APSHS_ACT_INDENT = 10.0f;
// Multiplied by the act's number, so act 1 is 20 pixels under the chapter name. In the top row an
// act 5 would land at 122 + 100 = 222, the heading line of the next row.
constexpr float APSHS_ACT_SPACING = 20.0f;

// The values index m_previousDirection, which has four entries, so a new direction needs a larger
// array.
enum eDirection
{
    APSHS_LEFT,
    APSHS_RIGHT,
    APSHS_UP,
    APSHS_DOWN
};

// The first child element of that kind, then every later sibling whatever
// its name: the hub file's lists are read this way.
const kXmlElement* apshsNext(const kXmlElement& element)
{
    return element.NextSiblingElement();
}

// A null parent adds nothing. The result of the parse is not checked, so an element without a
// usable name still adds an entry and keeps its place in the list.
void apshsNames(const kXmlElement* parent, const char* kind, ktArray<kToken>& out)
{
    for (const kXmlElement* e = parent ? parent->FirstChildElement(kind) : nullptr; e; e = apshsNext(*e))
    {
        kToken name;
        kXMLUtil::parseXMLToken(*e, "name", name, kToken());
        out.add(name);
    }
}

// Clones every state element of the list at the head, so the list runs in
// reverse document order (the order the level state pushes them).
void apshsCloneStates(const kXmlElement* list, ktLinkedList<kXmlElement*>& out)
{
    for (const kXmlElement* e = list ? list->FirstChildElement("GameState") : nullptr; e; e = apshsNext(*e))
    {
        // Cloned because the documents are locals of the loading methods and take their elements
        // with them when those return. The list owns the copies, and deleteChapters frees them.
        kXmlNode* copy = e->Clone();
        kXmlElement* element = copy ? copy->ToElement() : nullptr;
        if (element && out.pushHead(element))
            continue;
        // Reached when the clone is no element or the list could not take it; in both cases
        // nothing else owns the copy.
        delete copy;
    }
}

// Keeps the list's order, so the array is in reverse document order as well. It borrows the
// elements, which stay owned by the act.
void apshsToArray(const ktLinkedList<kXmlElement*>& list, ktArray<const kXmlElement*>& out)
{
    for (const kXmlElement* element : list)
        out.add(element);
}

// Takes the pointer by reference so that the owner's copy is cleared too, and a second call on it
// does nothing.
void apshsDestroyText(kGuiText*& text)
{
    if (text)
        if (kGuiSystem* gui = kGuiSystem::get())
            gui->destroyText(text);
    text = nullptr;
}

// Accepts null, since a chapter or act keeps a null text when makeText could not create one.
void apshsShow(kGuiText* text, bool visible)
{
    if (!text)
        return;
    text->m_visible = visible;
    text->update();
}

void apshsColour(kGuiText* text, const kColour& colour)
{
    if (!text)
        return;
    text->m_colour = colour;
    text->update();
}
} // namespace

// m_gameData is given m_statistics, which works because the class declares m_statistics first and
// members are built in declaration order.
aHubState::aHubState() : m_gameData(m_statistics) {}

aHubState::~aHubState()
{
    deleteChapters();
    for (kGuiText*& line : m_helpTexts)
        apshsDestroyText(line);
    m_helpTexts.clear();
}

// Frees whatever the parse left behind, including a half-read hub: chapters and acts join their
// arrays before they are filled, so a failed initialise needs no cleanup of its own.
void aHubState::deleteChapters()
{
    for (tChapter* chapter : m_chapters)
    {
        for (tAct* act : chapter->acts)
        {
            apshsDestroyText(act->text);
            for (kXmlElement* e : act->intros)
                delete e;
            for (kXmlElement* e : act->outros)
                delete e;
            delete act->options;
            delete act;
        }
        apshsDestroyText(chapter->text);
        delete chapter;
    }
    m_chapters.clear();
}

// Stores and logs the message, then returns false so that callers can report and leave in one
// statement. A later failure overwrites an earlier one.
bool aHubState::fail(const char* file, int line, const char* what)
{
    m_error.printf("%s, line %d: %s", file, line, what);
    pl::logLine(pl::LogLevel::Error, "PlayStates", "%s\n", m_error.c_str());
    return false;
}

// The element passed as from is the one that named the file; its document and row go into the
// messages made here, so the reader is sent to the reference rather than to the absent file.
bool aHubState::loadHubDocument(const char* path, kXmlDocument& document, const kXmlElement& from)
{
    const char* where = kXmlDocument::nameOf(from, "hub");
    if (!path || !*path)
        return fail(where, from.Row(), "no \"file\" names the hub file");
    if (!document.LoadFile(path))
    {
        const kString& why = document.getLoadMessage();
        if (!why.isEmpty())
        {
            // The loader's own message is kept word for word, without the position of the
            // referring element.
            m_error = why;
            pl::logLine(pl::LogLevel::Error, "PlayStates", "%s\n", m_error.c_str());
            return false;
        }
        kString what;
        what.printf("the hub file \"%s\" cannot be read", path);
        return fail(where, from.Row(), what.c_str());
    }
    if (!document.RootElement())
    {
        kString what;
        what.printf("the hub file \"%s\" has no root element", path);
        return fail(where, from.Row(), what.c_str());
    }
    return true;
}

bool aHubState::initialise(const kXmlElement& element)
{
    if (!aXmlGameState::initialise(element))
        return false;
    const char* mode = element.Attribute("NetworkPlayMode");
    // Only the exact value "Network" counts; another spelling or a missing attribute means a local
    // hub.
    m_networkPlay = mode && std::strcmp(mode, "Network") == 0;

    kXmlDocument document;
    if (!loadHubDocument(element.Attribute("file"), document, element))
        return false;
    return readHub(*document.RootElement());
}

bool aHubState::readHub(const kXmlElement& root)
{
    if (const kXmlElement* achievements = root.FirstChildElement("Achievements"))
        m_statistics.initialiseAchievementData(*achievements);
    if (!parseHubXML(root))
        return false;

    // One act back from the first, so that the first focus selects it.
    for (std::int32_t c = 0; c < m_chapters.getCount() && m_currentChapter < 0; ++c)
        if (m_chapters[c]->acts.getCount() > 0)
        {
            // The loop condition tests m_currentChapter as well, so the search ends at the first
            // chapter that has an act.
            m_currentChapter = c;
            m_currentAct = 0;
        }
    // A hub without a single act is refused, as there would be nothing for the cursor to stand on.
    if (m_currentChapter < 0)
    {
        formatMenuText();
        return false;
    }
    // From act 0 this goes to the last act of the previous chapter that has any, wrapping round.
    // With chapters of 2, 0 and 3 acts the cursor goes from chapter 0, act 0 to chapter 2, act 2,
    // and the first onFocus wraps it back.
    findPreviousAct();

    // Each text starts at its row or, when the text above it took more lines
    // than one, on the line below that text's last.
    const char* const help[2] = {APSHS_HELP_NAVIGATE, APSHS_HELP_PLAY};
    float y = APSHS_HELP_Y[0];
    for (int i = 0; i < 2; ++i)
    {
        // If the first text took two lines, y is 600 + 2 * 30 = 660 here and the second text
        // starts there instead of at 630.
        y = std::max(y, APSHS_HELP_Y[i]);
        if (!makeHelpLines(help[i], y))
            return false;
    }
    formatMenuText();
    return true;
}

// Each line is centred by the width the font draws it at (a guess of six
// grid pixels a letter would put the longer text past the right edge), and
// a text too wide for the screen is broken after the last sentence that fits
// (or, without one, the last word).
bool aHubState::makeHelpLines(const char* text, float& y)
{
    // Widths are fractions of the screen, so the margins come off as 2 * 50 / 1024, leaving about
    // 0.902.
    const float room = 1.0f - 2.0f * APSHS_HELP_MARGIN * m_horizontalScale;
    const char* rest = text;
    while (*rest)
    {
        // Made with the whole remaining text first, because the line object itself is what
        // measures widths; the text is cut to length further down.
        kGuiText* line = makeText(kString(rest), APSHS_ORANGE);
        if (!line || !m_helpTexts.add(line))
        {
            // The line is not in m_helpTexts yet, so the destructor would not find it. Lines added
            // earlier stay there and are freed by it.
            apshsDestroyText(line);
            return false;
        }
        // The break goes after the last sentence that fits, else after the
        // last word; a word wider than the whole room stays whole.
        std::size_t length = std::strlen(rest);
        // The second help text, if too wide, breaks at cut 29, the space after "level.", and the
        // next line begins with "Select/Back+A". A sentence end wins even when more words would
        // still fit.
        if (line->calculateDisplayLength(line->m_text) > room)
        {
            std::size_t word = 0;
            std::size_t sentence = 0;
            for (std::size_t cut = 1; rest[cut]; ++cut)
            {
                kString part;
                if (rest[cut] != ' ' || !part.set(rest, static_cast<std::int32_t>(cut)) ||
                    line->calculateDisplayLength(part) > room)
                    continue;
                word = cut;
                if (rest[cut - 1] == '.')
                    sentence = cut;
            }
            if (sentence > 0 || word > 0)
                length = sentence > 0 ? sentence : word;
        }
        line->m_text.set(rest, static_cast<std::int32_t>(length));
        line->m_x = (1.0f - line->calculateDisplayLength(line->m_text)) / 2.0f;
        line->m_y = y * m_verticalScale;
        line->update();
        rest += length;
        // The spaces at the break are dropped so that they neither start the next line nor shift
        // its centring.
        while (*rest == ' ')
            ++rest;
        y += APSHS_HELP_LINE_SPACING;
    }
    return true;
}

bool aHubState::parseHubXML(const kXmlElement& root)
{
    // Both counters are members and are not reset between the two files, so tiers and chapters
    // from the "Levels" file carry on the numbering of the hub file.
    m_chapterNumber = 1;
    m_tierNumber = 1;
    // An element standing after the first "Tier" passes through here too, whatever its name.
    // Without "Chapter" children it adds no chapters but still raises the tier number.
    for (const kXmlElement* tier = root.FirstChildElement("Tier"); tier; tier = apshsNext(*tier))
        if (!parseTierElement(*tier))
            return false;
    const kXmlElement* more = root.FirstChildElement("Levels");
    if (!more)
        return true;
    kXmlDocument levels;
    if (!loadHubDocument(more->Attribute("file"), levels, *more))
        return false;
    // A document whose root has another name gives a null list, which adds no tiers and is no
    // error.
    const kXmlElement* list = levels.FirstChildElement("Levels");
    for (const kXmlElement* tier = list ? list->FirstChildElement("Tier") : nullptr; tier;
         tier = apshsNext(*tier))
        if (!parseTierElement(*tier))
            return false;
    return true;
}

bool aHubState::parseTierElement(const kXmlElement& tier)
{
    for (const kXmlElement* chapter = tier.FirstChildElement("Chapter"); chapter;
         chapter = apshsNext(*chapter))
    {
        if (!parseChapterXML(*chapter, m_chapterNumber, m_tierNumber))
            return false;
        ++m_chapterNumber;
    }
    ++m_tierNumber;
    return true;
}

// Returns null without a GUI system. Chapters and acts put up with that, but makeHelpLines does
// not, so readHub fails when no texts can be made.
kGuiText* aHubState::makeText(const kString& text, const kColour& colour)
{
    kGuiSystem* gui = kGuiSystem::get();
    kGuiText* made = gui ? gui->createText() : nullptr;
    if (!made)
        return nullptr;
    made->m_text = text;
    made->m_colour = colour;
    made->update();
    return made;
}

// The chapter joins m_chapters before its acts are read, so an act that fails leaves it where
// deleteChapters will find it.
bool aHubState::parseChapterXML(const kXmlElement& element, std::int32_t chapterNumber, std::int32_t tier)
{
    tChapter* chapter = new tChapter();
    if (!chapter || !m_chapters.add(chapter))
    {
        delete chapter;
        return fail(kXmlDocument::nameOf(element, "hub"), element.Row(), "out of memory for the chapter");
    }
    chapter->tier = tier;
    // The chapter number is a byte: past 127 it wraps and leaves the grid.
    chapter->chapter = static_cast<std::int8_t>(chapterNumber);
    kXMLUtil::parseXMLToken(element, "name", chapter->name, kToken());
    apshsNames(element.FirstChildElement("Players"), "Player", chapter->players);
    chapter->text = makeText(kString(chapter->name.str()), kColour::WHITE);
    // Elements after the first "Act" are read as acts as well, so "Players" has to come before it;
    // placed later it would fail the hub as an act without "name".
    for (const kXmlElement* act = element.FirstChildElement("Act"); act; act = apshsNext(*act))
        if (!parseActXML(*act, *chapter))
            return false;
    return true;
}

// A missing attribute and a text the path type rejects both fail with the element's own row; in
// the second case the message is the one the path type supplied.
bool aHubState::readPath(const kXmlElement& element, kTokenPath& out)
{
    const char* text = element.Attribute("file");
    kString error;
    if (!text)
        return fail(kXmlDocument::nameOf(element, "hub"), element.Row(), "no \"file\"");
    if (out.set(text, &error))
        return true;
    return fail(kXmlDocument::nameOf(element, "hub"), element.Row(), error.c_str());
}

bool aHubState::parseActXML(const kXmlElement& element, tChapter& chapter)
{
    const char* file = kXmlDocument::nameOf(element, "hub");
    kToken name;
    // Name and world are checked before anything is allocated, so these failures leave no act
    // behind.
    if (!kXMLUtil::parseXMLToken(element, "name", name, kToken()) || name.isEmpty() || !*name.str())
        return fail(file, element.Row(), "an act without \"name\"");
    const kXmlElement* world = element.FirstChildElement("World");
    if (!world)
        return fail(file, element.Row(), "an act without \"World\"");
    kTokenPath worldPath;
    if (!readPath(*world, worldPath))
        return false;
    std::int32_t nameId = -1;
    kXMLUtil::parseXMLInt(element, "ingameMenuLevelNameId", nameId, -1);

    tAct* act = new tAct();
    if (!act || !chapter.acts.add(act))
    {
        delete act;
        return fail(file, element.Row(), "out of memory for the act");
    }
    // The act is already in the array, so getCount() is its number counted from 1: the first act
    // gets 1, not 0.
    act->options =
        new aLevelOptions(name, worldPath, chapter.tier, chapter.chapter, chapter.acts.getCount(), nameId);
    if (!act->options)
        return fail(file, element.Row(), "out of memory for the act");
    aLevelOptions& options = *act->options;
    if (const kXmlElement* sky = element.FirstChildElement("Sky"))
        if (!readPath(*sky, options.m_skyFile))
            return false;
    if (const kXmlElement* hud = element.FirstChildElement("Hud"))
        if (!readPath(*hud, options.m_hudFile))
            return false;
    apshsCloneStates(element.FirstChildElement("IntroStates"), act->intros);
    apshsCloneStates(element.FirstChildElement("OutroStates"), act->outros);
    options.m_gameMode = aLevelOptions::GAME_MODE_STORY;
    options.m_chapterFile = chapter.path;
    options.m_chapterValue = chapter.number;

    ktArray<kToken> overrides;
    const kXmlElement* overrideList = element.FirstChildElement("PlayerOverides");
    apshsNames(overrideList, "Player", overrides);
    // The presence of the override element decides, not its content: an empty one gives the act no
    // players at all instead of the chapter's.
    const ktArray<kToken>& players = overrideList ? overrides : chapter.players;
    for (std::int32_t i = 0; i < players.getCount(); ++i)
        options.m_players.addPlayer(players[i], i == 0);

    if (const kXmlElement* audio = element.FirstChildElement("AudioData"))
    {
        // The act still plays without its audio data; say why.
        kString error;
        if (!options.m_audio.initialise(*audio, m_globalAudio, error))
            pl::logLine(pl::LogLevel::Error, "PlayStates", "%s\n", error.c_str());
    }
    // Has to follow the addPlayer loop, as it works on the finished player list; it runs for acts
    // without "AudioData" too.
    options.m_audio.updatePlayerData(options.m_players);
    act->text = makeText(kString(name.str()), kColour::WHITE);
    return true;
}

// --- The menu ----------------------------------------------------------------

bool aHubState::calcTextPos(long chapter, float& x, float& y)
{
    if (chapter < 1 || chapter > 12)
        return false;
    x = APSHS_COLUMNS[(chapter - 1) % 3];
    y = APSHS_ROWS[(chapter - 1) / 3];
    return true;
}

void aHubState::formatMenuText()
{
    for (tChapter* chapter : m_chapters)
    {
        float x = 0.0f;
        float y = 0.0f;
        // The result is ignored on purpose of the defaults: a chapter outside the grid keeps 0, 0
        // and its texts go to the top left corner.
        calcTextPos(chapter->chapter, x, y);
        if (chapter->text)
        {
            chapter->text->m_x = x * m_horizontalScale;
            chapter->text->m_y = y * m_verticalScale;
            chapter->text->update();
        }
        for (tAct* act : chapter->acts)
            if (act->text)
            {
                act->text->m_x = (x + APSHS_ACT_INDENT) * m_horizontalScale;
                act->text->m_y =
                    (y + APSHS_ACT_SPACING * static_cast<float>(act->options->m_act)) * m_verticalScale;
                act->text->update();
            }
    }
}

// Act indices start again in each chapter, so an act is highlighted only when its chapter is the
// current one as well.
void aHubState::updateMenuText()
{
    for (std::int32_t c = 0; c < m_chapters.getCount(); ++c)
    {
        const tChapter& chapter = *m_chapters[c];
        const bool currentChapter = c == m_currentChapter;
        apshsColour(chapter.text, currentChapter ? kColour::GREEN : kColour::YELLOW);
        for (std::int32_t a = 0; a < chapter.acts.getCount(); ++a)
            apshsColour(chapter.acts[a]->text,
                        currentChapter && a == m_currentAct ? kColour::BLUE : kColour::WHITE);
    }
}

void aHubState::setChaptersTextState(bool visible)
{
    for (tChapter* chapter : m_chapters)
    {
        apshsShow(chapter->text, visible);
        for (tAct* act : chapter->acts)
            apshsShow(act->text, visible);
    }
}

aHubState::tChapter* aHubState::currentChapter() const
{
    return m_currentChapter >= 0 && m_currentChapter < m_chapters.getCount() ? m_chapters[m_currentChapter]
                                                                             : nullptr;
}

// Stepping past a chapter's last act moves on to the next chapter with acts. With no current
// chapter it does the same, which selects the first.
void aHubState::findNextAct()
{
    const tChapter* chapter = currentChapter();
    if (chapter && m_currentAct + 1 < chapter->acts.getCount())
        ++m_currentAct;
    else
        findNextChapter();
}

void aHubState::findPreviousAct()
{
    if (currentChapter() && m_currentAct > 0)
        --m_currentAct;
    else
        findPreviousChapter();
}

void aHubState::findNextChapter()
{
    const std::int32_t count = m_chapters.getCount();
    // Runs up to count itself, so the last step comes back to the starting chapter: a lone chapter
    // with acts finds itself and returns to act 0. With no chapters the loop does not run and
    // nothing is divided by zero.
    for (std::int32_t step = 1; step <= count; ++step)
    {
        const std::int32_t c = ((m_currentChapter < 0 ? -1 : m_currentChapter) + step + count) % count;
        if (m_chapters[c]->acts.getCount() > 0)
        {
            m_currentChapter = c;
            m_currentAct = 0;
            return;
        }
    }
}

void aHubState::findPreviousChapter()
{
    const std::int32_t count = m_chapters.getCount();
    for (std::int32_t step = 1; step <= count; ++step)
    {
        // Adding count keeps the value from going negative before the remainder: from chapter 0 of
        // 3, step 1 gives (0 - 1 + 3) % 3 = 2.
        const std::int32_t c = ((m_currentChapter < 0 ? 0 : m_currentChapter) - step + count) % count;
        if (m_chapters[c]->acts.getCount() > 0)
        {
            m_currentChapter = c;
            m_currentAct = m_chapters[c]->acts.getCount() - 1;
            return;
        }
    }
}

// Turns a held input into one press: active over ticks as no, yes, yes, no, yes returns no, yes,
// no, no, yes. Stick and pad count as one input, so changing over without a gap is no new press.
// Each call stores the state, so call it once per direction and tick.
bool aHubState::pressed(std::int32_t direction, const kToken& stick, const kToken& pad)
{
    const aControllerSystem* controllers = aControllerSystem::get();
    const aiController* controller = controllers ? controllers->getActiveController(0) : nullptr;
    const bool active = controller && (controller->isInputActive(stick) || controller->isInputActive(pad));
    const bool was = m_previousDirection[direction];
    m_previousDirection[direction] = active;
    return active && !was;
}

bool aHubState::pressedLeft()
{
    return pressed(APSHS_LEFT, aMenuInputTokens::INPUT_LEFT_STICK, aMenuInputTokens::INPUT_LEFT_PAD);
}

bool aHubState::pressedRight()
{
    return pressed(APSHS_RIGHT, aMenuInputTokens::INPUT_RIGHT_STICK, aMenuInputTokens::INPUT_RIGHT_PAD);
}

bool aHubState::pressedUp()
{
    return pressed(APSHS_UP, aMenuInputTokens::INPUT_UP_STICK, aMenuInputTokens::INPUT_UP_PAD);
}

bool aHubState::pressedDown()
{
    return pressed(APSHS_DOWN, aMenuInputTokens::INPUT_DOWN_STICK, aMenuInputTokens::INPUT_DOWN_PAD);
}

bool aHubState::pressedAccept() const
{
    const aControllerSystem* controllers = aControllerSystem::get();
    return controllers && controllers->isInputTriggered(ACCEPT_BUTTON);
}

bool aHubState::heldSelect() const
{
    const aControllerSystem* controllers = aControllerSystem::get();
    return controllers && controllers->isInputActive(SELECT_BUTTON);
}

// --- The state ---------------------------------------------------------------

void aHubState::tick(float, aGameEngine& engine)
{
    // Every direction's edge is taken each tick, so that a direction held
    // while another moves the cursor does not fire later.
    const bool right = pressedRight();
    const bool left = pressedLeft();
    const bool down = pressedDown();
    const bool up = pressedUp();
    // One move per tick at most; with several new presses right wins, then left, down and up.
    if (right)
        findNextChapter();
    else if (left)
        findPreviousChapter();
    else if (down)
        findNextAct();
    else if (up)
        findPreviousAct();
    if (right || left || down || up)
        updateMenuText();

    tChapter* chapter = currentChapter();
    // Checked after the move, so a direction and accept pressed in the same tick start the newly
    // selected act.
    if (!pressedAccept() || !chapter || m_currentAct < 0 || m_currentAct >= chapter->acts.getCount())
        return;
    // Hidden here because onDefocus hides only the chapter and act texts; onFocus shows them
    // again.
    for (kGuiText* line : m_helpTexts)
        apshsShow(line, false);
    takeAcceptingController();
    pushAct(engine, *chapter, *chapter->acts[m_currentAct], heldSelect());
    // Keep this last: the hub asks for its own removal, and nothing in the tick uses it
    // afterwards.
    if (m_networkPlay)
        engine.popState(*this);
}

void aHubState::takeAcceptingController()
{
    // The boot menu made every port active, so that any pad drives it; an
    // act played so would ask for all four pads (the play state stops for
    // any active pad that is not there). The act is played with the pad
    // that chose it, as player 0's and only controller: a change of the
    // active list of our own, which outlives the act: back on the hub the
    // cursor follows that pad (player 0's), while A still counts from any.
    aControllerSystem* controllers = aControllerSystem::get();
    std::int32_t port = -1;
    if (!controllers || !controllers->isInputTriggered(ACCEPT_BUTTON, port) || port < 0)
        return;
    // The order matters, since clearing the list second would drop the chosen pad too. With ports
    // 0 to 3 active and accept pressed on port 2, only port 2 remains.
    controllers->deactivateControllers();
    controllers->activateController(port);
}

aLevelState* aHubState::createLevelState()
{
    return new (getHeap()) aLevelState();
}

void aHubState::pushAct(aGameEngine& engine, const tChapter&, tAct& act, bool profile)
{
    aLevelOptions& options = *act.options;
    // Written on every start, because the options live as long as the hub and would otherwise keep
    // the flag of an earlier profiling run.
    options.m_profiling = profile;
    if (m_networkPlay)
        options.m_gameMode = aLevelOptions::GAME_MODE_NETWORK;
    // The outro states go to the level state alone, which runs them after a
    // completed act; pushed here as well they would run twice, and after a
    // quit too.
    m_statistics.levelStarted(options.m_name, 1, false, false);
    aLevelState* level = createLevelState();
    if (!level)
        return;
    // Player indices count from 0, so this takes the second player out of the logical players; the
    // count is checked first because an act may list just one.
    if (options.m_players.getPlayerCount() > 1)
        options.m_players.setPlayerLogical(1, false);
    ktArray<const kXmlElement*> intros;
    ktArray<const kXmlElement*> outros;
    apshsToArray(act.intros, intros);
    apshsToArray(act.outros, outros);
    // The level gets references to the hub's data and options, and the hub itself as act handler.
    level->initialise(m_gameData, options, *this, intros, outros);
    engine.pushState(level);
}

// Acts are matched by name, case included, so acts sharing a name are all updated, and a report
// with completed false clears the flag again.
void aHubState::setActComplete(const tActCompleteData& data)
{
    m_statistics.levelCompleted(ktArray<kToken>());
    for (tChapter* chapter : m_chapters)
        for (tAct* act : chapter->acts)
            if (std::strcmp(act->options->m_name.str(), data.name.c_str()) == 0)
                act->completed = data.completed;
}

void aHubState::onFocus(aGameEngine&)
{
    if (aDialogSystem* dialog = aDialogSystem::get())
        dialog->clearDialog();
    // Runs on each focus, not just the first: coming back from a chapter's first act puts the
    // cursor on its second, and coming back from its last act puts it on the next chapter with
    // acts.
    findNextAct();
    for (kGuiText* line : m_helpTexts)
        apshsShow(line, true);
    setChaptersTextState(true);
    updateMenuText();
}

void aHubState::onDefocus(const aGameEngine&)
{
    setChaptersTextState(false);
}

void aHubState::render(const aGameEngine&)
{
    renderGuiPass();
}
