/*
 * Runs the pause menu: it reads the controllers, moves between screens, edits a working copy of
 * the settings and draws the result. Each tick handles input first, then brings texts and geometry
 * into line with the screen and selection, then moves the arrow. Edits live in m_data: gatherData
 * fills it from the game, and the apply methods write it back when the player leaves a settings
 * screen by its last row. Texts and shapes are cached by screen, selection and shown values, so a
 * tick without changes rebuilds nothing. render draws the shapes first and the texts over them.
 */
#include "game/PlayStates/aPlayStates_IngameMenuComponent.h"

#include <algorithm>
#include <cmath>

#include "engine/AssetSystem/kAssetSystem.h"
#include "engine/CameraSystem/kCameraSystem.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "engine/InputSystem/kInputSystem.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/ControllerSystem/aControllerSystem_LocalController.h"
#include "game/HudSystem/aHudSystem_GeometryUtility.h"
#include "game/PlayStates/aPlayStates_LevelOptions.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "game/PlayStates/aPlayStates_ViewportUtility.h"

namespace
{
const kToken APSIMC_INPUT_ACCEPT("MENU_SELECT");
const kToken APSIMC_INPUT_BACK("MENU_DESELECT");
const kToken APSIMC_INPUT_UP_PAD("MENU_UP_DPAD");
const kToken APSIMC_INPUT_UP_STICK("MENU_UP_STICK");
const kToken APSIMC_INPUT_DOWN_PAD("MENU_DOWN_DPAD");
const kToken APSIMC_INPUT_DOWN_STICK("MENU_DOWN_STICK");
const kToken APSIMC_INPUT_LEFT_PAD("MENU_LEFT_DPAD");
const kToken APSIMC_INPUT_LEFT_STICK("MENU_LEFT_STICK");
const kToken APSIMC_INPUT_RIGHT_PAD("MENU_RIGHT_DPAD");
const kToken APSIMC_INPUT_RIGHT_STICK("MENU_RIGHT_STICK");
const kToken APSIMC_COLLECTION_NAME("INGAME_MENU.XML");
const char* const APSIMC_FILE_PATH = "GAMEDATA\\VISUALS\\INGAME_MENU\\BACKGROUND.NIF";
const kColour APSIMC_BACKGROUND_COLOUR(1.0f, 1.0f, 1.0f, 1.0f);
const kColour APSIMC_TOGGLE_COLOUR(0.0f, 52.0f / 255.0f, 104.0f / 255.0f, 1.0f);
const kColour APSIMC_TOGGLE_SELECT_COLOUR(1.0f, 1.0f, 1.0f, 1.0f);
const kColour APSIMC_ARROW_COLOUR(1.0f, 1.0f, 1.0f, 1.0f);
const kColour APSIMC_BAR_COLOUR(36.0f / 255.0f, 126.0f / 255.0f, 198.0f / 255.0f, 1.0f);
const kColour APSIMC_SHADOW_COLOUR(0.0f, 0.0f, 0.0f, 1.0f);

// The menu is laid out for a 640 x 480 frame of 4:3.
constexpr float APSIMC_WIDTH = 640.0f;
constexpr float APSIMC_HEIGHT = 480.0f;
constexpr float APSIMC_ASPECT = 4.0f / 3.0f;
// What a text leaves free before the edge of its area, in screen widths.
constexpr float APSIMC_TEXT_MARGIN = 0.02f;
// Everything but the panel is drawn at 448 of the 480 lines.
constexpr float APSIMC_SCALE = 448.0f / 480.0f;
// The texts' sizes are the layout's times this. The layout was made for a
// smaller font than our GUI font, whose every character fills a cell of 12
// by 16 of the GUI's 800 x 600 units at scale 1: at the layout's own sizes
// the title "Paused" stood on the first row and the title "Level
// information" ran off the right edge. Three quarters keeps every title and
// row inside the frame and apart, at the layout's places.
constexpr float APSIMC_TEXT_SIZE = 0.75f;
// Distance between two rows as a share of the frame's height: 0.1125 of 480 lines is 54 lines.
// Texts, bars and check marks all use it, so they move together.
constexpr float APSIMC_ROW_STEP = 0.1125f;
// Depths along the menu camera's view: nearer first.
constexpr float APSIMC_DEPTH_PIECE = 0.0f;
constexpr float APSIMC_DEPTH_SHADOW = 0.01f;
constexpr float APSIMC_DEPTH_PANEL = 0.02f;

// The text ids of each screen: title, subtitle, rows 0 to 3 (-1 none).
// The information screen's first three rows are made from the play data.
constexpr long APSIMC_TEXT_IDS[7][6] = {
    {50, -1, 5, 6, 7, 8},   {51, -1, -1, -1, -1, 0}, {52, -1, 15, 17, 16, 0}, {53, -1, 20, 22, 21, 0},
    {54, -1, 31, -1, -1, 0}, {55, -1, 26, 27, -1, 0}, {56, 58, 40, 41, -1, -1},
};
// Takes the place of the main screen's title when m_networkMode is set.
constexpr long APSIMC_NETWORK_TITLE = 57;
// Label put before the play time on the information screen.
constexpr long APSIMC_TIME_TEXT = 10;
constexpr long APSIMC_COINS_TEXT = 11;
// The two-player screen's row 0 when no two-player split is in use: what
// the switch would need.
constexpr long APSIMC_SPLIT_UNUSED_TEXT = 32;

// Whether the two-player screen's switch has a split to switch (0 or 1).
bool APSIMC_splitInUse(std::int32_t split)
{
    return split == 0 || split == 1;
}

// Keeps a volume level within 0 to 10, the range that applySound turns into 0.0 to 1.0.
std::int32_t APSIMC_clampLevel(std::int32_t level)
{
    return level < 0 ? 0 : (level > 10 ? 10 : level);
}

// A switch of a 0/1 value; other values stay.
std::int32_t APSIMC_toggle(std::int32_t value)
{
    return value == 0 ? 1 : (value == 1 ? 0 : value);
}

// Turns a stored 0 or 1 into a flag. Other values mean "not known" and give back the current flag,
// so applying them changes nothing.
bool APSIMC_flag(std::int32_t value, bool current)
{
    return value == 0 ? false : (value == 1 ? true : current);
}

// Rounds a volume to the nearest of the ten steps: 0.74 gives 7.9, cut to 7, and 0.76 gives 8.1,
// cut to 8. The half also absorbs float error, so a level written by applySound reads back as the
// same level.
std::int32_t APSIMC_level(float volume)
{
    return static_cast<std::int32_t>(10.0f * volume + 0.5f);
}
} // namespace

// Moves the three levels by the given steps and stops each at 0 and 10. Only the working copy
// changes; the game's volumes stay as they are until applySound.
void APSIMC_incrementSound(std::int32_t music, std::int32_t speech, std::int32_t effects,
                           aIngameMenuComponentData& data)
{
    data.m_musicLevel = APSIMC_clampLevel(data.m_musicLevel + music);
    data.m_speechLevel = APSIMC_clampLevel(data.m_speechLevel + speech);
    data.m_effectsLevel = APSIMC_clampLevel(data.m_effectsLevel + effects);
}

// Fills the working copy from the game, overwriting edits that were not applied. With player -1
// there are no preferences to read, so the invert and vibrate values stay as they were.
void aIngameMenuComponentData::gatherData(aPlayWorkingData& workingData, aPlayOptions& options, std::int32_t player)
{
    if (player != -1)
    {
        const aPlayerData::tPlayerPreferences& preferences =
            options.getLevelOptions().m_players.getPlayerPreferences(player);
        m_invertX = preferences.invertX ? 1 : 0;
        m_invertY = preferences.invertY ? 1 : 0;
        // Vibrate is deliberately not read. With -1 the toggle leaves it alone and applyInput
        // keeps the player's stored preference.
        m_vibrate = -1;
    }
    // 0 stands for two stacked views and 1 for two side by side. With other layouts m_split is not
    // touched.
    if (aViewportUtility::isDoubleHorizontalViewport(workingData.m_viewports))
        m_split = 0;
    else if (aViewportUtility::isDoubleVerticalViewport(workingData.m_viewports))
        m_split = 1;
    const aGameWorkingData& game = workingData.getLevelData()->getGameData();
    m_musicLevel = APSIMC_level(game.m_musicVolume);
    m_speechLevel = APSIMC_level(game.m_speechVolume);
    m_effectsLevel = APSIMC_level(game.m_soundEffectsVolume);
}

// Writes the levels back as tenths, so level 7 becomes a volume of 0.7.
void aIngameMenuComponentData::applySound(aPlayWorkingData& workingData)
{
    aGameWorkingData& game = workingData.getLevelData()->getGameData();
    game.m_musicVolume = 0.1f * static_cast<float>(m_musicLevel);
    game.m_soundEffectsVolume = 0.1f * static_cast<float>(m_effectsLevel);
    game.m_speechVolume = 0.1f * static_cast<float>(m_speechLevel);
}

void aIngameMenuComponentData::applyInput(aPlayOptions& options, std::int32_t player)
{
    // Without a particular player there is nobody whose preferences could be written.
    if (player == -1)
        return;
    aPlayerData& players = options.getLevelOptions().m_players;
    // Works on a copy of the whole set, so preferences the menu does not edit are handed back
    // unchanged.
    aPlayerData::tPlayerPreferences preferences = players.getPlayerPreferences(player);
    preferences.invertX = APSIMC_flag(m_invertX, preferences.invertX);
    preferences.invertY = APSIMC_flag(m_invertY, preferences.invertY);
    preferences.vibrate = APSIMC_flag(m_vibrate, preferences.vibrate);
    players.setPlayerPreferences(player, preferences);
}

// Switches the viewports and records the choice in m_verticalSplit, so the two agree. With a split
// value other than 0 or 1, neither is touched.
void aIngameMenuComponentData::applyMulti(aPlayWorkingData& workingData)
{
    if (m_split == 0)
    {
        aViewportUtility::makeDoubleHorizontalViewport(workingData.m_viewports);
        workingData.getLevelData()->getGameData().m_verticalSplit = false;
    }
    else if (m_split == 1)
    {
        aViewportUtility::makeDoubleVerticalViewport(workingData.m_viewports);
        workingData.getLevelData()->getGameData().m_verticalSplit = true;
    }
}

aIngameMenuComponent::aIngameMenuComponent()
{
    m_data = new (*kMemorySystem::get().getDefaultHeap()) aIngameMenuComponentData();
}

// Texts and geometry go first, because the panel's geometry was built with the background's
// texture data. Only then is the texture asset returned.
aIngameMenuComponent::~aIngameMenuComponent()
{
    releaseAll();
    if (m_collection != -1)
        if (aLanguageSystem* language = aLanguageSystem::get())
            language->unloadLanguageCollection(m_collection);
    m_collection = -1;
    if (m_background)
        if (kAssetSystem* assets = kAssetSystem::get())
            assets->returnAsset(*m_background, false);
    m_background = nullptr;
    delete m_data;
}

// Asks for the menu's texts and its background. The texture loads asynchronously and is not waited
// for: the result is true at once, and createGeometry checks the load state before it builds the
// panel.
bool aIngameMenuComponent::startLoad(float)
{
    if (aLanguageSystem* language = aLanguageSystem::get())
        m_collection = language->loadLanguageCollection(language->m_currentLanguage, APSIMC_COLLECTION_NAME);
    if (kAssetSystem* assets = kAssetSystem::get())
        m_background = assets->loadTextureAsynchronous(kTokenPath(APSIMC_FILE_PATH));
    return true;
}

// Starts on the first row of the main screen. Nothing is built here; the next tick makes the texts
// and shapes. The settings are not read either, since entering the options screen does that.
void aIngameMenuComponent::onActivate()
{
    m_screen = tState::MAIN;
    m_selection = tButtonSelect::ROW_0;
    m_arrowPhase = 0.0f;
    if (kInputSystem* input = kInputSystem::get())
        input->stopRumbleOnAllControllers();
}

// Input comes first so that a change of screen or row shows in the same tick, and the arrow comes
// last because it follows the new selection. The four flags are only ever set to true here, so the
// caller must clear them beforehand.
void aIngameMenuComponent::tick(float dt, aPlayWorkingData& workingData, aPlayOptions& options, bool& closed,
                                bool& quit, bool& volumesChanged, bool& preferencesChanged, float playTime)
{
    dealInput(workingData, options, closed, quit, volumesChanged, preferencesChanged);
    setState(m_screen, m_selection, workingData, options, playTime);
    updateArrowPosition(dt);
}

// Turns this tick's input into one action. Accept wins over back, back over up and down, and those
// over left and right. The switches mostly just note what has to be read or applied, and that work
// is done at the end, after the screen has changed.
void aIngameMenuComponent::dealInput(aPlayWorkingData& workingData, aPlayOptions& options, bool& closed,
                                     bool& quit, bool& volumesChanged, bool& preferencesChanged)
{
    const aControllerSystem* controllers = aControllerSystem::get();
    const aiController* controller = nullptr;
    // With m_controller at -1 the menu listens to all controllers through the controller system;
    // otherwise only to that one.
    if (m_controller != -1)
    {
        controller = controllers ? controllers->getActiveController(m_controller) : nullptr;
        // The menu's own controller is no longer active, so nobody could close the menu by hand.
        // It asks to be closed and ignores other input.
        if (!controller)
        {
            closed = true;
            return;
        }
    }
    // Tells whether either of two actions was triggered; the second may be null. The port is
    // needed only for the call and its result is not used.
    auto pressed = [&](const kToken& a, const kToken* b) {
        for (const kToken* action : {&a, b})
        {
            if (!action)
                continue;
            std::int32_t port = 0;
            if (controller ? controller->isInputTriggered(*action)
                           : (controllers && controllers->isInputTriggered(*action, port)))
                return true;
        }
        return false;
    };
    const bool accept = pressed(APSIMC_INPUT_ACCEPT, nullptr);
    const bool back = pressed(APSIMC_INPUT_BACK, nullptr);
    const bool up = pressed(APSIMC_INPUT_UP_PAD, &APSIMC_INPUT_UP_STICK);
    const bool down = pressed(APSIMC_INPUT_DOWN_PAD, &APSIMC_INPUT_DOWN_STICK);
    const bool left = pressed(APSIMC_INPUT_LEFT_PAD, &APSIMC_INPUT_LEFT_STICK);
    const bool right = pressed(APSIMC_INPUT_RIGHT_PAD, &APSIMC_INPUT_RIGHT_STICK);

    bool gather = false, applySound = false, applyInput = false, applySplit = false, changed = false;
    auto go = [&](std::int32_t screen, std::int32_t row) {
        m_screen = screen;
        m_selection = row;
    };
    // The row as it was before this input; go overwrites m_selection while the cases still compare
    // against the old one.
    const std::int32_t row = m_selection;
    if (accept)
    {
        switch (m_screen)
        {
        case tState::MAIN:
            if (row == 0)
            {
                // closed tells the caller, while the CLOSED screen makes setState drop the texts
                // and shapes in this same tick.
                closed = true;
                go(tState::CLOSED, row);
            }
            else if (row == 1)
            {
                // The settings are read on the way in, so the screens below start from the game's
                // present values.
                go(tState::OPTIONS, 0);
                gather = true;
            }
            else if (row == 2)
                go(tState::INFORMATION, 3);
            else if (row == 3)
                go(tState::QUIT, 0);
            break;
        // The information screen is entered on row 3 and has no up or down case, so accepting
        // there ends in the row 3 branch and returns to the main screen.
        case tState::INFORMATION:
        case tState::OPTIONS:
            if (row == 0)
                go(tState::SOUND, 0);
            else if (row == 1)
                go(tState::SPLIT, 0);
            else if (row == 2)
                go(tState::CONTROLS, 0);
            else if (row == 3)
                go(tState::MAIN, 0);
            break;
        // Only the last row reacts to accept. It applies the volumes, whereas leaving with back
        // discards them.
        case tState::SOUND:
            if (row == 3)
            {
                go(tState::OPTIONS, 0);
                applySound = true;
            }
            break;
        case tState::SPLIT:
            if (row == 0)
            {
                // Only the working copy flips here. The viewports change when row 3 is accepted.
                m_data->m_split = APSIMC_toggle(m_data->m_split);
                changed = true;
            }
            else if (row == 3)
            {
                go(tState::OPTIONS, 0);
                applySplit = true;
            }
            break;
        case tState::CONTROLS:
            if (row == 0)
                m_data->m_invertX = APSIMC_toggle(m_data->m_invertX);
            else if (row == 1)
                m_data->m_invertY = APSIMC_toggle(m_data->m_invertY);
            else if (row == 2)
                m_data->m_vibrate = APSIMC_toggle(m_data->m_vibrate);
            // Rows 0 to 2 alter a value that is drawn, without altering the screen or the row, so
            // the shapes have to be told to rebuild.
            changed = row >= 0 && row <= 2;
            if (row == 3)
            {
                go(tState::OPTIONS, 0);
                applyInput = true;
            }
            break;
        case tState::QUIT:
            if (row == 0)
            {
                quit = true;
                go(tState::CLOSED, row);
            }
            else if (row == 1)
                go(tState::MAIN, 0);
            break;
        default:
            break;
        }
    }
    else if (back)
    {
        switch (m_screen)
        {
        case tState::MAIN:
            closed = true;
            go(tState::CLOSED, row);
            break;
        case tState::INFORMATION:
        // Nothing is being edited on these screens, so going back needs neither reading nor
        // applying.
        case tState::OPTIONS:
        case tState::QUIT:
            go(tState::MAIN, 0);
            break;
        case tState::SOUND:
        case tState::SPLIT:
        case tState::CONTROLS:
            go(tState::OPTIONS, 0);
            gather = true; // the edits are dropped
            break;
        default:
            break;
        }
    }
    else if (up || down)
    {
        switch (m_screen)
        {
        case tState::MAIN:
        case tState::OPTIONS:
        case tState::SOUND:
            // Adding 3 is one step up modulo 4 without going negative: from row 0, up gives 3, and
            // from row 3, down gives 0.
            m_selection = (row + (down ? 1 : 3)) % 4;
            break;
        case tState::SPLIT:
            // Only rows 0 and 3 take part on this screen, so up and down both swap between them.
            m_selection = row == 0 ? 3 : 0;
            break;
        case tState::CONTROLS:
        {
            // The vibrate row (2) is never reached.
            static const std::int32_t nextDown[4] = {1, 3, 3, 0};
            // Indexed by the current row. Going up from row 0 leads to 3, then 1, then 0 again.
            static const std::int32_t nextUp[4] = {3, 0, 1, 1};
            if (row >= 0 && row < 4)
                m_selection = down ? nextDown[row] : nextUp[row];
            break;
        }
        case tState::QUIT:
            m_selection = row == 0 ? 1 : 0;
            break;
        default:
            break;
        }
    }
    else if ((left || right) && m_screen == tState::SOUND && row >= 0 && row <= 2)
    {
        const std::int32_t step = right ? 1 : -1;
        // Rows 0, 1 and 2 are music, speech and effects. Only the selected row gets a step other
        // than zero.
        APSIMC_incrementSound(row == 0 ? step : 0, row == 1 ? step : 0, row == 2 ? step : 0, *m_data);
        changed = true;
    }
    // createGeometry returns early when screen and selection match the last build, and an edit
    // changes neither. Forgetting the built selection makes it run again, and there the shown
    // values decide which pieces are really remade.
    if (changed)
        m_geometrySelection = tButtonSelect::NONE;
    if (gather)
        m_data->gatherData(workingData, options, m_controller);
    // The flag goes up whenever the sound screen is left by its last row, even if no bar was
    // moved.
    if (applySound)
    {
        volumesChanged = true;
        m_data->applySound(workingData);
    }
    if (applyInput)
    {
        preferencesChanged = true;
        m_data->applyInput(options, m_controller);
    }
    if (applySplit)
        m_data->applyMulti(workingData);
}

// Brings the picture into line with a screen and row. It is cheap to call every tick, since both
// create methods return early when nothing changed.
void aIngameMenuComponent::setState(std::int32_t screen, std::int32_t selection, aPlayWorkingData& workingData,
                                    aPlayOptions& options, float playTime)
{
    m_screen = screen;
    m_selection = selection;
    createText(screen, workingData, options, playTime);
    createGeometry(screen, selection);
    // Rows sit after the title and subtitle, at m_texts[2] to m_texts[5]. New texts start white,
    // so this loop also gives the unselected rows their colour in the tick they are made.
    for (std::int32_t row = 0; row < 4; ++row)
    {
        kGuiText* text = m_texts[2 + row];
        if (!text)
            continue;
        const kColour& colour = row == selection ? kColour::WHITE : APSIMC_TOGGLE_COLOUR;
        // update is called only when the colour really changes, not on every tick.
        if (text->m_colour != colour)
        {
            text->m_colour = colour;
            text->update();
        }
    }
}

// Gives the empty token for a negative id, which the id table uses for "no text", and when there
// is no language system. makeText then makes nothing for it.
const kToken& aIngameMenuComponent::languageText(long id) const
{
    const aLanguageSystem* language = aLanguageSystem::get();
    return language && id >= 0 ? language->getLanguageText(m_collection, id) : kToken::EMPTY;
}

// Makes one visible white text at a place in the menu's layout. The result is null for an empty
// string or when the GUI can't supply a text, so entries of m_texts must be tested before use.
// releaseText later hands the text back to the GUI.
kGuiText* aIngameMenuComponent::makeText(const kString& text, float x, float y, float size)
{
    kGuiSystem* gui = kGuiSystem::get();
    if (!gui || text.isEmpty())
        return nullptr;
    kGuiText* made = gui->createText();
    if (!made)
        return nullptr;
    const float usable = std::min(APSIMC_WIDTH, APSIMC_ASPECT * APSIMC_HEIGHT);
    made->m_text = text;
    // Squeezes positions about the screen's centre. The usable width equals the full 640 here, so
    // x stays as given, while y is pulled inwards: 0.31 becomes about 0.323.
    made->m_x = 0.5f + (x - 0.5f) * APSIMC_WIDTH / usable;
    made->m_y = 0.5f + (y - 0.5f) * APSIMC_SCALE;
    // A heading of size 4 ends at 2.8 and a row of size 3 at 2.1.
    made->m_scale = APSIMC_SCALE * APSIMC_TEXT_SIZE * size;
    made->m_colour = kColour::WHITE;
    made->m_visible = true;
    made->update();
    return made;
}

// Remakes the texts only when the screen changes. The play time and the coins on the information
// screen are therefore those of the moment it was entered and do not run on.
void aIngameMenuComponent::createText(std::int32_t screen, aPlayWorkingData& workingData, aPlayOptions& options,
                                      float playTime)
{
    if (screen == m_textScreen)
        return;
    // releaseText sets m_textScreen to CLOSED, so the new screen must be stored after it. The
    // other way round, the texts would be remade on every tick.
    releaseText();
    m_textScreen = screen;
    // Keeps the id table's index in range. A closed menu stops here, with its old texts already
    // released.
    if (screen < tState::MAIN || screen >= tState::CLOSED)
        return;
    kString strings[TEXT_COUNT];
    for (std::int32_t i = 0; i < TEXT_COUNT; ++i)
    {
        long id = APSIMC_TEXT_IDS[screen][i];
        if (i == 0 && screen == tState::MAIN && m_networkMode)
            id = APSIMC_NETWORK_TITLE;
        strings[i] = languageText(id).str();
    }
    // Deviation: with no two-player split in use (one view, or three or
    // four) the switch leaves the value as it is, so its row, "Side by
    // side" beside an empty box, would do nothing when chosen. The row says
    // instead what the switch needs, and no box is drawn for it.
    if (screen == tState::SPLIT && !APSIMC_splitInUse(m_data->m_split))
        strings[2] = languageText(APSIMC_SPLIT_UNUSED_TEXT).str();
    if (screen == tState::INFORMATION)
    {
        // A level name id of 0 or less means none is set, and the row keeps the table's text.
        const std::int32_t levelNameId = options.getLevelOptions().m_levelNameId;
        if (levelNameId > 0)
            strings[2] = languageText(levelNameId).str();
        // Without their labels (no collection) the numbers are not shown
        // either, so a menu without its texts shows none.
        const kToken& timeLabel = languageText(APSIMC_TIME_TEXT);
        const kToken& coinsLabel = languageText(APSIMC_COINS_TEXT);
        // Fractions of a second are cut off: 125.7 gives 125, shown as 2:05.
        const std::int32_t seconds = static_cast<std::int32_t>(playTime);
        if (!timeLabel.isEmpty())
            strings[3].printf("%s %d:%.2d", timeLabel.str(), seconds / 60, seconds % 60);
        // A bank balance belongs to one player, so the row stays out when the menu has no
        // particular controller.
        if (m_controller != -1 && !coinsLabel.isEmpty())
            strings[4].printf("%s %d", coinsLabel.str(), workingData.getLevelData()->getBankBalance(m_controller));
    }
    // The quit screen's headings are drawn at 2.4 instead of 4.
    const float heading = screen == tState::QUIT ? 4.0f * 0.6f : 4.0f;
    m_texts[0] = makeText(strings[0], 0.125f, 0.31f, heading);
    m_texts[1] = makeText(strings[1], 0.125f, 0.1975f, heading);
    // Row 0 stands at 0.42 and row 3 at 0.7575, before makeText pulls them towards the centre.
    for (std::int32_t row = 0; row < 4; ++row)
        m_texts[2 + row] = makeText(strings[2 + row], 0.2f, 0.42f + APSIMC_ROW_STEP * static_cast<float>(row), 3.0f);
    // Deviation: the texts start in the screen's left half, and where a line
    // splits the screen down the middle (two views side by side, or four) a
    // text that ran on into the right-hand view would cross it. There the
    // headings, and the rows alike, are made smaller until the widest of
    // them ends before the line; over one view, or two stacked, they keep
    // their size.
    const aViewportData& views = workingData.m_viewports;
    if (!aViewportUtility::isDoubleVerticalViewport(views) && !aViewportUtility::isQuadViewport(views))
        return;
    // The limit is 0.48, just short of the dividing line at 0.5.
    const float right = 0.5f - APSIMC_TEXT_MARGIN;
    // Finds the smallest factor that any text of the group needs, then gives it to the whole group
    // so its sizes stay equal. A text starting at 0.125 with a width of 0.5 would end at 0.625; it
    // needs 0.355 / 0.5, so the group shrinks to 0.71.
    const auto fit = [&](std::int32_t first, std::int32_t end)
    {
        float shrink = 1.0f;
        for (std::int32_t i = first; i < end; ++i)
            if (const kGuiText* text = m_texts[i])
            {
                const float width = text->calculateDisplayLength(text->m_text);
                if (width > 0.0f && text->m_x + width > right)
                    shrink = std::min(shrink, (right - text->m_x) / width);
            }
        for (std::int32_t i = first; i < end && shrink < 1.0f; ++i)
            if (kGuiText* text = m_texts[i])
            {
                text->m_scale *= shrink;
                text->update();
            }
    };
    // Headings and rows are fitted apart, so a long title does not make the rows smaller.
    fit(0, 2);
    fit(2, TEXT_COUNT);
}

namespace
{
using aGU = aGeometryUtility;

// Geometry of the shapes in the vertex and triangle lists, or an empty pair
// when the renderer makes none.
ktPair<kABCGeometry*, kABCGeometryData*> APSIMC_build(const aGU::Vertices& v, const aGU::Triangles& t,
                                                      const kColour& colour, float alpha, kABCTextureData* texture,
                                                      aGU::UVs* uvs)
{
    kABCRenderer* renderer = kRenderer::get();
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    // A shape without vertices gives an empty pair. The check marks rely on this when a value is
    // neither 0 nor 1.
    if (!renderer || v.getCount() == 0)
        return {};
    kABCGeometryData* data = renderer->createGeometryData(nullptr, 0, kTokenPath(), heap);
    if (!data)
        return {};
    aGU::putGeometryData(v, t, *data, colour, alpha, true, texture, uvs, nullptr, 0);
    kABCGeometry* geometry = renderer->createGeometry(*data, heap);
    // The data was made first and nobody else holds it yet, so it is destroyed here before giving
    // up.
    if (!geometry)
    {
        renderer->destroyGeometryData(data);
        return {};
    }
    // The caller owns both halves and gives them back through APSIMC_release.
    return {geometry, data};
}

// Destroys the geometry before the data it was created from. The pair is emptied afterwards, so
// releasing it again does nothing.
void APSIMC_release(ktPair<kABCGeometry*, kABCGeometryData*>& piece)
{
    if (kABCRenderer* renderer = kRenderer::get())
    {
        if (piece.first)
            renderer->destroyGeometry(piece.first);
        if (piece.second)
            renderer->destroyGeometryData(piece.second);
    }
    piece = {};
}
} // namespace

// Builds the wanted set of pieces beside the present one, takes over those that still fit, and
// swaps the sets at the end. Slots that nothing fills stay empty, which is how pieces of the
// previous screen disappear.
void aIngameMenuComponent::createGeometry(std::int32_t screen, std::int32_t selection)
{
    if (screen == m_geometryScreen && selection == m_geometrySelection)
        return;
    tGeometry made[SLOT_COUNT];
    bool kept[SLOT_COUNT] = {};
    // Carries a piece into the new set. The kept mark matters as much as the copy: without it the
    // final loop would destroy geometry that the new set still uses.
    auto keep = [&](std::int32_t slot) {
        made[slot] = m_geometry[slot];
        kept[slot] = true;
    };
    const bool open = screen >= tState::MAIN && screen < tState::CLOSED;
    if (open)
    {
        // The panel looks the same on every open screen, so once built it is carried along. Until
        // the background has loaded the slot stays empty.
        if (m_geometry[SLOT_PANEL].first)
            keep(SLOT_PANEL);
        else if (m_background && m_background->getLoadState() == kAssetBase::LOADED && m_background->getData())
        {
            aGU::Vertices v;
            aGU::Triangles t;
            aGU::UVs uvs;
            // The ratio is 4/3, so the grid runs from -1 to 1 across and from 0.5 to -0.5 in
            // height.
            const float r = APSIMC_WIDTH / APSIMC_HEIGHT;
            aGU::generateGrid(v, t, 1.0f, 1.0f, -0.75f * r, 0.75f * r, 0.5f, -0.5f, 200.0f / 480.0f,
                              200.0f / 480.0f, 4, &uvs);
            // generateGrid is given no depth, so it is set afterwards. The panel then lies behind
            // both the pieces and their shadows.
            for (kVectorF3& p : v)
                p.y = APSIMC_DEPTH_PANEL;
            made[SLOT_PANEL] = APSIMC_build(v, t, APSIMC_BACKGROUND_COLOUR, 0.8f, m_background->getData(), &uvs);
        }
    }
    // The bars of the sound screen.
    const std::int32_t levels[3] = {m_data->m_musicLevel, m_data->m_speechLevel, m_data->m_effectsLevel};
    // Each bar takes two neighbouring slots, the bar and its shadow. m_shown remembers what was
    // last built: 0 to 2 the levels, 3 and 4 the marks, 5 the screen.
    for (std::int32_t k = 0; k < 3 && screen == tState::SOUND; ++k)
    {
        const std::int32_t bar = SLOT_BAR_0 + 2 * k;
        // A bar is reused only if it exists, shows the same level and was built for this screen.
        // After one step on a row, only that row's bar is remade.
        if (m_geometry[bar].first && m_shown[k] == levels[k] && m_shown[5] == screen)
        {
            keep(bar);
            keep(bar + 1);
            continue;
        }
        const float top = -APSIMC_ROW_STEP * static_cast<float>(k);
        const float bottom = top - 0.02f;
        // Level 0 ends at -0.38975, which leaves a sliver 0.01 wide, and level 10 ends at 0.21125.
        // The bar therefore never has zero width.
        const float right = -0.39975f + 0.01f + 0.0601f * static_cast<float>(levels[k]);
        aGU::Vertices v;
        aGU::Triangles t;
        aGU::generateRectangle(v, t, APSIMC_SCALE, APSIMC_SCALE, -0.39975f, right, top, bottom, APSIMC_DEPTH_PIECE,
                               nullptr);
        aGU::generateTriangle(v, t, APSIMC_SCALE, APSIMC_SCALE, -0.45f, -0.41f, top, bottom, APSIMC_DEPTH_PIECE);
        made[bar] = APSIMC_build(v, t, APSIMC_BAR_COLOUR, 1.0f, nullptr, nullptr);
        aGU::Vertices sv;
        aGU::Triangles st;
        // The same bar moved 0.01 to the right and 0.01 down, and placed deeper so that the bar
        // covers it.
        aGU::generateRectangle(sv, st, APSIMC_SCALE, APSIMC_SCALE, -0.38975f, right + 0.01f, top - 0.01f,
                               bottom - 0.01f, APSIMC_DEPTH_SHADOW, nullptr);
        made[bar + 1] = APSIMC_build(sv, st, APSIMC_SHADOW_COLOUR, 1.0f, nullptr, nullptr);
        m_shown[k] = levels[k];
    }
    // The check marks of the controls and split screens.
    std::int32_t marks[2] = {-2, -2};
    // -2 means that the row has no box at all, unlike other values outside 0 and 1, which get a
    // box with nothing in it.
    if (screen == tState::CONTROLS)
    {
        marks[0] = m_data->m_invertX;
        marks[1] = m_data->m_invertY;
    }
    else if (screen == tState::SPLIT && APSIMC_splitInUse(m_data->m_split))
        marks[0] = m_data->m_split;
    for (std::int32_t k = 0; k < 2; ++k)
    {
        if (marks[k] == -2)
            continue;
        const std::int32_t mark = SLOT_CHECK_0 + 2 * k;
        // Tests the border and not the mark, because the mark's slot is rightly empty when the
        // value is neither 0 nor 1.
        if (m_geometry[mark + 1].first && m_shown[3 + k] == marks[k] && m_shown[5] == screen)
        {
            keep(mark);
            keep(mark + 1);
            continue;
        }
        // Row 0 spans 0.06 to 0.02, and row 1 lies one step lower, from -0.0525 to -0.0925.
        const float top = 0.06f - APSIMC_ROW_STEP * static_cast<float>(k);
        const float bottom = 0.02f - APSIMC_ROW_STEP * static_cast<float>(k);
        aGU::Vertices v;
        aGU::Triangles t;
        // 0 draws a cross and 1 a tick. For other values the lists stay empty and only the border
        // below is made.
        if (marks[k] == 0)
            aGU::generateCross(v, t, APSIMC_SCALE, APSIMC_SCALE, -0.495f, -0.455f, top, bottom, APSIMC_DEPTH_PIECE);
        else if (marks[k] == 1)
            aGU::generateTick(v, t, APSIMC_SCALE, APSIMC_SCALE, -0.495f, -0.455f, top, bottom, APSIMC_DEPTH_PIECE);
        made[mark] = APSIMC_build(v, t, APSIMC_TOGGLE_SELECT_COLOUR, 1.0f, nullptr, nullptr);
        aGU::Vertices bv;
        aGU::Triangles bt;
        aGU::generateBorder(bv, bt, APSIMC_SCALE, APSIMC_SCALE, -0.495f, -0.455f, top, bottom, 0.005f,
                            APSIMC_DEPTH_PIECE);
        made[mark + 1] = APSIMC_build(bv, bt, APSIMC_TOGGLE_COLOUR, 1.0f, nullptr, nullptr);
        m_shown[3 + k] = marks[k];
    }
    if (open && selection != tButtonSelect::NONE)
    {
        // The arrow is built around the origin and moved by its transform, so one piece serves
        // every row and screen.
        if (m_geometry[SLOT_ARROW].first)
            keep(SLOT_ARROW);
        else
        {
            aGU::Vertices v;
            aGU::Triangles t;
            aGU::generateArrow(v, t, APSIMC_SCALE, APSIMC_SCALE, 0.125f, -0.125f, 0.025f, -0.025f,
                               APSIMC_DEPTH_PIECE);
            made[SLOT_ARROW] = APSIMC_build(v, t, APSIMC_ARROW_COLOUR, 1.0f, nullptr, nullptr);
        }
    }
    // The old set goes once the new one stands.
    for (std::int32_t slot = 0; slot < SLOT_COUNT; ++slot)
    {
        if (!kept[slot])
            APSIMC_release(m_geometry[slot]);
        m_geometry[slot] = made[slot];
    }
    // Recorded only now, because the tests above compare against the screen of the previous build.
    m_shown[5] = screen;
    m_geometryScreen = screen;
    m_geometrySelection = selection;
}

// Swings the arrow sideways beside the selected row. It has to run after createGeometry, which may
// just have made a new arrow without a position.
void aIngameMenuComponent::updateArrowPosition(float dt)
{
    constexpr float pi = 3.14159265358979f;
    m_arrowPhase += 5.0f * dt;
    // Starts over after a very long step, so the loop below has at most about 31 turns to take
    // off.
    if (m_arrowPhase > 100.0f)
        m_arrowPhase = 0.0f;
    // The absolute cosine repeats every pi, so taking off pi causes no jump. At 5 per second, one
    // swing lasts about 0.63 seconds.
    while (m_arrowPhase > pi)
        m_arrowPhase -= pi;
    if (!m_geometry[SLOT_ARROW].first)
        return;
    // x moves between -0.6 at phase 0 and -0.575 at a quarter turn. Row 0 puts y at 0.04, the
    // middle of the first check box, and row 2 at -0.176.
    const float x = -0.575f - 0.025f * std::fabs(std::cos(m_arrowPhase));
    const float y = 0.04f - 0.108f * static_cast<float>(m_selection);
    m_geometry[SLOT_ARROW].first->setWorldTransform(kTransform(kVectorF3(x, 0.0f, y), 1.0f, kQuatF4()));
}

// Draws shapes and texts in two passes, the texts second so that they lie over the panel. If there
// is no GUI, the shapes are still drawn.
void aIngameMenuComponent::render()
{
    renderGeometry();
    kABCRenderer* renderer = kRenderer::get();
    kGuiSystem* gui = kGuiSystem::get();
    if (!renderer || !gui)
        return;
    renderer->startRender(gui->getCamera(), gui->getRenderClearFlags(), gui->getRenderFlags());
    // Deviation: the pass over the panel draws the menu's own texts alone,
    // not every GUI text. The others (subtitles, the HUD's texts, a dead
    // player's message), drawn by the play state's GUI pass before the
    // panel, stay dimmed under it instead of crossing the menu's lines.
    for (kGuiText* text : m_texts)
        if (text)
            text->render();
    renderer->endRender();
}

void aIngameMenuComponent::renderGeometry()
{
    kABCRenderer* renderer = kRenderer::get();
    if (!renderer)
        return;
    // Looks along positive y with z upwards, so shapes are laid out in x and z, and y is their
    // depth. The projection is orthographic: the depth constants decide what covers what without
    // changing sizes.
    const kCameraParams camera(kVectorF3(0.0f, -20.0f, 0.0f), kVectorF3(0.0f, -19.0f, 0.0f),
                               kVectorF3(0.0f, 0.0f, 1.0f), 10.0f, 100.0f, 1.0f,
                               kCameraSystem::getDefaultAspectRatio(), kViewport::FULLSCREEN,
                               kCameraParams::PROJECTION_ORTHOGRAPHIC);
    renderer->startRender(camera, 2, 0);
    for (const tGeometry& piece : m_geometry)
        if (piece.first)
            renderer->renderGeometry(*piece.first, false);
    renderer->endRender();
}

// Frees what is drawn but leaves m_screen and m_selection alone. A later tick finds the caches
// reset and builds the same screen again.
void aIngameMenuComponent::onDefocus()
{
    // Screen 7: nothing shown.
    releaseAll();
}

// Hands the texts back to the GUI and clears the pointers even when the GUI is already gone.
// Marking the text screen as CLOSED makes the next createText for an open screen build afresh.
void aIngameMenuComponent::releaseText()
{
    kGuiSystem* gui = kGuiSystem::get();
    for (kGuiText*& text : m_texts)
    {
        if (text && gui)
            gui->destroyText(text);
        text = nullptr;
    }
    m_textScreen = tState::CLOSED;
}

void aIngameMenuComponent::releaseGeometry()
{
    for (tGeometry& piece : m_geometry)
        APSIMC_release(piece);
    // The remembered state is reset along with the pieces, so the next createGeometry does not
    // take a destroyed set for a current one.
    m_geometryScreen = tState::CLOSED;
    m_geometrySelection = tButtonSelect::NONE;
    for (std::int32_t& value : m_shown)
        value = -1;
}

// Drops only what can be rebuilt from the present state. The background, the language collection
// and m_data stay until the destructor.
void aIngameMenuComponent::releaseAll()
{
    releaseText();
    releaseGeometry();
}
