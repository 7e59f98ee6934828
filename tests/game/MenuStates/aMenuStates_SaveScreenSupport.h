#pragma once
// The save and load screens over a scripted storage device: the save
// system's session logic runs as on the console, but the device's answers
// (its check, which slots exist, their descriptions and lengths, whether a
// transfer works, whether it is connected) are set by the test, and what
// was written is kept.
#include <cstring>
#include <string>
#include <vector>

#include "aMenuStates_ScreenTestSupport.h"
#include "engine/Foundation/kFoundation_Singleton.h"
#include "engine/NetworkSystem/kNetworkSystem_Sink.h"
#include "engine/SaveSystem/kSaveSystem.h"
#include "game/MenuStates/aMenuStates_SaveDialog.h"
#include "game/MenuStates/aMenuStates_SaveGameData.h"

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

struct SaveScreenFixture : MenuFixture
{
    void TearDown() override
    {
        engine.release();
        kSaveSystem::destroy();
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
    // What a screen last wrote into its presentation for it to draw of its
    // dialog, as "title|body|one|two|okSelected" ("" before anything).
    static std::string drawn(const aBaseUiFaceState& screen)
    {
        const char* const names[] = {"title", "body", "ok", "cancel", "okSelected"};
        std::string values[5];
        bool any = false;
        for (const std::string& r : received(screen))
            for (int i = 0; i < 5; ++i)
                if (r.rfind(std::string("LayerControlContract.") + names[i] + "=", 0) == 0)
                {
                    values[i] = r.substr(r.find('=') + 1);
                    any = true;
                }
        return any ? values[0] + "|" + values[1] + "|" + values[2] + "|" + values[3] + "|" + values[4] : "";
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
};

} // namespace menutest
