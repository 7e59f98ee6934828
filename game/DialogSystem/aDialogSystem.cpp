/*
 * Builds named dialog groups from an XML document and plays the admitted ones one at a time over a
 * single audio stream. Requests by name, from gameplay or from the event manager, meet in admit(),
 * which puts the group in m_queue and may note a listener for it. Each tick() then moves the
 * voice-over on: prime the head's line, wait until it is ready, start it, and at its end drop the
 * head and tell its listener. m_groups owns the groups, while m_queue, m_listeners and m_current
 * only point at them, so clearDialog() has to empty them all together.
 */
#include "game/DialogSystem/aDialogSystem.h"

#include "engine/Foundation/kFoundation_Variant.h"
#include "engine/SoundSystem/kSoundSystem_Util.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "game/AudioSystem/aAudioSystem_Output.h"
#include "game/LanguageSystem/aLanguageSystem.h"

const kToken aDialogSystem::STRING_CHAIR_NIF("evil_chair");
const kToken aDialogSystem::STRING_CHAIR_ANIM("HandTap");

aDialogListenerLink::~aDialogListenerLink()
{
    // A listener may outlive the dialog system; get() is then null and there is no list left to
    // leave.
    if (aDialogSystem* dialog = aDialogSystem::get())
        dialog->removeListener(*this);
}

// The event manager's constructor only stores the handler pointer, so this can be handed over
// while the object is still being built.
aDialogSystem::aDialogSystem() : m_eventManager(new (getHeap()) aDialogEventManager(this)) {}

aDialogSystem::~aDialogSystem()
{
    // Clearing may still broadcast the event that hides the picture, so m_level must be alive or
    // already deregistered here.
    clearDialog();
    delete m_eventManager;
}

void aDialogSystem::registerLevel(kiGameLevel& level)
{
    if (m_eventManager)
        m_eventManager->registerLevel(level);
    m_level = &level;
}

void aDialogSystem::deregisterLevel()
{
    if (m_eventManager)
        m_eventManager->deregisterLevel();
    m_level = nullptr;
}

void aDialogSystem::setVolume(float volume)
{
    m_volume = volume;
    if (m_stream != -1)
        aiAudioOutput::get().setStreamVolume(m_stream, kSoundUtil::amplitudeToDecibels(m_volume));
}

// --- The dialog file ---------------------------------------------------------

bool aDialogSystem::processDialogXML(const kToken& fileName)
{
    clearDialog();
    m_dialogFile = fileName;
    kTokenPath path;
    if (const aLanguageSystem* language = aLanguageSystem::get())
        path = kTokenPath(language->getLanguageCollectionPath(language->m_currentLanguage));
    kString file;
    // The bare file name is used when there is no language system, its path is empty or the name
    // cannot be set on it. A file that is merely absent from the language folder gets no such
    // second try: LoadFile() fails and the reason goes to m_loadError.
    if (!path.isEmpty() && path.setFilename(fileName.str()))
        file = path.asString('\\');
    else
        file = kTokenPath(fileName).asString('\\');
    kXmlDocument document;
    if (!document.LoadFile(file.c_str()))
    {
        m_loadError =
            document.getLoadMessage().isEmpty() ? file + ": cannot be read" : document.getLoadMessage();
        return false;
    }
    const kXmlElement* root = document.RootElement();
    if (!root)
    {
        m_loadError = file + ": no root element";
        return false;
    }
    const bool read = readDialog(*root);
    // readDialog() clears the dialog again, and m_dialogFile with it, so the name has to be set a
    // second time.
    m_dialogFile = fileName;
    return read;
}

bool aDialogSystem::readDialog(const kXmlElement& root)
{
    clearDialog();
    m_loadError = kString();
    for (const kXmlElement* section = root.FirstChildElement(); section;
         section = section->NextSiblingElement())
    {
        const kString sectionName(section->Value());
        // Sections with Chapter or Idle in their name get a group for each line, so one particular
        // line can be asked for; elsewhere a whole entry makes one group.
        const bool singular = sectionName.find(0, "Chapter") >= 0 || sectionName.find(0, "Idle") >= 0;
        for (const kXmlElement* entry = section->FirstChildElement(); entry;
             entry = entry->NextSiblingElement())
        {
            if (singular)
                parseSingularDialog(*section, *entry);
            else
                parseMultiLineDialog(*section, *entry);
        }
    }
    return true;
}

namespace
{
// A real-number attribute; absent, or text that is no number, reads as 0.
float readReal(const kXmlElement& element, const char* name)
{
    // strtod stops at the first character that does not fit, so "1.5s" reads as 1.5.
    const char* text = element.Attribute(name);
    return text ? static_cast<float>(std::strtod(text, nullptr)) : 0.0f;
}
} // namespace

// Takes ownership of group: a name already in the table, or a failed insert, deletes it, so the
// first group of a name wins and callers must not touch the pointer afterwards. Keys are stored in
// upper case, so section "Damage" with entry "Bob" is found as "DAMAGE_BOB".
bool aDialogSystem::insertGroup(const kString& name, aDialogGroup* group)
{
    kString upper(name);
    upper.uppercase();
    const kToken key(upper);
    if (m_groups.exists(key) || m_groups.insert(key, group) == m_groups.end())
    {
        delete group;
        return false;
    }
    return true;
}

void aDialogSystem::parseMultiLineDialog(const kXmlElement& section, const kXmlElement& entry)
{
    kString name;
    name.printf("%s_%s", section.Value(), entry.Value());
    aDialogGroup* group = new (getHeap()) aDialogGroup();
    if (!group)
        return;
    if (!group->processPhrases(&entry, readReal(section, "Priority"), readReal(section, "Delay"),
                               readReal(section, "Chance")))
    {
        delete group;
        return;
    }
    insertGroup(name, group);
}

void aDialogSystem::parseSingularDialog(const kXmlElement& section, const kXmlElement& entry)
{
    for (const kXmlElement* line = entry.FirstChildElement(); line; line = line->NextSiblingElement())
    {
        aDialogPhrase* phrase = new (getHeap()) aDialogPhrase();
        if (!phrase || !phrase->initialise(line))
        {
            delete phrase;
            continue;
        }
        kString name;
        name.printf("%s_%s_%i", section.Value(), entry.Value(), static_cast<int>(phrase->getLine()));
        aDialogGroup* group = new (getHeap()) aDialogGroup();
        if (!group)
        {
            delete phrase;
            continue;
        }
        if (group->addPhrase(phrase))
            insertGroup(name, group);
        else
            delete group;
    }
}

// The name is looked up as given, without upper-casing, so callers pass the stored form.
const aDialogGroup* aDialogSystem::getGroup(const kToken& name) const
{
    const auto* found = m_groups.find(name);
    return found == m_groups.end() ? nullptr : found->data();
}

kToken aDialogSystem::getDialogText(const kToken& name) const
{
    const aDialogGroup* group = getGroup(name);
    return group ? group->getDialogText() : kToken();
}

kToken aDialogSystem::getCharacter(const kToken& name) const
{
    const aDialogGroup* group = getGroup(name);
    return group ? group->getCharacter() : kToken();
}

// --- Admission and the queue -------------------------------------------------

void aDialogSystem::primeDialog(const kToken& name)
{
    admit(name, nullptr);
}

void aDialogSystem::primeDialog(const kToken& name, aiDialogListener& listener)
{
    admit(name, &listener);
}

void aDialogSystem::onDialogEvent(const kToken& event, const kString& parameter)
{
    // Only the parameter is upper-cased to match the stored keys: event "DAMAGE" with "Bob" asks
    // for "DAMAGE_BOB". The event text is used as it comes.
    kString upper(parameter);
    upper.uppercase();
    kString name(event.str());
    name += "_";
    name += upper;
    admit(kToken(name), nullptr);
}

void aDialogSystem::admit(const kToken& name, aiDialogListener* listener)
{
    auto* found = m_groups.find(name);
    if (found == m_groups.end())
        return;
    aDialogGroup* group = found->data();
    // While a stream is held, a request must beat the priority admitted last: after 0.5, another
    // 0.5 is dropped and 0.6 gets in. It still waits behind the lines already queued and does not
    // cut the current one short. With no stream held, priority is not compared.
    if (m_stream != -1 && m_queuedPriority >= group->getPriority())
        return;
    addDialogToQue(group, listener);
}

bool aDialogSystem::addDialogToQue(aDialogGroup* group, aiDialogListener* listener)
{
    // The group is asked first, so a refusal leaves the queued priority, the subtitles and a lent
    // stream as they were.
    if (!group->isOkToQueue())
        return false;
    m_queuedPriority = group->getPriority();
    if (group->getLastPhrase()->isTextOnly())
        moveSubtitlesUp();
    reclaimStream();
    m_queue.add(group);
    if (listener && !m_listeners.exists(group))
        m_listeners.insert(group, &listener->getDialogLink());
    return true;
}

void aDialogSystem::removeListener(aDialogListenerLink& listener)
{
    // One listener may be noted for several groups, so the whole map is searched. After a removal
    // the next entry slides into place i, hence no step forward. The groups themselves stay queued
    // and still play.
    for (std::int32_t i = 0; i < m_listeners.getCount();)
        if (m_listeners[i].data() == &listener)
            m_listeners.remove(m_listeners.begin() + i);
        else
            ++i;
}

// The queue must not be empty. The group only leaves the queue; it stays in m_groups and can be
// asked for again.
void aDialogSystem::endHead(void (aiDialogListener::*call)())
{
    aDialogGroup* head = m_queue.head();
    m_queue.delHead();
    auto* found = m_listeners.find(head);
    if (found == m_listeners.end())
        return;
    // The entry goes before its listener is told, so a listener that asks
    // again from its callback starts a fresh entry.
    aiDialogListener& listener = found->data()->getListener();
    m_listeners.remove(found);
    (listener.*call)();
}

void aDialogSystem::reclaimStream()
{
    if (!m_borrower)
        return;
    aiDialogStreamBorrower* borrower = m_borrower;
    // The borrower may call streamReturned() itself during this call; clearing m_borrower
    // afterwards ends the loan for one that does not.
    borrower->returnBorrowedStream();
    m_borrower = nullptr;
}

bool aDialogSystem::borrowStream(aiDialogStreamBorrower& borrower)
{
    if (m_stream != -1 || m_borrower)
        return false;
    m_borrower = &borrower;
    return true;
}

// --- The voice-over ----------------------------------------------------------

void aDialogSystem::tick(float dt)
{
    if (m_eventManager)
        m_eventManager->tick(dt);
    for (auto& pair : m_groups)
        pair.data()->tick(dt);
    processVoiceOver();
    if (isVoiceOverReady())
        playVoiceOver();
}

void aDialogSystem::processVoiceOver()
{
    aiAudioOutput& output = aiAudioOutput::get();
    if (m_stream != -1)
    {
        if (output.getStreamState(m_stream) != aiAudioOutput::STREAM_ENDED)
            return;
        if (m_pictureShown)
            sendPicture(false);
        // The stream is given up before the listener is told, so a dialog it asks for from
        // onDialogStopped() is not weighed against the priority of the line that just ended.
        m_stream = -1;
        if (!m_queue.isEmpty())
            endHead(&aiDialogListener::onDialogStopped);
    }
    // Text-only lines were shown when admitted and have no voice of their
    // own: their turn ends at once.
    while (!m_queue.isEmpty() && m_queue.head()->getLastPhrase()->isTextOnly())
        endHead(&aiDialogListener::onDialogStopped);
    if (m_queue.isEmpty())
        return;
    // Admission already reclaimed the stream, but borrowStream() does not look at the queue, so it
    // may have been lent again since.
    reclaimStream();
    m_stream = output.primeStream(m_queue.head()->getLastPhrase()->getStreamPath(), false, false);
    m_readinessTold = false;
    if (m_stream == -1)
    {
        // A line that cannot be primed loses its turn, and the next one is tried on the following
        // tick.
        endHead(&aiDialogListener::onDialogIgnored);
        return;
    }
    output.setStreamVolume(m_stream, kSoundUtil::amplitudeToDecibels(m_volume));
    m_current = m_queue.head();
}

// More than a test: the first time the stream is found primed, it shows the picture, adds the
// subtitle and tells the listener, all before tick() starts the sound. m_readinessTold keeps these
// from repeating if the stream is still primed on a later tick.
bool aDialogSystem::isVoiceOverReady()
{
    if (m_stream == -1 || m_queue.isEmpty() || m_current != m_queue.head() ||
        aiAudioOutput::get().getStreamState(m_stream) != aiAudioOutput::STREAM_PRIMED)
        return false;
    if (!m_readinessTold)
    {
        m_readinessTold = true;
        if (m_current->getLastPhrase()->isEGH())
        {
            m_pictureShown = true;
            sendPicture(true);
        }
        if (m_subtitles && !m_current->getLastPhrase()->getText().isEmpty())
        {
            m_current->addSubtitle();
            moveSubtitlesUp();
        }
        auto* found = m_listeners.find(m_current);
        if (found != m_listeners.end())
            found->data()->getListener().onDialogStreamed();
    }
    return true;
}

void aDialogSystem::playVoiceOver()
{
    // Tested again because the listener just told by isVoiceOverReady() may have cleared the
    // dialog.
    if (m_stream != -1)
        aiAudioOutput::get().startStream(m_stream);
}

void aDialogSystem::stopVoiceOver()
{
    if (m_stream != -1)
    {
        aiAudioOutput::get().stopStream(m_stream);
        m_stream = -1;
    }
    if (m_pictureShown)
    {
        sendPicture(false);
        m_pictureShown = false;
    }
}

void aDialogSystem::sendPicture(bool show)
{
    // The flag is set even without a level, so it follows the voice-over and not whether the event
    // was sent.
    m_pictureShown = show;
    if (!m_level)
        return;
    // The event goes to one or two player indices: a count of 0 or 1 gives player 0 only, a count
    // of 4 gives players 0 and 1.
    const std::int32_t players = m_level->getLogicalPlayerCount() >= 2 ? 2 : 1;
    for (std::int32_t player = 0; player < players; ++player)
    {
        kMessageVariantArray args;
        args.add(player);
        args.add(STRING_CHAIR_NIF);
        if (show)
            args.add(STRING_CHAIR_ANIM);
        m_level->broadcastLevelEvent(kToken(show ? "message_hudNifActivate" : "message_hudNifDeactivate"),
                                     args);
    }
}

void aDialogSystem::moveSubtitlesUp()
{
    for (auto& pair : m_groups)
        pair.data()->moveUpScreen();
}

// The stream is stopped before the groups are deleted, and no listener is called. m_queuedPriority
// keeps its old value, which does no harm since admit() reads it only while a stream is held. A
// lent stream stays lent.
void aDialogSystem::clearDialog()
{
    m_current = nullptr;
    stopVoiceOver();
    for (auto& pair : m_groups)
        delete pair.data();
    m_groups.clear();
    m_queue.clear();
    m_listeners.clear();
    m_dialogFile = kToken();
}
