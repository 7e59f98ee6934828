#include "game/PromptStates/aPromptStates_ComponentText.h"

#include "engine/CameraSystem/kCameraSystem.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/HudSystem/aHudSystem_GeometryUtility.h"

namespace
{
const kGuiFont& promptFont();

// A deliberate departure from the layout, for one case only. The layout
// gives every text the scale 896 / height, its texts 18 pixels of the
// design screen apart and its title's place 22.4 above the body's first
// line (the height of the title's bar), made for a font whose line fits
// that. Our disc's GUI font is shared by every GUI text (the hub, the HUD,
// the console, the load bar), so it cannot be made smaller for the prompt
// alone, and its line at 896 / height (about 24 pixels) would push the
// title's descenders out of its bar, the body against it and the buttons'
// words past their highlights. Only for such a font (its line taller than
// LINE_ROOM pixels at the layout's scale) are the texts drawn, and the body
// wrapped, at the smaller scale where its line is LINE_ROOM pixels, and
// each text lower by half of what that leaves of the title's bar, so that
// the title stands in the middle of its bar and every other text as far
// down its own line. A font that fits is drawn exactly as laid out.
constexpr float LAYOUT_LINE = 18.0f;
constexpr float TITLE_ROOM = 80.64f - 58.24f;
constexpr float LINE_ROOM = 15.0f;

// The font's line at the layout's scale, as a fraction of the screen.
float layoutLine(float height)
{
    return 896.0f / height * promptFont().getLineHeight();
}

float textScale(float height)
{
    const float line = layoutLine(height);
    const float room = LINE_ROOM / height;
    return line > room ? 896.0f / height * room / line : 896.0f / height;
}

// How far below its place a text is drawn (a fraction of the screen).
float textDrop(float height)
{
    return layoutLine(height) > LINE_ROOM / height ? 0.5f * (TITLE_ROOM - LINE_ROOM) / height : 0.0f;
}

// The unselected button's text takes the title bar's colour.
const kColour UNSELECTED_COLOUR(3.0f / 255.0f, 47.0f / 255.0f, 76.0f / 255.0f, 1.0f);

// Colours of the panel, from 0-255 components.
kColour panelColour(float r, float g, float b)
{
    return kColour(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
}

// The text pass after the panel's clears only the depth.
constexpr unsigned long TEXT_PASS_CLEAR = 2;

// The font the prompt's texts are drawn in; only without a GUI system
// (nothing is drawn then) do the default metrics stand in.
const kGuiFont& promptFont()
{
    const kGuiSystem* gui = kGuiSystem::get();
    return gui ? gui->getDefaultFont() : kGuiFont::getMeasuringFont();
}

// The menu actions that answer a prompt.
const kToken APSPST_INPUT_ACCEPT("MENU_SELECT");
const kToken APSPST_INPUT_LEFT_PAD("MENU_LEFT_DPAD");
const kToken APSPST_INPUT_LEFT_STICK("MENU_LEFT_STICK");
const kToken APSPST_INPUT_RIGHT_PAD("MENU_RIGHT_DPAD");
const kToken APSPST_INPUT_RIGHT_STICK("MENU_RIGHT_STICK");

// The action was triggered on the port's pad, or on any pad for port -1;
// port receives the pad that answered.
bool triggered(const aControllerSystem& controllers, const kToken& action, long allowed, long& port)
{
    if (allowed == -1)
    {
        std::int32_t found = -1;
        if (!controllers.isInputTriggered(action, found))
            return false;
        port = found;
        return true;
    }
    const aLocalController* pad = controllers.getLocalController(static_cast<std::int32_t>(allowed));
    if (!pad || !pad->isInputTriggered(action))
        return false;
    port = allowed;
    return true;
}
} // namespace

void aPSPST_splitUpBodyText(float height, const kToken& body, ktArray<kString>& lines)
{
    // The lines are measured in the font the prompt draws them with.
    kGuiText measure(promptFont());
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

float aPromptComponentText::bodyLineAdvance(float height)
{
    // The texts are drawn no taller than the layout's line (textScale).
    return LAYOUT_LINE / height;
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
    t->m_y = y + textDrop(SCREEN_HEIGHT);
    t->m_scale = textScale(SCREEN_HEIGHT);
    t->m_colour = kColour::WHITE;
    t->update();
    return t;
}

bool aPromptComponentText::buildPiece(std::int32_t index, const aGeometryUtility::Vertices& v,
                                      const aGeometryUtility::Triangles& t, const kColour& colour,
                                      float alpha)
{
    kABCRenderer* renderer = kRenderer::exists() ? kRenderer::get() : nullptr;
    if (!renderer)
        return false;
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    kABCGeometryData* data = renderer->createGeometryData(nullptr, 0, kTokenPath(), heap);
    if (!data)
        return false;
    aGeometryUtility::putGeometryData(v, t, *data, colour, alpha, true, nullptr, nullptr, nullptr, 0);
    m_panelData[index] = data;
    m_panel[index] = renderer->createGeometry(*data, heap);
    return true;
}

void aPromptComponentText::buildPanel(float width, float height, float aspect)
{
    using aGU = aGeometryUtility;
    using Corner = aGU::tCornerBevelFlag;
    const float xs = 448.0f / height;
    const float zs = (640.0f / width) * (aspect / 1.4285714f);
    const kColour black(0.0f, 0.0f, 0.0f, 1.0f);
    const kColour highlight = panelColour(36, 126, 198);
    // In the order they are built; building stops at the first piece whose
    // data cannot be had.
    for (std::int32_t step = 0; step < 8; ++step)
    {
        aGU::Vertices v;
        aGU::Triangles t;
        std::int32_t index = -1;
        kColour colour = black;
        float alpha = 1.0f;
        switch (step)
        {
        case 0:
            index = PANEL_TITLE_BAR;
            aGU::generateRectangleBevel(v, t, xs, zs, -0.48f, 0.48f, 0.18f, 0.13f, 0.005f,
                                        static_cast<Corner::tEnum>(Corner::LEFT_TOP | Corner::RIGHT_TOP),
                                        0.0f);
            colour = panelColour(3, 47, 76);
            break;
        case 1:
            index = PANEL_BODY;
            aGU::generateRectangleBevel(
                v, t, xs, zs, -0.48f, 0.48f, 0.13f, -0.17f, 0.005f,
                static_cast<Corner::tEnum>(Corner::LEFT_BOTTOM | Corner::RIGHT_BOTTOM), 0.0f);
            colour = panelColour(9, 105, 179);
            break;
        case 2:
            index = PANEL_BORDER;
            aGU::generateBorderBevel(v, t, xs, zs, -0.48f, 0.48f, 0.18f, -0.17f, 0.01f, 0.005f, 0.0f);
            colour = panelColour(162, 14, 4);
            break;
        case 3:
            index = PANEL_SHADOW;
            aGU::generateShadowBevel(v, t, xs, zs, -0.48f, 0.49f, 0.18f, -0.18f, 0.04f, 0.02f, 0.005f, 0.0f);
            alpha = 0.5f;
            break;
        case 4:
        case 5:
            if (m_buttonOne.isEmpty())
                continue;
            index = step == 4 ? PANEL_BUTTON_ONE_HIGHLIGHT : PANEL_BUTTON_ONE_SHADOW;
            if (step == 4)
            {
                aGU::generateRectangleBevel(v, t, xs, zs, -0.475f, -0.025f, -0.10f, -0.15f, 0.005f,
                                            Corner::ALL, 0.0f);
                colour = highlight;
            }
            else
                aGU::generateShadowBevel(v, t, xs, zs, -0.47f, -0.025f, -0.105f, -0.15f, 0.01f, 0.01f, 0.005f,
                                         0.0f);
            break;
        default:
            if (m_buttonTwo.isEmpty())
                continue;
            index = step == 6 ? PANEL_BUTTON_TWO_HIGHLIGHT : PANEL_BUTTON_TWO_SHADOW;
            if (step == 6)
            {
                aGU::generateRectangleBevel(v, t, xs, zs, 0.0f, 0.45f, -0.10f, -0.15f, 0.005f, Corner::ALL,
                                            0.0f);
                colour = highlight;
            }
            else
                aGU::generateShadowBevel(v, t, xs, zs, 0.005f, 0.45f, -0.105f, -0.15f, 0.01f, 0.01f, 0.005f,
                                         0.0f);
            break;
        }
        if (!buildPiece(index, v, t, colour, alpha))
            return;
        if (index == PANEL_BODY && m_panel[index])
            m_panel[index]->setWorldTransform(
                kTransform(kVectorF3(0.0f, 5.0f, 0.0f), 1.0f, kQuatF4(0, 0, 0, 1)));
    }
}

bool aPromptComponentText::isPieceDrawn(std::int32_t index) const
{
    switch (index)
    {
    case PANEL_BUTTON_ONE_HIGHLIGHT:
    case PANEL_BUTTON_ONE_SHADOW:
        return m_selected;
    case PANEL_BUTTON_TWO_HIGHLIGHT:
    case PANEL_BUTTON_TWO_SHADOW:
        return !m_selected;
    default:
        return true;
    }
}

void aPromptComponentText::onFocus()
{
    release();
    const float w = SCREEN_WIDTH;
    const float h = SCREEN_HEIGHT;
    m_titleText = makeText(m_title, 0.5f - 160.0f / w, 0.5f - 80.64f / h);
    ktArray<kString> lines;
    aPSPST_splitUpBodyText(h, m_body, lines);
    const float top = 0.5f + 448.0f * (0.38f - 0.01f - 0.5f) / h;
    const float advance = bodyLineAdvance(h);
    for (std::int32_t i = 0; i < lines.getCount(); ++i)
    {
        const float y = top + advance * static_cast<float>(i);
        // An empty line keeps its place but gets no text.
        if (kGuiText* line = makeText(kToken(lines[i]), 0.5f - 211.2f / w, y))
            m_bodyLines.add(line);
    }
    m_buttonOneText = makeText(m_buttonOne, 0.5f - 208.0f / w, 0.5f + 44.8f / h);
    m_buttonTwoText = makeText(m_buttonTwo, 0.5f + 6.4f / w, 0.5f + 44.8f / h);
    buildPanel(w, h, 1.3333333f);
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

aPromptInput aPromptComponentText::readInput() const
{
    aPromptInput input;
    input.port = m_controller;
    if (const aControllerSystem* controllers = aControllerSystem::get())
    {
        // Only the allowed pad is asked, so another pad's press cannot hide
        // its own behind a lower port.
        input.accept = triggered(*controllers, APSPST_INPUT_ACCEPT, m_controller, input.port);
        if (!input.accept)
        {
            input.left = triggered(*controllers, APSPST_INPUT_LEFT_PAD, m_controller, input.port) ||
                         triggered(*controllers, APSPST_INPUT_LEFT_STICK, m_controller, input.port);
            input.right =
                !input.left && (triggered(*controllers, APSPST_INPUT_RIGHT_PAD, m_controller, input.port) ||
                                triggered(*controllers, APSPST_INPUT_RIGHT_STICK, m_controller, input.port));
        }
    }
    return input;
}

void aPromptComponentText::tick(bool& ok, bool& cancel)
{
    respond(readInput(), ok, cancel);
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

void aPromptComponentText::render(unsigned long clearMode, bool ownTextsOnly)
{
    kGuiSystem* gui = kGuiSystem::get();
    kABCRenderer* renderer = kRenderer::exists() ? kRenderer::get() : nullptr;
    if (!gui || !renderer)
        return;
    // The panel's pass clears as the caller asks; the texts go over it.
    const kCameraParams camera(kVectorF3(0.0f, -20.0f, 0.0f), kVectorF3(0.0f, 1.0f, 0.0f),
                               kVectorF3(0.0f, 0.0f, 1.0f), 10.0f, 100.0f, 1.0f,
                               kCameraSystem::getDefaultAspectRatio(), kViewport::FULLSCREEN,
                               kCameraParams::PROJECTION_ORTHOGRAPHIC);
    renderer->startRender(camera, clearMode, 0);
    for (std::int32_t i = 0; i < PANEL_PIECES; ++i)
        if (m_panel[i] && isPieceDrawn(i))
            renderer->renderCustomGeometry(*m_panel[i], false);
    renderer->endRender();
    renderer->startRender(gui->getCamera(), TEXT_PASS_CLEAR, gui->getRenderFlags());
    if (ownTextsOnly)
    {
        for (kGuiText* text : {m_titleText, m_buttonOneText, m_buttonTwoText})
            if (text)
                text->render();
        for (kGuiText* line : m_bodyLines)
            if (line)
                line->render();
    }
    else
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
    kABCRenderer* renderer = kRenderer::exists() ? kRenderer::get() : nullptr;
    for (std::int32_t i = 0; i < PANEL_PIECES; ++i)
    {
        if (renderer && m_panel[i])
            renderer->destroyGeometry(m_panel[i]);
        if (renderer && m_panelData[i])
            renderer->destroyGeometryData(m_panelData[i]);
        m_panel[i] = nullptr;
        m_panelData[i] = nullptr;
    }
}
