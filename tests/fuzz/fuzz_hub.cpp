// Fuzz target: a hub file read by the hub state, then its cursor moved
// every way, the menu laid out and coloured and an act reported complete.
// The input is the hub file's text.
#include <cstddef>
#include <cstdint>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "game/PlayStates/aPlayStates_HubState.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kXmlDocument document;
    if (!document.LoadMemory(static_cast<unsigned long>(size), reinterpret_cast<const char*>(data)) ||
        document.Error() || !document.RootElement())
        return 0;
    aHubState hub;
    hub.readHub(*document.RootElement());
    for (int i = 0; i < 4; ++i)
    {
        hub.findNextAct();
        hub.findPreviousChapter();
        hub.findPreviousAct();
        hub.findNextChapter();
    }
    hub.formatMenuText();
    hub.updateMenuText();
    hub.setChaptersTextState(true);
    aiActHandler::tActCompleteData record;
    if (hub.getChapterCount() > 0 && hub.getChapter(0).acts.getCount() > 0)
        record.name = kString(hub.getChapter(0).acts[0]->options->m_name.str());
    record.completed = true;
    hub.setActComplete(record);
    return 0;
}
