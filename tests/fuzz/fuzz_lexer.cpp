// Fuzz target: tokenising arbitrary text. When the input has a zero byte,
// the lines before it are token expressions (ids 1, 2, ...; at most eight)
// and the bytes after it the text; otherwise the whole input is lexed with
// the DDF language's tokens. The text is walked as a predictive parser walks
// it: every token kind is tried in turn until none matches or the text is
// finished. Every match is a piece of the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "framework/BrevindoCommon/kBrevindoCommon_Lexer.h"
#include "framework/DDFSystem/kDDFSystem_Parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 8192)
        return 0;
    const char* input = reinterpret_cast<const char*>(data);
    const char* zero = static_cast<const char*>(std::memchr(input, 0, size));
    kLexer lexer;
    std::int32_t firstId = 1;
    std::int32_t lastId = 0;
    const char* text = input;
    if (zero)
    {
        for (const char* line = input; line < zero && lastId < 8;)
        {
            const char* stop =
                static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(zero - line)));
            if (!stop)
                stop = zero;
            kString pattern;
            pattern.set(line, static_cast<std::int32_t>(stop - line));
            lexer.registerToken(++lastId, pattern);
            line = stop + 1;
        }
        text = zero + 1;
    }
    else
    {
        kDDFParser().registerTokens(lexer);
        firstId = kDDFParser::TOKEN_COMMENT;
        lastId = kDDFParser::TOKEN_ANY_WORD;
    }
    const std::size_t length = static_cast<std::size_t>(input + size - text);
    kString source;
    source.set(text, static_cast<std::int32_t>(length));
    if (!lexer.loadString(source))
        return 0;
    // A token may match the empty text, which leaves the cursor where it
    // is, so the rounds are bounded by the text's length.
    for (std::size_t round = 0; round <= length && !lexer.isFinished(); ++round)
    {
        bool matched = false;
        for (std::int32_t id = firstId; id <= lastId; ++id)
        {
            if ((round & 1) != 0 && lexer.peekToken(id) &&
                lexer.getLastMatch().length() > static_cast<std::int32_t>(length))
                std::abort();
            if (lexer.checkToken(id))
            {
                if (lexer.getLastMatch().length() > static_cast<std::int32_t>(length))
                    std::abort();
                matched = true;
            }
        }
        if (!matched)
            break;
        if (lexer.getCurrentLineNumber() < 1)
            std::abort();
    }
    return 0;
}
