#pragma once
// kDDFParser: reads one named DDF file, and recursively every file it
// inherits, into one item table and (when asked) one meta-data table.
//
// The language: optional comments, an optional "inherits" clause naming the
// parents, then self statements and item statements:
//   [override | unspecified] [static] [derivable] <type>[[]] <name>
//       (= <value> | += <values>) [{ meta data }] ;
// Every failure ends the parse with a result code and an error text; a
// failed item statement adds the file name and line.
//
// A file inherited on two paths is read on each, as the override order asks;
// but once its first reading is complete, what any further reading would do
// is known: it fails at the first declaration without "override" (every item
// exists by then), or it sets the values its first reading left, or (with
// "+=") it must really be read again. Only the last is read again, so a
// chain of files that each inherit the next twice costs one reading a file.
// Inheritance deeper than MAX_DEPTH files, and more than MAX_READINGS
// readings in one load, are refused like a file that inherits itself.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/DDFSystem/kDDFSystem_Owner.h"
#include "framework/DDFSystem/kDDFSystem_Record.h"
#include "framework/DDFSystem/kDDFSystem_Variant.h"

class kLexer;

class kDDFParser
{
public:
    using keParseResult = kDDFRecord::keParseResult;
    using tItemTable = kDDFRecord::tItemTable;
    using tMetaDataTable = kDDFRecord::tMetaDataTable;
    using tMetaDataEntries = kDDFRecord::tMetaDataEntries;

    enum eItemType : std::int32_t
    {
        TYPE_BOOL = 0,
        TYPE_INT = 1,
        TYPE_FLOAT = 2,
        TYPE_STRING = 3,
        TYPE_VECTOR = 4,
        TYPE_INSTANCE = 5,
        TYPE_ELEMENT = 6,
        TYPE_CHILD_ELEMENT = 7,
        TYPE_BOOL_ARRAY = 8,
        TYPE_INT_ARRAY = 9,
        TYPE_FLOAT_ARRAY = 10,
        TYPE_STRING_ARRAY = 11,
        TYPE_VECTOR_ARRAY = 12,
        TYPE_INSTANCE_ARRAY = 13,
        TYPE_ELEMENT_ARRAY = 14,
        TYPE_CHILD_ELEMENT_ARRAY = 15,
    };

    // The token ids of the language.
    enum eToken : std::int32_t
    {
        TOKEN_COMMENT = 0,
        TOKEN_INHERITS = 1,
        TOKEN_SELF = 2,
        TOKEN_UNSPECIFIED = 3,
        TOKEN_OVERRIDE = 4,
        TOKEN_STATIC = 5,
        TOKEN_DERIVABLE = 6,
        TOKEN_BOOL = 7,
        TOKEN_INT = 8,
        TOKEN_FLOAT = 9,
        TOKEN_STRING = 10,
        TOKEN_VECTOR = 11,
        TOKEN_INSTANCE = 12,
        TOKEN_ELEMENT = 13,
        TOKEN_CHILD_ELEMENT = 14,
        TOKEN_IDENTIFIER = 15,
        TOKEN_BOOL_LITERAL = 16,
        TOKEN_INT_LITERAL = 17,
        TOKEN_FLOAT_LITERAL = 18,
        TOKEN_EMPTY_STRING = 19,
        TOKEN_STRING_LITERAL = 20,
        TOKEN_NULL = 21,
        TOKEN_EQUALS = 22,
        TOKEN_ADD = 23,
        TOKEN_OPEN_PAREN = 24,
        TOKEN_CLOSE_PAREN = 25,
        TOKEN_OPEN_BRACE = 26,
        TOKEN_CLOSE_BRACE = 27,
        TOKEN_COMMA = 28,
        TOKEN_SEMICOLON = 29,
        TOKEN_ARRAY = 30,
        TOKEN_ANY_WORD = 31,
    };

    struct tUnspecifiedItem
    {
        std::int32_t isStatic = 0;
        eItemType type = TYPE_BOOL;
    };
    using tUnspecifiedList = ktArrayMap<kToken, tUnspecifiedItem>;

    static const kToken META_DATA_SELF;   // "self"
    static const kToken META_DATA_PARENT; // "parent"

    // Files below the top file on one path of inheritance.
    static constexpr std::int32_t MAX_DEPTH = 64;
    // Files read in one load, readings again included.
    static constexpr std::int32_t MAX_READINGS = 256;

    kDDFParser() = default;
    ~kDDFParser() { forgetReadings(); }
    kDDFParser(const kDDFParser&) = delete;
    kDDFParser& operator=(const kDDFParser&) = delete;

    // Reads the DDF file name and its ancestors into items and, when
    // metaData is not null, into metaData (meta data is read and checked
    // either way). 0, 1 (success with items left unspecified) or a failure;
    // the tables are filled in place and hold a partial result after a
    // failure. unspecifiedOrder, when given, receives the names of the items
    // left unspecified in the order their declarations were read (the item
    // table holds them in the order of their names).
    keParseResult parse(const kString& name, tItemTable& items, tMetaDataTable* metaData, kiDDFOwner& owner,
                        ktArray<kToken>* unspecifiedOrder = nullptr);

    const kString& getErrorText() const { return m_errorText; }

    // False when an expression could not be stored for want of memory.
    bool registerTokens(kLexer& lexer) const;

    static bool isArray(eItemType type) { return type >= TYPE_BOOL_ARRAY && type <= TYPE_CHILD_ELEMENT_ARRAY; }
    static eItemType getArrayBaseType(eItemType type)
    {
        return isArray(type) ? static_cast<eItemType>(type - TYPE_BOOL_ARRAY) : type;
    }
    static kDDFVariant getDefaultVariantForType(eItemType type);
    // Whether value holds the array type whose element type is elementType.
    static bool checkArrayType(const kDDFVariant& value, eItemType& elementType);

private:
    // An item or entry name as read: its token, and its text where it lies in
    // the file (messages quote the whole text, also past a token's longest).
    struct tName
    {
        kToken key;
        const char* at = "";
        std::int32_t length = 0;
        kString text() const;
    };

    // What reading a file again in this load does, known once its first
    // reading is complete (with its ancestors).
    struct tAgain : public kPooledObject
    {
        enum eKind : std::int32_t
        {
            AGAIN_SETS,  // sets items and meta data to what the first reading left
            AGAIN_FAILS, // fails with failText
            AGAIN_READ,  // adds to arrays: must be read again
        };
        eKind kind = AGAIN_SETS;
        // Files below it on its longest path of inheritance.
        std::int32_t height = 0;
        // AGAIN_SETS: each item and meta-data entry it writes, as it left them.
        tItemTable items;
        tMetaDataTable metaData;
        // AGAIN_FAILS: the error text; in the file's own statement (failOwn)
        // the file name and line are still to be added.
        kString failText;
        bool failOwn = false;
        std::int32_t failLine = 0;
    };
    // The file being read for the first time: what its own statements and
    // its parents tell about a reading again.
    struct tReading
    {
        tAgain* failingParent = nullptr;
        kString failingParentName;
        bool ownFails = false;
        kString ownFailText;
        std::int32_t ownFailLine = 0;
        bool addsToArrays = false;
        std::int32_t height = 0;
    };
    struct tMetaWrite
    {
        kToken item;
        kToken entry;
    };

    keParseResult parseFile(const kString& name, tItemTable& items, tMetaDataTable* metaData,
                            tUnspecifiedList& unspecified, kiDDFOwner& owner);
    // The effect of reading the file again, from what its first reading left.
    keParseResult readAgain(tAgain& again, const kString& name, tItemTable& items, tMetaDataTable* metaData);
    // Records what a reading again of the file just read would do.
    void rememberReading(const kTokenPath& path, const tReading& reading, std::int32_t itemsFrom,
                         std::int32_t metaFrom, const tItemTable& items, const tMetaDataTable* metaData);
    void noteParent(const tAgain* again, const kString& name);
    void noteDeclaration(kLexer& lexer, const tName& name, bool isUnspecified);
    void forgetReadings();
    keParseResult parseInheritance(kLexer& lexer, tItemTable& items, tMetaDataTable* metaData,
                                   tUnspecifiedList& unspecified, kiDDFOwner& owner);
    keParseResult parseSelfMetaData(kLexer& lexer, tMetaDataTable* metaData);
    keParseResult parseItem(kLexer& lexer, tItemTable& items, tMetaDataTable* metaData,
                            tUnspecifiedList& unspecified, bool isOverride);
    keParseResult parseType(kLexer& lexer, eItemType& type) const;
    keParseResult parseName(kLexer& lexer, tName& name) const;
    keParseResult parseValue(kLexer& lexer, kDDFVariant& value, eItemType type);
    keParseResult parseBool(kLexer& lexer, kDDFVariant& value) const;
    keParseResult parseInt(kLexer& lexer, kDDFVariant& value) const;
    keParseResult parseFloat(kLexer& lexer, kDDFVariant& value) const;
    keParseResult parseString(kLexer& lexer, kDDFVariant& value) const;
    keParseResult parseVector(kLexer& lexer, kDDFVariant& value) const;
    keParseResult parseInstance(kLexer& lexer, kDDFVariant& value) const;
    keParseResult parseElement(kLexer& lexer, kDDFVariant& value) const;
    keParseResult parseChildElement(kLexer& lexer, kDDFVariant& value) const;
    template <class T>
    keParseResult parseArray(kLexer& lexer, ktArray<T>& array, eItemType type);
    template <class T>
    keParseResult parseArrayValue(kLexer& lexer, kDDFVariant& value, eItemType type);
    template <class T>
    keParseResult appendElements(kLexer& lexer, const kDDFVariant& stored, kDDFVariant& extended);
    keParseResult parseAddToArray(kLexer& lexer, tItemTable& items, const tName& name, eItemType& type);
    keParseResult parseItemMetaData(kLexer& lexer, const tName& itemName, tMetaDataTable* metaData);
    void skipComments(kLexer& lexer) const;
    void setErrorMessage(const kString& a, const kString& b = kString(), const kString& c = kString(),
                         const kString& d = kString());
    // The any-word token at the cursor, "" when there is none.
    kString peekWord(kLexer& lexer) const;

    kString m_errorText;
    // The files being read, top file first: a file met again here inherits
    // itself, which would recurse without end.
    ktArray<kTokenPath> m_chain;
    // Per load: the files completely read, by path, and the count of readings.
    ktHashMap<kTokenPath, tAgain*, 0, 31, 32> m_read;
    std::int32_t m_readings = 0;
    // The file being read for the first time (null when it is read again).
    tReading* m_reading = nullptr;
    // Every item and meta-data entry written in this load, in order: a
    // file's writes are those from its start on.
    ktArray<kToken> m_itemWrites;
    ktArray<tMetaWrite> m_metaWrites;
    // Per load: every item declared "unspecified", in the order read.
    ktArray<kToken> m_unspecifiedDeclared;
};
