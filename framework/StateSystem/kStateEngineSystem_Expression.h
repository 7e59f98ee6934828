#pragma once
// The small typed expression language of state-engine attributes: constants,
// variable references (checked against the file's declarations when it
// loads) and bracketed sums of exactly two operands, in four value types
// (int, float, string, bool), plus the six comparison operators. Parsed
// once into small trees; at run time only evaluated. Ints are 32-bit and
// sums wrap.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_Variant.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/BrevindoCommon/kBrevindoCommon_Lexer.h"
#include "framework/StateSystem/kStateEngineSystem_CommonData.h"
#include "framework/StateSystem/kStateEngineSystem_RuleOfficer.h"
#include "framework/StateSystem/kStateEngineSystem_WorkingData.h"

// The token ids of the expression lexer; item kinds add theirs after these.
struct kExpressionLexer
{
    enum eToken : std::int32_t
    {
        NAME = 0,
        LOGICAL = 1,
        INT = 2,
        FLOAT = 3,
        STRING = 4,
        BOOL = 5,
        BRACKET_OPEN = 6,
        BRACKET_CLOSE = 7,
        LESS = 8,
        GREATER_EQUAL = 9,
        PLUS = 10,
        MINUS = 11,
        COMMA = 12,
        SEMICOLON = 13,
        ALL_CHARS = 14,
        FIRST_FREE = 15,
    };
    // The patterns, shared with the lexers of other item kinds.
    static const char* const NAME_PATTERN;
    static const char* const FLOAT_PATTERN;
    static const char* const BOOL_PATTERN;
    static const char* const COMMA_PATTERN;
    static const char* const ALL_CHARS_PATTERN;
    static const char* const SEMICOLON_PATTERN;

    static void registerTokens(kLexer& lexer);
    // Takes the rest of the text with the token restId and adds
    // "Unparsable part of the string is " + the rest, then message.
    static void reportRest(kLexer& lexer, std::int32_t restId, kRuleOfficer& officer, const kString& message);
};

class kTypeLessExpression : public kPooledObject
{
public:
    virtual ~kTypeLessExpression() = default;
    virtual kTypeLessExpression* clone() const = 0;
    // Evaluates and appends the value as an argument variant.
    virtual bool addToParams(kMessageVariantArray& params, const kStateEngineWorkingData& wd) const = 0;

    // A type keyword, then an expression of that type; null after reporting.
    static kTypeLessExpression* parse(const kiStateEngineCommonData& data, kLexer& lexer,
                                      kRuleOfficer& officer, kABCHeap& heap);
};

template <class T> struct ktExpressionType
{
    static constexpr kiStateEngineCommonData::keValueDataTypes TYPE =
        std::is_same_v<T, std::int32_t> ? kiStateEngineCommonData::TYPE_LONG
        : std::is_same_v<T, float>      ? kiStateEngineCommonData::TYPE_FLOAT
        : std::is_same_v<T, kToken>     ? kiStateEngineCommonData::TYPE_TOKEN
                                        : kiStateEngineCommonData::TYPE_BOOL;

    class kExpression : public kTypeLessExpression
    {
    public:
        kExpression* clone() const override = 0;
        bool addToParams(kMessageVariantArray& params, const kStateEngineWorkingData& wd) const override
        {
            T value{};
            evaluate(wd, value);
            return params.add(value);
        }
        virtual void evaluate(const kStateEngineWorkingData& wd, T& value) const = 0;

        // Brackets nest at most MAX_DEPTH deep: rules come from data files.
        static constexpr std::int32_t MAX_DEPTH = 64;
        static kExpression* parse(const kiStateEngineCommonData& data, kLexer& lexer, kRuleOfficer& officer,
                                  kABCHeap& heap, std::int32_t depth = 0);
    };

    class kConstant : public kExpression
    {
    public:
        explicit kConstant(const T& value) : m_value(value) {}
        kExpression* clone() const override { return new (this->getHeap()) kConstant(m_value); }
        void evaluate(const kStateEngineWorkingData&, T& value) const override { value = m_value; }

    private:
        T m_value;
    };

    class kVariable : public kExpression
    {
    public:
        kVariable() = default;
        kVariable(const kVariable& other) : kExpression(), m_name(other.m_name) {}
        kVariable& operator=(const kVariable& other)
        {
            m_name = other.m_name;
            return *this;
        }
        kExpression* clone() const override { return new (this->getHeap()) kVariable(*this); }
        void evaluate(const kStateEngineWorkingData& wd, T& value) const override
        {
            wd.getVariable(m_name, value, false);
        }
        // Stores the name; the variable must be of type T and readable by
        // the engine.
        bool parse(const kString& name, const kiStateEngineCommonData& data, kLexer& lexer,
                   kRuleOfficer& officer);
        const kToken& getName() const { return m_name; }

    private:
        kToken m_name;
    };

    class kAddOperator : public kExpression
    {
    public:
        kAddOperator(kExpression* left, kExpression* right) : m_left(left), m_right(right) {}
        ~kAddOperator() override
        {
            delete m_left;
            delete m_right;
        }
        kExpression* clone() const override;
        void evaluate(const kStateEngineWorkingData& wd, T& value) const override;

    private:
        kExpression* m_left;
        kExpression* m_right;
    };

    // The six comparisons, one class with its kind.
    class kCompareOperator : public kPooledObject
    {
    public:
        enum eKind
        {
            EQ,
            NEQ,
            LT,
            LTE,
            GT,
            GTE
        };
        explicit kCompareOperator(eKind kind) : m_kind(kind) {}
        virtual ~kCompareOperator() = default;
        kCompareOperator* clone() const { return new (this->getHeap()) kCompareOperator(m_kind); }
        bool compare(const T& a, const T& b) const;
        eKind getKind() const { return m_kind; }
        // Null, without a message, when no operator text is here.
        static kCompareOperator* parse(kLexer& lexer, kRuleOfficer& officer, kABCHeap& heap);

    private:
        eKind m_kind;
    };
};

extern template struct ktExpressionType<std::int32_t>;
extern template struct ktExpressionType<float>;
extern template struct ktExpressionType<kToken>;
extern template struct ktExpressionType<bool>;
