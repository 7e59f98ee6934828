// voicegen, run as the build runs it: the voiced lines of a dialog file
// become Ogg Vorbis files named by their line numbers; text-only lines get
// none; without the synthesiser, or with a voiced line that has nothing to
// say, it fails naming the file and line instead of leaving silence.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/kTestSupport_Paths.h"
#include "tests/support/kTestSupport_TempFolder.h"

namespace
{
std::string readAll(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST(Voicegen, VoicedLinesBecomeOggFilesAndFailuresNameTheLine)
{
    kTestTempFolder folder("voicegen");
    ASSERT_TRUE(folder.made());
    const std::string good = folder / "good.xml", silent = folder / "silent.xml";
    std::ofstream(good) << "<D>\n <S>\n  <E>\n   <L Line=\"7\" Text=\"Hello there.\"/>\n"
                           "   <L Line=\"-2\" Text=\"A sign.\"/>\n  </E>\n </S>\n</D>\n";
    std::ofstream(silent) << "<D>\n <S>\n  <E>\n   <L Line=\"3\"/>\n  </E>\n </S>\n</D>\n";
    const std::string out = folder / "out", errors = folder / "errors.txt";
    std::filesystem::create_directory(out);
    const std::string voicegen = kTestPath("VOICEGEN");

    ASSERT_EQ(std::system((voicegen + " en " + good + " " + out + " > /dev/null").c_str()), 0);
    const std::string ogg = readAll(out + "/0007.OGG");
    EXPECT_EQ(ogg.substr(0, 4), "OggS");
    EXPECT_GT(ogg.size(), 1000u) << "a spoken sentence";
    EXPECT_FALSE(std::filesystem::exists(out + "/-002.OGG")) << "a text-only line has no voice";

    const struct
    {
        const char* why;
        std::string command;
        const char* says;
    } failures[] = {
        {"no synthesiser", "PATH=/nonexistent " + voicegen + " en " + good + " " + out, "good.xml:4: line 7: cannot run espeak-ng"},
        {"nothing to say", voicegen + " en " + silent + " " + out, "silent.xml:4: line 3 is voiced but has no text"},
        {"a voice it does not know", voicegen + " xx " + good + " " + out, "unknown voice xx"},
    };
    for (const auto& f : failures)
    {
        SCOPED_TRACE(f.why);
        EXPECT_NE(std::system((f.command + " 2> " + errors).c_str()), 0);
        EXPECT_NE(readAll(errors).find(f.says), std::string::npos) << readAll(errors);
    }
    EXPECT_NE(readAll(errors).find("voicegen: "), std::string::npos);
}
