#include "game/PromptStates/aPromptStates_ComponentText.h"

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"

namespace
{
constexpr float textScale(float height)
{
    return 896.0f / height;
}

// The unselected button's text takes the title bar's colour.
const kColour UNSELECTED_COLOUR(3.0f / 255.0f, 47.0f / 255.0f, 76.0f / 255.0f, 1.0f);
} // namespace

void aPSPST_splitUpBodyText(float height, const kToken& body, ktArray<kString>& lines)
{
    kGuiText measure;
    measure.m_scale = textScale(height);
    kString rest(body.str());
    while (!rest.isEmpty())
    {
        kString candidate;
        std::int32_t lineLength = 0;
        const std::int32_t count = rest.length();
        for (std::int32_t i = 0; i < count; ++i)
        {
            const char c = rest.c_str()[i];
            candidate += c;
            if (c == ' ' || i == count - 1)
                lineLength = i + 1;
            if (measure.calculateDisplayLength(candidate) >= aPromptComponentText::WRAP_WIDTH)
                break;
        }
        if (lineLength == 0)
            lineLength = candidate.length();
        kString line;
        line.set(rest.c_str(), lineLength);
        lines.add(line);
        rest = kString(rest.c_str() + lineLength);
    }
}

void aPromptComponentText::initialise(const kToken& title, const kToken& body, const kToken& button,
                                      long controller)
{
    initialiseOkCancel(title, body, button, kToken(), nullptr, controller);
}

void aPromptComponentText::initialiseOkCancel(const kToken& title, const kToken& body, const kToken& ok,
                                              const kToken& cancel, aiPromptStateOkCancelObject* receiver,
                                              long controller)
{
    release();
    m_title = title;
    m_body = body;
    m_buttonOne = ok;
    m_buttonTwo = cancel;
    m_receiver = receiver;
    m_controller = controller;
}

kGuiText* aPromptComponentText::makeText(const kToken& text, float x, float y)
{
    kGuiSystem* gui = kGuiSystem::get();
    if (text.isEmpty() || !gui)
        return nullptr;
    kGuiText* t = gui->createText();
    if (!t)
        return nullptr;
    t->m_text = text.str();
    t->m_x = x;
    t->m_y = y;
    t->m_scale = textScale(SCREEN_HEIGHT);
    t->m_colour = kColour::WHITE;
    t->update();
    return t;
}

void aPromptComponentText::onFocus()
{
    release();
    const float w = SCREEN_WIDTH;
    const float h = SCREEN_HEIGHT;
    m_titleText = makeText(m_title, 0.5f - 160.0f / w, 0.5f - 80.64f / h);
    ktArray<kString> lines;
    aPSPST_splitUpBodyText(h, m_body, lines);
    for (std::int32_t i = 0; i < lines.getCount(); ++i)
    {
        const float y = 0.5f + 448.0f * (0.38f + 18.0f * static_cast<float>(i) / 448.0f - 0.01f - 0.5f) / h;
        // An empty line keeps its place but gets no text.
        if (kGuiText* line = makeText(kToken(lines[i]), 0.5f - 211.2f / w, y))
            m_bodyLines.add(line);
    }
    m_buttonOneText = makeText(m_buttonOne, 0.5f - 208.0f / w, 0.5f + 44.8f / h);
    m_buttonTwoText = makeText(m_buttonTwo, 0.5f + 6.4f / w, 0.5f + 44.8f / h);
    m_selected = true;
    updateTextColour();
}

void aPromptComponentText::updateTextColour()
{
    kGuiText* const buttons[2] = {m_buttonOneText, m_buttonTwoText};
    for (int i = 0; i < 2; ++i)
    {
        const kColour& colour = (i == 0) == m_selected ? kColour::WHITE : UNSELECTED_COLOUR;
        if (buttons[i] && buttons[i]->m_colour != colour)
        {
            buttons[i]->m_colour = colour;
            buttons[i]->update();
        }
    }
}

void aPromptComponentText::tick(bool& ok, bool& cancel)
{
    respond(aPromptInput{}, ok, cancel);
}

void aPromptComponentText::respond(const aPromptInput& input, bool& ok, bool& cancel)
{
    ok = false;
    cancel = false;
    const bool allowed = m_controller == -1 || m_controller == input.port;
    if (input.accept && allowed)
    {
        if (m_selected)
        {
            ok = true;
            if (m_receiver)
                m_receiver->onOk();
        }
        else
        {
            cancel = true;
            if (m_receiver)
                m_receiver->onCancel();
        }
        return;
    }
    if (!m_buttonTwo.isEmpty() && allowed && (input.left || input.right))
        m_selected = !m_selected;
    updateTextColour();
}

void aPromptComponentText::render(unsigned long clearMode)
{
    kGuiSystem* gui = kGuiSystem::get();
    kABCRenderer* renderer = kRenderer::exists() ? kRenderer::get() : nullptr;
    if (!gui || !renderer)
        return;
    // The panel's pass would clear first; without it the text pass takes
    // the caller's clear mode, so a prompt over nothing still starts from a
    // clean screen.
    renderer->startRender(gui->getCamera(), clearMode, gui->getRenderFlags());
    gui->render();
    renderer->endRender();
}

void aPromptComponentText::release()
{
    m_selected = false;
    kGuiSystem* gui = kGuiSystem::get();
    kGuiText** owned[3] = {&m_titleText, &m_buttonOneText, &m_buttonTwoText};
    for (kGuiText** text : owned)
    {
        if (gui && *text)
            gui->destroyText(*text);
        *text = nullptr;
    }
    for (kGuiText* line : m_bodyLines)
        if (gui)
            gui->destroyText(line);
    m_bodyLines.clear();
}
