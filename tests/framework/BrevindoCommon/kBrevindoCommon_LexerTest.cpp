#include <gtest/gtest.h>

#include <new>
#include <string>

#include "framework/BrevindoCommon/kBrevindoCommon_Lexer.h"
#include "support/kTestSupport_GateHeap.h"

namespace
{
enum
{
    WORD = 1,
    NUMBER = 2,
    SIGNS = 3,
    BAD = 4,
    CARET = 5,
    SEMI = 6,
};

class LexerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lexer.registerToken(WORD, "[\\a]+");
        lexer.registerToken(NUMBER, "[\\d]+");
        lexer.registerToken(SIGNS, "[\\d|\\-]*");
        lexer.registerToken(BAD, "(ab");
        lexer.registerToken(CARET, "^x");
        lexer.registerToken(SEMI, ";");
    }
    kLexer lexer;
};

TEST_F(LexerTest, BeforeAnyTextEveryTokenFails)
{
    EXPECT_FALSE(lexer.checkToken(WORD));
    EXPECT_FALSE(lexer.peekToken(SIGNS));
    EXPECT_TRUE(lexer.isFinished());
    EXPECT_EQ(lexer.getCurrentLineNumber(), 1);
    EXPECT_TRUE(lexer.getLastMatch().isEmpty());
}

TEST_F(LexerTest, BlanksAndBarsBetweenTokensAreSkipped)
{
    ASSERT_TRUE(lexer.loadString("a | b"));
    ASSERT_TRUE(lexer.checkToken(WORD));
    EXPECT_EQ(lexer.getLastMatch(), "a");
    ASSERT_TRUE(lexer.checkToken(WORD));
    EXPECT_EQ(lexer.getLastMatch(), "b");
    EXPECT_TRUE(lexer.isFinished());
}

TEST_F(LexerTest, EmptyMatchKeepsTheCursorAndTheEndFailsEverything)
{
    ASSERT_TRUE(lexer.loadString("abc"));
    EXPECT_TRUE(lexer.checkToken(SIGNS));
    EXPECT_TRUE(lexer.getLastMatch().isEmpty());
    EXPECT_TRUE(lexer.checkToken(WORD));
    EXPECT_EQ(lexer.getLastMatch(), "abc");
    EXPECT_FALSE(lexer.checkToken(SIGNS)); // at the end even an empty match fails
    EXPECT_EQ(lexer.getLastMatch(), "abc");
    EXPECT_TRUE(lexer.isFinished());
}

TEST_F(LexerTest, PeekThenCheckMatchTheSameTextAndFailuresKeepTheLastMatch)
{
    ASSERT_TRUE(lexer.loadString("  12 x"));
    ASSERT_TRUE(lexer.peekToken(NUMBER));
    EXPECT_EQ(lexer.getLastMatch(), "12");
    ASSERT_TRUE(lexer.checkToken(NUMBER));
    EXPECT_EQ(lexer.getLastMatch(), "12");
    EXPECT_FALSE(lexer.checkToken(NUMBER));
    EXPECT_EQ(lexer.getLastMatch(), "12");
    EXPECT_TRUE(lexer.checkToken(WORD));
}

TEST_F(LexerTest, UnknownBadAndReRegisteredTokens)
{
    ASSERT_TRUE(lexer.loadString("ab x ^x 7"));
    EXPECT_FALSE(lexer.checkToken(BAD)); // did not compile: never matches
    EXPECT_FALSE(lexer.checkToken(99));  // never registered
    lexer.registerToken(WORD, "[\\d]+"); // the first expression stays
    EXPECT_TRUE(lexer.checkToken(WORD));
    EXPECT_TRUE(lexer.checkToken(WORD));
    // A pattern's own leading caret is a literal after the lexer's anchor.
    EXPECT_FALSE(lexer.checkToken(NUMBER));
    EXPECT_TRUE(lexer.checkToken(CARET));
    EXPECT_EQ(lexer.getLastMatch(), "^x");
    EXPECT_TRUE(lexer.checkToken(NUMBER));
}

TEST(LexerMemory, ARegistrationWithoutMemoryIsReportedAndTheIdStaysUnknown)
{
    // The lexer's table lives on the heap that holds the lexer: one that
    // refuses leaves no room for the entry.
    kTestGateHeap heap;
    void* block = kMemorySystem::get().malloc(sizeof(kLexer), 16, &heap);
    ASSERT_NE(block, nullptr);
    kLexer* lexer = new (block) kLexer;
    heap.allow = 0;
    EXPECT_FALSE(lexer->registerToken(WORD, "[\\a]+"));
    heap.allow = -1;
    EXPECT_TRUE(lexer->registerToken(NUMBER, "[\\d]+"));
    // A pattern that does not compile is no shortage: it is stored and never matches.
    EXPECT_TRUE(lexer->registerToken(BAD, "(ab"));
    ASSERT_TRUE(lexer->loadString("ab 12"));
    EXPECT_FALSE(lexer->checkToken(WORD));
    EXPECT_FALSE(lexer->checkToken(BAD));
    EXPECT_TRUE(lexer->registerToken(WORD, "[\\a]+"));
    EXPECT_TRUE(lexer->checkToken(WORD));
    EXPECT_TRUE(lexer->checkToken(NUMBER));
    lexer->~kLexer();
    kMemorySystem::get().free(block);
}

TEST_F(LexerTest, LineNumbersCountLineFeedsBeforeTheCursor)
{
    ASSERT_TRUE(lexer.loadString("a\r\nb\n\n  c;"));
    EXPECT_EQ(lexer.getCurrentLineNumber(), 1);
    lexer.checkToken(WORD);
    EXPECT_EQ(lexer.getCurrentLineNumber(), 1);
    lexer.checkToken(WORD);
    EXPECT_EQ(lexer.getCurrentLineNumber(), 2);
    EXPECT_FALSE(lexer.checkToken(NUMBER)); // skipped whitespace stays skipped
    EXPECT_EQ(lexer.getCurrentLineNumber(), 4);
    lexer.checkToken(WORD);
    EXPECT_TRUE(lexer.checkToken(SEMI));
    EXPECT_TRUE(lexer.isFinished());
}

TEST_F(LexerTest, TextsWithZerosAreCopiedWhole)
{
    const char raw[] = {'a', 0, 'b'};
    kString text;
    ASSERT_TRUE(text.set(raw, 3));
    ASSERT_TRUE(lexer.loadString(text));
    EXPECT_TRUE(lexer.checkToken(WORD));
    EXPECT_FALSE(lexer.isFinished());
    EXPECT_FALSE(lexer.checkToken(WORD)); // the zero is no whitespace
    // Loading again starts over with the same tokens and an empty last match.
    ASSERT_TRUE(lexer.loadString("9"));
    EXPECT_TRUE(lexer.getLastMatch().isEmpty());
    EXPECT_TRUE(lexer.checkToken(NUMBER));
}

TEST_F(LexerTest, OneSkipTakesAtMost65536Blanks)
{
    // The whitespace repetition stops after 65536 characters: the token is
    // then tried at a blank and fails, and the next check skips the rest.
    std::string text(65537, ' ');
    text += "ab";
    kString source;
    ASSERT_TRUE(source.set(text.data(), static_cast<std::int32_t>(text.size())));
    ASSERT_TRUE(lexer.loadString(source));
    EXPECT_FALSE(lexer.checkToken(WORD));
    EXPECT_TRUE(lexer.checkToken(WORD));
    EXPECT_EQ(lexer.getLastMatch(), "ab");
}
} // namespace
