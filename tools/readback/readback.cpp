// readback: reads a built disc back through the game's own readers, so that
// a data build never leaves behind a file the game would refuse.
//
//   readback DISC_FOLDER
//
// Every file of the folder is read: MAIN.PAK is mounted by the engine's
// archive reader and every file it holds is read back, then each file,
// inside the archive or beside it, by the reader of its kind (its
// extension):
//
//   PAK beside the archive   the archive reader (directory and every entry)
//   PAK inside it            a text pak: its list and every file in it,
//                            each ".DDF" file parsed as a DDF record; the
//                            one called DDF_PAK.PAK also serves the levels,
//                            MDF_PAK.PAK's ".MDF" files likewise, the
//                            world UI's definitions, which serve the level
//                            files in the folders beneath it,
//                            every file of SEL_PAK.PAK is loaded by the
//                            state-engine system and every file of
//                            ADF_PAK.PAK read as a melee attack file
//   XML                      the XML reader; an actor template inside
//                            the archive also as the animation element
//                            loads it: its model, the clips it names and
//                            each clip's maps against the model
//   TXT                      in WORLDS: a world in the text archive form;
//                            elsewhere plain text (no NUL byte)
//   TBW, TBR                 a level file (world and records), or a world
//                            when an XML file names it as a "Sky"
//   NIF                      the scene graph's stream
//   BNI                      the UI runtime's presentation loader
//   DAT, FMI                 the UI fonts' list and font descriptions
//   TMF, TAF                 the animation system's models and clips
//   XSB, XWB                 the sound system's sound and wave banks
//   OGG                      the sound system's stream, played to its end;
//                            its pages' checksums and end-of-stream mark
//   THP                      the movie player's reader: the header, the
//                            component table and every frame record in turn
//
// A file of any other kind fails too: a new kind of file needs its reader
// here. Each failure is one line on standard error, "FILE: why" (the readers
// give an offset or line where they know it); the exit status is 1 when any
// file failed, 2 on a usage error.
//
// Limitations:
// [ ] level files with records beyond the disc's DDF_PAK.PAK and MDF_PAK.PAK (none when the disc has
//     none)
// [ ] parsing body files (BDF_PAK.PAK), which need a world to be read into: read as text
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <ogg/ogg.h>

#include "platform/Log/plLog_Channel.h"
#include "engine/AnimationSystem/kAnimationSystem.h"
#include "engine/AnimationSystem/kAnimationSystem_Animation.h"
#include "engine/AnimationSystem/kAnimationSystem_Model.h"
#include "engine/AnimationSystem/kAnimationSystem_Template.h"
#include "engine/Application/kApplication_RegisterClasses.h"
#include "engine/AssetSystem/kAssetSystem.h"
#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/CollisionSystem/kCollisionSystem.h"
#include "engine/FileSystem/kFileSystem.h"
#include "engine/FileSystem/kFileSystem_NativeAsyncFileRequests.h"
#include "engine/FileSystem/kFileSystem_PAK.h"
#include "engine/LightSystem/kLightSystem.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/SoundSystem/kSoundSystem_HardwareManager.h"
#include "engine/SoundSystem/kSoundSystem_SoundBank.h"
#include "engine/SoundSystem/kSoundSystem_VorbisStream.h"
#include "engine/SoundSystem/kSoundSystem_WaveBank.h"
#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/BrevindoSystems/kBrevindoSystems_BrevindoSystems.h"
#include "framework/DDFSystem/kDDFSystem_Owner.h"
#include "framework/DDFSystem/kDDFSystem_Record.h"
#include "framework/RecordSystem/kRecordSystem_GameLevelRecord.h"
#include "framework/StateSystem/kStateEngineSystem.h"
#include "framework/TextPakSystem/kTextPakSystem.h"
#include "framework/TextPakSystem/kTextPakSystem_TextPak.h"
#include "game/AttackSystem/aAttackSystem.h"
#include "game/GameEngine/aGameEngine_RegisterObjectClasses.h"
#include "game/GameEngine/aGameEngine_RegisterStateClasses.h"
#include "game/GameStates/aGameStates_GameState.h"
#include "platform/Audio/plAudio_Sim.h"
#include "platform/Disc/plDisc_Sim.h"
#include "platform/Movie/plMovie_Format.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/system/NiSystem_InitOptions.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"
#include "tests/support/VZTestSupport_MallocHeap.h"
#include "tools/common/hostfile.h"
#include "ui/fonts/VZFonts_FontLoader.h"
#include "ui/kernel/VZKernel_Kernel.h"
#include "ui/loader/VZLoader_BGFDeserializer.h"
#include "ui/loader/VZLoader_MemoryInputStream.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

const char ARCHIVE[] = "MAIN.PAK";

// One file to read: its name on the disc (inside the archive: its path
// there), its bytes, and whether the archive holds it.
struct Item
{
    std::string name;
    Bytes bytes;
    bool inArchive = false;
};

// What the readers learn from each other: the worlds the XML files name
// as skies (upper case).
std::set<std::string> g_skies;

std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return text;
}

std::string extensionOf(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    return upper(name.substr(dot + 1));
}

std::string baseName(const std::string& name)
{
    const std::size_t slash = name.find_last_of("/\\");
    return upper(slash == std::string::npos ? name : name.substr(slash + 1));
}

std::string folderOf(const std::string& name)
{
    const std::size_t slash = name.find_first_of("/\\");
    return slash == std::string::npos ? "" : upper(name.substr(0, slash));
}

std::string normalised(const std::string& name)
{
    std::string out = upper(name);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

// The DDF records of a text pak, parsed as the DDF system parses them: a
// name is the file name (upper case, without its extension) of a ".DDF"
// file in the pak, and the records a level's archetypes ask for are parsed
// on demand and kept to the end.
class tDDFPak : public kiDDFOwner
{
public:
    tDDFPak(const kTokenPath& name, const char* extension)
        : m_pak(name, kString("READBACK"), kString(extension)), m_extension(extension)
    {
    }
    ~tDDFPak() override
    {
        for (kDDFRecord* record : m_records)
            delete record;
    }
    tDDFPak(const tDDFPak&) = delete;
    tDDFPak& operator=(const tDDFPak&) = delete;

    kTextPakConsole& pak() { return m_pak; }
    void index()
    {
        for (const kTokenPath& path : m_pak.getFileList())
        {
            const std::string file = path.asString('\\').c_str();
            if (extensionOf(file) != m_extension)
                continue;
            const std::size_t slash = file.find_last_of('\\');
            const std::string stem = file.substr(slash == std::string::npos ? 0 : slash + 1);
            m_names.emplace_back(upper(stem.substr(0, stem.rfind('.'))), path);
        }
    }
    const std::vector<std::pair<std::string, kTokenPath>>& names() const { return m_names; }

    const kDDFRecord* loadDDFRecord(const kToken& name, kString& error, bool withMetaData) override
    {
        kDDFRecord* record = new kDDFRecord();
        if (record->load(kString(name.str()), withMetaData, *this) > kDDFRecord::PARSE_UNSPECIFIED)
        {
            error = record->getErrorText();
            delete record;
            return nullptr;
        }
        m_records.push_back(record);
        return record;
    }
    void releaseDDFRecord(const kDDFRecord&) override {}
    void getDDFNameList(ktArray<kToken>& out) override
    {
        for (const auto& entry : m_names)
            out.add(kToken(entry.first.c_str()));
    }
    bool getDDFPath(const kString& name, kTokenPath& path) override
    {
        const std::string wanted = upper(name.c_str());
        for (const auto& entry : m_names)
            if (entry.first == wanted)
            {
                path = entry.second;
                return true;
            }
        return false;
    }
    kiTextPak* getDDFTextPak() override { return &m_pak; }

private:
    kTextPakConsole m_pak;
    std::string m_extension;
    std::vector<std::pair<std::string, kTokenPath>> m_names;
    std::vector<kDDFRecord*> m_records;
};

// The disc's DDF pak, once read: the owner level files are read with.
tDDFPak* g_ddf = nullptr;
// The world UI's pak and its folder (upper case, '/' separated, with a
// trailing '/'): the owner of the level files beneath that folder.
tDDFPak* g_mdf = nullptr;
std::string g_mdfFolder;

// A report on one line: its line breaks become "; ", blank lines dropped.
std::string trimmed(const std::string& report)
{
    std::string out;
    std::size_t at = 0;
    while (at <= report.size())
    {
        const std::size_t end = std::min(report.find('\n', at), report.size());
        const std::string line = report.substr(at, end - at);
        if (line.find_first_not_of(" \t\r") != std::string::npos)
            out += (out.empty() ? "" : "; ") + line;
        at = end + 1;
    }
    return out;
}

// --- The readers -------------------------------------------------------------

bool readActorTemplate(const kXmlDocument& document, std::string& why);

bool readXml(const Item& item, std::string& why)
{
    kXmlDocument document;
    if (!document.LoadMemory(static_cast<unsigned long>(item.bytes.size()),
                             reinterpret_cast<const char*>(item.bytes.data())) ||
        document.Error())
    {
        why = document.getLoadMessage().isEmpty()
                  ? "line " + std::to_string(document.ErrorRow()) + ": " + document.ErrorDesc()
                  : document.getLoadMessage().c_str();
        return false;
    }
    if (!document.RootElement())
    {
        why = "no root element";
        return false;
    }
    // Remember the worlds named as skies, for the archive reader.
    const TiXmlNode* node = document.RootElement();
    while (node)
    {
        if (const TiXmlElement* element = node->ToElement())
            if (std::strcmp(element->Value(), "Sky") == 0 && element->Attribute("file"))
                g_skies.insert(normalised(element->Attribute("file")));
        if (node->FirstChild())
        {
            node = node->FirstChild();
            continue;
        }
        while (node && !node->NextSibling())
            node = node->Parent();
        node = node ? node->NextSibling() : nullptr;
    }
    // An actor template in the archive: what the game's animation element
    // makes of it.
    if (item.inArchive && std::strcmp(document.RootElement()->Value(), "ActorTemplate") == 0)
        return readActorTemplate(document, why);
    return true;
}

// The game reads some kinds only through the archive's file system.
bool inArchive(const Item& item, std::string& why)
{
    if (!item.inArchive)
        why = "the game reads this kind only from MAIN.PAK";
    return item.inArchive;
}

// The reader prints a failed archive's messages as the game does; this tool
// says each file's failure in one line of its own, so they are not printed
// while it reads.
class tQuietArchive
{
public:
    tQuietArchive() : m_level(pl::getLogLevel()) { pl::setLogLevel(pl::LogLevel::Fatal); }
    ~tQuietArchive() { pl::setLogLevel(m_level); }
    tQuietArchive(const tQuietArchive&) = delete;
    tQuietArchive& operator=(const tQuietArchive&) = delete;

private:
    pl::LogLevel m_level;
};

// An archive read through the mounted file system: a level record, or a
// world when named as a sky; text form unless the extension says binary.
bool readScribed(const Item& item, bool binary, std::string& why)
{
    if (!inArchive(item, why))
        return false;
    const tQuietArchive quiet;
    const kTokenPath path(item.name.c_str());
    const bool world = !binary || g_skies.count(normalised(item.name)) != 0;
    if (world)
    {
        kWorldSystem& worlds = *kWorldSystem::get();
        kScribe scribe(path, binary ? kScribe::BINARY_READ : kScribe::TEXT_READ);
        kWorld* loaded = worlds.loadWorld(scribe);
        scribe.close();
        const bool failed = scribe.failed() || !loaded;
        if (failed)
        {
            // Every message, in the file's one line: the first rarely says
            // where.
            const ktArray<kString>& messages = scribe.getErrorMessages();
            why = messages.getCount() ? "" : "holds no world";
            for (const kString& message : messages)
                why += (why.empty() ? "" : "; ") + std::string(message.c_str());
        }
        if (loaded)
        {
            worlds.deregisterWorld(*loaded);
            delete loaded;
        }
        return !failed;
    }
    kGameLevelRecord level;
    kString error;
    const bool worldUi = g_mdf && normalised(item.name).rfind(g_mdfFolder, 0) == 0;
    const std::int32_t result = level.load(path, binary, worldUi ? g_mdf : g_ddf, error);
    if (result != kGameLevelRecord::LOAD_OK)
    {
        why = error.isEmpty() ? "the level did not load" : error.c_str();
        return false;
    }
    return true;
}

bool readBinaryArchive(const Item& item, std::string& why)
{
    return readScribed(item, true, why);
}

bool readText(const Item& item, std::string& why)
{
    if (folderOf(item.name) == "WORLDS")
        return readScribed(item, false, why);
    const auto nul = std::find(item.bytes.begin(), item.bytes.end(), 0);
    if (nul != item.bytes.end())
    {
        why = "offset " + std::to_string(nul - item.bytes.begin()) + ": a NUL byte in a text file";
        return false;
    }
    return true;
}

bool readNif(const Item& item, std::string& why)
{
    std::vector<char> copy(item.bytes.begin(), item.bytes.end());
    NiStream stream;
    if (!stream.Load(copy.empty() ? nullptr : copy.data(), static_cast<int>(copy.size())))
    {
        why = "scene stream error " + std::to_string(stream.GetLastError());
        if (stream.GetLastErrorMessage() && *stream.GetLastErrorMessage())
            why += std::string(": ") + stream.GetLastErrorMessage();
        return false;
    }
    if (stream.GetTopLevelObjectCount() == 0)
    {
        why = "holds no objects";
        return false;
    }
    return true;
}

// Runs a UI runtime load on a heap of its own, given back when it is done.
template <class LOAD> bool onUiHeap(LOAD load)
{
    VZTestSupport::CMallocHeap heap;
    Vuzor::CMemoryPoolManager::SetHeap(&heap);
    const bool loaded = load();
    Vuzor::CMemoryPoolManager::SetHeap(nullptr);
    return loaded;
}

bool readPresentation(const Item& item, std::string& why)
{
    return onUiHeap(
        [&]
        {
            Vuzor::CKernel kernel;
            Vuzor::CPresentation* presentation = kernel.CreatePresentation("readback");
            Vuzor::CMemoryInputStream stream(item.bytes.data(), static_cast<long>(item.bytes.size()));
            Vuzor::CBGFDeserializer importer(kernel);
            const bool loaded = presentation && kernel.StreamPresentation(&stream, &importer, presentation);
            if (!loaded)
                why = importer.GetErrorString()[0] ? importer.GetErrorString()
                                                   : "the presentation did not load";
            return loaded;
        });
}

bool readFontFile(const Item& item, std::string& why)
{
    return onUiHeap(
        [&]
        {
            Vuzor::CFontLoader loader;
            bool loaded = false;
            if (extensionOf(item.name) == "DAT")
            {
                Vuzor::CFontLoader::TNames names;
                loaded = loader.LoadFontList(names, item.bytes.data(), static_cast<long>(item.bytes.size()),
                                             item.name.c_str());
            }
            else
            {
                Vuzor::RuntimeFont font;
                loaded = loader.LoadFont(font, item.bytes.data(), static_cast<int>(item.bytes.size()),
                                         item.name.c_str());
                if (loaded)
                    loader.UnloadFont(font);
            }
            if (!loaded)
                why = loader.GetErrorString()[0] ? loader.GetErrorString() : "the font did not load";
            return loaded;
        });
}

// One frame of the disc and the assets.
void frame()
{
    kFileSystemPAK& pak = *kFileSystem::get()->getPakFileSystem();
    pak.onUpdate();
    pak.tickAsyncLoading_stage0();
    ktSingleton<kNativeAsyncFileRequestsWii>::get()->pollAsyncReadRequests(false);
    kAssetSystem::get()->tick(0.1f);
}

// Ticks until the asset loads or fails; false with why when it fails or
// does neither within a few seconds of frames.
template <class T> bool settle(T& asset, std::string& why)
{
    for (int i = 0; i < 600; ++i)
    {
        if (asset.isLoaded())
            return true;
        if (asset.isFailed())
        {
            why = asset.getLoadMessage().isEmpty() ? "did not load" : asset.getLoadMessage().c_str();
            return false;
        }
        frame();
    }
    why = "neither loaded nor failed";
    return false;
}

bool readModel(const Item& item, std::string& why)
{
    if (!inArchive(item, why))
        return false;
    kModel model{kTokenPath(item.name.c_str())};
    model.load();
    return settle(model, why);
}

bool readClip(const Item& item, std::string& why)
{
    if (!inArchive(item, why))
        return false;
    kAnimation clip{kTokenPath(item.name.c_str())};
    clip.incRefCount();
    clip.load();
    const bool loaded = settle(clip, why);
    clip.decRefCount();
    return loaded;
}

// As the animation element loads a template: the model, which must be
// there, and each clip it names that the disc holds (one that is not is
// left out), each clip's maps checked against the model.
bool readActorTemplate(const kXmlDocument& document, std::string& why)
{
    kAnimationTemplate actor;
    if (!actor.loadTemplate(document))
    {
        why = actor.getLoadMessage().c_str();
        return false;
    }
    const kAnimationTemplateData& data = *actor.getData();
    kModel model{data.m_modelFilename};
    const std::string modelName = data.m_modelFilename.asString('/').c_str();
    if (!kFileSystem::get()->exists(data.m_modelFilename))
    {
        why = "the model " + modelName + " is not on the disc";
        return false;
    }
    model.load();
    if (!settle(model, why))
        return false;
    for (std::int32_t i = 0; i < data.getAnimationCount(); ++i)
    {
        kToken name;
        kTokenPath file;
        data.getAnimation(i, name, file);
        if (!kFileSystem::get()->exists(file))
            continue;
        kAnimation clip{file};
        clip.load();
        if (!settle(clip, why))
            return false;
        if (!clip.checkMaps(model))
        {
            why = clip.getLoadMessage().c_str();
            return false;
        }
    }
    return true;
}

bool parseBank(kSoundBank& bank, const Bytes& bytes)
{
    return bank.parseFile(bytes.data(), static_cast<unsigned long>(bytes.size()));
}

bool parseBank(kWaveBank& bank, const Bytes& bytes)
{
    return bank.parseWavebank(bytes.data(), static_cast<unsigned long>(bytes.size()));
}

// A sound or wave bank, made on the heap as the bank manager makes them.
template <class BANK> bool readBank(const Item& item, std::string& why)
{
    BANK* bank = new BANK();
    const bool parsed = parseBank(*bank, item.bytes);
    if (!parsed)
        why = bank->getError().c_str();
    delete bank;
    return parsed;
}

// The Ogg pages: each whole with a good checksum, the last one marking the
// end of a stream, after which only another stream may begin. The stream reader skips a damaged page as a gap
// in the sound, so this is where damage shows.
bool checkOggPages(const Bytes& bytes, std::string& why)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
    std::uint64_t offset = 0;
    bool ended = false;
    bool good = true;
    ogg_page page;
    for (;;)
    {
        const long n = ogg_sync_pageseek(&sync, &page);
        if (n == 0)
            break;
        // After a stream's last page only another stream may begin (a
        // chained file).
        if (n < 0 || (ended && !ogg_page_bos(&page)))
        {
            why = "offset " + std::to_string(offset) +
                  (n < 0 ? ": not a whole Ogg page with a good checksum"
                         : ": data after the end of the stream");
            good = false;
            break;
        }
        ended = ogg_page_eos(&page) != 0;
        offset += static_cast<std::uint64_t>(n);
    }
    if (good && offset != bytes.size())
    {
        why = "offset " + std::to_string(offset) + ": the file ends inside a page";
        good = false;
    }
    else if (good && !ended)
    {
        why = "offset " + std::to_string(offset) + ": the stream has no end-of-stream page";
        good = false;
    }
    ogg_sync_clear(&sync);
    return good;
}

// A movie is read as the player reads it: each record's size comes from the
// one before it.
bool readMovie(const Item& item, std::string& why)
{
    if (item.inArchive)
    {
        why = "movies are read from the disc, never from MAIN.PAK";
        return false;
    }
    pl::MovieHeader header;
    pl::MovieError error;
    const auto fail = [&]
    {
        why = "offset " + std::to_string(error.offset) + ": " + error.message;
        return false;
    };
    if (!pl::movieParse(item.bytes.data(), item.bytes.size(), header, error))
        return fail();
    // The field that gave a record's size: the header's for the first, the
    // record before's for the others.
    std::uint32_t offset = header.movieDataOffset, size = header.firstFrameSize;
    std::uint32_t field = pl::MOVIE_FIELD_FIRST_FRAME_SIZE;
    for (std::uint32_t i = 0; i < header.frameCount; ++i)
    {
        pl::MovieFrame frame;
        if (!pl::movieCheckFrameSize(header, offset, size, field, error) ||
            !pl::movieParseFrame(item.bytes.data() + offset, size, offset, header, frame, error))
            return fail();
        field = offset;
        offset += size;
        size = frame.nextSize;
    }
    return true;
}

bool readOgg(const Item& item, std::string& why)
{
    if (item.inArchive)
    {
        why = "streams are read from the disc, never from MAIN.PAK";
        return false;
    }
    if (!checkOggPages(item.bytes, why))
        return false;
    kStreamManager& streams = *kStreamManager::get();
    const kStreamHandle handle = streams.primeStream(kTokenPath(item.name.c_str()), false, false);
    if (handle == -1)
    {
        why = "the stream did not open";
        return false;
    }
    // Played out frame by frame, as the game plays it; a file that plays
    // longer than its size can explain is taken as hung.
    streams.startStream(handle);
    const std::uint64_t limit = 2000 + item.bytes.size();
    std::uint64_t frames = 0;
    kNativeAsyncFileRequestsWii* reader = ktSingleton<kNativeAsyncFileRequestsWii>::get();
    while (streams.getStreamState(handle) != kStreamManager::ENDED && ++frames < limit)
    {
        reader->pollAsyncReadRequests(false);
        kHardwareManagerBase::get()->startUpdate(1.0f / 60);
        streams.update();
        pl::audioRunFrames(6);
    }
    if (frames >= limit)
    {
        streams.stopStream(handle);
        why = "the stream never ended";
        return false;
    }
    if (frames < 2)
    {
        why = "the stream failed at once";
        return false;
    }
    return true;
}

// The state-engine pak's files, handed to the state-engine system's own
// pak and each loaded (parsed and validated) as a state engine.
bool readStateEngines(kTextPakConsole& pak, std::string& why)
{
    kStateEngineSystem& engines = *ktSingleton<kStateEngineSystem>::get();
    engines.setPakDirectory(kString("READBACK"), kString());
    auto* own = static_cast<kTextPak*>(engines.getTextPak());
    bool good = own != nullptr;
    if (!good)
        why = "the state-engine system has no pak";
    kString text;
    for (std::int32_t i = 0; good && i < pak.getFileList().getCount(); ++i)
        good = pak.getFile(pak.getFileList()[i], text) && own->addFile(pak.getFileList()[i], text);
    for (std::int32_t i = 0; good && i < pak.getFileList().getCount(); ++i)
    {
        const kTokenPath& path = pak.getFileList()[i];
        kString error;
        const kStateEngineCommonData* data = engines.loadStateEngine(path, error);
        if (data)
        {
            engines.unloadStateEngine(*data);
            continue;
        }
        why = std::string(path.asString('\\').c_str()) + ": " +
              (error.isEmpty() ? std::string("missing or malformed") : trimmed(error.c_str()));
        good = false;
    }
    if (own)
        own->unload();
    return good;
}

// The attack pak's files, each read as a melee attack file.
bool readAttacks(kTextPakConsole& pak, std::string& why)
{
    aAttackSystem& attacks = *aAttackSystem::get();
    attacks.attachTextPak(&pak);
    bool good = true;
    for (std::int32_t i = 0; good && i < pak.getFileList().getCount(); ++i)
    {
        const kTokenPath& path = pak.getFileList()[i];
        kString error;
        const aAttackSystem::tHandle handle = attacks.loadMeleeAttackComponent(path, error);
        if (handle == aAttackSystem::INVALID_HANDLE)
        {
            why = std::string(path.asString('\\').c_str()) + ": " + trimmed(error.c_str());
            good = false;
        }
        else
            attacks.unloadMeleeAttackComponent(handle);
    }
    attacks.attachTextPak(nullptr);
    return good;
}

bool readTextPak(const Item& item, std::string& why)
{
    const bool worldUi = baseName(item.name) == "MDF_PAK.PAK";
    auto* owner = new tDDFPak(kTokenPath(item.name.c_str()), worldUi ? "MDF" : "DDF");
    kTextPakConsole& pak = owner->pak();
    bool good = pak.loadBuffer(item.bytes.data(), static_cast<std::int32_t>(item.bytes.size()));
    if (!good)
        why = pak.getLoadMessage().isEmpty() ? "the text pak did not load" : pak.getLoadMessage().c_str();
    kString text;
    for (std::int32_t i = 0; good && i < pak.getFileList().getCount(); ++i)
        if (!pak.getFile(pak.getFileList()[i], text))
        {
            why = std::string(pak.getFileList()[i].asString('\\').c_str()) +
                  ": cannot be read from the text pak";
            good = false;
        }
    owner->index();
    for (std::size_t i = 0; good && i < owner->names().size(); ++i)
    {
        kDDFRecord record;
        const auto& [name, path] = owner->names()[i];
        if (record.load(kString(name.c_str()), true, *owner) > kDDFRecord::PARSE_UNSPECIFIED)
        {
            why = std::string(path.asString('\\').c_str()) + ": " + record.getErrorText().c_str();
            good = false;
        }
    }
    if (good && baseName(item.name) == "SEL_PAK.PAK")
        good = readStateEngines(owner->pak(), why);
    if (good && baseName(item.name) == "ADF_PAK.PAK")
        good = readAttacks(owner->pak(), why);
    if (good && baseName(item.name) == "DDF_PAK.PAK" && !g_ddf)
        g_ddf = owner;
    else if (good && worldUi && !g_mdf)
    {
        g_mdf = owner;
        const std::string name = normalised(item.name);
        g_mdfFolder = name.substr(0, name.rfind('/') + 1);
    }
    else
        delete owner;
    return good;
}

// A reader's message without the file's name (or an empty one) in front:
// the line names the file already.
std::string withoutName(const std::string& why, const std::string& name)
{
    if (why.size() >= name.size() + 2 && normalised(why.substr(0, name.size())) == normalised(name) &&
        why.compare(name.size(), 2, ": ") == 0)
        return why.substr(name.size() + 2);
    if (why.compare(0, 2, ": ") == 0)
        return why.substr(2);
    return why;
}

using Reader = bool (*)(const Item&, std::string&);

struct Kind
{
    const char* extension;
    Reader read;
};

const Kind KINDS[] = {
    {"XML", readXml},
    {"TXT", readText},
    {"TBW", readBinaryArchive},
    {"TBR", readBinaryArchive},
    {"NIF", readNif},
    {"BNI", readPresentation},
    {"DAT", readFontFile},
    {"FMI", readFontFile},
    {"TMF", readModel},
    {"TAF", readClip},
    {"XSB", readBank<kSoundBank>},
    {"XWB", readBank<kWaveBank>},
    {"OGG", readOgg},
    {"THP", readMovie},
    {"PAK", readTextPak},
};

bool readItem(const Item& item)
{
    const std::string extension = extensionOf(item.name);
    std::string why;
    bool good = false;
    const Kind* kind = nullptr;
    for (const Kind& k : KINDS)
        if (extension == k.extension)
            kind = &k;
    if (!kind)
        why = "no reader for this kind of file";
    else
        good = kind->read(item, why);
    if (!good)
        std::fprintf(stderr, "%s%s: %s\n", item.inArchive ? "MAIN.PAK: " : "", item.name.c_str(),
                     withoutName(why, item.name).c_str());
    return good;
}

// --- The disc ----------------------------------------------------------------

bool readHostFile(const std::filesystem::path& path, Bytes& out)
{
    return hostfile::readWhole(path, out);
}

bool startSystems()
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    registerTessanClasses();
    registerBrevindoClasses();
    registerQuorvObjectClasses();
    registerQuorvelClasses();
    static NiInitOptions options;
    NiStaticDataManager::Init(&options);
    if (!ktSingleton<kNativeAsyncFileRequestsWii>::create(heap, 16) ||
        !ktSingleton<kNativeAsyncFileRequestsWii>::get()->initialise())
        return false;
    if (!kFileSystem::create(kString("kFileSystem"), heap) ||
        !kAssetSystem::create(kString("kAssetSystem"), heap))
        return false;
    if (!kWorldSystem::create(kString("kWorldSystem"), heap) ||
        !kAnimationSystem::create(kString("kAnimationSystem"), heap) ||
        !kCollisionSystem::create(kString("kCollisionSystem"), heap) ||
        !kLightSystem::create(kString("kLightSystem"), heap))
        return false;
    if (!kTextPakSystem::create(kString("kTextPakSystem"), heap) ||
        !ktSingleton<kStateEngineSystem>::create(heap, 16) ||
        !ktSingleton<kStateEngineSystem>::get()->initialise() ||
        !aAttackSystem::create(kString("aAttackSystem"), heap))
        return false;
    if (!ktSingleton<kHardwareManagerBase>::replace<kHardwareManagerWii>(heap, 16) ||
        !kHardwareManagerBase::get()->initialise())
        return false;
    return kStreamManager::create(heap, 16);
}

void stopSystems()
{
    kStreamManager::destroy();
    ktSingleton<kHardwareManagerBase>::destroy();
    aAttackSystem::destroy();
    ktSingleton<kStateEngineSystem>::destroy();
    kTextPakSystem::destroy();
    kLightSystem::destroy();
    kCollisionSystem::destroy();
    kAnimationSystem::destroy();
    kWorldSystem::destroy();
    kAssetSystem::destroy();
    kFileSystem::destroy();
    ktSingleton<kNativeAsyncFileRequestsWii>::destroy();
    NiStaticDataManager::Shutdown();
    pl::discRemoveAllFiles();
}

// The archive's directory, read by the archive reader on its own first:
// its refusal names the record and offset at fault.
bool checkArchive()
{
    kFileSystemPAK* pak = new kFileSystemPAK();
    const bool good = pak->initialise(kString(ARCHIVE));
    if (!good)
        std::fprintf(stderr, "%s: %s\n", ARCHIVE, withoutName(pak->getError().c_str(), ARCHIVE).c_str());
    delete pak;
    return good;
}

// Every entry of the mounted archive, read through the archive reader.
bool readArchiveEntries(std::vector<Item>& items)
{
    kFileSystemPAK* pak = kFileSystem::get()->getPakFileSystem();
    std::vector<std::string> names;
    pak->forEachName([&](const kTokenPath& path, const kFileDirectoryFile&)
                     { names.push_back(path.asString('/').c_str()); });
    std::sort(names.begin(), names.end());
    // The text paks first: the level files beneath them are read with their
    // definitions, wherever their names sort.
    std::stable_partition(names.begin(), names.end(),
                          [](const std::string& name) { return extensionOf(name) == "PAK"; });
    bool good = true;
    for (const std::string& name : names)
    {
        Item item;
        item.name = name;
        item.inArchive = true;
        const kTokenPath path(name.c_str());
        kFile* file = kFileSystem::get()->open(path, FILE_OPEN_READ, FILE_OPEN_MODE);
        const std::int64_t size = file ? file->size() : -1;
        if (size >= 0)
        {
            item.bytes.resize(static_cast<std::size_t>(size));
            const std::int32_t n = size ? file->read(item.bytes.data(), static_cast<unsigned long>(size)) : 0;
            if (n != size)
            {
                std::fprintf(stderr, "MAIN.PAK: %s: %d of %lld bytes could be read\n", name.c_str(), n,
                             static_cast<long long>(size));
                good = false;
            }
            else
                items.push_back(std::move(item));
        }
        else
        {
            std::fprintf(stderr, "MAIN.PAK: %s: listed but cannot be opened\n", name.c_str());
            good = false;
        }
        if (file)
        {
            file->close();
            delete file;
        }
    }
    return good;
}

bool readDisc(const std::filesystem::path& folder)
{
    std::vector<Item> beside;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
    {
        if (!it->is_regular_file())
            continue;
        Item item;
        item.name = std::filesystem::relative(it->path(), folder).generic_string();
        if (!readHostFile(it->path(), item.bytes))
        {
            std::fprintf(stderr, "%s: cannot be read\n", item.name.c_str());
            return false;
        }
        beside.push_back(std::move(item));
    }
    if (error)
    {
        std::fprintf(stderr, "%s: %s\n", folder.c_str(), error.message().c_str());
        return false;
    }
    std::sort(beside.begin(), beside.end(), [](const Item& a, const Item& b) { return a.name < b.name; });
    for (const Item& item : beside)
        pl::discAddFile(item.name.c_str(), item.bytes.data(), item.bytes.size());

    bool good = true;
    std::vector<Item> items;
    const bool hasArchive =
        std::any_of(beside.begin(), beside.end(), [](const Item& i) { return i.name == ARCHIVE; });
    if (!hasArchive)
    {
        std::fprintf(stderr, "%s: no %s in the folder\n", folder.c_str(), ARCHIVE);
        good = false;
    }
    else if (!checkArchive())
        good = false;
    else if (ktSingleton<kNativeAsyncFileRequestsWii>::get()->addAsyncFile(kTokenPath(ARCHIVE)) != 0 ||
             !kFileSystem::get()->addPakFileSystem(kString(ARCHIVE)))
    {
        std::fprintf(stderr, "%s: cannot be mounted\n", ARCHIVE);
        good = false;
    }
    else
        good = readArchiveEntries(items);
    for (Item& item : beside)
        if (item.name != ARCHIVE)
            items.push_back(std::move(item));
    // The XML files first, which say which archives are skies, then the
    // text paks, whose DDF records the levels are read with.
    std::stable_partition(items.begin(), items.end(),
                          [](const Item& i) { return extensionOf(i.name) == "PAK"; });
    std::stable_partition(items.begin(), items.end(),
                          [](const Item& i) { return extensionOf(i.name) == "XML"; });
    for (const Item& item : items)
        good = readItem(item) && good;
    delete g_ddf;
    g_ddf = nullptr;
    delete g_mdf;
    g_mdf = nullptr;
    if (good)
        std::printf("readback: %zu files read back\n", items.size());
    return good;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: readback DISC_FOLDER\n");
        return 2;
    }
    if (!startSystems())
    {
        std::fprintf(stderr, "readback: the engine's systems did not start\n");
        stopSystems();
        return 1;
    }
    const bool good = readDisc(argv[1]);
    stopSystems();
    return good ? 0 : 1;
}
