/*
 * Declares the token codes and the lexer that reads script text one token ahead for the compiler.
 * A call of Lex replaces the public fields that describe the current token, and the private ones
 * hold the reading position behind it. Save and Restore copy both groups, so a caller can go back
 * to an earlier place in the same source and scan it again.
 */
#ifndef SQUIRREL_SQLEXER_H
#define SQUIRREL_SQLEXER_H

#include "squirrel/src/sqobject.h"

enum SQToken
{
    // Starts above every byte value, because single-character tokens use their character code as
    // the token.
    TK_IDENTIFIER = 258,
    TK_STRING_LITERAL,
    TK_INTEGER,
    TK_FLOAT,
    TK_PARENT,
    TK_DELEGATE,
    TK_DELETE,
    TK_EQ,
    TK_NE,
    TK_LE,
    TK_GE,
    TK_SWITCH,
    TK_AND,
    TK_OR,
    TK_IF,
    TK_ELSE,
    TK_WHILE,
    TK_BREAK,
    TK_FOR,
    TK_DO,
    TK_NULL,
    TK_FOREACH,
    TK_IN,
    TK_NEWSLOT,
    TK_LOCAL,
    TK_CLONE,
    TK_FUNCTION,
    TK_RETURN,
    TK_TYPEOF,
    TK_PLUSEQ,
    TK_MINUSEQ,
    TK_MULEQ,
    TK_DIVEQ,
    TK_MODEQ,
    TK_CONTINUE,
    TK_YIELD,
    TK_TRY,
    TK_CATCH,
    TK_THROW,
    TK_SHIFTL,
    TK_SHIFTR,
    TK_USHIFTR,
    TK_RESUME,
    TK_DOUBLE_COLON,
    TK_CASE,
    TK_DEFAULT,
    TK_THIS,
    TK_PLUSPLUS,
    TK_MINUSMINUS,
    TK_CLASS,
    TK_EXTENDS,
    TK_CONSTRUCTOR,
    TK_INSTANCEOF,
    TK_VARPARAMS,
    TK_VARGC,
    TK_VARGV,
    TK_TRUE,
    TK_FALSE,
    TK_ATTR_OPEN,
    TK_ATTR_CLOSE,
    TK_STATIC,
    TK_ENUM,
    TK_CONST,
    TK_EOS
};

// Carries no data: the message has gone to the error callback before this is thrown, and it serves
// only to unwind.
struct SQCompileError
{
};

class SQLexer
{
public:
    SQLexer(SQSharedState* ss, const SQChar* src, SQInteger len, void (*err)(void*, const char*), void* ud);
    SQInteger Lex();
    const char* Tok2Str(SQInteger tok);
    // The whole position, lookahead token included: the compiler reads the
    // default values of parameters after the parameter list.
    struct State
    {
        SQInteger token, currentline, currentcolumn, prevtokenline, nvalue, pos, line, col;
        bool prevtoken_newline;
        SQObjectPtr svalue;
        SQFloat fvalue;
    };
    State Save() const
    {
        // The values are matched to the members of State by position, so the order here must
        // follow the declaration there. _buf is left out because it holds nothing between two
        // calls of Lex.
        return State{_token, _currentline, _currentcolumn,     _prevtokenline, _nvalue, _pos,
                     _line,  _col,         _prevtoken_newline, _svalue,        _fvalue};
    }
    void Restore(const State& s)
    {
        _token = s.token;
        _currentline = s.currentline;
        _currentcolumn = s.currentcolumn;
        _prevtokenline = s.prevtokenline;
        _nvalue = s.nvalue;
        _pos = s.pos;
        _line = s.line;
        _col = s.col;
        _prevtoken_newline = s.prevtoken_newline;
        _svalue = s.svalue;
        _fvalue = s.fvalue;
    }

    // Decides which value field applies. Lex does not clear the others, so they may still hold the
    // value of an earlier token.
    SQInteger _token = 0;
    SQInteger _currentline = 1;      // line of the lookahead token
    SQInteger _currentcolumn = 1;    // column of the lookahead token
    SQInteger _prevtokenline = 1;    // line where the last consumed token ended
    bool _prevtoken_newline = false; // a newline separates the lookahead from the previous token
    SQObjectPtr _svalue;             // identifier or string literal
    SQInteger _nvalue = 0;
    SQFloat _fvalue = 0;

private:
    // The cast keeps a byte of 0xFF apart from the -1 that marks the end. A zero byte in the
    // source does not end it; only _len does.
    int Cur() const { return _pos < _len ? static_cast<unsigned char>(_src[_pos]) : -1; }
    int Peek(SQInteger n = 1) const
    {
        return _pos + n < _len ? static_cast<unsigned char>(_src[_pos + n]) : -1;
    }
    void Next();
    void Error(const char* msg);
    SQInteger ReadString(int delim, bool verbatim);
    SQInteger ReadNumber();
    SQInteger ReadId();
    void SkipBlockComment();

    SQSharedState* _ss;
    const SQChar* _src;
    SQInteger _len;
    // Position of the next unread character, with its line and column below; _currentline and
    // _currentcolumn stay at the start of the token.
    SQInteger _pos = 0;
    SQInteger _line = 1;
    SQInteger _col = 1;
    void (*_err)(void*, const char*);
    void* _ud;
    sqvector<SQChar> _buf;
};

#endif
