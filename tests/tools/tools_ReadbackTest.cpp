// The disc read-back of the data build, run as the build runs it on a small
// disc made of the demo data's own files: the disc as built reads back, and
// one damaged file of each kind (or one the tool has no reader for) fails
// it with a line naming that file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/kTestSupport_Paths.h"
#include "tests/support/kTestSupport_TempFolder.h"
#include "tools/anim/animfiles.h"
#include "tools/pak/pakformat.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

// The archive's files, from the build's staging folder, and the stream
// and the movie beside it.
const char* const ARCHIVED[] = {
    "README.TXT",        "GAMEDATA/MENUS/MENU.XML", "GAMEDATA/MENUS/LEVELS.XML",
    "LEVELS/DEMO.TBW",   "LEVELS/DEMOSKY.TBW",      "WORLDS/DEMO.TXT",
    "UI/MENU.BNI",       "UI/MENU/FONTLIST.DAT",    "UI/MENU/Title.fmi",
    "UI/MENU/Title.nif", "ACTORS/DEMO.TMF",         "ACTORS/IDLE.TAF",
    "SOUNDS/MENU.XSB",   "SOUNDS/MENU.XWB",
    // The level's records resolve against it.
    "GAMEDATA/DDF/DDF_PAK.PAK",
};
const char STREAM[] = "MENU.OGG";
const char MOVIE[] = "CREDITS.THP";

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

enum eDamage
{
    NONE,
    TRUNCATE, // to half its size
    FLIP,     // one byte's bits inverted at `at`
    NUL,      // a NUL byte written at `at`
    CHAIN,    // a second copy appended (for a stream: a chained file)
};

struct tCase
{
    const char* file; // damaged; "MAIN.PAK" the archive, null an extra file
    eDamage damage;
    std::size_t at;
    const char* named; // how the failing line starts (the archive's names are upper case)
};

void damage(Bytes& bytes, eDamage how, std::size_t at)
{
    if (how == TRUNCATE)
        bytes.resize(bytes.size() / 2);
    else if (how == FLIP && at < bytes.size())
        bytes[at] = static_cast<std::uint8_t>(~bytes[at]);
    else if (how == NUL && at < bytes.size())
        bytes[at] = 0;
    else if (how == CHAIN)
    {
        const Bytes copy = bytes;
        bytes.insert(bytes.end(), copy.begin(), copy.end());
    }
}

struct tRun
{
    int status = -1;
    std::string errors;
};

// The tool run on a disc with every damage of the list done, and extra
// files in the archive.
tRun runOn(const std::vector<tCase>& damages, std::vector<pakformat::File> extras = {})
{
    kTestTempFolder folder("readback");
    tRun run;
    const std::string disc = folder / "disc";
    if (!folder.made() || !std::filesystem::create_directory(disc))
        return run;
    auto damageAll = [&](const std::string& file, Bytes& bytes)
    {
        for (const tCase& c : damages)
            if (c.file && file == c.file)
                damage(bytes, c.damage, c.at);
    };
    std::vector<pakformat::File> files;
    for (const char* name : ARCHIVED)
    {
        pakformat::File f;
        f.name = name;
        f.bytes = readFile(kTestPath("DEMO_STAGE") + "/" + name);
        EXPECT_FALSE(f.bytes.empty()) << name << " is not in the build's staging folder";
        damageAll(name, f.bytes);
        files.push_back(std::move(f));
    }
    for (pakformat::File& f : extras)
        files.push_back(std::move(f));
    for (const tCase& c : damages)
        if (!c.file)
        {
            pakformat::File extra;
            extra.name = "NOTES.DOC";
            extra.bytes = Bytes{'n', 'o', 't', 'e', 's'};
            files.push_back(std::move(extra));
        }
    Bytes archive;
    std::string error;
    EXPECT_TRUE(pakformat::build(files, archive, error)) << error;
    damageAll("MAIN.PAK", archive);
    writeFile(disc + "/MAIN.PAK", archive);
    Bytes stream = readFile(kTestPath("DEMO_DISC") + "/" + STREAM);
    EXPECT_FALSE(stream.empty());
    damageAll(STREAM, stream);
    writeFile(disc + "/" + STREAM, stream);
    Bytes movie = readFile(kTestPath("DEMO_DISC") + "/" + MOVIE);
    EXPECT_FALSE(movie.empty());
    damageAll(MOVIE, movie);
    writeFile(disc + "/" + MOVIE, movie);

    const std::string command = kTestPath("READBACK") + " " + disc + " >/dev/null 2>" + (folder / "errors");
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const Bytes errors = readFile(folder / "errors");
    run.errors.assign(errors.begin(), errors.end());
    return run;
}

// Checks that each case's file has exactly one line, starting as the case
// says, and that no other line was written.
void expectLines(const tRun& run, const std::vector<tCase>& cases)
{
    EXPECT_EQ(run.status, 1);
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = run.errors.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(run.errors.substr(at, end - at));
    EXPECT_EQ(lines.size(), cases.size()) << run.errors;
    for (const tCase& c : cases)
    {
        std::size_t found = 0;
        for (const std::string& line : lines)
            found += line.rfind(c.named, 0) == 0;
        EXPECT_EQ(found, 1u) << c.named << "\n" << run.errors;
    }
}

TEST(Readback, TheDiscAsBuiltReadsBack)
{
    const tRun run = runOn({});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
}

TEST(Readback, EveryDamagedFileFailsNamingIt)
{
    // One disc with every file of the archive but LEVELS.XML (which says
    // which archive is a sky) damaged, the stream and the movie cut short
    // and a file of a kind without a reader: one line for each, and only
    // those.
    const std::vector<tCase> cases = {
        {"GAMEDATA/MENUS/MENU.XML", TRUNCATE, 0, "MAIN.PAK: GAMEDATA/MENUS/MENU.XML: "},
        {"README.TXT", NUL, 10, "MAIN.PAK: README.TXT: offset 10: "},
        {"LEVELS/DEMO.TBW", TRUNCATE, 0, "MAIN.PAK: LEVELS/DEMO.TBW: "},
        {"LEVELS/DEMOSKY.TBW", TRUNCATE, 0, "MAIN.PAK: LEVELS/DEMOSKY.TBW: "},
        {"WORLDS/DEMO.TXT", TRUNCATE, 0, "MAIN.PAK: WORLDS/DEMO.TXT: "},
        {"UI/MENU.BNI", TRUNCATE, 0, "MAIN.PAK: UI/MENU.BNI: "},
        {"UI/MENU/FONTLIST.DAT", TRUNCATE, 0, "MAIN.PAK: UI/MENU/FONTLIST.DAT: "},
        {"UI/MENU/Title.fmi", TRUNCATE, 0, "MAIN.PAK: UI/MENU/TITLE.FMI: "},
        {"UI/MENU/Title.nif", TRUNCATE, 0, "MAIN.PAK: UI/MENU/TITLE.NIF: "},
        {"ACTORS/DEMO.TMF", TRUNCATE, 0, "MAIN.PAK: ACTORS/DEMO.TMF: "},
        {"ACTORS/IDLE.TAF", TRUNCATE, 0, "MAIN.PAK: ACTORS/IDLE.TAF: "},
        {"SOUNDS/MENU.XSB", TRUNCATE, 0, "MAIN.PAK: SOUNDS/MENU.XSB: "},
        {"SOUNDS/MENU.XWB", TRUNCATE, 0, "MAIN.PAK: SOUNDS/MENU.XWB: "},
        {STREAM, TRUNCATE, 0, "MENU.OGG: "},
        {MOVIE, TRUNCATE, 0, "CREDITS.THP: offset "},
        {nullptr, NONE, 0, "MAIN.PAK: NOTES.DOC: no reader for this kind of file"},
    };
    expectLines(runOn(cases), cases);
}

// A text pak of one kind, TEST/<EXT>/<EXT>_PAK.PAK, made by the build's
// text-pak tool (beside the disc's own, whose DDF records the level needs).
pakformat::File textPak(const std::string& extension,
                        const std::vector<std::pair<std::string, std::string>>& texts)
{
    kTestTempFolder folder("readback_pak");
    for (const auto& [name, text] : texts)
        writeFile(folder / name, Bytes(text.begin(), text.end()));
    const std::string command =
        kTestPath("TEXTPAK") + " " + folder.path() + " " + extension + " " + folder.path() + " >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    pakformat::File pak;
    pak.name = "TEST/" + extension + "/" + extension + "_PAK.PAK";
    pak.bytes = readFile(folder / (extension + "_PAK.PAK"));
    EXPECT_FALSE(pak.bytes.empty());
    return pak;
}

// Each kind's files: one its system reads, and one it refuses.
struct tPakKind
{
    const char* extension;
    std::pair<std::string, std::string> good, bad;
};
const tPakKind PAK_KINDS[] = {
    {"DDF", {"BASE.DDF", "int x = 1;\n"}, {"HERO.DDF", "inherits BASE;\nint y = high;\n"}},
    {"SEL",
     {"LOOP.SEL",
      "<R><Data><Variables/></Data><States defaultState=\"T\"><State name=\"T\" type=\"transitional\">"
      "<EndOfStateTransitions><StateTransition transitionTo=\"T\"/></EndOfStateTransitions></State>"
      "</States></R>"},
     // A transition to a state that is not there.
     {"LOST.SEL",
      "<R><Data><Variables/></Data><States defaultState=\"T\"><State name=\"T\" type=\"transitional\">"
      "<EndOfStateTransitions><StateTransition transitionTo=\"NOWHERE\"/></EndOfStateTransitions>"
      "</State></States></R>"}},
    {"ADF",
     {"PUNCH.ADF",
      "<ADF><Melee><Attacks><Attack name=\"punch\"><Range value=\"5\"/><Radius value=\"2\"/>"
      "<Damage value=\"1\"/><Knockback duration=\"0\" speed=\"0\"/></Attack></Attacks></Melee></ADF>"},
     // An attack's sweep needs a positive radius.
     {"FLAT.ADF",
      "<ADF><Melee><Attacks><Attack name=\"punch\"><Range value=\"5\"/><Radius value=\"0\"/>"
      "<Damage value=\"1\"/><Knockback duration=\"0\" speed=\"0\"/></Attack></Attacks></Melee></ADF>"}},
};

TEST(Readback, TheFilesOfTextPaksAreReadByTheirSystems)
{
    std::vector<pakformat::File> good;
    for (const tPakKind& k : PAK_KINDS)
        good.push_back(textPak(k.extension, {k.good}));
    const tRun run = runOn({}, good);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");

    // With a refused file beside the good one: the pak's line names it.
    std::vector<pakformat::File> bad;
    std::vector<std::string> lines;
    for (const tPakKind& k : PAK_KINDS)
    {
        bad.push_back(textPak(k.extension, {k.good, k.bad}));
        lines.push_back("MAIN.PAK: " + bad.back().name + ": " + k.bad.first + ": ");
    }
    std::vector<tCase> cases;
    for (const std::string& line : lines)
        cases.push_back({"", NONE, 0, line.c_str()});
    expectLines(runOn({}, bad), cases);
}

TEST(Readback, TheArchiveAndTheStreamFailOnTheirOwn)
{
    // The archive cut short cannot be mounted: one line for it, and the
    // stream beside it still reads.
    const std::vector<tCase> archive = {{"MAIN.PAK", TRUNCATE, 0, "MAIN.PAK: "}};
    expectLines(runOn(archive), archive);
    // A byte spoilt inside the music: the stream reader would play on over
    // the gap, so the page's checksum is what catches it.
    const std::vector<tCase> stream = {{STREAM, FLIP, 20000, "MENU.OGG: offset "}};
    expectLines(runOn(stream), stream);
}

TEST(Readback, AMovieIsReadRecordByRecordAndOnlyBesideTheArchive)
{
    // A frame record's size spoilt: the first record's "next size" (the
    // record starts at the movie's data offset, a big-endian field at byte
    // 40 of the header) sends the walk past the frame data.
    const Bytes movie = readFile(kTestPath("DEMO_DISC") + "/" + MOVIE);
    ASSERT_GE(movie.size(), 48u);
    const std::size_t data = (std::size_t{movie[40]} << 24) | (std::size_t{movie[41]} << 16) |
                             (std::size_t{movie[42]} << 8) | movie[43];
    const std::vector<tCase> record = {{MOVIE, FLIP, data + 1, "CREDITS.THP: offset "}};
    expectLines(runOn(record), record);
    // A movie inside the archive: the player reads movies from the disc.
    pakformat::File inside;
    inside.name = "MOVIES/CREDITS.THP";
    inside.bytes = movie;
    const std::vector<tCase> archived = {
        {"", NONE, 0, "MAIN.PAK: MOVIES/CREDITS.THP: movies are read from the disc"}};
    expectLines(runOn({}, {inside}), archived);
}

TEST(Readback, AChainedStreamReadsBack)
{
    // Two streams one after the other form one file the game plays through.
    const tRun run = runOn({{STREAM, CHAIN, 0, ""}});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
}

bool isArchived(const std::string& name)
{
    for (const char* archived : ARCHIVED)
        if (name == archived)
            return true;
    return false;
}

// Every actor template the build puts on the disc, with every model and
// clip: each clip the game would load for a template has maps that fit the
// template's model (the game refuses one that does not).
TEST(Readback, EveryActorTemplatesClipsFitItsModel)
{
    std::vector<pakformat::File> actors;
    std::vector<std::string> templates;
    const std::filesystem::path stage = kTestPath("DEMO_STAGE");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(stage))
    {
        if (!entry.is_regular_file())
            continue;
        pakformat::File f;
        f.name = std::filesystem::relative(entry.path(), stage).generic_string();
        const std::string extension = entry.path().extension().string();
        if ((extension != ".TMF" && extension != ".TAF" && extension != ".XML") || isArchived(f.name))
            continue;
        f.bytes = readFile(entry.path().string());
        if (extension == ".XML")
        {
            if (std::string(f.bytes.begin(), f.bytes.end()).find("<ActorTemplate>") == std::string::npos)
                continue;
            templates.push_back(f.name);
        }
        actors.push_back(std::move(f));
    }
    // The templates whose clips serve two models, among them.
    for (const char* shared :
         {"ACTORS/DEMO.XML", "ZTUTOR/TUTOR.XML", "OBJECTS/GRUNT.XML", "ZFOES/GUNNER.XML", "OBJECTS/CRATE.XML",
          "OBJECTS/FLAG.XML", "OBJECTS/DUEL.XML", "WORLDS/HUD/HEART.XML"})
        EXPECT_NE(std::find(templates.begin(), templates.end(), shared), templates.end()) << shared;
    const tRun run = runOn({}, actors);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
}

// A template whose clip's bone map names a texture track: the line names the
// template, the clip, the map entry's place in the payload, the track and the
// model.
TEST(Readback, AClipWhoseMapNamesATrackOfAnotherKindFailsItsTemplate)
{
    animformat::Clip clip;
    clip.duration = 1;
    // Track 0, a texture track (11 bytes, too short to read as a bone
    // track), named by the hips; maps from payload offset 116, after the
    // header and the one track offset.
    clip.textures.push_back({{{{0}, {}, {}, {}, {}}}, {7}});
    clip.boneMap = {255, 0};
    animformat::fitMaps(clip, animformat::demoActor());
    pakformat::File taf, xml;
    taf.name = "TEST/KIND.TAF";
    std::string error;
    ASSERT_TRUE(animformat::file(clip, taf.bytes, error)) << error;
    xml.name = "TEST/KIND.XML";
    const std::string text = "<ActorTemplate><Model File=\"ACTORS/DEMO.TMF\"/><Animations>"
                             "<Animation Name=\"idle\" File=\"ACTORS/IDLE.TAF\"/>"
                             "<Animation Name=\"kind\" File=\"TEST/KIND.TAF\"/></Animations></ActorTemplate>";
    xml.bytes.assign(text.begin(), text.end());
    const std::vector<tCase> lines = {{"", NONE, 0,
                                       "MAIN.PAK: TEST/KIND.XML: TEST\\KIND.TAF: payload offset 117: track 0 "
                                       "is not a bone track (on the model "
                                       "ACTORS\\DEMO.TMF)"}};
    expectLines(runOn({}, {taf, xml}), lines);
}
} // namespace
