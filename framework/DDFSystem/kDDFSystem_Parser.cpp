/*
 * Reads a DDF file from the text pak into a table of typed items and, if asked, a table of meta
 * data. parse() starts parseFile(), which reads the parents named after "inherits" into the same
 * tables first, so a file's own lines work on what its parents left. While files are read their
 * writes are logged, and m_read keeps per path what reading that file a second time would do:
 * fail, set the same values, or need a real reading. That memory, the logs and the chain of open
 * files last for one parse() call.
 */
#include "framework/DDFSystem/kDDFSystem_Parser.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "framework/BrevindoCommon/kBrevindoCommon_Lexer.h"
#include "framework/TextPakSystem/kTextPakSystem_TextPak.h"

const kToken kDDFParser::META_DATA_SELF(kStaticString("self"));
const kToken kDDFParser::META_DATA_PARENT(kStaticString("parent"));

namespace
{
using keParseResult = kDDFRecord::keParseResult;

// The expressions of the language, by token id. Keywords match as literal
// prefixes: nothing checks that a word ends after them.
struct tTokenExpression
{
    std::int32_t id;
    const char* expression;
};

// parseType() finds the type words by adding an eItemType value to TOKEN_BOOL, so the ids from
// TOKEN_BOOL to TOKEN_CHILD_ELEMENT have to run in the order of the scalar types. A comment's
// expression takes its line end with it.
const tTokenExpression kExpressions[] = {
    {kDDFParser::TOKEN_COMMENT, "//.*(\\n)"},
    {kDDFParser::TOKEN_INHERITS, "inherits"},
    {kDDFParser::TOKEN_SELF, "self"},
    {kDDFParser::TOKEN_UNSPECIFIED, "unspecified"},
    {kDDFParser::TOKEN_OVERRIDE, "override"},
    {kDDFParser::TOKEN_STATIC, "static"},
    {kDDFParser::TOKEN_DERIVABLE, "derivable"},
    {kDDFParser::TOKEN_ARRAY, "\\[[\\s|\\t]*\\]"},
    {kDDFParser::TOKEN_BOOL, "bool"},
    {kDDFParser::TOKEN_INT, "int"},
    {kDDFParser::TOKEN_FLOAT, "float"},
    {kDDFParser::TOKEN_STRING, "string"},
    {kDDFParser::TOKEN_VECTOR, "vector"},
    {kDDFParser::TOKEN_INSTANCE, "instance"},
    {kDDFParser::TOKEN_ELEMENT, "element"},
    {kDDFParser::TOKEN_CHILD_ELEMENT, "child element"},
    {kDDFParser::TOKEN_IDENTIFIER, "[\\a|_][\\w|_]*"},
    {kDDFParser::TOKEN_BOOL_LITERAL, "0|1|true|false"},
    {kDDFParser::TOKEN_INT_LITERAL, "-?[0-9]+"},
    {kDDFParser::TOKEN_FLOAT_LITERAL, "-?[0-9]+(\\.[0-9]+)?f?"},
    {kDDFParser::TOKEN_EMPTY_STRING, "\"\""},
    {kDDFParser::TOKEN_STRING_LITERAL, "\"((\\\\\")|.)*\""},
    {kDDFParser::TOKEN_NULL, "null|NULL"},
    {kDDFParser::TOKEN_EQUALS, "="},
    {kDDFParser::TOKEN_ADD, "\\+="},
    {kDDFParser::TOKEN_OPEN_PAREN, "\\("},
    {kDDFParser::TOKEN_CLOSE_PAREN, "\\)"},
    {kDDFParser::TOKEN_OPEN_BRACE, "{"},
    {kDDFParser::TOKEN_CLOSE_BRACE, "}"},
    {kDDFParser::TOKEN_COMMA, ","},
    {kDDFParser::TOKEN_SEMICOLON, ";"},
    {kDDFParser::TOKEN_ANY_WORD, "[\\w|\\p]+"},
};

// The lexer's last match as a zero-terminated text, for the numeric
// conversions: in buffer when it fits, else in spill. A number is read from
// its match alone, never from the text after it.
const char* matchText(const kLexer& lexer, char (&buffer)[64], kString& spill)
{
    const std::int32_t length = lexer.getLastMatchLength();
    // A match of 63 characters still fits with its zero; one of 64 goes to spill. Both belong to
    // the caller, so the returned pointer is good only as long as they are.
    if (length < static_cast<std::int32_t>(sizeof buffer))
    {
        std::memcpy(buffer, lexer.getLastMatchText(), static_cast<std::size_t>(length));
        buffer[length] = 0;
        return buffer;
    }
    spill = lexer.getLastMatch();
    return spill.c_str();
}

// The C library's atoi on a 32-bit console: out-of-range values saturate.
std::int32_t toInt(const char* text)
{
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<std::int32_t>(value);
}

float toFloat(const char* text) { return static_cast<float>(std::atof(text)); }

// An integer literal (an optional minus and digits), read in place with
// the same result as toInt: past the 32-bit range it saturates.
std::int32_t lastMatchAsInt(const kLexer& lexer)
{
    const char* p = lexer.getLastMatchText();
    const char* end = p + lexer.getLastMatchLength();
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    long long value = 0;
    // Digits are taken in only while value is within INT_MAX, so it cannot pass 21474836479 or
    // overflow 64 bits. For 99999999999 the tenth digit makes 9999999999, the eleventh is skipped,
    // and the clamp below gives INT_MAX.
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        if (value <= INT_MAX)
            value = value * 10 + (*p - '0');
    if (p != end)
    {
        // Not the literal's form: the library decides.
        char buffer[64];
        kString spill;
        return toInt(matchText(lexer, buffer, spill));
    }
    // The sign goes on before the clamp: 2147483648 is past INT_MAX, yet with its minus it is
    // exactly INT_MIN.
    value = negative ? -value : value;
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<std::int32_t>(value);
}

// A float literal (an optional minus, digits, an optional fraction and an
// optional "f"). When its digits make an integer below 2^53 and the fraction
// has at most 22 digits, that integer and the power of ten are exact doubles
// and their quotient is the correctly rounded value atof gives; anything
// else goes to atof.
float lastMatchAsFloat(const kLexer& lexer)
{
    static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr std::uint64_t EXACT = 1ull << 53;
    const char* p = lexer.getLastMatchText();
    const char* end = p + lexer.getLastMatchLength();
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    std::uint64_t digits = 0;
    std::int32_t scale = 0;
    bool exact = true;
    bool any = false;
    for (; p < end && *p >= '0' && *p <= '9'; ++p, any = true)
    {
        digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
        // exact does not come back once lost, so it does no harm that digits may wrap later: up to
        // that moment digits is below 2^53, and ten times that still fits 64 bits.
        exact = exact && digits < EXACT;
    }
    // Fraction digits join the same integer and scale counts them: 12.50f gives digits 1250 and
    // scale 2, and 1250 / 100 is 12.5.
    if (p < end && *p == '.')
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p, ++scale)
        {
            digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
            exact = exact && digits < EXACT;
        }
    if (p < end && *p == 'f')
        ++p;
    if (!any || !exact || p != end || scale > 22)
    {
        char buffer[64];
        kString spill;
        return toFloat(matchText(lexer, buffer, spill));
    }
    const double value = static_cast<double>(digits) / kPowers[scale];
    return static_cast<float>(negative ? -value : value);
}

// The last match interned as a token, through a buffer on the stack when it
// is short. With unquote, each backslash-quote pair becomes a quote and then
// the first and last characters (the quotes) are dropped.
kToken lastMatchAsToken(const kLexer& lexer, bool unquote = false)
{
    const char* text = lexer.getLastMatchText();
    const std::int32_t length = lexer.getLastMatchLength();
    char buffer[256];
    kString spill;
    char* out = buffer;
    // At 255 characters the terminator still fits the buffer. A longer match is copied into spill
    // just to get the room; the loop below reads from the lexer's text and writes over that copy
    // without growing past it.
    if (length >= static_cast<std::int32_t>(sizeof buffer))
    {
        if (!spill.set(text, length))
            return kToken();
        out = &spill[0];
    }
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < length; ++i)
    {
        // Only a backslash before a quote is dropped; any other backslash stays in the text. The
        // match "a\"b" has 6 characters, the loop leaves 5, and cutting the outer quotes gives
        // a"b.
        if (unquote && text[i] == '\\' && i + 1 < length && text[i + 1] == '"')
            ++i;
        out[count++] = text[i];
    }
    if (!unquote)
    {
        out[count] = 0;
        return kToken(static_cast<const char*>(out));
    }
    if (count <= 2)
        return kToken();
    out[count - 1] = 0;
    return kToken(static_cast<const char*>(out + 1));
}

// The match is a pointer and a length into the lexer's text, not a string of its own, so the
// length has to agree before the bytes are compared; otherwise a word that merely starts the same
// way would pass.
bool lastMatchIs(const kLexer& lexer, const char* word)
{
    const std::size_t length = std::strlen(word);
    return static_cast<std::size_t>(lexer.getLastMatchLength()) == length &&
           std::memcmp(lexer.getLastMatchText(), word, length) == 0;
}

kString decimal(std::int32_t value)
{
    kString text;
    text.printf("%d", value);
    return text;
}

using tParser = kDDFParser;

// The value readers, one per element type: each reads one value of its type
// at the cursor (scalars and array elements alike) and sets no text.
keParseResult readValue(kLexer& lexer, bool& out)
{
    if (!lexer.checkToken(tParser::TOKEN_BOOL_LITERAL))
        return kDDFRecord::PARSE_BAD_BOOL;
    out = lastMatchIs(lexer, "1") || lastMatchIs(lexer, "true");
    return kDDFRecord::PARSE_STEP_OK;
}

keParseResult readValue(kLexer& lexer, std::int32_t& out)
{
    if (!lexer.checkToken(tParser::TOKEN_INT_LITERAL))
        return kDDFRecord::PARSE_BAD_INT;
    out = lastMatchAsInt(lexer);
    return kDDFRecord::PARSE_STEP_OK;
}

keParseResult readValue(kLexer& lexer, float& out)
{
    if (!lexer.checkToken(tParser::TOKEN_FLOAT_LITERAL))
        return kDDFRecord::PARSE_BAD_FLOAT;
    out = lastMatchAsFloat(lexer);
    return kDDFRecord::PARSE_STEP_OK;
}

keParseResult readValue(kLexer& lexer, kToken& out)
{
    if (lexer.checkToken(tParser::TOKEN_EMPTY_STRING))
    {
        out = kToken();
        return kDDFRecord::PARSE_STEP_OK;
    }
    if (!lexer.checkToken(tParser::TOKEN_STRING_LITERAL))
        return kDDFRecord::PARSE_BAD_STRING;
    out = lastMatchAsToken(lexer, true);
    return kDDFRecord::PARSE_STEP_OK;
}

// Reads three float literals in parentheses, such as (1, 2.5, 0f); whole numbers pass because
// fraction and suffix are optional in the expression. out is written only after the closing
// parenthesis, so a failed read leaves it as it was.
keParseResult readValue(kLexer& lexer, kVectorF3& out)
{
    float xyz[3] = {0.0f, 0.0f, 0.0f};
    if (!lexer.checkToken(tParser::TOKEN_OPEN_PAREN))
        return kDDFRecord::PARSE_BAD_VECTOR;
    for (std::int32_t i = 0; i < 3; ++i)
    {
        if (i > 0 && !lexer.checkToken(tParser::TOKEN_COMMA))
            return kDDFRecord::PARSE_BAD_VECTOR;
        if (!lexer.checkToken(tParser::TOKEN_FLOAT_LITERAL))
            return kDDFRecord::PARSE_BAD_VECTOR;
        xyz[i] = lastMatchAsFloat(lexer);
    }
    if (!lexer.checkToken(tParser::TOKEN_CLOSE_PAREN))
        return kDDFRecord::PARSE_BAD_VECTOR;
    out = kVectorF3(xyz[0], xyz[1], xyz[2]);
    return kDDFRecord::PARSE_STEP_OK;
}

// Instances, elements and child elements: only the null literal.
template <class T>
keParseResult readNull(kLexer& lexer, T& out)
{
    // A missing null is reported as PARSE_ABSENT, not as a bad value of the type, so callers have
    // to test for PARSE_STEP_OK.
    if (!lexer.checkToken(tParser::TOKEN_NULL))
        return kDDFRecord::PARSE_ABSENT;
    out = T();
    return kDDFRecord::PARSE_STEP_OK;
}

keParseResult readValue(kLexer& lexer, kInstanceHandle& out)
{
    return readNull(lexer, out);
}
keParseResult readValue(kLexer& lexer, kElement*& out) { return readNull(lexer, out); }
keParseResult readValue(kLexer& lexer, kChildElement& out) { return readNull(lexer, out); }

// A scalar value read into a new variant (value untouched on a failure).
template <class T>
keParseResult readVariant(kLexer& lexer, kDDFVariant& value)
{
    T v{};
    const keParseResult r = readValue(lexer, v);
    if (r == kDDFRecord::PARSE_STEP_OK)
        value = kDDFVariant(v);
    return r;
}
} // namespace

bool kDDFParser::registerTokens(kLexer& lexer) const
{
    for (const tTokenExpression& e : kExpressions)
        if (!lexer.registerToken(e.id, e.expression))
            return false;
    return true;
}

void kDDFParser::setErrorMessage(const kString& a, const kString& b, const kString& c, const kString& d)
{
    // The text is built apart from m_errorText because m_errorText may be one of the parts:
    // parseFile() passes it in to append the file name and line.
    kString text(a);
    text += b;
    text += c;
    text += d;
    m_errorText = text;
}

void kDDFParser::skipComments(kLexer& lexer) const
{
    while (lexer.checkToken(TOKEN_COMMENT))
    {
    }
}

kString kDDFParser::peekWord(kLexer& lexer) const
{
    return lexer.peekToken(TOKEN_ANY_WORD) ? lexer.getLastMatch() : kString();
}

// Gives an item that is still unspecified a neutral value of its declared type, so that the stored
// variant has the right type. There is no default label: a value outside the listed types falls
// through to an empty variant.
kDDFVariant kDDFParser::getDefaultVariantForType(eItemType type)
{
    switch (type)
    {
    case TYPE_BOOL:
        return kDDFVariant(false);
    case TYPE_INT:
        return kDDFVariant(std::int32_t(0));
    case TYPE_FLOAT:
        return kDDFVariant(0.0f);
    case TYPE_STRING:
        return kDDFVariant(kToken());
    case TYPE_VECTOR:
        return kDDFVariant(kVectorF3(0.0f, 0.0f, 0.0f));
    case TYPE_INSTANCE:
        return kDDFVariant(kInstanceHandle());
    case TYPE_ELEMENT:
        return kDDFVariant(static_cast<kElement*>(nullptr));
    case TYPE_CHILD_ELEMENT:
        return kDDFVariant(kChildElement());
    case TYPE_BOOL_ARRAY:
        return kDDFVariant(ktArray<bool>());
    case TYPE_INT_ARRAY:
        return kDDFVariant(ktArray<std::int32_t>());
    case TYPE_FLOAT_ARRAY:
        return kDDFVariant(ktArray<float>());
    case TYPE_STRING_ARRAY:
        return kDDFVariant(ktArray<kToken>());
    case TYPE_VECTOR_ARRAY:
        return kDDFVariant(ktArray<kVectorF3>());
    case TYPE_INSTANCE_ARRAY:
        return kDDFVariant(ktArray<kInstanceHandle>());
    case TYPE_ELEMENT_ARRAY:
        return kDDFVariant(ktArray<kElement*>());
    case TYPE_CHILD_ELEMENT_ARRAY:
        return kDDFVariant(ktArray<kChildElement>());
    }
    return kDDFVariant();
}

// elementType is the scalar type; the test is whether value holds an array of it.
// parseAddToArray() asks this before appendElements() takes the array out of the variant as that
// very type. An array type passed in as elementType gives false.
bool kDDFParser::checkArrayType(const kDDFVariant& value, eItemType& elementType)
{
    switch (elementType)
    {
    case TYPE_BOOL:
        return value.getType() == kDDFVariant::tagOf<ktArray<bool>>();
    case TYPE_INT:
        return value.getType() == kDDFVariant::tagOf<ktArray<std::int32_t>>();
    case TYPE_FLOAT:
        return value.getType() == kDDFVariant::tagOf<ktArray<float>>();
    case TYPE_STRING:
        return value.getType() == kDDFVariant::tagOf<ktArray<kToken>>();
    case TYPE_VECTOR:
        return value.getType() == kDDFVariant::tagOf<ktArray<kVectorF3>>();
    case TYPE_INSTANCE:
        return value.getType() == kDDFVariant::tagOf<ktArray<kInstanceHandle>>();
    case TYPE_ELEMENT:
        return value.getType() == kDDFVariant::tagOf<ktArray<kElement*>>();
    case TYPE_CHILD_ELEMENT:
        return value.getType() == kDDFVariant::tagOf<ktArray<kChildElement>>();
    default:
        return false;
    }
}

// Runs one load from the top file. The state of an earlier load is dropped first, since remembered
// readings describe the tables of that load. On PARSE_OK and PARSE_UNSPECIFIED the items are
// complete, in the second case with default values filled in; on another result the table may hold
// what was read before the failure.
keParseResult kDDFParser::parse(const kString& name, tItemTable& items, tMetaDataTable* metaData, kiDDFOwner& owner,
                                ktArray<kToken>* unspecifiedOrder)
{
    m_errorText.empty();
    m_chain.clear();
    m_unspecifiedDeclared.clear();
    forgetReadings();
    // Collects the items declared "unspecified" by the top file and its parents; parseItem() takes
    // one out when an override gives it a value. What is left at the end was not given one.
    tUnspecifiedList unspecified;
    const keParseResult result = parseFile(name, items, metaData, unspecified, owner);
    m_chain.clear();
    forgetReadings();
    if (result != kDDFRecord::PARSE_OK)
        return result;
    if (unspecified.isEmpty())
        return kDDFRecord::PARSE_OK;
    setErrorMessage(kString(unspecified.head().key().str()), " was left unspecified after parsing ", name);
    for (const auto& entry : unspecified)
    {
        if (items.exists(entry.key()))
            continue;
        kDDFRecord::tDDFRecordItem item;
        item.flags = kDDFRecord::ITEM_UNSPECIFIED | kDDFRecord::ITEM_DERIVABLE |
                     (entry.data().isStatic ? kDDFRecord::ITEM_STATIC : kDDFRecord::ITEM_INSTANCE_SCOPE);
        item.value = getDefaultVariantForType(entry.data().type);
        items.insert(entry.key(), item);
    }
    // The items above are added in the order of their names, and walking
    // the table gives neither that nor the declaration order. A refusal
    // that names "the first unspecified item" names the one the author
    // wrote first, not the one the name order or the table would give, so
    // the declaration order is kept beside the table and handed out.
    if (unspecifiedOrder)
        for (const kToken& key : m_unspecifiedDeclared)
            if (unspecified.exists(key))
                unspecifiedOrder->add(key);
    return kDDFRecord::PARSE_UNSPECIFIED;
}

// Applies one file, parents first, to the shared tables. The checks come in this order: path,
// depth, remembered reading, number of readings, text, cycle. A file answered from memory costs no
// reading; otherwise it stays on m_chain while its lines are parsed, and afterwards its effect is
// remembered and reported to the file that inherits it.
keParseResult kDDFParser::parseFile(const kString& name, tItemTable& items, tMetaDataTable* metaData,
                                    tUnspecifiedList& unspecified, kiDDFOwner& owner)
{
    kTokenPath path;
    if (!owner.getDDFPath(name, path))
    {
        setErrorMessage("Unable to find DDF file matching the name: ", name, ". Record will be ignored.");
        return kDDFRecord::PARSE_FILE_NOT_FOUND;
    }
    // The number of files open above this one: 0 for the top file, so a chain may hold MAX_DEPTH +
    // 1 files.
    const std::int32_t depth = m_chain.getCount();
    if (depth > MAX_DEPTH)
    {
        setErrorMessage("DDF file '", name, kString("' lies more than ") + decimal(MAX_DEPTH),
                        " files deep in an inheritance.");
        return kDDFRecord::PARSE_BAD_INHERITANCE;
    }
    if (const auto known = m_read.find(path); known != m_read.end())
    {
        // Read before in this load: its effect is known unless it adds to
        // arrays, or unless a real reading would pass the depth limit.
        tAgain& again = *known->data();
        // height is the longest line of parents below the file. A file of height 2 asked for at
        // depth 5 would reach depth 7 if really read; when that is past MAX_DEPTH, the real
        // reading has to run and meet the limit itself.
        if (again.kind != tAgain::AGAIN_READ && depth + again.height <= MAX_DEPTH)
        {
            noteParent(&again, name);
            return readAgain(again, name, items, metaData);
        }
    }
    // The depth limit alone would not bound the work, as files that add to arrays are read anew
    // each time. If each such file inherits the next one twice, the tenth below the top is read
    // 1024 times.
    if (m_readings >= MAX_READINGS)
    {
        setErrorMessage("DDF file '", name,
                        kString("' was not read: a load reads at most ") + decimal(MAX_READINGS),
                        " files through inheritance.");
        return kDDFRecord::PARSE_BAD_INHERITANCE;
    }
    ++m_readings;
    kiTextPak* pak = owner.getDDFTextPak();
    kString text;
    if (!pak || !pak->getFile(path, text))
    {
        setErrorMessage("Unable to find DDF file matching the name: ", path.asString('\\'));
        return kDDFRecord::PARSE_FILE_NOT_FOUND;
    }
    // A file enters m_read only when it is finished, so a cycle is not answered from there: with A
    // inheriting B and B inheriting A, A is still on the chain when it comes up again.
    if (m_chain.exists(path))
    {
        setErrorMessage("DDF file '", name, "' inherits itself.");
        return kDDFRecord::PARSE_BAD_INHERITANCE;
    }
    kLexer lexer;
    // Adding to the chain stands last: if an earlier step fails, nothing was added and this return
    // needs no delTail().
    if (!registerTokens(lexer) || !lexer.loadString(text) || !m_chain.add(path))
    {
        setErrorMessage("Out of memory while reading DDF file: ", name);
        return kDDFRecord::PARSE_FILE_NOT_FOUND;
    }
    // Marks in the write logs. Taken before the parents are read, they make everything logged from
    // here on, by the parents too, part of this file's effect.
    const std::int32_t itemsFrom = m_itemWrites.getCount();
    const std::int32_t metaFrom = m_metaWrites.getCount();
    tReading reading;
    tReading* const outer = m_reading;
    m_reading = &reading;
    // The lambda gathers the many ways out, so that putting m_reading back and taking the file off
    // the chain happen after each of them.
    const keParseResult result = [&]() -> keParseResult {
        skipComments(lexer);
        // Parents have to be in the tables before the first item, because an override is accepted
        // only for an item already declared.
        keParseResult r = parseInheritance(lexer, items, metaData, unspecified, owner);
        if (r != kDDFRecord::PARSE_STEP_OK && r != kDDFRecord::PARSE_ABSENT)
            return r;
        while (!lexer.isFinished())
        {
            r = parseSelfMetaData(lexer, metaData);
            if (r != kDDFRecord::PARSE_STEP_OK)
            {
                if (r != kDDFRecord::PARSE_ABSENT)
                    return r;
                const bool isOverride = lexer.checkToken(TOKEN_OVERRIDE);
                r = parseItem(lexer, items, metaData, unspecified, isOverride);
                if (r != kDDFRecord::PARSE_STEP_OK)
                {
                    // Only the file whose item failed adds its name and line; files further up
                    // pass the text on as it is. againFailure() builds the same ending and has to
                    // stay in step with this one.
                    setErrorMessage(m_errorText, " - In \"", name,
                                    kString("\" Line #") + decimal(lexer.getCurrentLineNumber()));
                    return r;
                }
            }
            skipComments(lexer);
        }
        return kDDFRecord::PARSE_OK;
    }();
    m_reading = outer;
    m_chain.delTail();
    if (result != kDDFRecord::PARSE_OK)
        return result;
    if (!m_read.exists(path))
        rememberReading(path, reading, itemsFrom, metaFrom, items, metaData);
    // Looked up again because rememberReading() may have kept nothing; the null passed on then
    // forces real readings. By now m_reading is the inheriting file's again, which noteParent()
    // relies on.
    const auto known = m_read.find(path);
    noteParent(known != m_read.end() ? known->data() : nullptr, name);
    return result;
}

// Works for the inheriting file, whose notes are in m_reading; the top file is inherited by none
// and returns at once. What a parent does when read again decides what the child does: a parent
// that needs a real reading makes the child need one, and a parent that fails makes the child
// fail.
void kDDFParser::noteParent(const tAgain* again, const kString& name)
{
    tReading* child = m_reading;
    if (!child)
        return;
    if (!again)
    {
        // Nothing known (no memory to keep it): the child is read again too.
        child->addsToArrays = true;
        // One more than MAX_DEPTH makes the height test in parseFile() fail at any depth, so the
        // child is not answered from memory.
        child->height = MAX_DEPTH + 1;
        return;
    }
    if (again->height + 1 > child->height)
        child->height = again->height + 1;
    if (again->kind == tAgain::AGAIN_READ)
        child->addsToArrays = true;
    // Only the first failing parent counts, because parents are read in order and a second reading
    // would stop there.
    if (again->kind == tAgain::AGAIN_FAILS && !child->failingParent)
    {
        child->failingParent = const_cast<tAgain*>(again);
        child->failingParentName = name;
    }
}

namespace
{
// The error text of a reading again that fails, as the file name asked for.
kString againFailure(const kString& text, bool own, std::int32_t line, const kString& name)
{
    // Without own, the text comes from a parent and already ends with that parent's file and line.
    // With own, the name now asked for is put in; it may be spelled otherwise than at the first
    // reading, since kDDFSystemImp finds paths without regard to case.
    if (!own)
        return text;
    kString full(text);
    full += " - In \"";
    full += name;
    full += "\" Line #";
    full += decimal(line);
    return full;
}
} // namespace

// Sorts a finished file by what a second reading would do. A failing parent is asked about first,
// as parents are read before items; then the file's own declaration; additions to arrays matter
// only when neither fails. The new tAgain belongs to m_read once it is inserted; if it is
// incomplete or the insertion fails, it is deleted here and the file will be read anew.
void kDDFParser::rememberReading(const kTokenPath& path, const tReading& reading, std::int32_t itemsFrom,
                                 std::int32_t metaFrom, const tItemTable& items,
                                 const tMetaDataTable* metaData)
{
    tAgain* again = new tAgain;
    if (!again)
        return;
    again->height = reading.height;
    bool complete = true;
    if (reading.failingParent)
    {
        again->kind = tAgain::AGAIN_FAILS;
        const tAgain& parent = *reading.failingParent;
        complete = again->failText.set(againFailure(parent.failText, parent.failOwn, parent.failLine,
                                                    reading.failingParentName)) ||
                   parent.failText.isEmpty();
    }
    else if (reading.ownFails)
    {
        again->kind = tAgain::AGAIN_FAILS;
        again->failOwn = true;
        again->failLine = reading.ownFailLine;
        complete = again->failText.set(reading.ownFailText);
    }
    else if (reading.addsToArrays)
        again->kind = tAgain::AGAIN_READ;
    else
    {
        again->kind = tAgain::AGAIN_SETS;
        for (std::int32_t i = itemsFrom; i < m_itemWrites.getCount() && complete; ++i)
        {
            const kToken& key = m_itemWrites[i];
            const auto stored = items.find(key);
            complete =
                stored != items.end() && again->items.replace(key, stored->data()) != again->items.end();
        }
        for (std::int32_t i = metaFrom; metaData && i < m_metaWrites.getCount() && complete; ++i)
        {
            const tMetaWrite& write = m_metaWrites[i];
            const auto entries = metaData->find(write.item);
            const kDDFVariant* value = nullptr;
            if (entries != metaData->end())
                if (const auto found = entries->data().find(write.entry); found != entries->data().end())
                    value = &found->data();
            tMetaDataEntries* kept = again->metaData.get(write.item);
            complete = value && kept && kept->replace(write.entry, *value) != kept->end();
        }
    }
    if (!complete || m_read.insert(path, again) == m_read.end())
        delete again;
}

// Stands in for a real reading of a file whose effect is known; parseFile() does not send
// AGAIN_READ here. A file that declares "int a = 1;" fails with the text "Attempted to override
// 'a' without specifying 'override'". Otherwise the kept values are stored again and logged like
// real writes, so that they also count as part of the inheriting file's effect.
keParseResult kDDFParser::readAgain(tAgain& again, const kString& name, tItemTable& items,
                                    tMetaDataTable* metaData)
{
    if (again.kind == tAgain::AGAIN_FAILS)
    {
        m_errorText = againFailure(again.failText, again.failOwn, again.failLine, name);
        return again.failOwn ? kDDFRecord::PARSE_RULE_BROKEN : kDDFRecord::PARSE_BAD_INHERITANCE;
    }
    // Every one of these items and entries exists already (the first reading
    // made them): each keeps its place and takes the value it was left with.
    for (const auto& entry : again.items)
        if (items.replace(entry.key(), entry.data()) == items.end() || !m_itemWrites.add(entry.key()))
        {
            setErrorMessage("Out of memory while reading DDF file: ", name);
            return kDDFRecord::PARSE_FILE_NOT_FOUND;
        }
    if (!metaData)
        return kDDFRecord::PARSE_OK;
    // The walks below cannot stop early, so after the first failure this flag keeps the remaining
    // callbacks from storing more.
    bool stored = true;
    again.metaData.forEachInChains(
        [&](auto& item)
        {
            tMetaDataEntries* entries = metaData->get(item.key());
            item.data().forEachInChains(
                [&](auto& entry)
                {
                    stored = stored && entries &&
                             entries->replace(entry.key(), entry.data()) != entries->end() &&
                             m_metaWrites.add(tMetaWrite{item.key(), entry.key()});
                });
        });
    if (!stored)
    {
        setErrorMessage("Out of memory while reading DDF file: ", name);
        return kDDFRecord::PARSE_FILE_NOT_FOUND;
    }
    return kDDFRecord::PARSE_OK;
}

// m_read holds bare pointers, so they are deleted before the map is cleared. A tReading may point
// to a remembered parent through failingParent and must not be used after this; parse() calls it
// only while no file is open.
void kDDFParser::forgetReadings()
{
    m_read.forEachInChains([](auto& entry) { delete entry.data(); });
    m_read.clear();
    m_readings = 0;
    m_reading = nullptr;
    m_itemWrites.clear();
    m_metaWrites.clear();
}

// Reads "inherits A, B;" and applies the parents from left to right, so B's overrides work on what
// A left. Whatever goes wrong inside a parent comes back as PARSE_BAD_INHERITANCE, with the
// parent's own text still in m_errorText.
keParseResult kDDFParser::parseInheritance(kLexer& lexer, tItemTable& items, tMetaDataTable* metaData,
                                           tUnspecifiedList& unspecified, kiDDFOwner& owner)
{
    if (!lexer.checkToken(TOKEN_INHERITS))
        return kDDFRecord::PARSE_ABSENT;
    for (;;)
    {
        if (!lexer.checkToken(TOKEN_IDENTIFIER))
            return kDDFRecord::PARSE_BAD_INHERITANCE;
        const kString parent = lexer.getLastMatch();
        if (metaData)
        {
            tMetaDataEntries* self = metaData->get(META_DATA_SELF);
            // Written before the parent itself is read, and only if no entry is there, so the top
            // file's first parent stays: if A inherits B and B inherits C, the entry says B.
            if (self && !self->exists(META_DATA_PARENT))
                self->insert(META_DATA_PARENT, kDDFVariant(kToken(parent)));
        }
        if (parseFile(parent, items, metaData, unspecified, owner) != kDDFRecord::PARSE_OK)
            return kDDFRecord::PARSE_BAD_INHERITANCE;
        if (lexer.checkToken(TOKEN_COMMA))
            continue;
        if (lexer.checkToken(TOKEN_SEMICOLON))
        {
            skipComments(lexer);
            return kDDFRecord::PARSE_STEP_OK;
        }
        return kDDFRecord::PARSE_EXPECTED_SEMICOLON;
    }
}

keParseResult kDDFParser::parseSelfMetaData(kLexer& lexer, tMetaDataTable* metaData)
{
    if (!lexer.checkToken(TOKEN_SELF))
        return kDDFRecord::PARSE_ABSENT;
    const keParseResult r = parseItemMetaData(
        lexer, tName{META_DATA_SELF, META_DATA_SELF.str(), META_DATA_SELF.length()}, metaData);
    if (r != kDDFRecord::PARSE_STEP_OK && r != kDDFRecord::PARSE_ABSENT)
        return r;
    if (!lexer.checkToken(TOKEN_SEMICOLON))
    {
        setErrorMessage("Missing semicolon after setting item: self");
        return kDDFRecord::PARSE_EXPECTED_SEMICOLON;
    }
    skipComments(lexer);
    return r;
}

// Reads an optional block such as { int a = 1; string b = "x"; }. Without an opening brace it
// returns PARSE_ABSENT, which parseItem() accepts as no meta data. Entries need no "override": a
// later one of the same name, in this file or in one that inherits it, replaces the earlier.
keParseResult kDDFParser::parseItemMetaData(kLexer& lexer, const tName& itemName, tMetaDataTable* metaData)
{
    skipComments(lexer);
    if (!lexer.checkToken(TOKEN_OPEN_BRACE))
        return kDDFRecord::PARSE_ABSENT;
    skipComments(lexer);
    while (!lexer.checkToken(TOKEN_CLOSE_BRACE))
    {
        eItemType type = TYPE_BOOL;
        if (parseType(lexer, type) != kDDFRecord::PARSE_STEP_OK)
        {
            setErrorMessage("Meta data type '", peekWord(lexer), "' invalid or not specified");
            return kDDFRecord::PARSE_BAD_TYPE;
        }
        tName entry;
        if (parseName(lexer, entry) != kDDFRecord::PARSE_STEP_OK)
        {
            setErrorMessage("Invalid meta data identifier specified");
            return kDDFRecord::PARSE_BAD_IDENTIFIER;
        }
        if (!lexer.checkToken(TOKEN_EQUALS))
        {
            setErrorMessage("Expected '=' while adding: ", entry.text());
            return kDDFRecord::PARSE_EXPECTED_EQUALS;
        }
        kDDFVariant value;
        const keParseResult r = parseValue(lexer, value, type);
        if (r != kDDFRecord::PARSE_STEP_OK)
        {
            setErrorMessage("Invalid value specified for meta data: ", entry.text());
            return r;
        }
        if (!lexer.checkToken(TOKEN_SEMICOLON))
        {
            setErrorMessage("Expected semicolon in meta data for: ", itemName.text());
            return kDDFRecord::PARSE_EXPECTED_SEMICOLON;
        }
        skipComments(lexer);
        if (metaData)
        {
            tMetaDataEntries* entries = metaData->get(itemName.key);
            if (entries)
                entries->replace(entry.key, value);
            if (!m_metaWrites.add(tMetaWrite{itemName.key, entry.key}) && m_reading)
                m_reading->addsToArrays = true; // its writes are not all known: read it again
        }
    }
    return kDDFRecord::PARSE_STEP_OK;
}

// Tries the scalar words in turn, then the brackets. The sum for arrays needs TYPE_BOOL to be 0
// and the array types to follow the order of the scalar ones: int[] becomes TYPE_INT +
// TYPE_BOOL_ARRAY, which has to equal TYPE_INT_ARRAY. When no word matches, type is left as it
// was.
keParseResult kDDFParser::parseType(kLexer& lexer, eItemType& type) const
{
    keParseResult result = kDDFRecord::PARSE_BAD_TYPE;
    for (std::int32_t t = TYPE_BOOL; t <= TYPE_CHILD_ELEMENT; ++t)
        if (lexer.checkToken(TOKEN_BOOL + t))
        {
            type = static_cast<eItemType>(t);
            result = kDDFRecord::PARSE_STEP_OK;
            break;
        }
    if (lexer.checkToken(TOKEN_ARRAY) && result == kDDFRecord::PARSE_STEP_OK)
        type = static_cast<eItemType>(type + TYPE_BOOL_ARRAY);
    return result;
}

// An item's name is kept as a place in the lexer's text and made into a string only for messages,
// so this works only while the lexer still holds that text.
kString kDDFParser::tName::text() const
{
    kString s;
    s.set(at, length);
    return s;
}

keParseResult kDDFParser::parseName(kLexer& lexer, tName& name) const
{
    if (!lexer.checkToken(TOKEN_IDENTIFIER))
        return kDDFRecord::PARSE_ABSENT;
    name.key = lastMatchAsToken(lexer);
    name.at = lexer.getLastMatchText();
    name.length = lexer.getLastMatchLength();
    return kDDFRecord::PARSE_STEP_OK;
}

// Reads one item through its semicolon; parseFile() has already taken "override". The words have a
// fixed order: unspecified, static, derivable, type, name. Except for additions to arrays, the
// rules about items that already exist are checked only after the semicolon, so a syntax error is
// reported before a clash with an existing item.
keParseResult kDDFParser::parseItem(kLexer& lexer, tItemTable& items, tMetaDataTable* metaData,
                                    tUnspecifiedList& unspecified, bool isOverride)
{
    const bool isUnspecified = lexer.checkToken(TOKEN_UNSPECIFIED);
    if (isUnspecified && isOverride)
    {
        setErrorMessage("Attempted to override an item with an 'unspecified' item");
        return kDDFRecord::PARSE_RULE_BROKEN;
    }
    const bool isStatic = lexer.checkToken(TOKEN_STATIC);
    const bool isDerivable = lexer.checkToken(TOKEN_DERIVABLE);
    eItemType type = TYPE_BOOL;
    if (parseType(lexer, type) != kDDFRecord::PARSE_STEP_OK)
    {
        setErrorMessage("Item type '", peekWord(lexer), "' invalid or not specified");
        return kDDFRecord::PARSE_BAD_TYPE;
    }
    tName name;
    if (parseName(lexer, name) != kDDFRecord::PARSE_STEP_OK)
    {
        setErrorMessage("Invalid identifier specified");
        return kDDFRecord::PARSE_BAD_IDENTIFIER;
    }
    kDDFVariant value;
    if (!isUnspecified)
    {
        // An addition needs an array to add to, hence "override". parseAddToArray() reads up to
        // the semicolon itself, so an addition carries no meta data block, and the words static
        // and derivable have no effect on it.
        if (lexer.checkToken(TOKEN_ADD))
        {
            if (!isOverride)
            {
                setErrorMessage("Attempted to add to array '", name.text(),
                                "' with out specifying 'override'");
                return kDDFRecord::PARSE_RULE_BROKEN;
            }
            return parseAddToArray(lexer, items, name, type);
        }
        if (!lexer.checkToken(TOKEN_EQUALS))
        {
            setErrorMessage("Expected '=' while adding: ", name.text());
            return kDDFRecord::PARSE_EXPECTED_EQUALS;
        }
        const keParseResult r = parseValue(lexer, value, type);
        if (r != kDDFRecord::PARSE_STEP_OK)
        {
            setErrorMessage("Invalid value specified for: ", name.text());
            return r;
        }
    }
    const keParseResult r = parseItemMetaData(lexer, name, metaData);
    if (r != kDDFRecord::PARSE_STEP_OK && r != kDDFRecord::PARSE_ABSENT)
        return r;
    if (!lexer.checkToken(TOKEN_SEMICOLON))
    {
        setErrorMessage("Missing semicolon after setting item: ", name.text());
        return kDDFRecord::PARSE_EXPECTED_SEMICOLON;
    }

    const kToken& key = name.key;
    if (isUnspecified)
    {
        if (items.exists(key) || unspecified.exists(key))
        {
            setErrorMessage("Attempted to override '", name.text(), "' with an unspecified variable");
            return kDDFRecord::PARSE_RULE_BROKEN;
        }
        tUnspecifiedItem pending;
        pending.isStatic = isStatic ? 1 : 0;
        pending.type = type;
        // The list beside the table records the order of declaration for parse(). A name enters it
        // only once, since the test above refuses a name already pending or stored.
        if (!unspecified.insert(key, pending) || !m_unspecifiedDeclared.add(key))
        {
            setErrorMessage("Out of memory while adding: ", name.text());
            return kDDFRecord::PARSE_RULE_BROKEN;
        }
        noteDeclaration(lexer, name, true);
        return kDDFRecord::PARSE_STEP_OK;
    }
    // The first real value for a pending item: it has to say "override" and agree in scope and
    // type with the declaration. Once taken out of the pending table, the item is stored below
    // like any other.
    if (auto* pending = unspecified.find(key); pending != unspecified.end())
    {
        if (!isOverride)
        {
            setErrorMessage("Attempted to override '", name.text(), "' without specifying 'override'");
            return kDDFRecord::PARSE_RULE_BROKEN;
        }
        if ((pending->data().isStatic != 0) != isStatic || pending->data().type != type)
        {
            setErrorMessage("Attempted to override '", name.text(), "' with incorrect scope or type");
            return kDDFRecord::PARSE_RULE_BROKEN;
        }
        unspecified.remove(pending);
    }
    else if (auto stored = items.find(key); stored != items.end())
    {
        if (!isOverride)
        {
            setErrorMessage("Attempted to override '", name.text(), "' without specifying 'override'");
            return kDDFRecord::PARSE_RULE_BROKEN;
        }
        const kDDFRecord::tDDFRecordItem& old = stored->data();
        const bool instanceScope = (old.flags & kDDFRecord::ITEM_INSTANCE_SCOPE) != 0;
        // instanceScope == isStatic is true exactly when the scopes differ: an old instance item
        // against a new static one gives true == true, an old static item against a new instance
        // one gives false == false. The type is compared with that of the stored value, so an
        // override cannot change it.
        if (instanceScope == isStatic || old.value.isEmpty() || old.value.getType() != value.getType())
        {
            setErrorMessage("Attempted to override '", name.text(), "' with incorrect scope or type");
            return kDDFRecord::PARSE_RULE_BROKEN;
        }
    }
    else if (isOverride)
    {
        setErrorMessage("Attempted to override non-existent item '", name.text(), "'");
        return kDDFRecord::PARSE_RULE_BROKEN;
    }
    kDDFRecord::tDDFRecordItem item;
    // The flags come from this declaration alone: an override that leaves out "derivable" stores
    // the item without ITEM_DERIVABLE, whatever the replaced one had.
    item.flags = (isStatic ? kDDFRecord::ITEM_STATIC : kDDFRecord::ITEM_INSTANCE_SCOPE) |
                 (isDerivable ? kDDFRecord::ITEM_DERIVABLE : 0u);
    item.value = value;
    if (items.replace(key, item) == items.end())
    {
        setErrorMessage("Out of memory while adding: ", name.text());
        return kDDFRecord::PARSE_RULE_BROKEN;
    }
    if (!m_itemWrites.add(key) && m_reading)
        m_reading->addsToArrays = true; // its writes are not all known: read it again
    if (!isOverride)
        noteDeclaration(lexer, name, false);
    return kDDFRecord::PARSE_STEP_OK;
}

void kDDFParser::noteDeclaration(kLexer& lexer, const tName& name, bool isUnspecified)
{
    // Every item exists once this file is read: its first declaration
    // without "override" is where any reading again fails, with the text of
    // that rule.
    if (!m_reading || m_reading->ownFails)
        return;
    m_reading->ownFails = true;
    m_reading->ownFailText =
        kString("Attempted to override '") + name.text() +
        (isUnspecified ? "' with an unspecified variable" : "' without specifying 'override'");
    // A second reading would break the rule at this same point, after the semicolon, so the line
    // kept here is the one it would report.
    m_reading->ownFailLine = lexer.getCurrentLineNumber();
}

keParseResult kDDFParser::parseBool(kLexer& lexer, kDDFVariant& value) const
{
    return readVariant<bool>(lexer, value);
}

keParseResult kDDFParser::parseInt(kLexer& lexer, kDDFVariant& value) const
{
    return readVariant<std::int32_t>(lexer, value);
}

keParseResult kDDFParser::parseFloat(kLexer& lexer, kDDFVariant& value) const
{
    return readVariant<float>(lexer, value);
}

keParseResult kDDFParser::parseString(kLexer& lexer, kDDFVariant& value) const
{
    return readVariant<kToken>(lexer, value);
}

keParseResult kDDFParser::parseVector(kLexer& lexer, kDDFVariant& value) const
{
    return readVariant<kVectorF3>(lexer, value);
}

keParseResult kDDFParser::parseInstance(kLexer& lexer, kDDFVariant& value) const
{
    return readVariant<kInstanceHandle>(lexer, value);
}

keParseResult kDDFParser::parseElement(kLexer& lexer, kDDFVariant& value) const
{
    return readVariant<kElement*>(lexer, value);
}

keParseResult kDDFParser::parseChildElement(kLexer& lexer, kDDFVariant& value) const
{
    return readVariant<kChildElement>(lexer, value);
}

// Reads a list in braces. {} is an empty array; after a comma another value must follow, so {1,
// 2,} fails at the closing brace with the result for a bad int. Elements read before a failure
// stay in array.
template <class T>
keParseResult kDDFParser::parseArray(kLexer& lexer, ktArray<T>& array, eItemType /*type*/)
{
    if (!lexer.checkToken(TOKEN_OPEN_BRACE))
        return kDDFRecord::PARSE_BAD_ARRAY;
    if (lexer.checkToken(TOKEN_CLOSE_BRACE))
        return kDDFRecord::PARSE_STEP_OK;
    for (;;)
    {
        T element{};
        const keParseResult r = readValue(lexer, element);
        if (r != kDDFRecord::PARSE_STEP_OK)
            return r;
        if (!array.add(element))
            return kDDFRecord::PARSE_BAD_ARRAY;
        if (lexer.checkToken(TOKEN_CLOSE_BRACE))
            return kDDFRecord::PARSE_STEP_OK;
        if (!lexer.checkToken(TOKEN_COMMA))
            return kDDFRecord::PARSE_BAD_ARRAY;
    }
}

// Unlike readVariant(), this sets value even on a failure, to the elements read until then, so the
// result has to be tested before value is used.
template <class T>
keParseResult kDDFParser::parseArrayValue(kLexer& lexer, kDDFVariant& value, eItemType type)
{
    ktArray<T> array;
    const keParseResult r = parseArray<T>(lexer, array, type);
    value = kDDFVariant(array);
    return r;
}

keParseResult kDDFParser::parseValue(kLexer& lexer, kDDFVariant& value, eItemType type)
{
    switch (type)
    {
    case TYPE_BOOL:
        return parseBool(lexer, value);
    case TYPE_INT:
        return parseInt(lexer, value);
    case TYPE_FLOAT:
        return parseFloat(lexer, value);
    case TYPE_STRING:
        return parseString(lexer, value);
    case TYPE_VECTOR:
        return parseVector(lexer, value);
    case TYPE_INSTANCE:
        return parseInstance(lexer, value);
    case TYPE_ELEMENT:
        return parseElement(lexer, value);
    case TYPE_CHILD_ELEMENT:
        return parseChildElement(lexer, value);
    case TYPE_BOOL_ARRAY:
        return parseArrayValue<bool>(lexer, value, type);
    case TYPE_INT_ARRAY:
        return parseArrayValue<std::int32_t>(lexer, value, type);
    case TYPE_FLOAT_ARRAY:
        return parseArrayValue<float>(lexer, value, type);
    case TYPE_STRING_ARRAY:
        return parseArrayValue<kToken>(lexer, value, type);
    case TYPE_VECTOR_ARRAY:
        return parseArrayValue<kVectorF3>(lexer, value, type);
    case TYPE_INSTANCE_ARRAY:
        return parseArrayValue<kInstanceHandle>(lexer, value, type);
    case TYPE_ELEMENT_ARRAY:
        return parseArrayValue<kElement*>(lexer, value, type);
    case TYPE_CHILD_ELEMENT_ARRAY:
        return parseArrayValue<kChildElement>(lexer, value, type);
    }
    return kDDFRecord::PARSE_BAD_INHERITANCE;
}

// Works on a copy of the stored array and hands it over only when each value was read, so a bad
// value leaves the stored array alone. The loop reads before it looks for a comma: at least one
// value is needed, and "+= {}" fails.
template <class T>
keParseResult kDDFParser::appendElements(kLexer& lexer, const kDDFVariant& stored, kDDFVariant& extended)
{
    ktArray<T> array(stored.template get<ktArray<T>>());
    keParseResult r = kDDFRecord::PARSE_STEP_OK;
    do
    {
        T element{};
        r = readValue(lexer, element);
        if (r != kDDFRecord::PARSE_STEP_OK)
            return r;
        if (!array.add(element))
            return kDDFRecord::PARSE_BAD_ARRAY;
    } while (lexer.checkToken(TOKEN_COMMA));
    extended = kDDFVariant(array);
    return r;
}

// Handles what follows "+=", with or without braces: both "4, 5;" and "{4, 5};" will do. An item
// still pending as unspecified is not in items and counts as non-existent here, so it needs a
// plain override with "=" first.
keParseResult kDDFParser::parseAddToArray(kLexer& lexer, tItemTable& items, const tName& name,
                                          eItemType& type)
{
    if (!isArray(type))
    {
        setErrorMessage("Attempted to add to '", name.text(), "' which is not an array");
        return kDDFRecord::PARSE_EXPECTED_EQUALS;
    }
    auto stored = items.find(name.key);
    if (stored == items.end())
    {
        setErrorMessage("Attempted to add to a non-existent array ", name.text());
        return kDDFRecord::PARSE_RULE_BROKEN;
    }
    // Adding again adds twice: a file that adds is really read again.
    if (m_reading)
        m_reading->addsToArrays = true;
    const bool braced = lexer.checkToken(TOKEN_OPEN_BRACE);
    eItemType elementType = getArrayBaseType(type);
    if (!checkArrayType(stored->data().value, elementType))
    {
        setErrorMessage("Attempted to add to array '", name.text(), "' with incorrect type.");
        return kDDFRecord::PARSE_RULE_BROKEN;
    }
    kDDFVariant extended;
    keParseResult r = kDDFRecord::PARSE_STEP_OK;
    switch (elementType)
    {
    case TYPE_BOOL:
        r = appendElements<bool>(lexer, stored->data().value, extended);
        break;
    case TYPE_INT:
        r = appendElements<std::int32_t>(lexer, stored->data().value, extended);
        break;
    case TYPE_FLOAT:
        r = appendElements<float>(lexer, stored->data().value, extended);
        break;
    case TYPE_STRING:
        r = appendElements<kToken>(lexer, stored->data().value, extended);
        break;
    case TYPE_VECTOR:
        r = appendElements<kVectorF3>(lexer, stored->data().value, extended);
        break;
    default:
        // Instances, elements and child elements are set by level data, not
        // added to here.
        r = kDDFRecord::PARSE_BAD_INHERITANCE;
        break;
    }
    if (r != kDDFRecord::PARSE_STEP_OK)
    {
        setErrorMessage("Invalid value specified for ", name.text());
        return r;
    }
    // Only the value changes; the flags stay. With {1} stored, adding {2, 3} leaves {1, 2, 3}, and
    // a second real reading would add 2 and 3 once more. The place found above is still good, as
    // nothing was inserted into items in between.
    stored->data().value = extended;
    if (braced && !lexer.checkToken(TOKEN_CLOSE_BRACE))
    {
        setErrorMessage("Missing closing brace after setting ", name.text());
        return kDDFRecord::PARSE_BAD_ARRAY;
    }
    if (!lexer.checkToken(TOKEN_SEMICOLON))
    {
        setErrorMessage("Missing semicolon after setting ", name.text());
        return kDDFRecord::PARSE_EXPECTED_SEMICOLON;
    }
    return kDDFRecord::PARSE_STEP_OK;
}
