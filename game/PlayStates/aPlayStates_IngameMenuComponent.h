#pragma once
// aIngameMenuComponent: the play state's pause menu (resume, level
// information, options for sound volumes, the two-player split and the
// camera inversion, and quit), drawn by the game itself: texts of the GUI
// system from the language collection "INGAME_MENU.XML" and renderer
// geometry for the panel, bars, check marks and arrow. Settings are edited
// on a copy, aIngameMenuComponentData, and written back only when a
// settings screen is confirmed; backing out gathers them again.
// Without the collection (or a language system) the menu has no texts;
// without its panel texture, no panel; without a renderer, no geometry.
#include <cstdint>

#include "engine/AssetSystem/kAssetSystem_Asset.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "game/LanguageSystem/aLanguageSystem.h"

class aPlayOptions;
class aPlayWorkingData;
class kABCGeometry;
class kABCGeometryData;
class kGuiText;

class aIngameMenuComponentData : public kPooledObject
{
public:
    aIngameMenuComponentData() = default;
    virtual ~aIngameMenuComponentData() = default;

    // Levels 0..10 from the volumes; the inversions of the player (none for
    // -1); the split when a two-player split is in use.
    void gatherData(aPlayWorkingData& workingData, aPlayOptions& options, std::int32_t player);
    void applySound(aPlayWorkingData& workingData);
    // Nothing for player -1; a value other than 0 or 1 leaves its flag.
    void applyInput(aPlayOptions& options, std::int32_t player);
    void applyMulti(aPlayWorkingData& workingData);

    std::int32_t m_musicLevel = -1;
    std::int32_t m_speechLevel = -1;
    std::int32_t m_effectsLevel = -1;
    std::int32_t m_invertX = -1;
    std::int32_t m_invertY = -1;
    // Never edited here.
    std::int32_t m_vibrate = -1;
    // 0 top and bottom, 1 side by side, -1 neither.
    std::int32_t m_split = -1;
};

// Adds to the three levels, each kept within 0..10.
void APSIMC_incrementSound(std::int32_t music, std::int32_t speech, std::int32_t effects,
                           aIngameMenuComponentData& data);

class aIngameMenuComponent
{
public:
    struct tState
    {
        enum tEnum : std::int32_t
        {
            MAIN = 0,
            INFORMATION = 1,
            OPTIONS = 2,
            SOUND = 3,
            SPLIT = 4,
            CONTROLS = 5,
            QUIT = 6,
            CLOSED = 7,
        };
    };
    struct tButtonSelect
    {
        enum tEnum : std::int32_t
        {
            ROW_0 = 0,
            ROW_1 = 1,
            ROW_2 = 2,
            ROW_3 = 3,
            NONE = 4,
        };
    };
    // Geometry slots, in drawing order.
    enum eSlot : std::int32_t
    {
        SLOT_ARROW = 0,
        SLOT_BAR_0 = 1,   // bar k at 1 + 2k, its shadow after it
        SLOT_CHECK_0 = 7, // check mark k at 7 + 2k, its box after it
        SLOT_PANEL = 13,
        SLOT_COUNT = 14,
    };
    static constexpr std::int32_t TEXT_COUNT = 6;

    aIngameMenuComponent();
    virtual ~aIngameMenuComponent();
    aIngameMenuComponent(const aIngameMenuComponent&) = delete;
    aIngameMenuComponent& operator=(const aIngameMenuComponent&) = delete;

    bool startLoad(float);
    void onActivate();
    // The flags are outputs that the caller clears first.
    void tick(float dt, aPlayWorkingData& workingData, aPlayOptions& options, bool& closed, bool& quit,
              bool& volumesChanged, bool& preferencesChanged, float playTime);
    void render();
    void onDefocus();
    void releaseAll();
    void releaseText();
    void releaseGeometry();

    // The player whose controller drives the menu; -1 for any.
    void setController(std::int32_t controller) { m_controller = controller; }
    void setNetworkMode(bool on) { m_networkMode = on; }

    std::int32_t getScreen() const { return m_screen; }
    std::int32_t getSelection() const { return m_selection; }
    const aIngameMenuComponentData& getData() const { return *m_data; }
    // Title, subtitle, rows 0 to 3; null when not shown.
    const kGuiText* getText(std::int32_t i) const { return m_texts[i]; }
    kABCGeometry* getGeometry(std::int32_t slot) const { return m_geometry[slot].first; }
    kABCGeometryData* getGeometryData(std::int32_t slot) const { return m_geometry[slot].second; }

private:
    using tGeometry = ktPair<kABCGeometry*, kABCGeometryData*>;

    void dealInput(aPlayWorkingData& workingData, aPlayOptions& options, bool& closed, bool& quit,
                   bool& volumesChanged, bool& preferencesChanged);
    void setState(std::int32_t screen, std::int32_t selection, aPlayWorkingData& workingData, aPlayOptions& options,
                  float playTime);
    void createText(std::int32_t screen, aPlayWorkingData& workingData, aPlayOptions& options, float playTime);
    void createGeometry(std::int32_t screen, std::int32_t selection);
    void updateArrowPosition(float dt);
    void renderGeometry();
    kGuiText* makeText(const kString& text, float x, float y, float size);
    const kToken& languageText(long id) const;

    std::int32_t m_screen = tState::CLOSED;
    std::int32_t m_selection = tButtonSelect::NONE;
    std::int32_t m_textScreen = tState::CLOSED;
    std::int32_t m_geometryScreen = tState::CLOSED;
    std::int32_t m_geometrySelection = tButtonSelect::NONE;
    // What the bars (0 to 2) and check marks (3 and 4) show; 5 is the
    // screen the marks were made for.
    std::int32_t m_shown[6] = {-1, -1, -1, -1, -1, -1};
    kGuiText* m_texts[TEXT_COUNT] = {};
    tGeometry m_geometry[SLOT_COUNT];
    aLanguageCollectionHandle m_collection = -1;
    std::int32_t m_controller = 0;
    kAssetTexture* m_background = nullptr;
    float m_arrowPhase = 0.0f;
    bool m_networkMode = false;
    aIngameMenuComponentData* m_data = nullptr;
};
