#pragma once
// aDialogSystem: character dialog for the current level. Gameplay asks for a
// dialog group by name; an admitted group draws one of its lines. A voiced
// line waits its turn in the queue and plays through the single voice-over
// stream (with the HUD picture for lines that ask for it); a text-only line
// shows a subtitle that fades in, holds and fades out. With the subtitle
// option on, a voiced line shows its text the same way as it starts to
// play; a text-only line is shown whatever the option says, since it has no
// voice to be heard instead. The music may borrow the stream slot while no
// dialog needs it. The dialog file is read from the current language's
// collection folder.
#include "engine/Foundation/kFoundation_System.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/SoundSystem/kSoundSystem_Handles.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "game/DialogSystem/aDialogSystem_DialogListener.h"
#include "game/DialogSystem/aDialogSystem_EventManager.h"
#include "game/DialogSystem/aDialogSystem_Group.h"

class kiGameLevel;

class aiDialogStreamBorrower
{
public:
    // The dialog system needs its channel back.
    virtual void returnBorrowedStream() = 0;

protected:
    ~aiDialogStreamBorrower() = default;
};

class aDialogSystem : public ktBaseSingletonSystem<aDialogSystem>, public aiDialogEventHandler
{
public:
    static constexpr float DEFAULT_VOLUME = 0.75f;
    static const kToken STRING_CHAIR_NIF;
    static const kToken STRING_CHAIR_ANIM;

    aDialogSystem();
    ~aDialogSystem() override;
    aDialogSystem(const aDialogSystem&) = delete;
    aDialogSystem& operator=(const aDialogSystem&) = delete;

    void tick(float dt);

    void registerLevel(kiGameLevel& level);
    void deregisterLevel();
    kiGameLevel* getLevel() const { return m_level; }

    // Whether voiced lines are shown as text as they start; the options
    // screen changes it.
    void setSubtitles(bool on) { m_subtitles = on; }
    bool getSubtitles() const { return m_subtitles; }

    // Speech volume, clamped to 0..1; applies to the stream held at once.
    void setVolume(float volume);
    float getVolume() const { return m_volume; }

    // Clears the dialog, then reads the named file of the current language;
    // false, with no groups and the reason in getLoadError(), when it cannot
    // be read or has no root element.
    bool processDialogXML(const kToken& fileName);
    // Reads the groups of a loaded document (after clearing the dialog).
    bool readDialog(const kXmlElement& root);
    const kToken& getDialogFile() const { return m_dialogFile; }
    const kString& getLoadError() const { return m_loadError; }
    // Stops the voice-over and forgets every group, queued line and listener
    // without telling anyone.
    void clearDialog();

    // Asks for the named group; the listener hears how it went.
    void primeDialog(const kToken& name);
    void primeDialog(const kToken& name, aiDialogListener& listener);
    void onDialogEvent(const kToken& event, const kString& parameter) override;
    // A listener that goes away (its link's end): it is told nothing more.
    void removeListener(aDialogListenerLink& listener);

    // The named group's first line's text or character; empty for no group.
    kToken getDialogText(const kToken& name) const;
    kToken getCharacter(const kToken& name) const;
    const aDialogGroup* getGroup(const kToken& name) const;
    std::int32_t getGroupCount() const { return m_groups.getCount(); }
    const kToken& getGroupName(std::int32_t i) const { return m_groups[i].key(); }
    std::int32_t getQueueCount() const { return m_queue.getCount(); }
    const aDialogGroup* getQueued(std::int32_t i) const { return m_queue[i]; }
    float getQueuedPriority() const { return m_queuedPriority; }
    aDialogEventManager* getEventManager() const { return m_eventManager; }

    // Lends the stream channel while no voice-over holds it and nobody has it.
    bool borrowStream(aiDialogStreamBorrower& borrower);
    // Asks the borrower for the channel back.
    void reclaimStream();
    void streamReturned() { m_borrower = nullptr; }
    bool isStreamLent() const { return m_borrower != nullptr; }
    bool isDialogStreamFree() const { return m_stream == -1; }

private:
    void admit(const kToken& name, aiDialogListener* listener);
    bool addDialogToQue(aDialogGroup* group, aiDialogListener* listener);
    void processVoiceOver();
    bool isVoiceOverReady();
    void playVoiceOver();
    void stopVoiceOver();
    void sendPicture(bool show);
    // Every subtitle on screen one step higher, making room for a new one.
    void moveSubtitlesUp();
    void parseSingularDialog(const kXmlElement& section, const kXmlElement& entry);
    void parseMultiLineDialog(const kXmlElement& section, const kXmlElement& entry);
    bool insertGroup(const kString& name, aDialogGroup* group);
    // The head's listener, told through call, once its entry has gone.
    void endHead(void (aiDialogListener::*call)());

    ktArrayMap<kToken, aDialogGroup*> m_groups;
    ktArray<aDialogGroup*> m_queue;
    // One listener a group: the first to ask for it. Its link, not the
    // listener, so that the link's end purges it whatever the listener is.
    ktArrayMap<aDialogGroup*, aDialogListenerLink*> m_listeners;
    aDialogGroup* m_current = nullptr;
    float m_volume = DEFAULT_VOLUME;
    kStreamHandle m_stream = -1;
    aDialogEventManager* m_eventManager = nullptr;
    aiDialogStreamBorrower* m_borrower = nullptr;
    float m_queuedPriority = -1.0f;
    bool m_pictureShown = false;
    bool m_readinessTold = false;
    kiGameLevel* m_level = nullptr;
    bool m_subtitles = false;
    kToken m_dialogFile;
    kString m_loadError;
};
