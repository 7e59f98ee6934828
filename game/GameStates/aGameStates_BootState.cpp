/*
 * Builds a menu from the boot file's sequences and turns the chosen one into states on the
 * engine's stack. initialise pairs a copy of every usable sequence with a GUI text; tick then
 * either loads the release sequence straight away or passes the pads' input to navigate, and both
 * ways end in load. m_entries and m_selected tie the steps together: the index picks the sequence
 * to load and the text shown in the highlight colour.
 */
#include "game/GameStates/aGameStates_BootState.h"

#include <cstdio>
#include <cstring>

#include "engine/InputSystem/kInputSystem.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "platform/Log/plLog_Channel.h"

TESSAN_DEFINE_TYPEINFO(aBootState, aGameState)

namespace
{
const char* documentName(const kXmlElement& element)
{
    return kXmlDocument::nameOf(element, "boot file");
}

// The menu's input actions.
const kToken CONTROLLER_MENU_UP_STICK("MENU_UP_STICK");
const kToken CONTROLLER_MENU_UP_DPAD("MENU_UP_DPAD");
const kToken CONTROLLER_MENU_DOWN_STICK("MENU_DOWN_STICK");
const kToken CONTROLLER_MENU_DOWN_DPAD("MENU_DOWN_DPAD");
const kToken ACCEPT_BUTTON("MENUSKIP");
} // namespace

// The state owns its texts and the cloned sequences. Texts are destroyed through the GUI system,
// so they are left alone when it no longer exists; the clones are deleted either way.
aBootState::~aBootState()
{
    kGuiSystem* gui = kGuiSystem::get();
    if (gui && m_title)
        gui->destroyText(m_title);
    for (aBootEntry& entry : m_entries)
    {
        if (gui && entry.text)
            gui->destroyText(entry.text);
        delete entry.sequence;
    }
}

// Null without a GUI system or when it gives no text; the callers accept that, so the menu logic
// runs even with nothing to draw.
kGuiText* aBootState::makeText(const char* text, float x, float y)
{
    kGuiSystem* gui = kGuiSystem::get();
    kGuiText* t = gui ? gui->createText() : nullptr;
    if (!t)
        return nullptr;
    t->m_visible = true;
    t->m_text = text;
    // The menu is laid out in pixels of an 800 by 600 screen.
    t->m_x = x * kGuiFont::cFontPixelScaleX;
    t->m_y = y * kGuiFont::cFontPixelScaleY;
    t->update();
    return t;
}

void aBootState::initialise(const kXmlElement& sequences)
{
    m_title = makeText("Boot Menu", 40.0f, 150.0f);
    if (m_title)
    {
        m_title->m_colour = kColour::GREEN;
        m_title->update();
    }
    for (const kXmlElement* seq = sequences.FirstChildElement("BootSequence"); seq;
         seq = seq->NextSiblingElement("BootSequence"))
    {
        const char* name = seq->Attribute("Name");
        if (!seq->FirstChildElement("GameState"))
        {
            pl::logLine(pl::LogLevel::Warning, "GameStates",
                        "%s, line %d: BootSequence \"%s\" has no GameState element; skipped\n",
                        documentName(*seq), seq->Row(), name ? name : "");
            continue;
        }
        aBootEntry entry;
        // The clone belongs to the entry, so the sequence does not depend on how long the boot
        // document lives.
        entry.sequence = seq->Clone()->ToElement();
        // Counts accepted entries, so a skipped sequence leaves no gap: the first text is at y
        // 170, the third at 170 + 20 * 2 = 210.
        const float k = static_cast<float>(m_entries.getCount());
        entry.text = makeText(name ? name : "", 50.0f, 170.0f + 20.0f * k);
        // The first entry starts highlighted to match m_selected's initial 0.
        select(entry, m_entries.getCount() == 0);
        m_entries.add(entry);
    }
    // Every pad drives the menu and the states that follow it, until a
    // screen chooses the players' controllers.
    aControllerSystem* controllers = aControllerSystem::get();
    const kInputSystem* input = kInputSystem::get();
    if (controllers && input)
        for (long slot = 0; slot < input->getNumControllerSlots(); ++slot)
            controllers->activateController(static_cast<std::int32_t>(slot));
}

void aBootState::select(aBootEntry& entry, bool selected)
{
    if (!entry.text)
        return;
    entry.text->m_colour = selected ? kColour::BLUE : kColour::WHITE;
    entry.text->update();
}

void aBootState::setTextEnabled(bool enabled)
{
    if (m_title)
        m_title->m_visible = enabled;
    for (aBootEntry& entry : m_entries)
        if (entry.text)
            entry.text->m_visible = enabled;
}

void aBootState::tick(float, aGameEngine& engine)
{
    for (const aBootEntry& entry : m_entries)
    {
        const char* name = entry.sequence->Attribute("Name");
        if (name && std::strcmp(name, RELEASE_SEQUENCE) == 0)
        {
            // Popping the top takes effect in the pop itself; this state
            // stays alive until the bookkeeping pass after this tick.
            engine.popState(*this);
            load(*entry.sequence, engine);
            return;
        }
    }
    const aControllerSystem* controllers = aControllerSystem::get();
    if (!controllers)
        return;
    const auto triggered = [controllers](const kToken& action)
    { return controllers->isInputTriggered(action); };
    navigate(engine, triggered(ACCEPT_BUTTON),
             triggered(CONTROLLER_MENU_UP_STICK) || triggered(CONTROLLER_MENU_UP_DPAD),
             triggered(CONTROLLER_MENU_DOWN_STICK) || triggered(CONTROLLER_MENU_DOWN_DPAD));
}

void aBootState::navigate(aGameEngine& engine, bool accept, bool up, bool down)
{
    // Without entries the clamps below would still settle on index 0, and accept would index an
    // empty array.
    if (m_entries.isEmpty())
        return;
    if (accept)
    {
        // Accept wins over movement in the same frame. The boot state is not popped here, so it
        // stays beneath the loaded states and can regain the focus once they are gone.
        load(*m_entries[m_selected].sequence, engine);
        return;
    }
    const std::int32_t previous = m_selected;
    // Up and down together cancel out. The ends do not wrap: with three entries, down on index 2
    // gives 3, which is cut back to 2.
    std::int32_t selected = previous - (up ? 1 : 0) + (down ? 1 : 0);
    if (selected > m_entries.getCount() - 1)
        selected = m_entries.getCount() - 1;
    if (selected < 0)
        selected = 0;
    if (selected != previous)
    {
        m_selected = selected;
        select(m_entries[previous], false);
        select(m_entries[selected], true);
    }
}

void aBootState::load(const kXmlElement& sequence, aGameEngine& engine)
{
    if (!sequence.FirstChildElement("GameState"))
        return;
    // The last listed state is pushed first, so the first listed one ends on
    // top and runs first.
    for (const kXmlNode* node = sequence.LastChild(); node; node = node->PreviousSibling())
    {
        const kXmlElement* element = node->ToElement();
        if (!element)
            continue;
        // A missing or empty platform attribute lets the element load.
        const char* platform = element->Attribute("platform");
        if (platform && *platform && std::strcmp(platform, PLATFORM_WII) != 0)
            continue;
        // An element that yields no state is passed over and the rest still load. The engine owns
        // the state from the push on.
        if (aXmlGameState* state = aXmlGameState::createXmlGameState(element, getHeap()))
            engine.pushState(state);
    }
}
