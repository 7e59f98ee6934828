#pragma once
// aDialogSystem: character dialog and voice-over for the current level, and
// the owner of the stream channel that the music may borrow.
// Limitations: only what the play states ask of it so far: the current
// level, the speech volume, the name of the dialog file asked for, and the
// lending of the stream channel. Dialog files are not read, and no text or
// voice-over is shown or played: a line asked for is ignored at once.
#include "engine/Foundation/kFoundation_System.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "game/DialogSystem/aDialogSystem_DialogListener.h"

class kGameLevel;

class aiDialogStreamBorrower
{
public:
    // The dialog system needs its channel back.
    virtual void returnBorrowedStream() = 0;

protected:
    ~aiDialogStreamBorrower() = default;
};

class aDialogSystem : public ktBaseSingletonSystem<aDialogSystem>
{
public:
    aDialogSystem() = default;
    ~aDialogSystem() override = default;
    aDialogSystem(const aDialogSystem&) = delete;
    aDialogSystem& operator=(const aDialogSystem&) = delete;

    // Nothing is queued to play yet, so a frame has nothing to advance.
    void tick(float) {}

    void registerLevel(kGameLevel& level) { m_level = &level; }
    void deregisterLevel() { m_level = nullptr; }
    kGameLevel* getLevel() const { return m_level; }

    // Whether spoken lines are shown as text; the options screen changes it.
    void setSubtitles(bool on) { m_subtitles = on; }
    bool getSubtitles() const { return m_subtitles; }

    // Speech volume, clamped to 0..1.
    void setVolume(float volume) { m_volume = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume); }
    float getVolume() const { return m_volume; }

    // Clears the dialog, then takes the file as the level's dialog.
    void processDialogXML(const kToken& file)
    {
        clearDialog();
        m_dialogFile = file;
    }
    void clearDialog() { m_dialogFile = kToken(); }

    // Asks for the named line to be streamed; the listener hears what became
    // of it (with nothing streamed yet, that it was ignored).
    void primeDialog(const kToken&, aiDialogListener& listener) { listener.onDialogIgnored(); }
    const kToken& getDialogFile() const { return m_dialogFile; }

    // Lends the stream channel unless it is already lent.
    bool borrowStream(aiDialogStreamBorrower& borrower)
    {
        if (m_borrower)
            return false;
        m_borrower = &borrower;
        return true;
    }
    // Asks the borrower for the channel back.
    void reclaimStream()
    {
        if (m_borrower)
            m_borrower->returnBorrowedStream();
    }
    void streamReturned() { m_borrower = nullptr; }
    bool isStreamLent() const { return m_borrower != nullptr; }

private:
    kGameLevel* m_level = nullptr;
    float m_volume = 1.0f;
    bool m_subtitles = false;
    kToken m_dialogFile;
    aiDialogStreamBorrower* m_borrower = nullptr;
};
