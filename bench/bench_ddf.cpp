// Data definitions: parsing a 500-item DDF file (items per second), and the
// lexer alone tokenising the same text.
#include <benchmark/benchmark.h>

#include <string>

#include "framework/BrevindoCommon/kBrevindoCommon_Lexer.h"
#include "framework/DDFSystem/kDDFSystem_Parser.h"
#include "framework/TextPakSystem/kTextPakSystem_TextPak.h"

namespace
{
// Builds one DDF text in memory and times two ways of reading it. For the full parse, the text
// sits in a pak inside tBenchOwner, and kDDFParser is handed that owner together with empty item
// and meta data tables. For the lexer run, the same text is loaded straight into a kLexer that has
// been given the parser's own tokens. Both report ITEMS per iteration, so their items per second
// can be compared directly.
constexpr int ITEMS = 500;

// 500 items of every kind, a tenth with meta data, a comment every 25.
std::string ddfText()
{
    // The self block is extra to the 500: the parse check expects exactly ITEMS entries in the
    // item table.
    std::string text = "// generated\nself { string kind = \"bench\"; };\n";
    for (int i = 0; i < ITEMS; ++i)
    {
        const std::string n = std::to_string(i);
        if (i % 25 == 0)
            text += "// group " + n + "\n";
        switch (i % 6)
        {
        case 0:
            text += "int count" + n + " = " + n + ";\n";
            break;
        case 1:
            text += "static derivable float speed" + n + " = " + n + ".5f;\n";
            break;
        case 2:
            text += "string name" + n + " = \"value " + n + "\";\n";
            break;
        case 3:
            text += "vector offset" + n + " = (1.0, -2.5, " + n + ");\n";
            break;
        case 4:
            text += "int[] list" + n + " = {1, 2, 3, " + n + "};\n";
            break;
        // Reached when i % 6 is 5, so 83 of the 500 items carry a block of two meta data values.
        default:
            text += "bool flag" + n + " = true { float max = 9.5; int step = 2; };\n";
            break;
        }
    }
    return text;
}

class tBenchOwner : public kiDDFOwner
{
public:
    explicit tBenchOwner(const std::string& text)
    {
        kString s;
        s.set(text.data(), static_cast<std::int32_t>(text.size()));
        // The path must equal the one getDDFPath gives out, or the parser would be sent to a file
        // the pak does not hold.
        pak.addFile(kTokenPath("DDF\\BENCH.DDF"), s);
    }
    const kDDFRecord* loadDDFRecord(const kToken&, kString&, bool) override { return nullptr; }
    void releaseDDFRecord(const kDDFRecord&) override {}
    void getDDFNameList(ktArray<kToken>&) override {}
    bool getDDFPath(const kString&, kTokenPath& path) override
    {
        path = kTokenPath("DDF\\BENCH.DDF");
        return true;
    }
    kiTextPak* getDDFTextPak() override { return &pak; }

    kTextPakConsole pak{kTokenPath("X"), kString(), kString()};
};

void BM_DDFParse500Items(benchmark::State& state)
{
    tBenchOwner owner(ddfText());
    for (auto _ : state)
    {
        // Fresh tables and a fresh parser on each pass keep the count at ITEMS; building and
        // destroying them is part of the measured time.
        kDDFRecord::tItemTable items;
        kDDFRecord::tMetaDataTable meta;
        kDDFParser parser;
        const auto result = parser.parse("Bench", items, &meta, owner);
        if (result != 0 || items.getCount() != ITEMS)
            state.SkipWithError("the benchmark file did not parse");
        benchmark::DoNotOptimize(items.getCount());
    }
    state.SetItemsProcessed(state.iterations() * ITEMS);
}

// The lexer alone: at each step the token ids are tried in the parser's
// registration order until one matches.
void BM_LexerTokenise500Items(benchmark::State& state)
{
    const std::string text = ddfText();
    kString source;
    source.set(text.data(), static_cast<std::int32_t>(text.size()));
    kLexer lexer;
    kDDFParser parser;
    parser.registerTokens(lexer);
    // The first id that matches wins, so where two tokens could match the same text, this order
    // decides which is taken.
    static const std::int32_t order[] = {0, 1, 2, 3, 4, 5, 6, 30, 14, 7, 8, 9, 10, 11, 12, 13, 15,
                                         18, 20, 19, 22, 23, 24, 25, 26, 27, 28, 29, 31};
    std::int64_t tokens = 0;
    for (auto _ : state)
    {
        lexer.loadString(source);
        while (!lexer.isFinished())
        {
            bool matched = false;
            for (std::int32_t id : order)
                if (lexer.checkToken(id))
                {
                    matched = true;
                    ++tokens;
                    break;
                }
            if (!matched)
            {
                state.SkipWithError("untokenisable text");
                break;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * ITEMS);
    // tokens runs over all iterations, so kIsRate divides the whole total by the elapsed time.
    state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK(BM_DDFParse500Items)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LexerTokenise500Items)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
