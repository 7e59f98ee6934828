#include "game/PlayStates/aPlayStates_ComponentLoadProgressBar.h"

#include <cstdio>

#include "engine/AssetSystem/kAssetSystem.h"
#include "engine/CameraSystem/kCameraSystem.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "game/HudSystem/aHudSystem_GeometryUtility.h"

namespace
{
using aGU = aGeometryUtility;

const char* const ACLPB_COLLECTION_NAME = "LOAD.XML";
const char* const ACLPB_PICTURE_FOLDER = "GAMEDATA\\VISUALS\\LOADING\\";
constexpr std::int32_t ACLPB_PICTURE_COUNT = 5;
constexpr float ACLPB_WIDTH = 640.0f;
constexpr float ACLPB_HEIGHT = 480.0f;
constexpr float ACLPB_ASPECT = 640.0f / 480.0f;
constexpr float ACLPB_TEXT_SCALE = 2.0f;
constexpr float ACLPB_TEXT_Y = 0.8f;
const kColour ACLPB_FRAME_COLOUR(0.0352941f, 0.4117647f, 0.7019608f, 1.0f);
const kColour ACLPB_BAR_COLOUR(0.1411765f, 0.4941177f, 0.7764706f, 1.0f);

// Which picture the last load showed; the run's first load shows the first.
std::int32_t g_pictureCounter = -1;

kString ACLPB_picturePath(std::int32_t counter)
{
    char name[16];
    std::snprintf(name, sizeof name, "TS_%02d.NIF", static_cast<int>(counter));
    return kString(ACLPB_PICTURE_FOLDER) + kString(name);
}

// Hands the shapes to new renderer geometry; nothing when the renderer makes
// none.
void ACLPB_build(const aGU::Vertices& v, const aGU::Triangles& t, const kColour& colour, float alpha,
                 bool depthWrites, kABCTextureData* texture, aGU::UVs* uvs, kABCGeometryData*& dataOut,
                 kABCGeometry*& geometryOut)
{
    kABCRenderer* renderer = kRenderer::get();
    if (!renderer)
        return;
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    kABCGeometryData* data = renderer->createGeometryData(nullptr, 0, kTokenPath(), heap);
    if (!data)
        return;
    aGU::putGeometryData(v, t, *data, colour, alpha, !depthWrites, texture, uvs, nullptr, 0);
    kABCGeometry* geometry = renderer->createGeometry(*data, heap);
    if (!geometry)
    {
        renderer->destroyGeometryData(data);
        return;
    }
    dataOut = data;
    geometryOut = geometry;
}
} // namespace

kString aComponentLoadProgressBar::nextPicturePath()
{
    return ACLPB_picturePath((g_pictureCounter + 1) % ACLPB_PICTURE_COUNT);
}

aComponentLoadProgressBar::~aComponentLoadProgressBar()
{
    release();
    if (m_collection != -1)
        if (aLanguageSystem* language = aLanguageSystem::get())
            language->unloadLanguageCollection(m_collection);
    m_collection = -1;
    if (m_picture)
        if (kAssetSystem* assets = kAssetSystem::get())
            assets->returnAsset(*m_picture, false);
    m_picture = nullptr;
}

bool aComponentLoadProgressBar::startLoad(float)
{
    if (aLanguageSystem* language = aLanguageSystem::get())
        m_collection = language->loadLanguageCollection(language->m_currentLanguage, kToken(ACLPB_COLLECTION_NAME));
    if (kAssetSystem* assets = kAssetSystem::get())
    {
        const kString path = nextPicturePath();
        g_pictureCounter = (g_pictureCounter + 1) % ACLPB_PICTURE_COUNT;
        m_picture = assets->loadTextureAsynchronous(kTokenPath(path.c_str()));
    }
    return true;
}

bool aComponentLoadProgressBar::load(float)
{
    if (!kAssetSystem::get() || !m_picture || m_picture->getLoadError() != kAssetBase::ERROR_NONE)
        return true;
    if (m_picture->getLoadState() == kAssetBase::LOADING)
        return false;
    if (m_picture->getLoadState() == kAssetBase::LOADED)
        m_pictureLoaded = true;
    return true;
}

void aComponentLoadProgressBar::update(float progress)
{
    createText();
    if (progress == m_shownProgress)
        return;
    m_shownProgress = progress;
    createGeometryBar(ACLPB_WIDTH, ACLPB_HEIGHT);
    createBackgroundImage();
}

void aComponentLoadProgressBar::onFocus()
{
    createGeometry();
    createText();
}

void aComponentLoadProgressBar::render()
{
    renderGeometry();
    renderGuiPass(2);
}

void aComponentLoadProgressBar::renderGuiPass(unsigned long clearFlags)
{
    kABCRenderer* renderer = kRenderer::get();
    kGuiSystem* gui = kGuiSystem::get();
    if (!renderer || !gui)
        return;
    renderer->startRender(gui->getCamera(), clearFlags, gui->getRenderFlags());
    gui->render();
    renderer->endRender();
}

void aComponentLoadProgressBar::release()
{
    for (std::int32_t usage = 0; usage < tGeometryUsage::COUNT; ++usage)
        releaseGeometry(usage);
    if (m_text)
        if (kGuiSystem* gui = kGuiSystem::get())
            gui->destroyText(m_text);
    m_text = nullptr;
}

void aComponentLoadProgressBar::releaseGeometry(std::int32_t usage)
{
    if (kABCRenderer* renderer = kRenderer::get())
    {
        if (m_geometry[usage])
            renderer->destroyGeometry(m_geometry[usage]);
        if (m_geometryData[usage])
            renderer->destroyGeometryData(m_geometryData[usage]);
    }
    m_geometry[usage] = nullptr;
    m_geometryData[usage] = nullptr;
}

void aComponentLoadProgressBar::createGeometry()
{
    release();
    createGeometryBar(ACLPB_WIDTH, ACLPB_HEIGHT);
    aGU::Vertices v;
    aGU::Triangles t;
    aGU::generateRectangleBevel(v, t, ACLPB_ASPECT, 1.0f, -100.0f / ACLPB_WIDTH, 100.0f / ACLPB_WIDTH,
                                -107.0f / ACLPB_HEIGHT, -131.0f / ACLPB_HEIGHT, 2.0f / ACLPB_HEIGHT,
                                aGU::tCornerBevelFlag::ALL, 5.0f);
    ACLPB_build(v, t, ACLPB_FRAME_COLOUR, 1.0f, true, nullptr, nullptr, m_geometryData[tGeometryUsage::FRAME],
                m_geometry[tGeometryUsage::FRAME]);
    if (m_geometry[tGeometryUsage::FRAME])
        m_geometry[tGeometryUsage::FRAME]->setWorldTransform(
            kTransform(kVectorF3(0.0f, 5.0f, 0.0f), 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f)));
}

void aComponentLoadProgressBar::createGeometryBar(float width, float height)
{
    releaseGeometry(tGeometryUsage::BAR);
    releaseGeometry(tGeometryUsage::BAR_SHADOW);
    const float right = barRightEdge(m_shownProgress);
    aGU::Vertices v;
    aGU::Triangles t;
    aGU::generateRectangle(v, t, ACLPB_ASPECT, 1.0f, -92.0f / width, right / width, -115.0f / height,
                           -125.0f / height, 0.0f, nullptr);
    ACLPB_build(v, t, ACLPB_BAR_COLOUR, 0.9f, true, nullptr, nullptr, m_geometryData[tGeometryUsage::BAR],
                m_geometry[tGeometryUsage::BAR]);
    aGU::Vertices sv;
    aGU::Triangles st;
    aGU::generateShadow(sv, st, ACLPB_ASPECT, 1.0f, -88.0f / width, right / width, -119.0f / height,
                        -125.0f / height, 4.0f / height, 4.0f / width, 0.0f);
    ACLPB_build(sv, st, kColour::BLACK, 0.5f, false, nullptr, nullptr, m_geometryData[tGeometryUsage::BAR_SHADOW],
                m_geometry[tGeometryUsage::BAR_SHADOW]);
}

void aComponentLoadProgressBar::createBackgroundImage()
{
    if (!m_pictureLoaded || !m_picture || m_geometryData[tGeometryUsage::PICTURE])
        return;
    aGU::Vertices v;
    aGU::Triangles t;
    aGU::UVs uvs;
    aGU::generateRectangle(v, t, ACLPB_ASPECT, 1.0f, -171.0f / ACLPB_WIDTH, 171.0f / ACLPB_WIDTH,
                           178.0f / ACLPB_HEIGHT, -78.0f / ACLPB_HEIGHT, 0.0f, &uvs);
    ACLPB_build(v, t, kColour::WHITE, 1.0f, true, m_picture->getData(), &uvs, m_geometryData[tGeometryUsage::PICTURE],
                m_geometry[tGeometryUsage::PICTURE]);
}

void aComponentLoadProgressBar::createText()
{
    kGuiSystem* gui = kGuiSystem::get();
    const aLanguageSystem* language = aLanguageSystem::get();
    if (m_text || !gui || !language || m_collection == -1)
        return;
    const kToken& entry = language->getLanguageText(m_collection, 0);
    if (entry.isEmpty())
        return;
    kGuiText* text = gui->createText();
    if (!text)
        return;
    text->m_visible = true;
    text->m_text = kString(entry.str());
    text->m_scale = ACLPB_TEXT_SCALE;
    text->m_colour = kColour::WHITE;
    text->m_x = 0.5f - 0.5f * text->calculateDisplayLength(text->m_text);
    text->m_y = ACLPB_TEXT_Y;
    text->update();
    m_text = text;
}

void aComponentLoadProgressBar::renderGeometry()
{
    kABCRenderer* renderer = kRenderer::get();
    if (!renderer)
        return;
    const kCameraParams camera(kVectorF3(0.0f, -20.0f, 0.0f), kVectorF3(0.0f, 1.0f, 0.0f),
                               kVectorF3(0.0f, 0.0f, 1.0f), 10.0f, 100.0f, 1.0f,
                               kCameraSystem::getDefaultAspectRatio(), kViewport::FULLSCREEN,
                               kCameraParams::PROJECTION_ORTHOGRAPHIC);
    renderer->startRender(camera, 4, 0);
    for (kABCGeometry* geometry : m_geometry)
        if (geometry)
            renderer->renderCustomGeometry(*geometry, false);
    renderer->endRender();
}
