// The regular-expression engine behind kRegex.
//
// Map of the file, in order:
//  - node allocation and compile errors;
//  - the parser, from characters and escapes up through classes, counts,
//    atoms, elements and sequences to alternatives (regex_list);
//  - the backtracking matcher (matchOne, matchList, matchRepeat,
//    regex_matchnode);
//  - character-class sets and first-character sets, built once compiled;
//  - the step form of flat patterns: look-ahead sets, steps and their
//    matcher (buildSteps, matchSteps);
//  - the entry points: regex_matchcclass, regex_compile, regex_free and
//    regex_matchNext.
#include "framework/BrevindoCommon/kBrevindoCommon_Regex.h"

#include <cstring>

#include "engine/MemorySystem/kMemorySystem_PooledObject.h"

namespace
{
const char* const MSG_LETTER_EXPECTED = "letter expected";
const char* const MSG_EXPECTED_PAREN = "expected paren";
const char* const MSG_UNFINISHED_RANGE = "unfinished range";
const char* const MSG_INVALID_RANGE = "invalid range";
const char* const MSG_CLASS_IN_RANGE = "cannot use character classes in ranges";
const char* const MSG_NUMBER_EXPECTED = "number expected";
const char* const MSG_OVERFLOW = "overflow in numeric constant";
const char* const MSG_COMMA_OR_BRACE = ", or } expected";
const char* const MSG_UNEXPECTED = "unexpected character";
const char* const MSG_OUT_OF_MEMORY = "out of memory";
const char* const MSG_TOO_DEEP = "nesting too deep";

constexpr std::int32_t FAIL = -1;
constexpr std::int32_t NONE = -1;

void* allocate(std::size_t size)
{
    kMemorySystem& memory = kMemorySystem::get();
    return memory.malloc(size, 16, memory.getDefaultHeap());
}

void release(void* block)
{
    if (block)
        kMemorySystem::get().free(block);
}

// A failure stops compilation: the first message stays.
std::int32_t fail(kRegex* r, const char* message)
{
    if (r->error && !*r->error)
        *r->error = message;
    return FAIL;
}

std::int32_t newNode(kRegex* r, std::int32_t type, std::int32_t left = NONE, std::int32_t right = NONE)
{
    if (r->nodeCount == r->nodeCapacity)
    {
        const std::int32_t capacity = r->nodeCapacity * 2;
        auto* nodes = static_cast<tagRegexNode*>(allocate(sizeof(tagRegexNode) * static_cast<std::size_t>(capacity)));
        if (!nodes)
            return fail(r, MSG_OUT_OF_MEMORY);
        std::memcpy(nodes, r->nodes, sizeof(tagRegexNode) * static_cast<std::size_t>(r->nodeCount));
        release(r->nodes);
        r->nodes = nodes;
        r->nodeCapacity = capacity;
    }
    tagRegexNode& node = r->nodes[r->nodeCount];
    node.type = type;
    node.left = left;
    node.right = right;
    node.next = NONE;
    return r->nodeCount++;
}

bool isPrintable(int c) { return c >= 0x20 && c <= 0x7E; }
bool isUpper(int c) { return c >= 'A' && c <= 'Z'; }
bool isLower(int c) { return c >= 'a' && c <= 'z'; }
bool isAlpha(int c) { return isUpper(c) || isLower(c); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isXDigit(int c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool isSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isCntrl(int c) { return (c >= 0 && c <= 0x1F) || c == 0x7F; }
bool isPunct(int c) { return isPrintable(c) && c != ' ' && !isAlpha(c) && !isDigit(c); }

bool inSet(const std::uint8_t* set, char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (set[byte >> 3] >> (byte & 7)) & 1u;
}

void addFirst(std::uint8_t* set, int c);

bool isClassLetter(char c) { return c != 0 && std::strchr("aAwWsSdDxXcCpPlu", c) != nullptr; }

int controlEscape(char c)
{
    switch (c)
    {
    case 'n':
        return '\n';
    case 't':
        return '\t';
    case 'r':
        return '\r';
    case 'f':
        return '\f';
    case 'v':
        return '\v';
    default:
        return -1;
    }
}

std::int32_t regex_list(kRegex* r);

// A character: a literal, a class escape or (outside a class) a word
// boundary test.
std::int32_t regex_charnode(kRegex* r, bool inClass)
{
    const char c = *r->parse;
    if (c == '\\')
    {
        const char e = r->parse[1];
        if (e == 0)
            return fail(r, MSG_LETTER_EXPECTED); // a trailing backslash
        r->parse += 2;
        const int control = controlEscape(e);
        if (control >= 0)
            return newNode(r, control);
        if (isClassLetter(e))
            return newNode(r, REGEX_CCLASS, e);
        if ((e == 'b' || e == 'B') && !inClass)
            return newNode(r, REGEX_WORDBOUNDARY, e);
        return newNode(r, static_cast<signed char>(e));
    }
    if (!isPrintable(static_cast<signed char>(c)))
        return fail(r, MSG_LETTER_EXPECTED);
    ++r->parse;
    return newNode(r, static_cast<signed char>(c));
}

// The high end of a range; false on a syntax error.
bool regex_escapechar(kRegex* r, int& value)
{
    const char c = *r->parse;
    if (c == '\\')
    {
        const char e = r->parse[1];
        if (e == 0)
        {
            fail(r, MSG_LETTER_EXPECTED);
            return false;
        }
        r->parse += 2;
        const int control = controlEscape(e);
        value = control >= 0 ? control : static_cast<signed char>(e);
        return true;
    }
    if (!isPrintable(static_cast<signed char>(c)))
    {
        fail(r, MSG_LETTER_EXPECTED);
        return false;
    }
    ++r->parse;
    value = static_cast<signed char>(c);
    return true;
}

std::int32_t regex_class(kRegex* r)
{
    ++r->parse; // '['
    const bool negated = *r->parse == '^';
    if (negated)
        ++r->parse;
    const std::int32_t node = newNode(r, negated ? REGEX_NCLASS : REGEX_CLASS);
    if (node == FAIL)
        return FAIL;
    std::int32_t first = NONE;
    std::int32_t last = NONE;
    bool lastIsRange = true; // no member yet
    auto link = [&](std::int32_t member) {
        if (last == NONE)
            first = member;
        else
            r->nodes[last].next = member;
        last = member;
    };
    if (*r->parse == ']' || *r->parse == '-')
    {
        const std::int32_t member = newNode(r, *r->parse);
        if (member == FAIL)
            return FAIL;
        ++r->parse;
        link(member);
        lastIsRange = false;
    }
    while (*r->parse != ']')
    {
        if (*r->parse == '-' && last != NONE && !lastIsRange)
        {
            ++r->parse;
            if (*r->parse == ']')
                return fail(r, MSG_UNFINISHED_RANGE);
            tagRegexNode& low = r->nodes[last];
            if (low.type == REGEX_CCLASS)
                return fail(r, MSG_CLASS_IN_RANGE);
            int high = 0;
            if (!regex_escapechar(r, high))
                return FAIL;
            if (low.type > high)
                return fail(r, MSG_INVALID_RANGE);
            low.left = low.type;
            low.right = high;
            low.type = REGEX_RANGE;
            lastIsRange = true;
            continue;
        }
        std::int32_t member;
        if (*r->parse == '-')
        {
            member = newNode(r, '-');
            ++r->parse;
        }
        else
            member = regex_charnode(r, true);
        if (member == FAIL)
            return FAIL;
        link(member);
        lastIsRange = false;
    }
    ++r->parse; // ']'
    r->nodes[node].left = first;
    return node;
}

// At most nine digits.
bool regex_number(kRegex* r, std::uint32_t& value)
{
    value = 0;
    std::int32_t digits = 0;
    while (isDigit(*r->parse))
    {
        if (++digits > 9)
        {
            fail(r, MSG_OVERFLOW);
            return false;
        }
        value = value * 10 + static_cast<std::uint32_t>(*r->parse - '0');
        ++r->parse;
    }
    return true;
}

std::int32_t regex_atom(kRegex* r)
{
    switch (*r->parse)
    {
    case '(':
    {
        ++r->parse;
        std::int32_t node;
        if (*r->parse == '?')
        {
            ++r->parse;
            if (*r->parse != ':')
                return fail(r, MSG_EXPECTED_PAREN);
            ++r->parse;
            node = newNode(r, REGEX_NCGROUP);
        }
        else
            node = newNode(r, REGEX_GROUP, NONE, r->groupCount++);
        if (node == FAIL)
            return FAIL;
        if (++r->depth > kRegex::MAX_GROUP_DEPTH)
            return fail(r, MSG_TOO_DEEP);
        const std::int32_t inner = regex_list(r);
        --r->depth;
        if (inner == FAIL)
            return FAIL;
        r->nodes[node].left = inner;
        if (*r->parse != ')')
            return fail(r, MSG_EXPECTED_PAREN);
        ++r->parse;
        return node;
    }
    case '[':
        return regex_class(r);
    case '$':
        ++r->parse;
        return newNode(r, REGEX_EOL);
    case '.':
        ++r->parse;
        return newNode(r, REGEX_ANY);
    default:
        return regex_charnode(r, false);
    }
}

// An atom and at most one quantifier.
std::int32_t regex_element(kRegex* r)
{
    const std::int32_t atom = regex_atom(r);
    if (atom == FAIL)
        return FAIL;
    std::uint32_t minimum = 0;
    std::uint32_t maximum = kRegex::UNBOUNDED;
    switch (*r->parse)
    {
    case '*':
        ++r->parse;
        break;
    case '+':
        ++r->parse;
        minimum = 1;
        break;
    case '?':
        ++r->parse;
        maximum = 1;
        break;
    case '{':
        ++r->parse;
        if (!isDigit(*r->parse))
            return fail(r, MSG_NUMBER_EXPECTED);
        if (!regex_number(r, minimum))
            return FAIL;
        if (*r->parse == '}')
        {
            ++r->parse;
            maximum = minimum;
        }
        else if (*r->parse == ',')
        {
            ++r->parse;
            if (isDigit(*r->parse) && !regex_number(r, maximum))
                return FAIL;
            if (*r->parse != '}')
                return fail(r, MSG_EXPECTED_PAREN);
            ++r->parse;
        }
        else
            return fail(r, MSG_COMMA_OR_BRACE);
        minimum &= 0xFFFFu;
        maximum &= 0xFFFFu;
        break;
    default:
        return atom;
    }
    return newNode(r, REGEX_REPEAT, atom, static_cast<std::int32_t>((minimum << 16) | maximum));
}

// Elements linked through next until '|', ')', '*', '+' or the end.
std::int32_t regex_sequence(kRegex* r)
{
    std::int32_t first = NONE;
    std::int32_t last = NONE;
    for (;;)
    {
        const std::int32_t element = regex_element(r);
        if (element == FAIL)
            return FAIL;
        if (last == NONE)
            first = element;
        else
            r->nodes[last].next = element;
        last = element;
        const char c = *r->parse;
        if (c == '|' || c == ')' || c == '*' || c == '+' || c == 0)
            return first;
    }
}

// An optional start anchor and a sequence; '|' makes an alternation whose
// right side is the rest, parsed as another list (built in a loop, so long
// alternations do not recurse).
std::int32_t regex_list(kRegex* r)
{
    std::int32_t head = NONE;
    std::int32_t openAlternation = NONE;
    for (;;)
    {
        std::int32_t anchor = NONE;
        if (*r->parse == '^')
        {
            ++r->parse;
            anchor = newNode(r, REGEX_BOL);
            if (anchor == FAIL)
                return FAIL;
        }
        std::int32_t first = regex_sequence(r);
        if (first == FAIL)
            return FAIL;
        if (anchor != NONE)
        {
            r->nodes[anchor].next = first;
            first = anchor;
        }
        std::int32_t list = first;
        const bool more = *r->parse == '|';
        if (more)
        {
            ++r->parse;
            list = newNode(r, REGEX_ALTERNATE, first);
            if (list == FAIL)
                return FAIL;
        }
        if (openAlternation == NONE)
            head = list;
        else
            r->nodes[openAlternation].right = list;
        if (!more)
            return head;
        openAlternation = list;
    }
}

bool isSpaceAt(const kRegex* r, const char* p)
{
    return p < r->subjectEnd && isSpace(static_cast<signed char>(*p));
}

const char* regex_matchnode(kRegex* r, std::int32_t n, const char* pos, std::int32_t cont);

const char* matchRepeat(kRegex* r, const tagRegexNode& node, const char* pos, std::int32_t cont);

// Literals, '.', and classes consume exactly one character and ignore their
// continuation: the hot paths below test them in place.
bool consumesOne(std::int32_t type)
{
    return type < 256 || type == REGEX_ANY || type == REGEX_CLASS || type == REGEX_NCLASS || type == REGEX_CCLASS;
}

const char* matchOne(const kRegex* r, const tagRegexNode& node, const char* pos)
{
    if (pos >= r->subjectEnd)
        return nullptr;
    if (node.type < 256)
        return static_cast<signed char>(*pos) == node.type ? pos + 1 : nullptr;
    if (node.type == REGEX_ANY)
        return pos + 1;
    return inSet(r->classSets[node.right], *pos) ? pos + 1 : nullptr;
}

// The nodes of a list one after the other, the last with cont.
const char* matchList(kRegex* r, std::int32_t first, const char* pos, std::int32_t cont)
{
    for (std::int32_t m = first; m != NONE && pos;)
    {
        const tagRegexNode& node = r->nodes[m];
        const std::int32_t next = node.next;
        if (consumesOne(node.type))
            pos = matchOne(r, node, pos);
        else if (node.type == REGEX_BOL)
            pos = pos == r->subjectBegin ? pos : nullptr;
        else if (node.type == REGEX_REPEAT)
            pos = matchRepeat(r, node, pos, next != NONE ? next : cont);
        else
            pos = regex_matchnode(r, m, pos, next != NONE ? next : cont);
        m = next;
    }
    return pos;
}

const char* matchRepeat(kRegex* r, const tagRegexNode& node, const char* pos, std::int32_t cont)
{
    const std::uint32_t bounds = static_cast<std::uint32_t>(node.right);
    const std::int32_t minimum = static_cast<std::int32_t>(bounds >> 16);
    const std::int32_t maximum = static_cast<std::int32_t>(bounds & 0xFFFFu);
    // An unbounded repetition runs while count <= 65535.
    const std::int32_t limit = maximum == kRegex::UNBOUNDED ? kRegex::UNBOUNDED + 1 : maximum;
    const std::int32_t element = node.left;
    const std::int32_t stop = node.next != NONE ? node.next : cont;
    std::int32_t stopCont = NONE;
    bool lookAhead = false;
    if (stop != NONE)
    {
        const tagRegexNode& s = r->nodes[stop];
        stopCont = s.next != NONE ? s.next : (cont != NONE ? r->nodes[cont].next : NONE);
        lookAhead = !(s.type == REGEX_REPEAT && (static_cast<std::uint32_t>(s.right) >> 16) == 0);
    }
    const tagRegexNode& elementNode = r->nodes[element];
    const bool elementIsOne = consumesOne(elementNode.type);
    // The character the look-ahead tests: the following element's, or, when
    // that is a repetition of one character with minimum 1 (and a maximum of
    // at least 1), its character's, since such a repetition matches exactly
    // where its first iteration does.
    const tagRegexNode* stopOne = nullptr;
    if (lookAhead)
    {
        const tagRegexNode& s = r->nodes[stop];
        if (consumesOne(s.type))
            stopOne = &s;
        else if (s.type == REGEX_REPEAT && (static_cast<std::uint32_t>(s.right) >> 16) == 1 &&
                 (static_cast<std::uint32_t>(s.right) & 0xFFFFu) != 0 && consumesOne(r->nodes[s.left].type))
            stopOne = &r->nodes[s.left];
    }
    const bool stopIsOne = stopOne != nullptr;
    std::int32_t count = 0;
    const char* current = pos;
    // The common case, one character repeated and one character (or nothing)
    // looked at after it, runs without calls.
    if (elementIsOne && (stopIsOne || !lookAhead))
    {
        while (count < limit)
        {
            const char* end = matchOne(r, elementNode, current);
            if (!end)
                break;
            ++count;
            current = end;
            if (lookAhead && count >= minimum && matchOne(r, *stopOne, current))
                break;
            if (current >= r->subjectEnd)
                break;
        }
        return count >= minimum ? current : nullptr;
    }
    while (count < limit)
    {
        const char* end = regex_matchnode(r, element, current, stop);
        if (!end)
            break;
        ++count;
        const bool progressed = end != current;
        current = end;
        if (lookAhead && count >= minimum && regex_matchnode(r, stop, current, stopCont))
            break;
        if (current >= r->subjectEnd)
            break;
        if (!progressed)
        {
            // Matching is a function of the position: every further iteration
            // would match nothing here again, with the same look-ahead answer,
            // until the count reaches the minimum (where the look-ahead stops
            // it) or the limit. Either way the answer is whether the limit
            // reaches the minimum.
            count = limit;
            break;
        }
    }
    return count >= minimum ? current : nullptr;
}

const char* regex_matchnode(kRegex* r, std::int32_t n, const char* pos, std::int32_t cont)
{
    const tagRegexNode& node = r->nodes[n];
    if (consumesOne(node.type))
        return matchOne(r, node, pos);
    switch (node.type)
    {
    case REGEX_BOL:
        return pos == r->subjectBegin ? pos : nullptr;
    case REGEX_EOL:
        return pos == r->subjectEnd ? pos : nullptr;
    case REGEX_WORDBOUNDARY:
    {
        const bool here = isSpaceAt(r, pos);
        const bool boundary = (pos == r->subjectBegin && !here) ||
                              (pos == r->subjectEnd && !isSpace(static_cast<signed char>(pos[-1]))) ||
                              (!here && pos < r->subjectEnd && isSpaceAt(r, pos + 1)) ||
                              (here && !isSpaceAt(r, pos + 1));
        return boundary == (node.left == 'b') ? pos : nullptr;
    }
    case REGEX_GROUP:
    case REGEX_NCGROUP:
    {
        const std::int32_t group = node.type == REGEX_GROUP ? node.right : NONE;
        const bool capturing = group != NONE && group == r->nextGroup && group < r->groupCount;
        if (capturing)
        {
            r->captures[group].start = pos;
            ++r->nextGroup;
        }
        const char* end = matchList(r, node.left, pos, cont);
        if (capturing)
        {
            if (end)
                r->captures[group].length = static_cast<std::int32_t>(end - pos);
            else
                r->captures[group] = tagRegexCapture{nullptr, 0};
        }
        return end;
    }
    case REGEX_ALTERNATE:
    {
        // Nested alternations on the right are walked in a loop.
        const tagRegexNode* alternation = &node;
        for (;;)
        {
            if (const char* end = matchList(r, alternation->left, pos, NONE))
                return end;
            const std::int32_t rest = alternation->right;
            if (rest == NONE)
                return nullptr;
            if (r->nodes[rest].type != REGEX_ALTERNATE)
                return matchList(r, rest, pos, NONE);
            alternation = &r->nodes[rest];
        }
    }
    case REGEX_REPEAT:
        return matchRepeat(r, node, pos, cont);
    default:
        return nullptr;
    }
}

// The characters of each class letter, computed once: a class set is then
// built member by member rather than by asking every member about every
// character.
const std::uint8_t* classLetterSet(int letter)
{
    static const char kLetters[] = "aAwWsSdDxXcCpPlu";
    static const auto sets = [] {
        struct tSets
        {
            std::uint8_t bits[sizeof kLetters - 1][32];
        } table{};
        for (std::size_t i = 0; i + 1 < sizeof kLetters; ++i)
            for (int c = -128; c < 128; ++c)
                if (regex_matchcclass(kLetters[i], c))
                    addFirst(table.bits[i], c);
        return table;
    }();
    const char* at = std::strchr(kLetters, letter);
    return at && letter != 0 ? sets.bits[at - kLetters] : nullptr;
}

void addSet(std::uint8_t* set, const std::uint8_t* other)
{
    for (std::size_t i = 0; i < 32; ++i)
        set[i] = static_cast<std::uint8_t>(set[i] | other[i]);
}

// The characters one class member accepts, added to set.
void addMember(const tagRegexNode& member, std::uint8_t* set)
{
    if (member.type < 256)
        addFirst(set, member.type);
    else if (member.type == REGEX_RANGE)
        for (int c = member.left; c <= member.right; ++c)
            addFirst(set, c);
    else if (member.type == REGEX_CCLASS)
    {
        if (const std::uint8_t* letterSet = classLetterSet(member.left))
            addSet(set, letterSet);
    }
}

// Gives every class node its character set; false when out of memory.
bool buildClassSets(kRegex* r)
{
    std::int32_t count = 0;
    for (std::int32_t n = 0; n < r->nodeCount; ++n)
    {
        const std::int32_t type = r->nodes[n].type;
        count += type == REGEX_CLASS || type == REGEX_NCLASS || type == REGEX_CCLASS;
    }
    if (count == 0)
        return true;
    const std::size_t size = sizeof *r->classSets * static_cast<std::size_t>(count);
    r->classSets = static_cast<std::uint8_t(*)[32]>(allocate(size));
    if (!r->classSets)
        return false;
    std::memset(static_cast<void*>(r->classSets), 0, size);
    for (std::int32_t n = 0; n < r->nodeCount; ++n)
    {
        tagRegexNode& node = r->nodes[n];
        if (node.type != REGEX_CLASS && node.type != REGEX_NCLASS && node.type != REGEX_CCLASS)
            continue;
        node.right = r->classSetCount++;
        std::uint8_t* set = r->classSets[node.right];
        if (node.type == REGEX_CCLASS)
        {
            addMember(node, set);
            continue;
        }
        for (std::int32_t member = node.left; member != NONE; member = r->nodes[member].next)
            addMember(r->nodes[member], set);
        if (node.type == REGEX_NCLASS)
            for (std::size_t i = 0; i < 32; ++i)
                set[i] = static_cast<std::uint8_t>(~set[i]);
    }
    return true;
}

void addFirst(std::uint8_t* set, int c)
{
    const auto byte = static_cast<unsigned char>(c);
    set[byte >> 3] = static_cast<std::uint8_t>(set[byte >> 3] | (1u << (byte & 7)));
}

bool firstOfNode(const kRegex* r, std::int32_t n, std::uint8_t* set);

// Adds the characters a match of the list can begin with; true when the
// whole list can match empty. A node that cannot match empty hides the
// nodes after it.
bool firstOfList(const kRegex* r, std::int32_t first, std::uint8_t* set)
{
    for (std::int32_t m = first; m != NONE; m = r->nodes[m].next)
        if (!firstOfNode(r, m, set))
            return false;
    return true;
}

// Every match this engine finds is also a match of the pattern read as an
// ordinary regular expression, so the usual first-character sets hold for
// it (possibly with characters it would never actually begin with).
bool firstOfNode(const kRegex* r, std::int32_t n, std::uint8_t* set)
{
    const tagRegexNode& node = r->nodes[n];
    if (node.type < 256)
    {
        addFirst(set, node.type);
        return false;
    }
    switch (node.type)
    {
    case REGEX_ANY:
        std::memset(set, 0xFF, sizeof r->firstChars);
        return false;
    case REGEX_CLASS:
    case REGEX_NCLASS:
    case REGEX_CCLASS:
        for (std::size_t i = 0; i < sizeof r->firstChars; ++i)
            set[i] = static_cast<std::uint8_t>(set[i] | r->classSets[node.right][i]);
        return false;
    case REGEX_GROUP:
    case REGEX_NCGROUP:
        return firstOfList(r, node.left, set);
    case REGEX_ALTERNATE:
    {
        bool empty = false;
        const tagRegexNode* alternation = &node;
        for (;;)
        {
            empty = firstOfList(r, alternation->left, set) || empty;
            const std::int32_t rest = alternation->right;
            if (rest == NONE)
                return empty;
            if (r->nodes[rest].type != REGEX_ALTERNATE)
                return firstOfList(r, rest, set) || empty;
            alternation = &r->nodes[rest];
        }
    }
    case REGEX_REPEAT:
    {
        const bool inner = firstOfNode(r, node.left, set);
        return (static_cast<std::uint32_t>(node.right) >> 16) == 0 || inner;
    }
    default:
        return true; // anchors and word boundaries consume nothing
    }
}

// The characters one node consumes, when it consumes exactly one.
bool oneCharSet(const kRegex* r, const tagRegexNode& node, std::uint8_t* set)
{
    std::memset(set, 0, 32);
    if (node.type < 256)
        addFirst(set, node.type);
    else if (node.type == REGEX_ANY)
        std::memset(set, 0xFF, 32);
    else if (node.type == REGEX_CLASS || node.type == REGEX_NCLASS || node.type == REGEX_CCLASS)
        std::memcpy(set, r->classSets[node.right], 32);
    else
        return false;
    return true;
}

// How a repetition looks ahead at the element that follows it (stop, or
// NONE): -1 when the flat form cannot say, 0 when it does not look (nothing
// follows, or a repetition with minimum 0), 1 when look receives the
// characters it looks for: those of a following one-character element, or of
// a following repetition of one character with minimum 1 (and a maximum of
// at least 1), which matches exactly where its first iteration does.
int lookOf(const kRegex* r, std::int32_t stop, std::uint8_t* look)
{
    if (stop == NONE)
        return 0;
    const tagRegexNode& s = r->nodes[stop];
    if (s.type != REGEX_REPEAT)
        return oneCharSet(r, s, look) ? 1 : -1;
    const auto bounds = static_cast<std::uint32_t>(s.right);
    if ((bounds >> 16) == 0)
        return 0;
    if ((bounds >> 16) == 1 && (bounds & 0xFFFFu) != 0 && oneCharSet(r, r->nodes[s.left], look))
        return 1;
    return -1;
}

// The step of node n (a one-character element or a repetition of one, stop
// being what its repetition looks at); false when it has none.
bool stepOf(const kRegex* r, std::int32_t n, std::int32_t stop, tagRegexStep& step)
{
    const tagRegexNode& node = r->nodes[n];
    std::memset(&step, 0, sizeof step);
    step.minimum = 1;
    step.limit = 1;
    if (node.type != REGEX_REPEAT)
        return oneCharSet(r, node, step.set);
    if (!oneCharSet(r, r->nodes[node.left], step.set))
        return false;
    const auto bounds = static_cast<std::uint32_t>(node.right);
    const auto maximum = static_cast<std::int32_t>(bounds & 0xFFFFu);
    step.repeat = true;
    step.minimum = static_cast<std::int32_t>(bounds >> 16);
    step.limit = maximum == kRegex::UNBOUNDED ? kRegex::UNBOUNDED + 1 : maximum;
    const int look = lookOf(r, stop, step.look);
    step.hasLook = look == 1;
    return look >= 0;
}

// Whether node n is an optional group, "(...)?": a repetition from 0 to 1 of
// a group.
bool isOptionalGroup(const kRegex* r, std::int32_t n)
{
    const tagRegexNode& node = r->nodes[n];
    if (node.type != REGEX_REPEAT || static_cast<std::uint32_t>(node.right) != 1u)
        return false;
    const std::int32_t type = r->nodes[node.left].type;
    return type == REGEX_GROUP || type == REGEX_NCGROUP;
}

// The steps of the list from first, whose last element's repetition looks at
// cont; an optional group of such elements becomes a header step counting
// the steps of its list, which follow it. Writes steps when not null;
// answers how many there are, or -1 when the list has no flat form.
std::int32_t stepsOf(const kRegex* r, std::int32_t first, std::int32_t cont, bool inGroup,
                     tagRegexStep* steps)
{
    std::int32_t count = 0;
    for (std::int32_t m = first; m != NONE; m = r->nodes[m].next)
    {
        const tagRegexNode& node = r->nodes[m];
        const std::int32_t stop = node.next != NONE ? node.next : cont;
        if (!inGroup && isOptionalGroup(r, m))
        {
            // Its list gets the group's continuation, as the matcher hands it
            // down; an optional group never looks ahead past its one try.
            const std::int32_t inner = stepsOf(r, r->nodes[node.left].left, stop, true,
                                               steps ? steps + count + 1 : nullptr);
            if (inner <= 0)
                return -1;
            if (steps)
            {
                std::memset(&steps[count], 0, sizeof steps[count]);
                steps[count].group = inner;
            }
            count += inner + 1;
            continue;
        }
        tagRegexStep step;
        if (!stepOf(r, m, stop, step))
            return -1;
        if (steps)
            steps[count] = step;
        ++count;
    }
    return count;
}

// The flat form of the expression, when it has one (see kRegex::steps): the
// top list is an optional leading start anchor (always true at the start of
// a match), then one-character elements, repetitions of one character and
// optional groups of those. False only when out of memory.
bool buildSteps(kRegex* r)
{
    std::int32_t first = r->nodes[r->root].left;
    if (first != NONE && r->nodes[first].type == REGEX_BOL)
        first = r->nodes[first].next;
    if (first == NONE)
        return true;
    const std::int32_t count = stepsOf(r, first, NONE, false, nullptr);
    if (count <= 0)
        return true;
    auto* steps =
        static_cast<tagRegexStep*>(allocate(sizeof(tagRegexStep) * static_cast<std::size_t>(count)));
    if (!steps)
        return false;
    stepsOf(r, first, NONE, false, steps);
    r->steps = steps;
    r->stepCount = count;
    return true;
}

// Steps [from, to) at pos: the same stopping rules as matchRepeat's, in one
// loop. An optional group that fails consumes nothing.
const char* matchSteps(const kRegex* r, std::int32_t from, std::int32_t to, const char* pos)
{
    const char* end = r->subjectEnd;
    for (std::int32_t i = from; i < to; ++i)
    {
        const tagRegexStep& step = r->steps[i];
        if (step.group > 0)
        {
            if (const char* after = matchSteps(r, i + 1, i + 1 + step.group, pos))
                pos = after;
            i += step.group;
            continue;
        }
        if (!step.repeat)
        {
            if (pos >= end || !inSet(step.set, *pos))
                return nullptr;
            ++pos;
            continue;
        }
        std::int32_t count = 0;
        while (count < step.limit)
        {
            if (pos >= end || !inSet(step.set, *pos))
                break;
            ++count;
            ++pos;
            if (step.hasLook && count >= step.minimum && pos < end && inSet(step.look, *pos))
                break;
            if (pos >= end)
                break;
        }
        if (count < step.minimum)
            return nullptr;
    }
    return pos;
}
} // namespace

bool regex_matchcclass(int letter, int c)
{
    switch (letter)
    {
    case 'a':
        return isAlpha(c);
    case 'A':
        return !isAlpha(c);
    case 'w':
        return isAlpha(c) || isDigit(c) || c == '_';
    case 'W':
        return !(isAlpha(c) || isDigit(c) || c == '_');
    case 's':
        return isSpace(c);
    case 'S':
        return !isSpace(c);
    case 'd':
        return isDigit(c);
    case 'D':
        return !isDigit(c);
    case 'x':
        return isXDigit(c);
    case 'X':
        return !isXDigit(c);
    case 'c':
        return isCntrl(c);
    case 'C':
        return !isCntrl(c);
    case 'p':
        return isPunct(c);
    case 'P':
        return !isPunct(c);
    case 'l':
        return isLower(c);
    case 'u':
        return isUpper(c);
    default:
        return false;
    }
}

kRegex* regex_compile(const char* pattern, const char** error)
{
    const char* message = nullptr;
    if (error)
        *error = nullptr;
    if (!pattern)
        pattern = "";
    auto* r = static_cast<kRegex*>(allocate(sizeof(kRegex)));
    if (!r)
    {
        if (error)
            *error = MSG_OUT_OF_MEMORY;
        return nullptr;
    }
    std::memset(static_cast<void*>(r), 0, sizeof(kRegex));
    const std::size_t length = std::strlen(pattern);
    r->nodeCapacity = length > 0 ? static_cast<std::int32_t>(length) : 1;
    r->nodes = static_cast<tagRegexNode*>(allocate(sizeof(tagRegexNode) * static_cast<std::size_t>(r->nodeCapacity)));
    r->parse = pattern;
    r->error = &message;
    bool ok = r->nodes != nullptr;
    if (!ok)
        message = MSG_OUT_OF_MEMORY;
    if (ok)
    {
        r->root = newNode(r, REGEX_GROUP, NONE, 0);
        r->groupCount = 1;
        const std::int32_t top = regex_list(r);
        ok = top != FAIL;
        if (ok && *r->parse != 0)
        {
            fail(r, MSG_UNEXPECTED);
            ok = false;
        }
        if (ok)
        {
            r->nodes[r->root].left = top;
            r->captures = static_cast<tagRegexCapture*>(
                allocate(sizeof(tagRegexCapture) * static_cast<std::size_t>(r->groupCount)));
            ok = r->captures != nullptr && buildClassSets(r);
            if (ok)
            {
                std::memset(static_cast<void*>(r->captures), 0,
                            sizeof(tagRegexCapture) * static_cast<std::size_t>(r->groupCount));
                r->matchesEmpty = firstOfNode(r, r->root, r->firstChars);
                if (!buildSteps(r))
                {
                    ok = false;
                    message = MSG_OUT_OF_MEMORY;
                }
            }
            else
                message = MSG_OUT_OF_MEMORY;
        }
    }
    r->parse = nullptr;
    r->error = nullptr;
    if (!ok)
    {
        regex_free(r);
        if (error)
            *error = message;
        return nullptr;
    }
    return r;
}

bool regex_isOutOfMemory(const char* error)
{
    return error == MSG_OUT_OF_MEMORY;
}

void regex_free(kRegex* regex)
{
    if (!regex)
        return;
    release(regex->nodes);
    release(regex->captures);
    release(regex->classSets);
    release(regex->steps);
    release(regex);
}

bool regex_matchNext(kRegex* regex, const char* begin, const char* end, const char** matchBegin,
                     const char** matchEnd)
{
    if (!regex || !begin || !end || begin >= end)
        return false;
    regex->subjectBegin = begin;
    regex->subjectEnd = end;
    // The root group (number 0) is matched here rather than through the
    // general node dispatch: it is entered once per match.
    regex->nextGroup = 1;
    tagRegexCapture& whole = regex->captures[0];
    whole.start = begin;
    const char* stop = regex->steps ? matchSteps(regex, 0, regex->stepCount, begin)
                                    : matchList(regex, regex->nodes[regex->root].left, begin, NONE);
    if (!stop)
    {
        whole = tagRegexCapture{nullptr, 0};
        return false;
    }
    whole.length = static_cast<std::int32_t>(stop - begin);
    if (matchBegin)
        *matchBegin = begin;
    if (matchEnd)
        *matchEnd = stop;
    return true;
}
