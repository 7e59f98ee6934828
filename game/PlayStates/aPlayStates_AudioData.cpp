#include "game/PlayStates/aPlayStates_AudioData.h"

#include "game/PlayStates/aPlayStates_PlayerData.h"
#include "game/PlayStatistics/aPlayStatistics_AchievementParser.h"

namespace
{
// "<document>:<line>: <what>" for the element at fault.
bool padFail(const kXmlElement& element, const char* what, const char* text, kString& error)
{
    error.printf("%s:%d: %s \"%s\"", kXmlDocument::nameOf(element, ""), element.Row(), what,
                 text ? text : "");
    return false;
}

// The optional ratio attribute; out is unchanged when it is absent.
bool padReadRatio(const kXmlElement& element, float& out, kString& error)
{
    const char* text = element.Attribute("ambientVolumeRatio");
    if (!text)
        return true;
    if (!aAchievementParser::parseNumber(text, out))
        return padFail(element, "ambientVolumeRatio is not a number:", text, error);
    return true;
}

// The path of an optional attribute: empty when absent or empty.
bool padReadPath(const kXmlElement& element, const char* name, kTokenPath& out, kString& error)
{
    out.clear();
    const char* text = element.Attribute(name);
    if (!text || !*text)
        return true;
    kString why;
    if (!out.set(text, &why))
        return padFail(element, "not a file path:", text, error);
    return true;
}

// Appends the "file" of every child of that name, in document order;
// children without a file are skipped.
bool padReadFiles(const kXmlElement& parent, const char* child, ktArray<kTokenPath>& out, kString& error)
{
    for (const kXmlElement* e = parent.FirstChildElement(child); e; e = e->NextSiblingElement(child))
    {
        kTokenPath path;
        if (!padReadPath(*e, "file", path, error))
            return false;
        if (!path.isEmpty())
            out.add(path);
    }
    return true;
}
} // namespace

bool aGlobalAudioData::initialise(const kXmlElement& element, kString& error)
{
    if (!padReadRatio(element, m_ambientVolumeRatio, error) ||
        !padReadFiles(element, "DeathTrack", m_deathTracks, error))
        return false;
    for (const kXmlElement* e = element.FirstChildElement("PlayerSound"); e;
         e = e->NextSiblingElement("PlayerSound"))
    {
        const char* player = e->Attribute("player");
        kTokenPath file;
        if (!padReadPath(*e, "file", file, error))
            return false;
        // The first sound named for a character is the one kept.
        if (!player || !*player || file.isEmpty() || m_soundPlayers.exists(kToken(player)))
            continue;
        if (m_soundPlayers.add(kToken(player)) && !m_soundFiles.add(file))
            m_soundPlayers.delTail();
    }
    return true;
}

void aGlobalAudioData::getPlayerSoundFile(const kToken& player, kTokenPath& out) const
{
    const std::int32_t i = m_soundPlayers.indexOf(player);
    if (i >= 0)
        out = m_soundFiles[i];
}

bool aAudioData::initialise(const kXmlElement& element, const aGlobalAudioData& global, kString& error)
{
    m_global = &global;
    m_ambientVolumeRatio = global.getAmbientVolumeRatio();
    return padReadPath(element, "idleTrackFile", m_idleTrack, error) &&
           padReadPath(element, "ambientTrackFile", m_ambientTrack, error) &&
           padReadFiles(element, "ActionTrack", m_actionTracks, error) &&
           padReadFiles(element, "DeathTrack", m_deathTracks, error) &&
           padReadFiles(element, "Sound", m_levelSounds, error) &&
           padReadRatio(element, m_ambientVolumeRatio, error);
}

void aAudioData::updatePlayerData(const aPlayerData& players)
{
    m_soundFiles.clear();
    if (m_global)
        for (std::int32_t i = 0; i < players.getPlayerCount(); ++i)
        {
            kTokenPath file;
            m_global->getPlayerSoundFile(players.getPlayer(i)->name, file);
            if (!file.isEmpty())
                m_soundFiles.add(file);
        }
    for (const kTokenPath& sound : m_levelSounds)
        m_soundFiles.add(sound);
}
