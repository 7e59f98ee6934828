// Lexer of Squirrel 2.2. Words of later versions (base, rawcall, __LINE__,
// __FILE__) are plain identifiers; their operators and comment forms
// (<=>, @(...) lambdas, # comments) are errors with a message naming them.
// A leading 0 makes an octal literal; a digit 8 or 9 in it is an error.
#include "squirrel/src/sqlexer.h"

#include <cstdio>
#include <cstdlib>

#include "squirrel/src/sqvm.h"

namespace
{
// Turns script source text into tokens, one per call of Lex, which skips blanks and comments,
// picks a branch by the first character and hands words, numbers and quoted text to a reader of
// their own. The token code is both returned and kept in _token, while its value goes to _svalue,
// _nvalue or _fvalue. The readers gather their characters in the shared _buf, which each one
// empties before use. Next is the one step that moves the reading position forward, so line and
// column stay in step with it. A lexical error is reported through the callback and then thrown,
// which ends the scan.
struct Keyword
{
    const char* name;
    SQInteger tok;
};
// Searched from top to bottom both by ReadId, which goes from word to token, and by Tok2Str, which
// goes from token to word. An entry added here therefore becomes reserved and printable at once,
// and scripts can no longer use it as an identifier.
const Keyword kKeywords[] = {
    {"while", TK_WHILE},
    {"do", TK_DO},
    {"if", TK_IF},
    {"else", TK_ELSE},
    {"break", TK_BREAK},
    {"continue", TK_CONTINUE},
    {"return", TK_RETURN},
    {"null", TK_NULL},
    {"function", TK_FUNCTION},
    {"local", TK_LOCAL},
    {"for", TK_FOR},
    {"foreach", TK_FOREACH},
    {"in", TK_IN},
    {"typeof", TK_TYPEOF},
    {"parent", TK_PARENT},
    {"delete", TK_DELETE},
    {"try", TK_TRY},
    {"catch", TK_CATCH},
    {"throw", TK_THROW},
    {"clone", TK_CLONE},
    {"yield", TK_YIELD},
    {"resume", TK_RESUME},
    {"switch", TK_SWITCH},
    {"case", TK_CASE},
    {"default", TK_DEFAULT},
    {"this", TK_THIS},
    {"class", TK_CLASS},
    {"extends", TK_EXTENDS},
    {"constructor", TK_CONSTRUCTOR},
    {"instanceof", TK_INSTANCEOF},
    {"vargc", TK_VARGC},
    {"vargv", TK_VARGV},
    {"true", TK_TRUE},
    {"false", TK_FALSE},
    {"static", TK_STATIC},
    {"enum", TK_ENUM},
    {"const", TK_CONST},
    {"delegate", TK_DELEGATE},
};
} // namespace

// Keeps the pointer to the source without copying the text, so the buffer must outlive the lexer.
// No token is read yet: _token stays 0 until the first call of Lex.
SQLexer::SQLexer(SQSharedState* ss, const SQChar* src, SQInteger len, void (*err)(void*, const char*),
                 void* ud)
    : _ss(ss), _src(src), _len(len), _err(err), _ud(ud)
{
}

// Does not return: the callback receives the message first, then the exception unwinds out of Lex.
// The callers rely on this and have no code to recover after a call.
void SQLexer::Error(const char* msg)
{
    _err(_ud, msg);
    throw SQCompileError();
}

// Does nothing at the end of the input, so reading on past it keeps yielding -1 from Cur. The
// newline is counted when it is stepped over, which makes _line and _col describe the next unread
// character.
void SQLexer::Next()
{
    if (_pos < _len)
    {
        if (_src[_pos] == '\n')
        {
            _line++;
            _col = 1;
        }
        else
        {
            _col++;
        }
        _pos++;
    }
}

// Tries the keyword table first, then the operators and token classes below. Single-character
// tokens such as '+' are in neither and give nullptr, so the caller has to handle that and print
// the character itself.
const char* SQLexer::Tok2Str(SQInteger tok)
{
    for (const Keyword& k : kKeywords)
        if (k.tok == tok)
            return k.name;
    switch (tok)
    {
    case TK_IDENTIFIER:
        return "identifier";
    case TK_STRING_LITERAL:
        return "string literal";
    case TK_INTEGER:
        return "integer";
    case TK_FLOAT:
        return "float";
    case TK_EQ:
        return "==";
    case TK_NE:
        return "!=";
    case TK_LE:
        return "<=";
    case TK_GE:
        return ">=";
    case TK_AND:
        return "&&";
    case TK_OR:
        return "||";
    case TK_NEWSLOT:
        return "<-";
    case TK_PLUSEQ:
        return "+=";
    case TK_MINUSEQ:
        return "-=";
    case TK_MULEQ:
        return "*=";
    case TK_DIVEQ:
        return "/=";
    case TK_MODEQ:
        return "%=";
    case TK_SHIFTL:
        return "<<";
    case TK_SHIFTR:
        return ">>";
    case TK_USHIFTR:
        return ">>>";
    case TK_DOUBLE_COLON:
        return "::";
    case TK_PLUSPLUS:
        return "++";
    case TK_MINUSMINUS:
        return "--";
    case TK_VARPARAMS:
        return "...";
    case TK_ATTR_OPEN:
        return "</";
    case TK_ATTR_CLOSE:
        return "/>";
    case TK_EOS:
        return "end of script";
    default:
        return nullptr;
    }
}

void SQLexer::SkipBlockComment()
{
    Next();
    Next();
    for (;;)
    {
        int c = Cur();
        if (c == -1)
            Error("missing \"*/\" in comment");
        if (c == '*' && Peek() == '/')
        {
            Next();
            Next();
            return;
        }
        Next();
    }
}

// Reads the longest operator that matches by stepping over one character and then testing the
// next, so ">>>" is one token and not three. Skipped text continues the loop, and a token returns
// from it.
SQInteger SQLexer::Lex()
{
    // The position still stands just behind the previous token, so this is the line where that
    // token ended, even for a verbatim string that spans several lines. It must be taken before
    // blanks are skipped.
    _prevtokenline = _line;
    _prevtoken_newline = false;
    for (;;)
    {
        int c = Cur();
        // Taken again on each pass, so after skipped blanks and comments it holds the start of the
        // token itself. The readers move _line and _col onward but leave this pair alone.
        _currentline = _line;
        _currentcolumn = _col;
        switch (c)
        {
        case -1:
            _token = TK_EOS;
            return _token;
        case '\n':
            _prevtoken_newline = true;
            Next();
            continue;
        case ' ':
        case '\t':
        case '\r':
        case '\f':
        case '\v':
            Next();
            continue;
        case '/':
            if (Peek() == '*')
            {
                SkipBlockComment();
                continue;
            }
            if (Peek() == '/')
            {
                // Stops in front of the newline rather than behind it, so that the '\n' case sees
                // it and sets _prevtoken_newline.
                while (Cur() != -1 && Cur() != '\n')
                    Next();
                continue;
            }
            Next();
            if (Cur() == '=')
            {
                Next();
                return _token = TK_DIVEQ;
            }
            // "/>" is joined here whatever the context, as is "</" below; the lexer does not know
            // whether it is inside an attribute block.
            if (Cur() == '>')
            {
                Next();
                return _token = TK_ATTR_CLOSE;
            }
            return _token = '/';
        case '=':
            Next();
            if (Cur() == '=')
            {
                Next();
                return _token = TK_EQ;
            }
            return _token = '=';
        case '<':
            Next();
            if (Cur() == '=')
            {
                Next();
                // "<=" directly followed by ">" can never be valid; name the
                // three-way compare, which this language does not have
                if (Cur() == '>')
                    Error("'<=>' is not an operator of this language");
                return _token = TK_LE;
            }
            if (Cur() == '-')
            {
                // The longest match wins here too: "a<-1" reads as a, "<-" and 1, so a comparison
                // with a negative number needs a space after the '<'.
                Next();
                return _token = TK_NEWSLOT;
            }
            if (Cur() == '<')
            {
                Next();
                return _token = TK_SHIFTL;
            }
            if (Cur() == '/')
            {
                Next();
                return _token = TK_ATTR_OPEN;
            }
            return _token = '<';
        case '>':
            Next();
            if (Cur() == '=')
            {
                Next();
                return _token = TK_GE;
            }
            if (Cur() == '>')
            {
                Next();
                if (Cur() == '>')
                {
                    Next();
                    return _token = TK_USHIFTR;
                }
                return _token = TK_SHIFTR;
            }
            return _token = '>';
        case '!':
            Next();
            if (Cur() == '=')
            {
                Next();
                return _token = TK_NE;
            }
            return _token = '!';
        case '@':
            Next();
            if (Cur() != '"')
                Error("'@' must start a verbatim string (@\"...\")");
            return _token = ReadString('"', true);
        case '"':
        case '\'':
            return _token = ReadString(c, false);
        case '{':
        case '}':
        case '(':
        case ')':
        case '[':
        case ']':
        case ';':
        case ',':
        case '?':
        case '^':
        case '~':
            Next();
            // A one-character token is its own character code, which cannot clash with the named
            // tokens since those start at 258.
            return _token = c;
        case '.':
            Next();
            // One dot and three dots are tokens, two are not. The first dot is already consumed
            // when the second is tested, so "a.b" returns '.' with the position on b.
            if (Cur() != '.')
                return _token = '.';
            Next();
            if (Cur() != '.')
                Error("invalid token '..'");
            Next();
            return _token = TK_VARPARAMS;
        case '&':
            Next();
            if (Cur() == '&')
            {
                Next();
                return _token = TK_AND;
            }
            return _token = '&';
        case '|':
            Next();
            if (Cur() == '|')
            {
                Next();
                return _token = TK_OR;
            }
            return _token = '|';
        case ':':
            Next();
            if (Cur() == ':')
            {
                Next();
                return _token = TK_DOUBLE_COLON;
            }
            return _token = ':';
        case '*':
            Next();
            if (Cur() == '=')
            {
                Next();
                return _token = TK_MULEQ;
            }
            return _token = '*';
        case '%':
            Next();
            if (Cur() == '=')
            {
                Next();
                return _token = TK_MODEQ;
            }
            return _token = '%';
        case '-':
            Next();
            if (Cur() == '=')
            {
                Next();
                return _token = TK_MINUSEQ;
            }
            if (Cur() == '-')
            {
                Next();
                return _token = TK_MINUSMINUS;
            }
            return _token = '-';
        case '+':
            Next();
            if (Cur() == '=')
            {
                Next();
                return _token = TK_PLUSEQ;
            }
            if (Cur() == '+')
            {
                Next();
                return _token = TK_PLUSPLUS;
            }
            return _token = '+';
        default:
            if (c >= '0' && c <= '9')
                return _token = ReadNumber();
            if (c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
                return _token = ReadId();
            {
                char msg[64];
                // Only printable ASCII is shown as it is; control characters and bytes from 127 up
                // are given by number, so the message stays readable.
                if (c >= 32 && c < 127)
                    std::snprintf(msg, sizeof msg, "unexpected character '%c'", c);
                else
                    std::snprintf(msg, sizeof msg, "unexpected character (code %d)", c);
                Error(msg);
            }
        }
    }
}

// Collects letters, digits and underscores; Lex has already made sure that the first one is not a
// digit. Only ASCII letters count, so a byte of 128 or more ends the word.
SQInteger SQLexer::ReadId()
{
    _buf.resize(0);
    while (Cur() == '_' || (Cur() >= 'a' && Cur() <= 'z') || (Cur() >= 'A' && Cur() <= 'Z') ||
           (Cur() >= '0' && Cur() <= '9'))
    {
        _buf.push_back(SQChar(Cur()));
        Next();
    }
    for (const Keyword& k : kKeywords)
    {
        // _buf has no terminating zero, so the lengths are compared before the bytes. This also
        // keeps "in" from matching the start of "instanceof". The match is case-sensitive: "While"
        // is an identifier.
        if (std::strlen(k.name) == _buf.size() && std::memcmp(k.name, _buf.data(), _buf.size()) == 0)
            return k.tok;
    }
    _svalue = SQObjectPtr(SQString::Create(_ss, _buf.data(), SQInteger(_buf.size())));
    return TK_IDENTIFIER;
}

// Tries hexadecimal, then octal, then decimal or float. A sign is never part of the literal, as
// Lex returns '-' and '+' as tokens of their own. A lone "0" and "0.5" fall through to the decimal
// path, since no digit follows the zero directly.
SQInteger SQLexer::ReadNumber()
{
    _buf.resize(0);
    int c = Cur();
    if (c == '0' && (Peek() == 'x' || Peek() == 'X'))
    {
        Next();
        Next();
        uint32_t v = 0;
        int digits = 0;
        for (;;)
        {
            int d = Cur();
            int val;
            if (d >= '0' && d <= '9')
                val = d - '0';
            else if (d >= 'a' && d <= 'f')
                val = d - 'a' + 10;
            else if (d >= 'A' && d <= 'F')
                val = d - 'A' + 10;
            else
                break;
            // Each digit shifts the value by four bits: 0x1F goes from 1 to (1 << 4) | 15, which
            // is 31.
            v = (v << 4) | uint32_t(val);
            digits++;
            // Leading zeros count as digits too, so 0x000000001 is refused although its value
            // would fit.
            if (digits > 8)
                Error("too many digits for an Hex number");
            Next();
        }
        if (digits == 0)
            Error("expected hex digits after '0x'");
        _nvalue = SQInteger(v);
        return TK_INTEGER;
    }
    if (c == '0' && Peek() >= '0' && Peek() <= '9')
    {
        // a leading zero makes an octal literal (0753 is 491); like decimal
        // literals it wraps at 32 bits. A digit 8 or 9, a fraction or an exponent
        // after it is an error rather than a silent change of base.
        Next();
        uint32_t v = 0;
        while (Cur() >= '0' && Cur() <= '9')
        {
            if (Cur() > '7')
                Error("invalid octal number");
            v = (v << 3) | uint32_t(Cur() - '0');
            Next();
        }
        // Rejects what would otherwise split into two tokens, such as "017.5" or "017x". A dot
        // without a digit behind it is left for the next token.
        if ((Cur() == '.' && Peek() >= '0' && Peek() <= '9') || Cur() == '_' ||
            (Cur() >= 'a' && Cur() <= 'z') || (Cur() >= 'A' && Cur() <= 'Z'))
            Error("invalid octal number");
        _nvalue = SQInteger(v);
        return TK_INTEGER;
    }
    bool isfloat = false;
    while (Cur() >= '0' && Cur() <= '9')
    {
        _buf.push_back(SQChar(Cur()));
        Next();
    }
    // A dot is taken into the number here only with a digit behind it. The branch below refuses a
    // second dot, so that "1..." stays the integer 1 followed by "...".
    if (Cur() == '.' && Peek() >= '0' && Peek() <= '9')
    {
        isfloat = true;
        _buf.push_back('.');
        Next();
        while (Cur() >= '0' && Cur() <= '9')
        {
            _buf.push_back(SQChar(Cur()));
            Next();
        }
    }
    else if (Cur() == '.' && Peek() != '.')
    {
        // "1." is a float
        isfloat = true;
        _buf.push_back('.');
        Next();
    }
    // The exponent is consumed only when a digit follows, directly or after a sign, which is why
    // two characters are looked at ahead. In "1e+" nothing is taken, and the letter test further
    // down then reports the 'e'.
    if (Cur() == 'e' || Cur() == 'E')
    {
        int p = Peek();
        int p2 = Peek(2);
        if ((p >= '0' && p <= '9') || ((p == '+' || p == '-') && p2 >= '0' && p2 <= '9'))
        {
            isfloat = true;
            _buf.push_back('e');
            Next();
            if (Cur() == '+' || Cur() == '-')
            {
                _buf.push_back(SQChar(Cur()));
                Next();
            }
            while (Cur() >= '0' && Cur() <= '9')
            {
                _buf.push_back(SQChar(Cur()));
                Next();
            }
        }
    }
    if (Cur() == '_' || (Cur() >= 'a' && Cur() <= 'z') || (Cur() >= 'A' && Cur() <= 'Z'))
        Error("invalid number");
    // strtod and the loop below both stop at this terminator, so it has to be pushed before either
    // runs.
    _buf.push_back('\0');
    if (isfloat)
    {
        _fvalue = SQFloat(std::strtod(_buf.data(), nullptr));
        return TK_FLOAT;
    }
    // decimal integers wrap at 32 bits like the console's
    uint32_t v = 0;
    // Unsigned arithmetic makes the overflow well defined: 4294967297 comes out as 1. The digits
    // were checked while they were collected, so the subtraction stays within 0 to 9.
    for (uint32_t i = 0; _buf[i]; i++)
        v = v * 10u + uint32_t(_buf[i] - '0');
    _nvalue = SQInteger(v);
    return TK_INTEGER;
}

// Serves three forms: "..." with escapes, @"..." without them, and '...', which yields the code of
// a single character as an integer. The position must be on the opening quote.
SQInteger SQLexer::ReadString(int delim, bool verbatim)
{
    _buf.resize(0);
    Next(); // opening quote
    for (;;)
    {
        int c = Cur();
        if (c == -1)
            Error("unfinished string");
        if (c == delim)
        {
            // In a verbatim string a doubled quote stands for one quote: @"a""b" holds a"b. Any
            // other closing quote ends the text, and the break leaves the loop.
            if (verbatim && Peek() == delim)
            {
                _buf.push_back(SQChar(delim));
                Next();
                Next();
                continue;
            }
            Next();
            break;
        }
        if (c == '\n' && !verbatim)
            Error("newline in a constant");
        if (c == '\\' && !verbatim)
        {
            // The breaks in this switch only leave the switch; the continue behind it goes on with
            // the next character. Input that ends right after the backslash makes e -1 and falls
            // to the default error.
            Next();
            int e = Cur();
            switch (e)
            {
            case 't':
                _buf.push_back('\t');
                Next();
                break;
            case 'a':
                _buf.push_back('\a');
                Next();
                break;
            case 'b':
                _buf.push_back('\b');
                Next();
                break;
            case 'n':
                _buf.push_back('\n');
                Next();
                break;
            case 'r':
                _buf.push_back('\r');
                Next();
                break;
            case 'v':
                _buf.push_back('\v');
                Next();
                break;
            case 'f':
                _buf.push_back('\f');
                Next();
                break;
            case '0':
                // A zero byte may stand inside a string, because the length is passed to
                // SQString::Create explicitly. No octal digits are read after it: "\012" is a zero
                // byte, then '1' and '2'.
                _buf.push_back('\0');
                Next();
                break;
            case '\\':
                _buf.push_back('\\');
                Next();
                break;
            case '"':
                _buf.push_back('"');
                Next();
                break;
            case '\'':
                _buf.push_back('\'');
                Next();
                break;
            case 'x':
            {
                // Takes one to four hex digits, as many as follow, and stores only the low byte.
                // "\x41" gives 'A', but "\x41B" reads 0x41B and stores 0x1B, since the B is a hex
                // digit as well.
                Next();
                uint32_t v = 0;
                int n = 0;
                for (; n < 4; n++)
                {
                    int d = Cur();
                    int val;
                    if (d >= '0' && d <= '9')
                        val = d - '0';
                    else if (d >= 'a' && d <= 'f')
                        val = d - 'a' + 10;
                    else if (d >= 'A' && d <= 'F')
                        val = d - 'A' + 10;
                    else
                        break;
                    v = (v << 4) | uint32_t(val);
                    Next();
                }
                if (n == 0)
                    Error("hexadecimal number expected");
                _buf.push_back(SQChar(v & 0xFF));
                break;
            }
            default:
                Error("unrecognised escaper char");
            }
            continue;
        }
        _buf.push_back(SQChar(c));
        Next();
    }
    if (delim == '\'' && !verbatim)
    {
        // Counted after the escapes are resolved, so '\n' is one character, while '' and 'ab' are
        // errors.
        if (_buf.size() != 1)
            Error("invalid character");
        // The cast keeps bytes from 128 up positive: 0xE9 gives 233 even where char is signed.
        _nvalue = SQInteger(static_cast<unsigned char>(_buf[0]));
        return TK_INTEGER;
    }
    _svalue = SQObjectPtr(SQString::Create(_ss, _buf.data(), SQInteger(_buf.size())));
    return TK_STRING_LITERAL;
}
