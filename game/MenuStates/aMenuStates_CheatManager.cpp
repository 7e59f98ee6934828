/*
 * Reads named input sequences from an XML file and matches entered ones against them. parseCheats
 * refills the table through parseSequence, which builds the same aCheatSequence type that entered
 * input uses, so both obey the same length cap and compare directly. parseCheatSequence looks an
 * entry up and records its name as activated; that record survives a reload of the table.
 */
#include "game/MenuStates/aMenuStates_CheatManager.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "platform/Log/plLog_Channel.h"

const kToken aCheatManager::DEVELOPER_SPECIAL("DEVELOPER_LEVEL_UNLOCK");

namespace
{
// The words of the cheat file, indexed by input.
const char* const CHEAT_WORDS[] = {"UP", "DOWN", "LEFT", "RIGHT", "SPECIAL"};
constexpr std::int32_t CHEAT_WORD_COUNT = static_cast<std::int32_t>(std::size(CHEAT_WORDS));

bool isWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
} // namespace

void aCheatSequence::addInputToSequence(eCheatInput input)
{
    if (input == CHEAT_INPUT_NONE)
        return;
    // Drops the oldest inputs first, so a full sequence holds the latest MAX_INPUTS.
    while (m_inputs.getCount() >= MAX_INPUTS)
        m_inputs.delHead();
    m_inputs.add(input);
}

bool aCheatSequence::operator==(const aCheatSequence& other) const
{
    // An empty sequence equals nothing, not even another empty one, so a cheat without inputs
    // cannot be triggered.
    if (m_inputs.isEmpty() || m_inputs.getCount() != other.m_inputs.getCount())
        return false;
    for (std::int32_t i = 0; i < m_inputs.getCount(); ++i)
        if (m_inputs[i] != other.m_inputs[i])
            return false;
    return true;
}

void aCheatSequence::convertSequenceToString(kString& out) const
{
    for (const eCheatInput input : m_inputs)
    {
        // SPECIAL adds just its line break, so UP, SPECIAL, DOWN gives "UP", a blank line and
        // "DOWN".
        if (input != CHEAT_INPUT_SPECIAL)
            out += CHEAT_WORDS[input];
        out += "\n";
    }
}

bool aCheatManager::parseCheats(const kString& path)
{
    // Cleared before loading, so a failed load leaves no cheats instead of the old ones.
    m_cheats.clear();
    kXmlDocument doc;
    if (path.isEmpty() || !doc.LoadFile(path.c_str()))
    {
        pl::logLine(pl::LogLevel::Error, "MenuStates", "%s: %s\n",
                    path.isEmpty() ? "(no cheats file named)" : path.c_str(),
                    doc.getLoadMessage().isEmpty() ? "cannot be read" : doc.getLoadMessage().c_str());
        return false;
    }
    const kXmlElement* cheats = doc.FirstChildElement("Cheats");
    if (!cheats)
    {
        pl::logLine(pl::LogLevel::Error, "MenuStates", "%s: no <Cheats> element\n", path.c_str());
        return false;
    }
    for (const kXmlElement* cheat = cheats->FirstChildElement("Cheat"); cheat;
         cheat = cheat->NextSiblingElement("Cheat"))
    {
        const char* name = cheat->Attribute("name");
        const char* sequence = cheat->Attribute("sequence");
        parseSequence(kToken(name ? name : ""), kString(sequence ? sequence : ""));
    }
    return true;
}

// Words may be separated by spaces, a comma or both. Reading ends at the first character that
// cannot start a word, the terminator included, and keeps the inputs read so far.
void aCheatManager::parseSequence(const kToken& name, const kString& text)
{
    aCheatSequence sequence;
    const char* at = text.c_str();
    for (;;)
    {
        while (std::isspace(static_cast<unsigned char>(*at)))
            ++at;
        const char* word = at;
        while (isWordCharacter(*at))
            ++at;
        if (at == word)
            break;
        const std::size_t length = static_cast<std::size_t>(at - word);
        std::int32_t input = 0;
        // The length must match too, or "LEF" would pass as "LEFT".
        while (input < CHEAT_WORD_COUNT && (std::strlen(CHEAT_WORDS[input]) != length ||
                                            std::strncmp(CHEAT_WORDS[input], word, length) != 0))
            ++input;
        // One unknown word drops the whole cheat, so no shortened sequence is stored.
        if (input == CHEAT_WORD_COUNT)
            return;
        // The word's index is cast to the input, so CHEAT_WORDS must follow the order of
        // eCheatInput.
        sequence.addInputToSequence(static_cast<aCheatSequence::eCheatInput>(input));
        while (std::isspace(static_cast<unsigned char>(*at)))
            ++at;
        if (*at == ',')
            ++at;
    }
    m_cheats.add(ktPair<kToken, aCheatSequence>(name, sequence));
}

// The whole entered sequence must match, and the first matching cheat wins. Without a match, name
// is left unchanged.
bool aCheatManager::parseCheatSequence(const aCheatSequence& entered, kToken& name)
{
    for (const auto& cheat : m_cheats)
        if (cheat.second == entered)
        {
            name = cheat.first;
            // The developer cheat is reported to the caller but never recorded; other names are
            // recorded once, however often they are entered.
            if (name != DEVELOPER_SPECIAL && !m_activatedCheats.exists(name))
                m_activatedCheats.add(name);
            return true;
        }
    return false;
}

void aCheatManager::getAllPossibleCheats(ktArray<kToken>& out) const
{
    out.clear();
    for (const auto& cheat : m_cheats)
        out.add(cheat.first);
}
