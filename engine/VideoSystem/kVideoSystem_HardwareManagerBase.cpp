/*
 * Supplies the playback defaults of a manager that plays nothing, and looks up the audio track by
 * language number.
 */
#include "engine/VideoSystem/kVideoSystem_HardwareManagerBase.h"

#include "engine/Foundation/kFoundation_Language.h"

kVideoHardwareManagerBase::kVideoHardwareManagerBase()
{
    // Movies carry their tracks in this order: English, French, German,
    // Italian, Spanish. Every other language hears the first.
    for (unsigned long& track : m_languageTracks)
        track = 0;
    m_languageTracks[LANGUAGE_ENGLISH] = 0;
    m_languageTracks[LANGUAGE_FRENCH] = 1;
    m_languageTracks[LANGUAGE_GERMAN] = 2;
    m_languageTracks[LANGUAGE_ITALIAN] = 3;
    m_languageTracks[LANGUAGE_SPANISH] = 4;
}

kVideoStreamHandle kVideoHardwareManagerBase::playStream(const kTokenPath&, bool)
{
    // The invalid handle agrees with getStreamState below, which reports every handle as finished.
    return kVideoStreamHandle();
}

void kVideoHardwareManagerBase::stopStream(kVideoStreamHandle) {}

keVideoStreamState kVideoHardwareManagerBase::getStreamState(kVideoStreamHandle)
{
    return VIDEO_STREAM_FINISHED;
}

unsigned long kVideoHardwareManagerBase::getLanguageTrack() const
{
    const std::int32_t language = kLanguage::getLanguage();
    // The language is used as an index into 15 entries, so a value outside 0 to 14 gets track 0
    // instead of reading beyond the table.
    if (language < 0 || language >= LANGUAGE_TRACK_COUNT)
        return 0;
    return m_languageTracks[language];
}
