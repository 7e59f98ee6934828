#pragma once
// kDDFRecord: one parsed DDF file with all its ancestors: the item table,
// the meta data when it was asked for, the name it was loaded under and the
// text of the last parse error.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/DDFSystem/kDDFSystem_Variant.h"

class kiDDFOwner;

class kDDFRecord : public kPooledObject
{
public:
    enum keParseResult : std::int32_t
    {
        PARSE_OK = 0,
        PARSE_UNSPECIFIED = 1, // success: some items were left unspecified
        PARSE_FILE_NOT_FOUND = 2,
        PARSE_RULE_BROKEN = 4,
        PARSE_STEP_OK = 5,
        PARSE_ABSENT = 6,
        PARSE_BAD_BOOL = 7,
        PARSE_BAD_INT = 8,
        PARSE_BAD_FLOAT = 9,
        PARSE_BAD_STRING = 10,
        PARSE_BAD_VECTOR = 11,
        PARSE_BAD_IDENTIFIER = 12,
        PARSE_BAD_TYPE = 13,
        PARSE_EXPECTED_EQUALS = 14,
        PARSE_EXPECTED_SEMICOLON = 15,
        PARSE_BAD_ARRAY = 17,
        PARSE_BAD_INHERITANCE = 19,
    };

    enum keItemFlags : std::uint32_t
    {
        ITEM_INSTANCE_SCOPE = 1,
        ITEM_STATIC = 2,
        ITEM_DERIVABLE = 4,
        ITEM_UNSPECIFIED = 8,
    };

    struct tDDFRecordItem
    {
        std::uint32_t flags = 0;
        kDDFVariant value;
    };

    using tItemTable = ktHashMap<kToken, tDDFRecordItem, 1, 31, 32>;
    using tMetaDataEntries = ktHashMap<kToken, kDDFVariant, 0, 31, 32>;
    using tMetaDataTable = ktHashMap<kToken, tMetaDataEntries, 0, 31, 32>;

    kDDFRecord() = default;
    ~kDDFRecord() = default;
    kDDFRecord(const kDDFRecord&) = delete;
    kDDFRecord& operator=(const kDDFRecord&) = delete;

    // Parses the DDF file name (and its ancestors) through owner into this
    // new record; 0 and 1 are success. Any other result copies the parser's
    // error text.
    keParseResult load(const kString& name, bool withMetaData, kiDDFOwner& owner);

    bool hasInstanceScope(const kToken& item) const { return (flagsOf(item) & ITEM_INSTANCE_SCOPE) != 0; }
    bool isItemDerivable(const kToken& item) const { return (flagsOf(item) & ITEM_DERIVABLE) != 0; }
    bool isItemUnspecified(const kToken& item) const { return (flagsOf(item) & ITEM_UNSPECIFIED) != 0; }
    // The item's value; null when the record has no such item.
    const kDDFVariant* getVariant(const kToken& item) const;

    // Iterated newest item first (the engine's iterable hash map).
    const tItemTable& getItems() const { return m_items; }
    // The items left unspecified, in the order the definition declares them
    // (ancestors first); the item table stores them in the order of their
    // names, after every specified item.
    const ktArray<kToken>& getUnspecifiedItems() const { return m_unspecifiedOrder; }
    const tMetaDataTable& getMetaData() const { return m_metaData; }
    const kString& getName() const { return m_name; }
    const kString& getErrorText() const { return m_errorText; }

private:
    std::uint32_t flagsOf(const kToken& item) const;

    tItemTable m_items;
    ktArray<kToken> m_unspecifiedOrder;
    tMetaDataTable m_metaData;
    kString m_name;
    kString m_errorText;
};
