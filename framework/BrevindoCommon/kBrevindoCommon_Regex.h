#pragma once
// The framework's small regular-expression engine, used by the lexer.
//
// A compiled expression is a table of nodes. The matcher is not a
// backtracking search: every element is matched once, left to right; an
// alternation takes the first alternative that matches and a repetition
// decides where to stop by looking one element ahead after each iteration
// (it stops at the first place where the element that follows would match,
// once its minimum is reached). Every token of the data languages depends on
// that stopping rule.
//
// Syntax: literals, '.', classes [..] and [^..] with ranges and class
// escapes, \a \A \w \W \s \S \d \D \x \X \c \C \p \P \l \u, \n \t \r \f \v,
// \b \B word boundaries, groups (..) and (?:..), alternation |, anchors ^ $,
// quantifiers * + ? {n} {n,} {n,m}.
#include <cstdint>

// One node: type (a literal character as its signed 8-bit value, or one of
// the operators below), left, right, next (-1 for none).
struct tagRegexNode
{
    std::int32_t type;
    std::int32_t left;
    std::int32_t right;
    std::int32_t next;
};

enum keRegexNodeType : std::int32_t
{
    REGEX_REPEAT = 256,       // left: node, right: min << 16 | max (65535 = unbounded)
    REGEX_ALTERNATE = 257,    // left: first alternative, right: the rest
    REGEX_GROUP = 258,        // left: inner list, right: group number
    REGEX_NCGROUP = 259,      // left: inner list
    REGEX_ANY = 260,          // .
    REGEX_CLASS = 261,        // left: first member, right: its character set
    REGEX_CCLASS = 262,       // left: the class letter, right: its character set
    REGEX_NCLASS = 263,       // left: first member, right: its character set
    REGEX_RANGE = 264,        // left: low, right: high (class members only)
    REGEX_EOL = 266,          // $
    REGEX_BOL = 267,          // ^
    REGEX_WORDBOUNDARY = 268, // left: 'b' or 'B'
};

// One step of a flat expression: one character of set, or (repeat) a run of
// them with the repetition's bounds, stopping early where a character of
// look follows once the minimum is reached (when hasLook); or, when group is
// above 0, an optional group whose group steps follow, tried once and
// skipped (consuming nothing) when they do not match.
struct tagRegexStep
{
    std::uint8_t set[32];
    std::uint8_t look[32];
    std::int32_t minimum;
    std::int32_t limit;
    std::int32_t group;
    bool repeat;
    bool hasLook;
};

struct tagRegexCapture
{
    const char* start;
    std::int32_t length;
};

struct kRegex
{
    static constexpr std::int32_t UNBOUNDED = 65535;
    // Groups nested deeper than this fail to compile ("nesting too deep"):
    // compilation and matching recurse once per group level.
    static constexpr std::int32_t MAX_GROUP_DEPTH = 256;

    tagRegexNode* nodes;
    std::int32_t nodeCount;
    std::int32_t nodeCapacity;
    std::int32_t root;
    std::int32_t groupCount;
    tagRegexCapture* captures;
    // Computed once after compilation: the characters (as unsigned bytes) a
    // non-empty match can begin with, and whether a match can be empty. Both
    // may over-state, never under-state, so a caller may skip a match whose
    // first character is not in the set when the expression cannot match
    // empty.
    std::uint8_t firstChars[32];
    bool matchesEmpty;
    // One 256-bit set per class node (indexed by the node's right), the
    // characters it consumes, so matching a class is one bit test.
    std::uint8_t (*classSets)[32];
    std::int32_t classSetCount;
    // Expressions that are a plain sequence of one-character elements,
    // repetitions of one character and optional groups of those (keywords,
    // punctuation, names, numbers) are also kept as a flat list of steps,
    // matched in one loop; null for every other expression.
    struct tagRegexStep* steps;
    std::int32_t stepCount;
    // Compilation.
    const char* parse;
    const char** error;
    std::int32_t depth;
    // The match in progress.
    const char* subjectBegin;
    const char* subjectEnd;
    std::int32_t nextGroup;
};

// Compiles pattern; on a syntax error stores one of the fixed messages in
// *error (when error is not null), frees everything and answers null.
kRegex* regex_compile(const char* pattern, const char** error);
// Whether an error regex_compile stored means it ran out of memory (and not
// that the pattern is wrong).
bool regex_isOutOfMemory(const char* error);
// Frees an expression (null allowed).
void regex_free(kRegex* regex);
// Anchored match at begin over [begin, end): on success writes begin and the
// end of the match (each out-pointer only when not null). The match need not
// reach end. False at once when begin is not before end.
bool regex_matchNext(kRegex* regex, const char* begin, const char* end, const char** matchBegin,
                     const char** matchEnd);
// Whether a non-empty match can begin with c.
inline bool regex_canStartWith(const kRegex* regex, char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (regex->firstChars[byte >> 3] >> (byte & 7)) & 1u;
}
// Whether a match can be empty (anchors and word boundaries count as empty).
inline bool regex_canMatchEmpty(const kRegex* regex) { return regex->matchesEmpty; }
// Whether character c (a signed 8-bit value) belongs to the class of letter.
bool regex_matchcclass(int letter, int c);
