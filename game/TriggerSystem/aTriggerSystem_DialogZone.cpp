/*
 * Plays the zone's lines one after another through the dialog system. setUp splits the record's
 * text into m_lines, doOnEnter primes the current line when its speaker enters, and the dialog
 * callbacks then move m_currentLine on or end the zone through finish. m_currentLine is the only
 * progress kept, so it decides what an entry or a callback plays next.
 */
#include "game/TriggerSystem/aTriggerSystem_DialogZone.h"

#include <cstring>

#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "game/DialogSystem/aDialogSystem.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aDialogZone, aTriggerZone)

bool aDialogZone::setUp(const kGameObjectRecord& record, kString& err)
{
    kToken text;
    if (!aReadRecordItem(record, kToken("dialogLine"), text, err))
        return false;
    // Every piece between separators is a line, the empty one included.
    const char* start = text.str();
    for (;;)
    {
        // For "a;b;a" the passes yield a, b and a, and m_lines ends up as a, b.
        const char* end = std::strchr(start, ';');
        const auto count = static_cast<std::int32_t>(end ? end - start : std::strlen(start));
        kString piece;
        if (count > 0 && !piece.set(start, count))
        {
            err = "Out of memory for the dialog lines";
            return false;
        }
        const kToken line(piece);
        if (!m_lines.exists(line) && !m_lines.add(line))
        {
            err = "Out of memory for the dialog lines";
            return false;
        }
        if (!end)
            break;
        start = end + 1;
    }
    m_lineCount = m_lines.getCount();
    m_currentLine = 0;
    return true;
}

void aDialogZone::doOnEnter(kGameObject*, kGameObject* object)
{
    aDialogSystem* dialog = aDialogSystem::get();
    if (m_currentLine >= m_lineCount || !object || !object->getArchetype() || !dialog)
        return;
    const kToken& line = m_lines[m_currentLine];
    const kToken character = dialog->getCharacter(line);
    // A line the dialog system does not hold has no speaker.
    if (!character.isEmpty() && character == object->getArchetype()->getTypeName())
        dialog->primeDialog(line, *this);
}

void aDialogZone::onDialogStopped()
{
    ++m_currentLine;
    aDialogSystem* dialog = aDialogSystem::get();
    // Later lines start without asking who is in the zone; the speaker is checked only on
    // entering. Once the index reaches the count, doOnEnter stays silent even if the zone is
    // enabled again.
    if (m_currentLine < m_lineCount && dialog)
        dialog->primeDialog(m_lines[m_currentLine], *this);
    else
        finish();
}

void aDialogZone::onDialogIgnored()
{
    finish();
}

void aDialogZone::finish()
{
    processMessage(kToken("disable"), kMessageVariantArray());
    processMessage(kToken("disableCollisons"), kMessageVariantArray());
}
