// A deterministic mutation fuzzer for the compiler and the virtual machine.
// Inputs are the conformance scripts, mutated (bytes changed, spans removed
// or repeated, tokens inserted, scripts spliced), and random token soup. Each
// input runs in a fresh machine with a small memory budget and an instruction
// budget; whatever it does, it must not crash the host (the sanitizers watch)
// and must give back every block when the machine is closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "squirrel_Harness.h"
#include "squirrel/src/sqvm.h"
#include "tests/support/kTestSupport_Paths.h"

namespace
{

namespace fs = std::filesystem;

struct Rng
{
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed ? seed : 1) {}
    uint64_t Next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    size_t Below(size_t n) { return n ? size_t(Next() % n) : 0; }
};

const char* const kTokens[] = {
    "{",
    "}",
    "(",
    ")",
    "[",
    "]",
    ";",
    ",",
    ".",
    ":",
    "::",
    "?",
    "=",
    "<-",
    "+=",
    "-=",
    "*=",
    "/=",
    "%=",
    "==",
    "!=",
    "<=",
    ">=",
    "<",
    ">",
    "<=>",
    "&&",
    "||",
    "!",
    "~",
    "&",
    "|",
    "^",
    "<<",
    ">>",
    ">>>",
    "+",
    "-",
    "*",
    "/",
    "%",
    "++",
    "--",
    "...",
    "</",
    "/>",
    "local",
    "function",
    "class",
    "extends",
    "constructor",
    "static",
    "return",
    "yield",
    "resume",
    "if",
    "else",
    "while",
    "do",
    "for",
    "foreach",
    "in",
    "switch",
    "case",
    "default",
    "break",
    "continue",
    "try",
    "catch",
    "throw",
    "clone",
    "delete",
    "typeof",
    "instanceof",
    "this",
    "base",
    "null",
    "true",
    "false",
    "vargc",
    "vargv",
    "const",
    "enum",
    "x",
    "y",
    "t",
    "a",
    "print",
    "callnative",
    "nativesuspend",
    "newthread",
    "suspend",
    "collectgarbage",
    "compilestring",
    "array",
    "collectgarbage();",
    "0",
    "1",
    "-1",
    "2147483647",
    "0x80000000",
    "1.5e38",
    "0.0",
    "\"s\"",
    "'c'",
    "@\"v\"",
    "\"\\x41\"",
    "/* c */",
    "// c\n",
    "\n",
    " ",
    "a.b",
    "a[0]",
    "f()",
    "getroottable()",
    "setroottable({})",
    "{a=1}",
    "[1,2]",
    "x <- 1;",
    "local x = 0;",
    "while(1){}",
    "for(;;){}",
    "function(...){return vargv[0];}",
    "class{}",
    "resume g",
    "setdelegate",
    "weakref()",
    "_get",
    "_set",
    "_call",
    "_nexti",
    "_tostring",
    "_cmp",
};

std::vector<std::string> Corpus()
{
    std::vector<std::string> out;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(kTestPath("SQ_CONFORMANCE_DIR")))
        if (e.path().extension() == ".nut")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files)
        out.push_back(sqtest::ReadFile(f.string()));
    return out;
}

std::string Mutate(Rng& rng, const std::vector<std::string>& corpus)
{
    std::string s = corpus[rng.Below(corpus.size())];
    int rounds = 1 + int(rng.Below(6));
    for (int r = 0; r < rounds; r++)
    {
        size_t n = s.size();
        switch (rng.Below(6))
        {
        case 0: // change a byte
            if (n)
                s[rng.Below(n)] = char(rng.Below(256));
            break;
        case 1:
        { // remove a span
            if (!n)
                break;
            size_t a = rng.Below(n);
            s.erase(a, rng.Below(std::min<size_t>(64, n - a) + 1));
            break;
        }
        case 2:
        { // repeat a span
            if (!n)
                break;
            size_t a = rng.Below(n);
            size_t len = rng.Below(std::min<size_t>(64, n - a) + 1);
            s.insert(rng.Below(n + 1), s.substr(a, len));
            break;
        }
        case 3: // insert a token
            s.insert(rng.Below(n + 1),
                     std::string(" ") + kTokens[rng.Below(sizeof kTokens / sizeof *kTokens)] + " ");
            break;
        case 4:
        { // splice another script
            const std::string& o = corpus[rng.Below(corpus.size())];
            size_t a = rng.Below(n + 1);
            size_t b = rng.Below(o.size() + 1);
            s = s.substr(0, a) + o.substr(b);
            break;
        }
        default: // swap two bytes
            if (n > 1)
                std::swap(s[rng.Below(n)], s[rng.Below(n)]);
            break;
        }
    }
    return s;
}

std::string TokenSoup(Rng& rng)
{
    std::string s;
    size_t count = 1 + rng.Below(120);
    for (size_t i = 0; i < count; i++)
    {
        s += kTokens[rng.Below(sizeof kTokens / sizeof *kTokens)];
        s += rng.Below(4) ? " " : "\n";
    }
    return s;
}

// SQ_FUZZ_SCALE multiplies the iteration counts and SQ_FUZZ_SEED changes the
// inputs, for longer runs by hand; the defaults take a few seconds.
size_t Scale()
{
    const char* e = std::getenv("SQ_FUZZ_SCALE");
    return e ? std::max<size_t>(1, size_t(std::atoi(e))) : 1;
}
uint64_t Seed(uint64_t base)
{
    const char* e = std::getenv("SQ_FUZZ_SEED");
    return e ? base ^ std::strtoull(e, nullptr, 10) : base;
}

void RunOne(const std::string& src, size_t index)
{
    sqtest::Harness h(size_t(8) << 20);
    h.vm()->_ss->_instructionbudget = 20000;
    h.Run(src, "fuzz.nut");
    h.Close();
    ASSERT_EQ(h.LiveBytes(), 0u) << "memory left behind by input " << index << ":\n" << src;
}

TEST(SquirrelFuzz, MutatedScriptsRunClean)
{
    const std::vector<std::string> corpus = Corpus();
    ASSERT_FALSE(corpus.empty());
    Rng rng(Seed(0x5EEDF00Dull));
    for (size_t i = 0; i < 1500 * Scale(); i++)
    {
        RunOne(Mutate(rng, corpus), i);
        if (HasFatalFailure())
            return;
    }
}

// Every script again, with so little memory that blocks are refused at many
// different points of compiling and running.
TEST(SquirrelFuzz, ScriptsRunCleanWhenMemoryRunsOut)
{
    const std::vector<std::string> corpus = Corpus();
    size_t index = 0;
    for (const std::string& src : corpus)
    {
        for (size_t budget = 1; budget <= (size_t(96) << 10) * Scale();
             budget = Scale() > 1 ? budget + 997 : budget * 3 / 2 + 512)
        {
            sqtest::Harness h(budget);
            h.vm()->_ss->_instructionbudget = 20000;
            h.Run(src, "oom.nut");
            h.Close();
            ASSERT_EQ(h.LiveBytes(), 0u) << "script " << index << " with " << budget << " bytes";
        }
        index++;
    }
}

TEST(SquirrelFuzz, TokenSoupRunsClean)
{
    Rng rng(Seed(0xC0FFEEull));
    for (size_t i = 0; i < 3000 * Scale(); i++)
    {
        RunOne(TokenSoup(rng), i);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
