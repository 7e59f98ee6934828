/*
 * Builds dialog phrases from XML, draws one at random when a group is asked for, and shows
 * text-only phrases as yellow subtitles that move up and fade. processPhrases fills the group,
 * isOkToQueue then picks a phrase into m_chosen and either adds a subtitle or checks the delay
 * timer, and the group's tick advances that timer and the subtitles. The group owns its phrases
 * and subtitles and deletes them, while m_chosen only points into m_phrases.
 */
#include "game/DialogSystem/aDialogSystem_Group.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <strings.h>

#include "engine/External/kExternal_System.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "game/LanguageSystem/aLanguageSystem.h"

namespace
{
// The largest number the random generator gives.
constexpr float RAND_LARGEST = 32767.0f;

// A whole number attribute; text that is no number reads as 0, and numbers
// beyond the range of a line number are held at its ends.
long readInteger(const char* text)
{
    errno = 0;
    long value = std::strtol(text, nullptr, 10);
    if (value > std::numeric_limits<std::int32_t>::max())
        value = std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        value = std::numeric_limits<std::int32_t>::min();
    return value;
}

// A missing attribute reads as false. "TRUE" in any case and exactly "1" are true; other text,
// such as "yes", is false.
bool readBool(const char* text)
{
    return text && (strcasecmp(text, "true") == 0 || std::strcmp(text, "1") == 0);
}

kToken attributeOrEmpty(const kXmlElement& element, const char* name)
{
    const char* text = element.Attribute(name);
    return text ? kToken(text) : kToken();
}
} // namespace

bool aDialogPhrase::initialise(const kXmlElement* line)
{
    if (!line)
        return false;
    const char* number = line->Attribute("Line");
    if (!number)
        return false;
    m_line = readInteger(number);
    // A negative line number is what marks a phrase as text only, so isOkToQueue shows it as a
    // subtitle and skips the delay check.
    m_textOnly = m_line < 0;
    m_character = attributeOrEmpty(*line, "Character");
    m_text = attributeOrEmpty(*line, "Text");
    m_egh = readBool(line->Attribute("EGH"));

    kString path;
    if (const aLanguageSystem* language = aLanguageSystem::get())
        path = language->getLanguageDialogPath(language->m_currentLanguage).str();
    // The separator is added only to a folder that lacks one. Without a language system the path
    // is empty and the stream path is the number alone.
    if (!path.isEmpty() && path[path.length() - 1] != '\\' && path[path.length() - 1] != '/')
        path += "\\";
    char component[16];
    // Pads to four characters: 7 gives "0007" and 12345 stays "12345". readInteger has held the
    // value to 32 bits, so the cast loses nothing and the longest result, 11 characters, fits the
    // buffer.
    std::snprintf(component, sizeof component, "%04i", static_cast<int>(m_line));
    path += component;
    m_streamPath = kTokenPath(path);
    return !m_streamPath.isEmpty();
}

aDialogText::aDialogText(const kToken& text)
{
    kGuiSystem* gui = kGuiSystem::get();
    m_text = gui ? gui->createText() : nullptr;
    if (!m_text)
        return;
    m_text->m_text = text.str();
    // A new subtitle is moved up once as it is queued; it comes to rest a
    // layout step above the start, where the bottom line stands whatever
    // the font's step.
    m_y = START_Y - MOVE_UP_STEP * m_lineScale + getStep();
    // With a step of 20 m_y is 504 here and the first moveUp brings it to 484, the same height as
    // with a step of 16.
    place();
}

aDialogText::~aDialogText()
{
    if (!m_text)
        return;
    m_text->m_visible = false;
    m_text->update();
    if (kGuiSystem* gui = kGuiSystem::get())
        gui->destroyText(m_text);
}

void aDialogText::place()
{
    if (!m_text)
        return;
    const float characters = static_cast<float>(m_text->m_text.length());
    const float s = m_xScale;
    // At scale 0.625 ten characters give a half width of 37.5, so x is 320 - 37.5 = 282.5, cut to
    // 282 before the font's pixel scale is applied. The cut keeps the text on whole units.
    const float halfWidth =
        s < 1.0f ? HALF_CHARACTER_WIDTH * characters * s : HALF_CHARACTER_WIDTH * characters / s;
    m_text->m_x =
        static_cast<float>(static_cast<long>(CENTRE_X * s - halfWidth)) * kGuiFont::cFontPixelScaleX;
    m_text->m_y = static_cast<float>(static_cast<long>(m_y * m_yScale)) * kGuiFont::cFontPixelScaleY;
    m_text->update();
}

float aDialogText::getStep() const
{
    // Deviation: the layout's step is a line of the console's font; ours
    // is taller and its lines would overlap, so the step is never less
    // than the font's own line, turned into layout units.
    float step = MOVE_UP_STEP;
    // Dividing by both scales undoes what place multiplies by, so the result can be subtracted
    // from m_y directly.
    if (m_text)
        step = std::max(step, m_text->getFont().getLineHeight() / (kGuiFont::cFontPixelScaleY * m_yScale));
    return step * m_lineScale;
}

void aDialogText::moveUp()
{
    m_y -= getStep();
    place();
    if (m_text)
    {
        m_text->m_scale = m_lineScale;
        m_text->update();
    }
}

bool aDialogText::tick(float dt)
{
    if (!m_visible)
        return false;
    bool goesOn = true;
    // The fade doubles as the hold timer: it climbs past 1 up to 5 while the drawn alpha stays at
    // 1, which holds full brightness for about 4 / 0.75 = 5.3 seconds.
    m_fade += m_fadingIn ? FADE_SPEED * dt : -FADE_SPEED * dt;
    if (m_fade >= HOLD_END)
    {
        m_fadingIn = false;
        // Dropping from 5 to 1 makes the fade out visible from the next tick on.
        m_fade = 1.0f;
    }
    if (m_fade <= GONE)
    {
        m_visible = false;
        m_fade = GONE;
        goesOn = false;
    }
    if (m_text)
    {
        m_text->m_colour = kColour(1.0f, 1.0f, 0.0f, m_fade < 1.0f ? m_fade : 1.0f);
        m_text->update();
    }
    return goesOn;
}

aDialogGroup::~aDialogGroup()
{
    for (aDialogPhrase* phrase : m_phrases)
        delete phrase;
    for (aDialogText* subtitle : m_subtitles)
        delete subtitle;
}

void aDialogGroup::setValues(float priority, float delay, float chance)
{
    m_priority = priority;
    m_delay = delay;
    m_chance = chance;
    // The timer starts at the delay, so the first request passes once any time has been ticked.
    m_delayTimer = delay;
}

bool aDialogGroup::addPhrase(aDialogPhrase* phrase)
{
    // Ownership passes in even on failure: a phrase that can't be stored is deleted here, so the
    // caller must not touch it after false.
    if (!phrase || !m_phrases.add(phrase))
    {
        delete phrase;
        return false;
    }
    return true;
}

bool aDialogGroup::processPhrases(const kXmlElement* entry, float priority, float delay, float chance)
{
    setValues(priority, delay, chance);
    if (!entry)
        return false;
    for (const kXmlElement* line = entry->FirstChildElement(); line; line = line->NextSiblingElement())
    {
        aDialogPhrase* phrase = new (getHeap()) aDialogPhrase();
        // A line that can't be read is dropped and the rest still load.
        if (phrase && phrase->initialise(line))
            addPhrase(phrase);
        else
            delete phrase;
    }
    return !m_phrases.isEmpty();
}

bool aDialogGroup::isOkToQueue()
{
    m_chosen = nullptr;
    const std::int32_t n = m_phrases.getCount();
    if (n == 0)
        return false;
    const float r = static_cast<float>(kSystem::rand());
    // With four phrases a draw of 8191 gives 0 and 8192 gives 1. The largest draw gives exactly 4,
    // which the next check brings back to 3.
    std::int32_t index = static_cast<std::int32_t>(r / RAND_LARGEST * static_cast<float>(n));
    if (index > n - 1)
        index = n - 1;
    m_chosen = m_phrases[index];
    if (m_chosen->isTextOnly())
    {
        addSubtitle();
        return true;
    }
    // The comparison is strict, so even with a delay of 0 a second request is refused until tick
    // has moved the timer. A refusal still leaves the newly drawn phrase in m_chosen.
    if (m_delayTimer > m_delay)
    {
        m_delayTimer = 0.0f;
        return true;
    }
    return false;
}

void aDialogGroup::addSubtitle()
{
    if (!m_chosen)
        return;
    // The older subtitles move before the new one joins the array, so this call leaves the new one
    // at its start height.
    moveUpScreen();
    aDialogText* subtitle = new (getHeap()) aDialogText(m_chosen->getText());
    if (subtitle && !m_subtitles.add(subtitle))
        delete subtitle;
}

void aDialogGroup::moveUpScreen()
{
    for (aDialogText* subtitle : m_subtitles)
        subtitle->moveUp();
}

void aDialogGroup::tickSubtitles(float dt)
{
    for (std::int32_t i = 0; i < m_subtitles.getCount();)
    {
        if (m_subtitles[i]->tick(dt))
        {
            ++i;
            continue;
        }
        delete m_subtitles[i];
        // After the removal slot i holds a subtitle not yet ticked, so i stays where it is.
        m_subtitles.remove(m_subtitles.begin() + i);
    }
}
