#pragma once
// One loaded state-engine file: its typed variables, its states and its
// default state, built once and then only read, shared by every engine made
// from it. A file may include a parent file: it inherits the parent's
// variables and may copy, modify or hide the parent's states.
#include <cstdint>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/StateSystem/kStateEngineSystem_RuleOfficer.h"
#include "framework/StateSystem/kStateEngineSystem_WorkingData.h"

class kState;

// What the item parsers consult while a file loads.
class kiStateEngineCommonData
{
public:
    enum keValueDataTypes : std::int32_t
    {
        TYPE_LONG = 0,
        TYPE_FLOAT = 1,
        TYPE_TOKEN = 2,
        TYPE_BOOL = 3,
        TYPE_NONE = 4, // the answer for a name that is no variable
    };

    virtual bool stateExists(const kToken& name) const = 0;
    virtual keValueDataTypes getVariableDatatype(const kToken& name) const = 0;
    virtual bool variableHasInternalReadPermission(const kToken& name) const = 0;
    virtual bool variableHasInternalWritePermission(const kToken& name) const = 0;

protected:
    ~kiStateEngineCommonData() = default;
};

class kStateEngineCommonData : public kiStateEngineCommonData, public kPooledObject
{
public:
    using keDataPermissionType = kStateEngineWorkingData::keDataPermissionType;

    struct kMetaVariable
    {
        keValueDataTypes type = TYPE_LONG;
        keDataPermissionType internal = kStateEngineWorkingData::PERMISSION_NONE;
        keDataPermissionType external = kStateEngineWorkingData::PERMISSION_NONE;
        // The default, in the member of the variable's type.
        std::int32_t longValue = 0;
        float floatValue = 0.0f;
        kToken tokenValue;
        bool boolValue = false;
    };

    explicit kStateEngineCommonData(const kTokenPath& xmlName) : m_xmlName(xmlName) {}
    virtual ~kStateEngineCommonData();
    kStateEngineCommonData(const kStateEngineCommonData&) = delete;
    kStateEngineCommonData& operator=(const kStateEngineCommonData&) = delete;

    bool createFromXML(kXmlElement* root, kRuleOfficer& officer);

    bool stateExists(const kToken& name) const override { return getState(name) != nullptr; }
    keValueDataTypes getVariableDatatype(const kToken& name) const override;
    bool variableHasInternalReadPermission(const kToken& name) const override;
    bool variableHasInternalWritePermission(const kToken& name) const override;

    const kState* getDefaultState() const { return m_defaultState; }
    // This file's table first, then each ancestor's.
    kState* getState(const kToken& name) const;
    kState* getState(const kString& name, bool& fromParent) const;

    void setDefaultDataValues(kStateEngineWorkingData& wd) const;
    void buildValueMaps(kStateEngineWorkingData& wd) const;

    const kTokenPath& getXmlName() const { return m_xmlName; }
    const kStateEngineCommonData* getParent() const { return m_parent; }
    const ktArrayMap<kToken, kMetaVariable>& getVariables() const { return m_variables; }
    const ktArrayMap<kToken, kState*>& getStates() const { return m_states; }

private:
    // The root's one element of tag, read by read; messages: the element
    // is missing, the context above read's own messages, it is repeated.
    bool readRootSection(kXmlElement* root, const kToken& tag,
                         bool (kStateEngineCommonData::*read)(kXmlElement*, kRuleOfficer&),
                         const char* const messages[3], kRuleOfficer& officer);
    bool loadStateData(kXmlElement* data, kRuleOfficer& officer);
    bool loadStates(kXmlElement* states, kRuleOfficer& officer);
    kState* getStateFromXML(kXmlElement* state, kRuleOfficer& officer);
    // A deep copy for inheritance, or null after reporting.
    kState* copyState(const kState& from, kRuleOfficer& officer);
    bool convertPermissionStringToEnum(const kString& text, keDataPermissionType& out,
                                       kRuleOfficer& officer) const;
    bool convertDataTypeStringToEnum(const kString& text, keValueDataTypes& out, kRuleOfficer& officer) const;
    static void readDefaultVariantValue(kXmlElement& element, kMetaVariable& variable);
    // Every transitionTo of every state names a state of this file or an
    // ancestor; run once all states are read, so forward references work.
    bool validateItems(kRuleOfficer& officer) const;

    kTokenPath m_xmlName;
    const kStateEngineCommonData* m_parent = nullptr;
    ktArrayMap<kToken, kState*> m_states;
    ktArrayMap<kToken, kMetaVariable> m_variables;
    const kState* m_defaultState = nullptr;
};
