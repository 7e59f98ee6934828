#pragma once
// aComponentLoadProgressBar: what the level load screen draws. A picture (the
// next of five in turn, one per load of the run), a framed bar that fills
// with the load progress and never shows less than 5 % of its length, and
// one line of text (entry 0 of the "LOAD.XML" language collection). The
// load state holds it, starts its loads in two of its stages, feeds it the
// progress every tick and renders it.
//
// The layout is a 640 x 480 screen with its origin at the centre, y up; a
// layout point (x, y) becomes the vertex (x / 640 * 4/3, depth, y / 480).
#include <cstdint>

#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "game/LanguageSystem/aLanguageSystem.h"

class kABCGeometry;
class kABCGeometryData;
class kAssetTexture;
class kGuiText;

class aComponentLoadProgressBar
{
public:
    struct tGeometryUsage
    {
        enum tEnum : std::int32_t
        {
            BAR = 0,
            FRAME = 1,
            BAR_SHADOW = 2,
            PICTURE = 3,
            COUNT = 4,
        };
    };

    aComponentLoadProgressBar() = default;
    ~aComponentLoadProgressBar();
    aComponentLoadProgressBar(const aComponentLoadProgressBar&) = delete;
    aComponentLoadProgressBar& operator=(const aComponentLoadProgressBar&) = delete;

    // Requests the text collection and the next picture; always true.
    bool startLoad(float seconds);
    // Whether the wait for the picture is over (also when it failed).
    bool load(float seconds);
    void update(float progress);
    void onFocus();
    void onDefocus() { release(); }
    void render();
    void release();
    // A pass of the GUI system's texts with its camera and render flags.
    static void renderGuiPass(unsigned long clearFlags);

    // The layout x of the bar's right edge for a progress from 0 to 1.
    static float barRightEdge(float progress) { return -92.0f + (0.05f + 0.95f * progress) * 184.0f; }
    // The picture the next startLoad of this run asks for.
    static kString nextPicturePath();

    float getShownProgress() const { return m_shownProgress; }
    kABCGeometry* getGeometry(tGeometryUsage::tEnum usage) const { return m_geometry[usage]; }
    kABCGeometryData* getGeometryData(tGeometryUsage::tEnum usage) const { return m_geometryData[usage]; }
    bool isPictureLoaded() const { return m_pictureLoaded; }
    const kAssetTexture* getPicture() const { return m_picture; }
    kGuiText* getText() const { return m_text; }

private:
    void createGeometry();
    void createGeometryBar(float width, float height);
    void createBackgroundImage();
    void createText();
    void renderGeometry();
    void releaseGeometry(std::int32_t usage);

    float m_shownProgress = 0.0f;
    kABCGeometryData* m_geometryData[tGeometryUsage::COUNT] = {};
    kABCGeometry* m_geometry[tGeometryUsage::COUNT] = {};
    aLanguageCollectionHandle m_collection = -1;
    bool m_pictureLoaded = false;
    kAssetTexture* m_picture = nullptr;
    kGuiText* m_text = nullptr;
};
