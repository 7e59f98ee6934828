#pragma once
// kState: one state of a state-engine file: a name, a type that fixes how
// the state lives and ends, and six sections of items. Read-only at run
// time; everything per owner lives in the working data.
//   classic:      not tied to an animation; leaves through StateTransitions.
//   visual:       lives as long as the animation chosen on entry.
//   transitional: ends at once, within the pass that entered it.
#include <cstdint>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "framework/StateSystem/kStateEngineSystem_CommonData.h"

class kStateItem;

class kState : public kPooledObject
{
public:
    // In the order in which sections are read.
    enum eSection : std::int32_t
    {
        ANIMATION_OPTIONS,
        ON_ENTER_ACTIONS,
        ON_EXIT_ACTIONS,
        EVENT_BASED_ACTIONS,
        STATE_TRANSITIONS,
        END_OF_STATE_TRANSITIONS,
        SECTION_COUNT
    };
    enum eType : std::int32_t
    {
        TYPE_UNSET,
        TYPE_CLASSIC,
        TYPE_VISUAL,
        TYPE_TRANSITIONAL
    };

    static const char* sectionName(std::int32_t section);
    static const char* itemTag(std::int32_t section);

    kState() = default;
    // Deep copy for inheritance; isComplete() false when an item could not
    // be copied.
    kState(const kState& other);
    ~kState();
    kState& operator=(const kState&) = delete;

    bool createFromXML(kXmlElement* element, const kiStateEngineCommonData& data, kRuleOfficer& officer);

    const kToken& getName() const { return m_name; }
    void setName(const kToken& name) { m_name = name; }
    const kToken& getType() const { return m_type; }
    bool getDebug() const { return m_debug; }
    const ktArray<kStateItem*>& getSection(std::int32_t section) const { return m_sections[section]; }
    bool isComplete() const { return m_complete; }

    void enterState(kStateEngineWorkingData& wd) const;
    void update(kStateEngineWorkingData& wd) const;
    bool endState(kStateEngineWorkingData& wd) const;
    void exitState(kStateEngineWorkingData& wd) const;

    // Every item's isValid (the transitionTo targets), with the state's,
    // section's and item's context lines on failure.
    bool validateItems(const kiStateEngineCommonData& data, kRuleOfficer& officer) const;

private:
    bool processStateTagAttributes(kXmlElement* element, kRuleOfficer& officer);
    bool processStateSectionTags(std::int32_t section, kXmlElement* element,
                                 const kiStateEngineCommonData& data, kRuleOfficer& officer);
    void runEventBasedActions(kStateEngineWorkingData& wd) const;
    void clearSection(std::int32_t section);

    kToken m_name;
    kToken m_type;
    eType m_kind = TYPE_UNSET;
    bool m_debug = false;
    bool m_complete = true;
    ktArray<kStateItem*> m_sections[SECTION_COUNT];
};
