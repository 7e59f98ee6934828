/*
 * Shows one picture for a set time between two fades. The first focus reads the picture file and
 * builds a texture and a screen texture from it, and render draws that until the state ends. Time
 * is counted in tick, which inserts the fade-out near the end or on a skip and pops the state once
 * the duration has passed. The timing does not depend on the picture, so a splash without one runs
 * just as long.
 */
#include "game/GameStates/aGameStates_SplashState.h"

#include <cstdio>

#include "engine/FileSystem/kFileSystem.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "framework/BrevindoCommon/kBrevindoCommon_XMLUtil.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/GameStates/aGameStates_FadeState.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "scenegraph/main/NiMain_PixelData.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "platform/Log/plLog_Channel.h"

TESSAN_DEFINE_TYPEINFO(aSplashState, aXmlGameState)
TESSAN_DEFINE_FACTORY(aSplashState, aXmlGameState)

namespace
{
// The pixels of the screen pictures are laid out on.
constexpr float SCREEN_WIDTH = 800.0f;
constexpr float SCREEN_HEIGHT = 600.0f;
} // namespace

const kToken aSplashState::SKIP_BUTTON("MENUSKIP");

bool aSplashState::initialise(const kXmlElement& element)
{
    if (!aXmlGameState::initialise(element))
        return false;
    kXMLUtil::parseXMLFloat(element, "duration", m_duration, 0.0f);
    const char* file = element.Attribute("file");
    if (!file)
        return false;
    // Only the path is kept here; the file is read at the first focus.
    m_file = kTokenPath(file);
    return true;
}

aSplashState::~aSplashState()
{
    if (kABCRenderer* renderer = kRenderer::get())
    {
        // The screen texture was created from the texture data, so it is destroyed before it.
        if (m_picture)
            renderer->destroyScreenTexture(m_picture);
        if (m_texture)
            renderer->destroyTextureData(m_texture);
    }
}

void aSplashState::loadPicture()
{
    kABCRenderer* renderer = kRenderer::get();
    kFileSystem* files = kFileSystem::get();
    // A texture from an earlier focus is kept. After a failed read m_texture is still null, so the
    // next focus tries again.
    if (m_texture || !renderer || !files)
        return;
    kTokenPath path = m_file;
    path.setExtension("NIF");
    ktArray<char> bytes;
    std::uint32_t width = 0, height = 0;
    if (files->readWholeFile(path, bytes) && bytes.getCount() > 0)
    {
        // The stream is parsed only to learn the picture's size; the texture is made from the raw
        // bytes further down. The size is copied out because the pixel object belongs to the
        // stream, which ends with this block.
        NiStream stream;
        if (stream.Load(bytes.begin(), static_cast<int>(bytes.getCount())) && stream.GetTopLevelObjectCount() == 1)
            if (const NiPixelData* pixels = NiDynamicCast<NiPixelData>(stream.GetTopLevelObjectAt(0)))
                width = pixels->GetWidth(), height = pixels->GetHeight();
    }
    if (width == 0 || height == 0)
    {
        pl::logLine(pl::LogLevel::Error, "GameStates", "%s: splash picture cannot be read\n",
                    path.asString().c_str());
        return;
    }
    kABCHeap& heap = getHeap();
    m_texture = renderer->createTextureData(bytes.begin(), static_cast<unsigned long>(bytes.getCount()), path, heap);
    if (!m_texture)
        return;
    m_picture = renderer->createScreenTexture(*m_texture, heap);
    if (!m_picture)
        return;
    // At its own size on the 800 x 600 screen, centred.
    const float w = static_cast<float>(width) / SCREEN_WIDTH, h = static_cast<float>(height) / SCREEN_HEIGHT;
    ktArray<kScreenRect> rectangle;
    // Position and size are fractions of the screen. A 400 x 300 picture gives w = 0.5 and h =
    // 0.5, so its left and top edges lie at 0.5 - 0.25 = 0.25.
    rectangle.add(kScreenRect(0.5f - 0.5f * w, 0.5f - 0.5f * h, w, h, 0.0f, 0.0f, 1.0f, 1.0f, kColour::WHITE));
    m_picture->setRectangles(rectangle);
}

void aSplashState::render(const aGameEngine&)
{
    kABCRenderer* renderer = kRenderer::get();
    const kGuiSystem* gui = kGuiSystem::get();
    if (!renderer || !gui || !m_picture)
        return;
    renderer->startRender(gui->getCamera(), gui->getRenderClearFlags(), gui->getRenderFlags());
    renderer->renderScreenTexture(*m_picture);
    renderer->endRender();
}

void aSplashState::insertFade(aGameEngine& engine, bool fadeIn)
{
    aFadeState* fade = new (getHeap()) aFadeState();
    if (!fade)
        return;
    fade->initialise(kToken("Fade"), fadeIn, true, FADE_TIME);
    engine.pushStateAbove(fade, *this);
}

void aSplashState::onFocus(aGameEngine& engine)
{
    loadPicture();
    insertFade(engine, true);
}

void aSplashState::tick(float seconds, aGameEngine& engine)
{
    m_elapsed += seconds;
    const aControllerSystem* controllers = aControllerSystem::get();
    const bool skip = m_skipRequested || (controllers && controllers->isInputTriggered(SKIP_BUTTON));
    // Cleared on every tick, so a request made during the fade-out is dropped.
    m_skipRequested = false;
    if (m_elapsed > m_duration)
    {
        engine.popState(*this);
    }
    else if (!m_fadingOut && (m_elapsed > m_duration - FADE_TIME || skip))
    {
        insertFade(engine, false);
        m_fadingOut = true;
        // Moves the clock to the start of the fade, so that the pop comes one fade length later
        // however the fade began. With a duration of 3 s, a skip at 1 s sets the clock to 2.5, and
        // the state ends once it passes 3.
        m_elapsed = m_duration - FADE_TIME;
    }
}
