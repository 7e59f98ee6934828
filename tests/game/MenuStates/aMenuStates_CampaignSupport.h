#pragma once
// Campaign files made from text for the campaign-model tests and fuzzing, a
// level state that only records how it was made, and the maker that makes
// it.
#include <string>
#include <vector>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/GameStates/aGameStates_GameState.h"
#include "game/MenuStates/aMenuStates_GameMediator.h"

// A state that stands for a level: it does nothing on the stack.
class tLevelStandIn : public aGameState
{
public:
    void tick(float, aGameEngine&) override {}
    void render(const aGameEngine&) override {}
    void onFocus(aGameEngine&) override {}
    void onDefocus(const aGameEngine&) override {}
};

// Makes stand-ins, or nothing once `refuse` is set, and keeps what it was
// handed.
class tLevelMaker : public aiLevelStateMaker
{
public:
    aGameState* makeLevelState(kABCHeap& heap, aGameWorkingData& data, aLevelOptions& options,
                               aiActHandler& handler, const ktLinkedList<kXmlElement*>& intro,
                               const ktLinkedList<kXmlElement*>& outro) override
    {
        ++calls;
        if (refuse)
            return nullptr;
        workingData = &data;
        levelOptions = &options;
        actHandler = &handler;
        introTypes = types(intro);
        outroTypes = types(outro);
        return new (heap) tLevelStandIn;
    }
    static std::vector<std::string> types(const ktLinkedList<kXmlElement*>& list)
    {
        std::vector<std::string> out;
        for (const kXmlElement* element : list)
            out.push_back(element->Attribute("type") ? element->Attribute("type") : "");
        return out;
    }

    bool refuse = false;
    int calls = 0;
    aGameWorkingData* workingData = nullptr;
    aLevelOptions* levelOptions = nullptr;
    aiActHandler* actHandler = nullptr;
    std::vector<std::string> introTypes, outroTypes;
};

// The campaign's files as documents named like files, and a model built
// from them.
struct tCampaign
{
    kXmlDocument levels, achievements, ingameMenu, skins, statues;
    aGameMediator mediator;

    static void load(kXmlDocument& document, const std::string& text, const char* name)
    {
        document.LoadMemory(static_cast<unsigned long>(text.size()), text.c_str());
        document.SetValue(name);
    }
    // Empty texts stand for missing files.
    bool setup(const std::string& levelsText, const std::string& skinsText = "",
               const std::string& statuesText = "", const std::string& menuText = "")
    {
        load(levels, levelsText, "LEVELS.XML");
        auto root = [](kXmlDocument& document, const std::string& text, const char* name) -> kXmlElement*
        {
            if (text.empty())
                return nullptr;
            load(document, text, name);
            return document.RootElement();
        };
        kXmlElement* skinsRoot = root(skins, skinsText, "SKINS.XML");
        kXmlElement* statuesRoot = root(statues, statuesText, "STATUES.XML");
        kXmlElement* menuRoot = root(ingameMenu, menuText, "INGAMEMENU.XML");
        return levels.RootElement() &&
               mediator.setupData(*levels.RootElement(), nullptr, menuRoot, skinsRoot, statuesRoot);
    }
};

// "<Act ref=.. number=.. sequence=../>" and friends, for building levels
// files by the dozen.
inline std::string campaignAct(const std::string& ref, int number, int sequence,
                               const std::string& inner = "")
{
    return "<Act ref=\"" + ref + "\" number=\"" + std::to_string(number) + "\" sequence=\"" +
           std::to_string(sequence) + "\">" + inner + "</Act>";
}

inline std::string campaignNames(const char* element, const char* child, int count, const char* prefix,
                                 const char* extra = "")
{
    std::string text = std::string("<") + element + ">";
    for (int i = 0; i < count; ++i)
        text += std::string("<") + child + " name=\"" + prefix + std::to_string(i) + "\"" +
                (extra[0] ? std::string(" pickupName=\"") + extra + std::to_string(i) + "\"" : "") + "/>";
    return text + "</" + element + ">";
}
