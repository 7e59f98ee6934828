#pragma once
// The save and load screens over a scripted storage device: the save
// system's session logic runs as on the console, but the device's answers
// (its check, which slots exist, their descriptions and lengths, whether a
// transfer works, whether it is connected) are set by the test, and what
// was written is kept.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "aMenuStates_ScreenTestSupport.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/Foundation/kFoundation_Singleton.h"
#include "engine/NetworkSystem/kNetworkSystem_Sink.h"
#include "engine/SaveSystem/kSaveSystem.h"
#include "game/MenuStates/aMenuStates_SaveDialog.h"
#include "game/MenuStates/aMenuStates_SaveGameData.h"
#include "support/kTestSupport_RecordingRenderer.h"

namespace menutest
{

class tScriptedDevice : public kABCSaveDevice
{
public:
    std::uint32_t init(unsigned long, unsigned long, unsigned long) override { return check; }
    bool eject(unsigned long, unsigned long) override { return false; }
    bool supportsEject() override { return false; }
    bool format() override { return false; }
    bool supportsFormat() override { return false; }
    std::uint32_t getSerialNumber() override { return 1; }
    kToken getFriendlyName() override { return kToken("Memory"); }
    unsigned long getTotalMemory() override { return 0; }
    unsigned long getAvailableMemory() override { return 0; }
    kToken getMemoryRequired() override { return kToken("7 blocks"); }
    std::uint32_t getSlotMaximum() override { return 10; }
    bool slotExists(unsigned long slot) override { return slot < 10 && !slots[slot].empty(); }
    std::uint32_t isSpaceAvailable(unsigned long, unsigned long) override { return space; }
    unsigned long getSlotBufferLength(unsigned long slot) override
    {
        return slot < 10 ? slots[slot].size() : 0;
    }
    bool writeSlot(unsigned long slot, const kString& description, const unsigned char* data,
                   unsigned long length) override
    {
        ++writes;
        if (!writeWorks || slot >= 10)
            return false;
        slots[slot].assign(data, data + length);
        descriptions[slot] = description.c_str();
        return true;
    }
    bool readSlot(unsigned long slot, unsigned char* buffer, unsigned long length) override
    {
        if (slot >= 10 || slots[slot].size() != length)
            return false;
        std::memcpy(buffer, slots[slot].data(), length);
        return true;
    }
    bool readDescription(unsigned long slot, kString& description) override
    {
        if (slot >= 10 || slots[slot].empty())
            return false;
        description = descriptions[slot].c_str();
        return true;
    }
    bool isLastComplete() override { return true; }
    bool isLastErroneous() override { return false; }

    std::uint32_t check = CHECK_READY;
    std::uint32_t space = SPACE_AVAILABLE;
    bool writeWorks = true;
    int writes = 0;
    std::vector<unsigned char> slots[10];
    std::string descriptions[10];
};

class tScriptedManager : public kDeviceManagerBase
{
public:
    void getPlatform() override {}
    void update(float) override {}
    unsigned long getSupportedDeviceCount() override { return 1; }
    unsigned long getConnectedDeviceCount() override { return connected ? 1 : 0; }
    kABCSaveDevice* getConnectedDevice(unsigned long index) override
    {
        return connected && index == 0 ? &device : nullptr;
    }
    bool initialise() override { return true; }
    bool isUserSignedIn(unsigned long, bool) override { return signedIn; }

    tScriptedDevice device;
    bool connected = true;
    bool signedIn = true;
};

// Every dialog text is "T" and its number; 21 and 13 are formats.
inline std::string saveDialogTexts()
{
    std::string xml = "<ROOT>\n";
    for (int id = 0; id < 110; ++id)
    {
        std::string value = "T" + std::to_string(id);
        if (id == 21)
            value = "Needs %s.";
        if (id == 13)
            value = "Full: 100%% used";
        xml += "  <STRING ID=\"" + std::to_string(id) + "\" VALUE=\"" + value + "\"/>\n";
    }
    return xml + "</ROOT>\n";
}

// The renderer the screens draw with: the display renderer builds the
// geometry (so a prompt's panel exists), and what a frame draws is
// recorded: each pass with its clear mode, the pieces of the panel of the
// prompt watched (by index) and the screen textures (texts).
struct tDrawRecorder : rendertest::RecordingRenderer
{
    kABCGeometryData* createGeometryData(const void* source, unsigned long size, const kTokenPath& path,
                                         kABCHeap& heap) override
    {
        return display->createGeometryData(source, size, path, heap);
    }
    void destroyGeometryData(kABCGeometryData* data) override { display->destroyGeometryData(data); }
    kABCGeometry* createGeometry(const kABCGeometryData& data, kABCHeap& heap) override
    {
        return display->createGeometry(data, heap);
    }
    void destroyGeometry(kABCGeometry* geometry) override { display->destroyGeometry(geometry); }
    void startRender(const kCameraParams&, unsigned long clear, unsigned long) override
    {
        log.push_back("start " + std::to_string(clear));
    }
    void renderCustomGeometry(kABCGeometry& geometry, bool) override
    {
        std::int32_t index = 0;
        while (index < aPromptComponentText::PANEL_PIECES && (!watched || watched->getPanelPiece(index) != &geometry))
            ++index;
        log.push_back("piece " + std::to_string(index));
    }
    void renderScreenTexture(kABCScreenTexture&) override { log.push_back("text"); }

    kABCRenderer* display = nullptr;
    const aPromptComponentText* watched = nullptr;
};

struct SaveScreenFixture : MenuFixture
{
    void TearDown() override
    {
        engine.release();
        kSaveSystem::destroy();
        if (recorder.display)
        {
            kRenderer::exchange(recorder.display);
            kRenderer::destroy();
        }
        MenuFixture::TearDown();
    }
    // The menus from menuXml and a save system over the scripted device.
    void startSaving(const char* menuXml)
    {
        static const std::string dialogs = saveDialogTexts();
        ASSERT_NO_FATAL_FAILURE(
            startMenus(menuXml, {file("TEXT/US/LOAD_SAVE_DIALOGS_WII.XML", text(dialogs.c_str()))}));
        ASSERT_TRUE(kSaveSystem::create(kString("kSaveSystem"), heap()));
        ASSERT_TRUE(ktSingleton<kDeviceManagerBase>::replace<tScriptedManager>(heap()));
        ASSERT_TRUE(kRenderer::create(heap()));
        recorder.display = kRenderer::exchange(&recorder);
    }
    static tScriptedManager& manager()
    {
        return *static_cast<tScriptedManager*>(kSaveSystem::getDeviceManager());
    }
    static tScriptedDevice& device() { return manager().device; }
    // Player 0 presses select for one frame.
    void select(float seconds = 1.0f / 60.0f)
    {
        pads[0].tapped = SELECT;
        step(seconds);
    }
    // Moves the highlight of a two-button dialog to its second button.
    void selectSecondButton()
    {
        pads[0].tapped = RIGHT;
        step();
    }
    // Steps until pred holds (at most n frames); whether it did.
    template <class PRED> bool stepUntil(PRED pred, int n = 400, float seconds = 1.0f / 60.0f)
    {
        for (int i = 0; i < n; ++i)
        {
            if (pred())
                return true;
            step(seconds);
        }
        return pred();
    }
    // Steps until the dialog raised under state shows.
    bool dialogShows(const aSaveDialog& dialog, std::uint32_t state)
    {
        return stepUntil(
            [&] { return dialog.getSessionState() == state && dialog.getState() == aSaveDialog::SHOWING; });
    }
    // Steps until the state named name is off the stack.
    bool stepUntilGone(const char* name)
    {
        return stepUntil([&] { return engine.getGameState(kString(name)) == nullptr; });
    }
    // The texts of a dialog as "title|body|one|two".
    static std::string texts(const aSaveDialog& d)
    {
        return std::string(d.getText(0).str()) + "|" + d.getText(1).str() + "|" + d.getText(2).str() + "|" +
               d.getText(3).str();
    }
    // What a frame of the stack draws of the dialog over the screen's
    // presentation, as "title|body|one|two|okSelected" ("" when no panel is
    // drawn): the prompt's texts, and whether the first button's highlight
    // rather than the second's is drawn. The panel's pass must follow the
    // presentation's and clear only the depth, and the texts' pass follow
    // the panel.
    std::string drawn(const aSaveDialog& dialog)
    {
        const aPromptComponentText& prompt = dialog.getPrompt();
        recorder.watched = &prompt;
        recorder.log.clear();
        engine.render();
        recorder.watched = nullptr;
        const std::vector<std::string>& log = recorder.log;
        const auto firstPiece = std::find_if(log.begin(), log.end(),
                                             [](const std::string& l) { return l.rfind("piece", 0) == 0; });
        if (firstPiece == log.end())
            return "";
        const auto panelPass = std::find_if(std::make_reverse_iterator(firstPiece), log.rend(),
                                            [](const std::string& l) { return l.rfind("start", 0) == 0; });
        EXPECT_TRUE(panelPass != log.rend() && *panelPass == "start 2") << "the panel goes over the presentation";
        EXPECT_NE(std::find(log.begin(), firstPiece, "start 2"), firstPiece) << "after the presentation's pass";
        const auto drew = [&](int piece) {
            return std::find(log.begin(), log.end(), "piece " + std::to_string(piece)) != log.end();
        };
        const auto textOf = [](const kGuiText* t) { return std::string(t ? t->m_text.c_str() : ""); };
        std::string body;
        for (const kGuiText* line : prompt.getBodyLines())
            body += textOf(line);
        EXPECT_NE(std::find(firstPiece, log.end(), "start 2"), log.end()) << "the texts' pass follows the panel";
        return textOf(prompt.getTitleText()) + "|" + body + "|" + textOf(prompt.getButtonText(0)) + "|" +
               textOf(prompt.getButtonText(1)) + "|" +
               (drew(aPromptComponentText::PANEL_BUTTON_TWO_HIGHLIGHT) ? "false" : "true");
    }
    // The campaign's record of the root state, as the save screen writes it.
    std::vector<unsigned char> record()
    {
        kSink sink;
        EXPECT_TRUE(root->getMediator().saveGameData(sink, aSaveGameData::SAVE_FILE_SIZE));
        char* data = nullptr;
        std::int32_t count = 0;
        sink.getBuffer(&data, count);
        return std::vector<unsigned char>(data, data + count);
    }

    tDrawRecorder recorder;
};

} // namespace menutest
