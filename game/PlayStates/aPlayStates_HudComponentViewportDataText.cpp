/*
 * Keeps one timed HUD text and turns it into wrapped, centred on-screen lines. Nothing is drawn
 * until updatePosition first runs, because only then is the viewport's width known; that call
 * makes the lines through getGuiText and createGuiText, and later calls only move them. tick
 * counts the time down and, near the end, writes the fade straight into the same line objects.
 * Those objects belong to the GUI system's create and destroy calls, so whichever instance made
 * them must give them back, which the destructor does.
 */
#include "game/PlayStates/aPlayStates_HudComponentViewportDataText.h"

#include "engine/GuiSystem/kGuiSystem.h"

namespace
{
// The last second of a text fades it out.
constexpr float FADE_SECONDS = 1.0f;
} // namespace

void aHCVDT_getLayoutPos(float left, float top, float right, float bottom,
                         aHudLayoutType::tLocation::tEnum location, float& x, float& y)
{
    float fx = 0.0f;
    float fy = 0.0f;
    aHudLayoutType::getTextPosition(location, fx, fy);
    x = left + fx * (right - left);
    y = top + fy * (bottom - top);
}

aHudComponentViewportDataText::aHudComponentViewportDataText(aHudLayoutType::tLocation::tEnum location,
                                                             const kToken& text, float seconds)
    : m_location(location), m_text(text), m_timeLeft(seconds)
{
}

// m_lines stays empty here: two instances holding the same line pointers would both destroy them.
aHudComponentViewportDataText::aHudComponentViewportDataText(const aHudComponentViewportDataText& other)
    : m_location(other.m_location), m_text(other.m_text), m_timeLeft(other.m_timeLeft)
{
}

aHudComponentViewportDataText&
aHudComponentViewportDataText::operator=(const aHudComponentViewportDataText& other)
{
    m_location = other.m_location;
    m_text = other.m_text;
    m_timeLeft = other.m_timeLeft;
    return *this;
}

aHudComponentViewportDataText::~aHudComponentViewportDataText()
{
    destroyGuiText();
}

// The lines are left out, so a placed text still equals a copy that has none yet. The times are
// compared exactly, so one tick on either side makes them differ.
bool aHudComponentViewportDataText::operator!=(const aHudComponentViewportDataText& other) const
{
    return m_location != other.m_location || m_text != other.m_text || m_timeLeft != other.m_timeLeft;
}

bool aHudComponentViewportDataText::tick(float seconds)
{
    m_timeLeft -= seconds;
    // The remaining seconds serve directly as alpha, which works because the fade lasts exactly
    // one second: 0.25 s left gives alpha 0.25. Another fade length would need a division here, or
    // the fade would start with a jump.
    if (m_timeLeft < FADE_SECONDS)
        for (tTextData& line : m_lines)
        {
            line.m_text->m_colour = kColour(1.0f, 1.0f, 1.0f, m_timeLeft);
            line.m_text->update();
        }
    return m_timeLeft >= 0.0f;
}

void aHudComponentViewportDataText::updatePosition(float left, float top, float right, float bottom)
{
    const ktArray<tTextData>& lines = getGuiText(WRAP_FRACTION * (right - left));
    // Empty when the text is empty or the GUI system gave no line; the next call tries again.
    if (lines.isEmpty())
        return;
    float x = 0.0f;
    float y = 0.0f;
    aHCVDT_getLayoutPos(left, top, right, bottom, m_location, x, y);
    for (const tTextData& line : lines)
    {
        const float lineX = x + line.m_x;
        const float lineY = y + line.m_y;
        // A line that has not moved skips its update, so calling this every frame with an
        // unchanged rectangle costs little.
        if (line.m_text->m_x == lineX && line.m_text->m_y == lineY)
            continue;
        line.m_text->m_x = lineX;
        line.m_text->m_y = lineY;
        line.m_text->update();
    }
}

const ktArray<aHudComponentViewportDataText::tTextData>&
aHudComponentViewportDataText::getGuiText(float maximumWidth)
{
    // The width counts only for the call that makes the lines; existing lines keep their breaks
    // until destroyGuiText.
    if (m_lines.isEmpty())
        createGuiText(maximumWidth);
    return m_lines;
}

void aHudComponentViewportDataText::createGuiText(float maximumWidth)
{
    kGuiSystem* gui = kGuiSystem::get();
    if (!m_lines.isEmpty() || !gui)
        return;
    const char* rest = m_text.str();
    std::int32_t left = static_cast<std::int32_t>(m_text.length());
    while (left > 0)
    {
        kGuiText* text = gui->createText();
        if (!text)
            break;
        text->m_visible = true;
        text->m_scale = TEXT_SCALE;
        // The trial grows a character at a time until it reaches the width;
        // the line ends after the last space that fitted (or is the whole
        // rest when that fitted), else the trial is cut where it stopped.
        kString trial;
        // The length up to the last usable break, or -1 while none has been found.
        std::int32_t remembered = -1;
        std::int32_t taken = 0;
        for (std::int32_t i = 0; i < left; ++i)
        {
            trial += rest[i];
            taken = i + 1;
            // The width test comes before the break is remembered, so a space that itself reaches
            // the width is no break. With "go north now" stopping at the "n" of "now", remembered
            // is 9: the line is "go north " and the next starts at "now".
            if (text->calculateDisplayLength(trial) >= maximumWidth)
                break;
            if (rest[i] == ' ' || i == left - 1)
                remembered = i + 1;
        }
        // A word too long for the line is cut after the character that reached the width. At least
        // one character is therefore taken, and the outer loop always advances.
        const std::int32_t count = remembered >= 0 ? remembered : taken;
        if (count == 0)
        {
            gui->destroyText(text);
            break;
        }
        text->m_text.set(rest, count);
        text->m_colour = kColour::WHITE;
        tTextData line;
        line.m_text = text;
        // Half the line's width to the left of the anchor centres it: a width of 0.3 gives -0.15.
        line.m_x = -0.5f * text->calculateDisplayLength(text->m_text);
        // Only lines in m_lines are destroyed later, so one that could not be added has to go now.
        if (!m_lines.add(line))
        {
            gui->destroyText(text);
            break;
        }
        text->update();
        rest += count;
        left -= count;
    }
    // The heights need the final line count, so they are set after the loop. Three lines get -0.1,
    // -0.05 and 0.
    const std::int32_t n = m_lines.getCount();
    for (std::int32_t k = 0; k < n; ++k)
        m_lines[k].m_y = -LINE_SPACING * static_cast<float>(n - 1 - k);
}

void aHudComponentViewportDataText::destroyGuiText()
{
    kGuiSystem* gui = kGuiSystem::get();
    for (tTextData& line : m_lines)
    {
        if (gui)
            gui->destroyText(line.m_text);
    }
    m_lines.clear();
}
