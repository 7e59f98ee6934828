#pragma once
// The lexer of the "name: values" texts in enemy data (animation sets,
// platform definitions): names are letters, digits, underscores, bars and
// blanks (so a name keeps its blanks), then commas, colons and numbers.
#include "framework/BrevindoCommon/kBrevindoCommon_Lexer.h"
#include "engine/Foundation/kFoundation_Token.h"

namespace aDefinitionLexer
{
enum eToken
{
    NAME = 1,
    COMMA,
    COLON,
    FLOAT
};

// The lexer with text loaded; false when the text does not start with a
// name.
inline bool start(kLexer& lexer, const kToken& text)
{
    lexer.registerToken(NAME, kString("[\\w|\\s]*"));
    lexer.registerToken(COMMA, kString(","));
    lexer.registerToken(COLON, kString(":"));
    lexer.registerToken(FLOAT, kString("-?[0-9]+(\\.[0-9]+)?f?"));
    return lexer.loadString(kString(text.str())) && lexer.checkToken(NAME);
}
} // namespace aDefinitionLexer
