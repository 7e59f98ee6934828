// Source textures: creation with and without renderer data, their records
// across file versions, external textures found in or registered with the
// stream's texture palette, pixels read from image files, equality, the
// default palette's search of the textures in memory, the texturing
// property made from pixels, platform file names and rendered cube maps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "NiMain_ContentFixtures.h"
#include "NiTestSupport.h"
#include "NiTestVersion.h"
#include "platform/Disc/plDisc_Sim.h"
#include "scenegraph/main/NiMain_DefaultTexturePalette.h"
#include "scenegraph/main/NiMain_ImageConverter.h"
#include "scenegraph/main/NiMain_SourceTexture.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"

namespace
{

using F = NiPixelFormat;

// A name index uses the same "none" value as an object link, so one constant serves for records
// that refer to the string table.
constexpr std::uint32_t NO_NAME = NiStream::NULL_LINKID;

class NiSourceTextureFixture : public NiDiscStartup
{
protected:
    void TearDown() override
    {
        // These switches are static and outlive a test. CreationMakesRendererDataFirst ends with
        // preloading off, and a failed ASSERT can leave either one changed, so both go back to the
        // values the other tests count on.
        NiSourceTexture::ms_bPreload = true;
        NiSourceTexture::ms_bDestroyAppData = false;
        NiDiscStartup::TearDown();
    }
    static unsigned int LivingTextures()
    {
        // Walks the global list that links the textures in memory, of whatever class. The tests
        // compare a count taken before with one taken after, because textures they still hold are
        // counted as well.
        unsigned int n = 0;
        for (NiTexture* t = NiTexture::ms_pkHead; t; t = t->GetListNext())
            ++n;
        return n;
    }
};

struct SourceFields
{
    // Left at these defaults, the record is an internal texture without name, link or pixels, with
    // layout 6, the layout of the default preferences. Tests change only the fields they are
    // about.
    bool external = false;
    std::string name; // empty: no name (index none from 20.1.0.1)
    std::uint32_t link = NiStream::NULL_LINKID;
    bool hasData = false; // before 10.0.1.4, internal textures only
    std::uint32_t layout = 6, mipmap = 2, alpha = 3;
    bool isStatic = true, second = false, persistent = false;
};

// The record of a source texture in the layout of the version; names from
// 20.1.0.1 on are string 1 of the file.
NifBytes SourceRecord(std::uint32_t version, const SourceFields& s)
{
    NifBytes r = NetPrefix(version);
    r.U8(s.external ? 1 : 0);
    if (version >= V(10, 0, 1, 4))
    {
        // Index 1 must agree with the string list SourceFile builds, where entry 0 is empty and
        // entry 1 is the name.
        if (version >= V(20, 1, 0, 1))
            r.U32(s.name.empty() ? NO_NAME : 1);
        else
            r.Str(s.name);
        r.U32(s.link);
    }
    else if (s.external)
    {
        r.Str(s.name);
    }
    else
    {
        r.U8(s.hasData ? 1 : 0);
        if (s.hasData)
            r.U32(s.link);
    }
    r.U32(s.layout).U32(s.mipmap).U32(s.alpha).U8(s.isStatic ? 1 : 0);
    if (version >= V(10, 1, 0, 103))
        r.U8(s.second ? 1 : 0);
    if (version >= V(20, 2, 0, 4))
        r.U8(s.persistent ? 1 : 0);
    return r;
}

ContentFile SourceFile(std::uint32_t version, const SourceFields& s,
                       std::vector<std::pair<std::string, NifBytes>> more = {})
{
    // The texture is object 0 and the extra objects follow in order, which is why the tests set
    // link to 1 to name the first of them.
    ContentFile f{version, {{"NiSourceTexture", SourceRecord(version, s)}}};
    for (auto& o : more)
        f.objects.push_back(std::move(o));
    f.strings = {"", s.name};
    return f;
}

// The file's bytes; before 5.0.0.1 every record follows its class name.
std::vector<char> FileBytes(const ContentFile& f)
{
    if (f.version >= V(5, 0, 0, 1))
        return f.Build();
    NifBytes out(false);
    out.Text("Scene File Format, Version " + VersionText(f.version) + "\n").LeU32(f.version);
    out.LeU32(static_cast<std::uint32_t>(f.objects.size()));
    for (const auto& [name, record] : f.objects)
    {
        out.Str(name);
        Append(out, record);
    }
    // The old layout closes with one top-level object, index 0. That is the texture, and it is
    // what LoadFile asks the stream for.
    out.U32(1).U32(0);
    return out.Chars();
}

NiObjectPtr LoadFile(const ContentFile& f)
{
    // The stream ends with this function, so the result is handed out as a counted pointer that
    // keeps the object alive. A failed load is recorded and gives null, which callers must check
    // before using it.
    NiStream stream;
    if (!LoadBytes(stream, FileBytes(f)))
    {
        ADD_FAILURE() << "load failed: " << stream.GetLastErrorMessage();
        return nullptr;
    }
    return stream.GetTopLevelObjectAt(0);
}

// A 4 x 2 RGBA32 image with one level, bytes 0, 1, 2, ... in a 20.x file.
NifBytes SmallImage(std::uint32_t version)
{
    // 4 x 2 pixels of 4 bytes make the 32 bytes given as size, so the last pixel byte, at index
    // 31, holds 31.
    return PixelDataRecord(version, F::RGBA32, NiStream::NULL_LINKID, {{4, 2, 0}}, 32, 1, 32);
}

NiSourceTexture* AsSource(NiObject* o)
{
    return NiDynamicCast<NiSourceTexture>(o);
}

NiPixelData* NewImage(std::uint32_t w = 4, std::uint32_t h = 2)
{
    // The raw pointer carries no reference: the caller must put it in a counted pointer or pass it
    // straight to something that keeps it. The even fill gives the pixels known content for the
    // tests that compare them.
    auto* p = new NiPixelData(w, h, F::RGBA32, 1);
    std::memset(p->GetPixels(), 0x40, p->GetFaceSize());
    return p;
}

TEST_F(NiSourceTextureFixture, RecordsOfEveryLayoutLoad)
{
    struct Case
    {
        // Expected values are listed apart from the fields only where the version can change the
        // outcome: the layout may be translated, and the two late flags are missing from older
        // records. The rest must come back just as written.
        std::uint32_t version;
        SourceFields fields;
        std::uint32_t expectLayout;
        bool expectSecond, expectPersistent;
    };
    SourceFields oldFive;
    oldFive.external = true;
    oldFive.name = "old.nif";
    oldFive.layout = 5;
    SourceFields oldFour = oldFive;
    oldFour.layout = 4;
    SourceFields internalOld;
    internalOld.layout = 5;
    internalOld.mipmap = 1;
    internalOld.alpha = 0;
    internalOld.isStatic = false;
    SourceFields flagged;
    flagged.external = true;
    flagged.name = "x.nif";
    flagged.layout = 3;
    flagged.second = true;
    flagged.persistent = true;
    const Case cases[] = {
        // Layout 5 of a file up to 5.0.0.0 is the default layout; 4 stays.
        {V(4, 2, 2, 0), oldFive, 6, false, false},      {V(4, 2, 2, 0), oldFour, 4, false, false},
        {V(10, 0, 1, 0), internalOld, 5, false, false}, {V(10, 0, 1, 4), flagged, 3, false, false},
        {V(10, 1, 0, 106), flagged, 3, true, false},    {V(20, 0, 0, 5), flagged, 3, true, false},
        {V(20, 2, 0, 7), flagged, 3, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(VersionText(c.version));
        NiObjectPtr top = LoadFile(SourceFile(c.version, c.fields));
        NiSourceTexture* texture = AsSource(top);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->GetFormatPreferences().m_ePixelLayout, c.expectLayout);
        EXPECT_EQ(texture->GetFormatPreferences().m_eMipMapped, c.fields.mipmap);
        EXPECT_EQ(texture->GetFormatPreferences().m_eAlphaFmt, c.fields.alpha);
        EXPECT_EQ(texture->GetStatic(), c.fields.isStatic);
        EXPECT_EQ(texture->GetLoadDirectToRendererHint(), c.expectSecond);
        EXPECT_EQ(texture->GetPersistent(), c.expectPersistent);
        // A texture without a name, as in the internal case, is compared as the empty string.
        EXPECT_STREQ(texture->GetFilename().Exists() ? static_cast<const char*>(texture->GetFilename()) : "",
                     c.fields.name.c_str());
        EXPECT_FALSE(texture->GetSourcePixelData());
    }

    // A record cut short refuses the file.
    const std::uint32_t version = V(20, 2, 1, 7);
    ContentFile cut = SourceFile(version, flagged);
    // At this version the last byte of the record is the persistent flag, so everything before it
    // is still whole and only the final read runs short.
    cut.objects[0].second.m_kBytes.pop_back();
    NiStream stream;
    EXPECT_FALSE(LoadBytes(stream, cut.Build()));
    EXPECT_EQ(stream.GetLastError(), NiStream::CORRUPT_FILE);
}

TEST_F(NiSourceTextureFixture, InternalPixelsLinkSaveAndCompare)
{
    // One version writes the texture's name inline and the other as an index into the string
    // table, so the link after it is read behind both forms.
    for (std::uint32_t version : {V(20, 0, 0, 5), V(20, 2, 1, 7)})
    {
        SCOPED_TRACE(VersionText(version));
        SourceFields s;
        s.link = 1;
        s.layout = 2;
        NiObjectPtr top = LoadContent(SourceFile(version, s, {{"NiPixelData", SmallImage(version)}}));
        NiSourceTexture* texture = AsSource(top);
        ASSERT_TRUE(texture);
        ASSERT_TRUE(texture->GetSourcePixelData());
        // Byte 31 is the last one of SmallImage, so a match shows that the pixel data was read
        // through to its end.
        EXPECT_EQ(texture->GetSourcePixelData()->GetPixels()[31], 31);
        EXPECT_EQ(texture->GetWidth(), 4u);
        EXPECT_EQ(texture->GetHeight(), 2u);

        NiObjectPtr again = RoundTrip(texture);
        ASSERT_TRUE(AsSource(again));
        EXPECT_TRUE(again->IsEqual(texture));
        EXPECT_EQ(AsSource(again)->GetFormatPreferences().m_ePixelLayout, 2u);
    }

    // With the persistent flag set the link names persistent data, which
    // nothing makes: the texture ends up with neither.
    SourceFields persistent;
    persistent.link = 1;
    persistent.persistent = true;
    const std::uint32_t version = V(20, 2, 1, 7);
    NiObjectPtr top = LoadContent(SourceFile(version, persistent, {{"NiPixelData", SmallImage(version)}}));
    ASSERT_TRUE(AsSource(top));
    EXPECT_FALSE(AsSource(top)->GetSourcePixelData());
    EXPECT_FALSE(AsSource(top)->GetPersistentSourceRendererData());
    // With neither pixels nor renderer data there is nothing to take a size from, and the answer
    // is 0.
    EXPECT_EQ(AsSource(top)->GetWidth(), 0u);

    // A link to an object of another class gives no pixels.
    SourceFields wrong;
    wrong.link = 1;
    top = LoadContent(SourceFile(version, wrong, {{"NiPalette", NifBytes().U8(0).U32(0)}}));
    ASSERT_TRUE(AsSource(top));
    EXPECT_FALSE(AsSource(top)->GetSourcePixelData());
}

TEST_F(NiSourceTextureFixture, EqualityLooksAtEveryField)
{
    const std::uint32_t version = V(20, 2, 1, 7);
    auto load = [&](const SourceFields& s, NifBytes image)
    {
        std::vector<std::pair<std::string, NifBytes>> more;
        // The image is added only when the record links to it, so the variant without a link loads
        // from a file that holds the texture alone.
        if (s.link != NiStream::NULL_LINKID)
            more.push_back({"NiPixelData", image});
        return LoadContent(SourceFile(version, s, more));
    };
    SourceFields base;
    base.link = 1;
    NiObjectPtr reference = load(base, SmallImage(version));
    ASSERT_TRUE(reference);
    // The two textures come from separate loads and share no objects, so equality has to rest on
    // content, including that of the linked pixels.
    EXPECT_TRUE(reference->IsEqual(load(base, SmallImage(version))));

    NifBytes otherPixels = SmallImage(version);
    otherPixels.m_kBytes.back() ^= 1;
    EXPECT_FALSE(reference->IsEqual(load(base, otherPixels)));

    // Each variant departs from the base in a single field, so an unequal answer can only come
    // from that field. The last one drops the link and thus compares a texture that has pixels
    // with one that has none.
    SourceFields variants[6] = {base, base, base, base, base, base};
    variants[0].name = "a.nif";
    variants[1].layout = 1;
    variants[2].alpha = 1;
    variants[3].isStatic = false;
    variants[4].second = true;
    variants[5].link = NiStream::NULL_LINKID;
    for (const SourceFields& v : variants)
        EXPECT_FALSE(reference->IsEqual(load(v, SmallImage(version))));
}

TEST_F(NiSourceTextureFixture, CreationMakesRendererDataFirst)
{
    // Renderer data made for a texture is its renderer data at once.
    {
        // No renderer exists yet, so Create leaves the texture without renderer data and the test
        // attaches its own. The size then changes from the 4 x 2 of the pixels to the 3 x 5 of the
        // renderer data, which shows that renderer data is asked first.
        NiSourceTexturePtr texture = NiSourceTexture::Create(nullptr, NewImage());
        auto* data = new SizedTextureData(texture, 3, 5);
        EXPECT_EQ(texture->GetRendererData(), data);
        EXPECT_EQ(data->GetTexture(), texture);
        EXPECT_EQ(texture->GetWidth(), 3u);
        EXPECT_EQ(texture->GetHeight(), 5u);
    }

    // Without a renderer the pixels answer the size.
    NiSourceTexturePtr plain = NiSourceTexture::Create(nullptr, NewImage(8, 2));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetWidth(), 8u);
    EXPECT_EQ(plain->GetHeight(), 2u);
    EXPECT_EQ(plain->GetFormatPreferences(), NiSourceTexture::ms_kDefaultPrefs);
    EXPECT_EQ(NiSourceTexture::ms_kDefaultPrefs.m_ePixelLayout, 6u);

    // From here on Create turns to this renderer although it is not passed one, so the checks that
    // need no renderer have to come before this line.
    NiPointer<MinimalRenderer> renderer = new MinimalRenderer();
    {
        // Renderer data that cannot be made: no texture, none left behind.
        renderer->m_bMakeTextureData = false;
        const unsigned int before = LivingTextures();
        // The test holds its own reference, so the pixels outlive the failed creation. A count of
        // 1 afterwards shows that the discarded texture gave its reference back.
        NiPixelDataPtr pixels = NewImage();
        EXPECT_FALSE(NiSourceTexture::Create(nullptr, pixels));
        EXPECT_EQ(LivingTextures(), before);
        EXPECT_EQ(pixels->GetRefCount(), 1u);
        renderer->m_bMakeTextureData = true;
    }

    NiTexture::FormatPrefs prefs;
    prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
    NiSourceTexturePtr made = NiSourceTexture::Create(nullptr, NewImage(16, 4), prefs);
    ASSERT_TRUE(made);
    ASSERT_TRUE(made->GetRendererData());
    EXPECT_EQ(made->GetFormatPreferences().m_ePixelLayout, 2u);
    // Once the pixels are gone, the 16 x 4 below can only come from the renderer data.
    made->DestroyAppPixelData();
    EXPECT_FALSE(made->GetSourcePixelData());
    EXPECT_EQ(made->GetWidth(), 16u);
    EXPECT_EQ(made->GetHeight(), 4u);

    // Letting the pixels go once renderer data exists, static textures only.
    NiSourceTexture::ms_bDestroyAppData = true;
    // The switch has to be set before this call, because the pixels are let go during creation, as
    // soon as the renderer data is there.
    NiSourceTexturePtr dropped = NiSourceTexture::Create(nullptr, NewImage());
    ASSERT_TRUE(dropped);
    EXPECT_FALSE(dropped->GetSourcePixelData());
    const std::uint32_t version = V(20, 2, 1, 7);
    SourceFields dynamicTexture;
    dynamicTexture.link = 1;
    // A texture that is not static keeps its pixels even with the switch on; below it has both
    // renderer data and pixels.
    dynamicTexture.isStatic = false;
    NiObjectPtr kept =
        LoadContent(SourceFile(version, dynamicTexture, {{"NiPixelData", SmallImage(version)}}));
    ASSERT_TRUE(AsSource(kept));
    EXPECT_TRUE(AsSource(kept)->GetRendererData());
    EXPECT_TRUE(AsSource(kept)->GetSourcePixelData());
    NiSourceTexture::ms_bDestroyAppData = false;

    // Without preloading the renderer is not asked.
    NiSourceTexture::ms_bPreload = false;
    // The count is taken before both ways of getting a texture, Create and loading, and compared
    // before CreateRendererData is called. That explicit call still makes the data with preloading
    // off.
    const unsigned int asked = renderer->m_uiSourceDataRequests;
    NiSourceTexturePtr lazy = NiSourceTexture::Create(nullptr, NewImage());
    ASSERT_TRUE(lazy);
    EXPECT_FALSE(lazy->GetRendererData());
    NiObjectPtr loaded = LoadContent(SourceFile(version, SourceFields{}));
    EXPECT_EQ(renderer->m_uiSourceDataRequests, asked);
    EXPECT_TRUE(lazy->CreateRendererData());
    EXPECT_TRUE(lazy->GetRendererData());
}

TEST_F(NiSourceTextureFixture, ExternalTexturesMeetThePalette)
{
    const std::uint32_t version = V(20, 2, 1, 7);
    SourceFields known;
    known.external = true;
    known.name = "tex/known.nif";
    // One texture is registered under two names, so comparing a loaded object with this pointer
    // tells whether the palette's texture was used.
    NiSourceTexturePtr held = NiSourceTexture::Create(nullptr, NewImage());
    NiDefaultTexturePalettePtr palette = new NiDefaultTexturePalette();
    palette->SetTexture("tex/known.nif", held);
    palette->SetTexture("inner.nif", held);

    {
        // A name the palette knows: its texture takes the loaded one's place.
        NiStream stream;
        // The palette must be in place before loading, since names are looked up while the file is
        // read.
        stream.SetTexturePalette(palette);
        ASSERT_TRUE(LoadBytes(stream, SourceFile(version, known).Build())) << stream.GetLastErrorMessage();
        EXPECT_EQ(stream.GetTopLevelObjectAt(0), held);
    }
    {
        // Only the file name alone is known: found at the second place.
        SourceFields byName = known;
        // The whole name is not in the palette; without its directory it becomes "inner.nif",
        // which is.
        byName.name = "deep/inner.nif";
        NiStream stream;
        stream.SetTexturePalette(palette);
        ASSERT_TRUE(LoadBytes(stream, SourceFile(version, byName).Build()));
        EXPECT_EQ(stream.GetTopLevelObjectAt(0), held);
    }
    {
        // Unknown, and the file lies only under its file name: registered
        // under that place, which becomes the platform file name.
        const char bytes[4] = {};
        // The content does not matter here, only that the name exists on the simulated disc:
        // nothing in this block asks for pixels.
        ASSERT_TRUE(pl::discAddFile("plain.nif", bytes, sizeof(bytes)));
        SourceFields unknown = known;
        unknown.name = "tex/plain.nif";
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, SourceFile(version, unknown).Build()));
        NiSourceTexture* texture = AsSource(stream.GetTopLevelObjectAt(0));
        ASSERT_TRUE(texture);
        EXPECT_STREQ(texture->GetFilename(), "tex/plain.nif");
        EXPECT_STREQ(texture->GetPlatformSpecificFilename(), "plain.nif");
        // Only the place where the file was found is registered. The name from the record stays
        // the texture's file name but finds nothing in the palette.
        EXPECT_EQ(stream.GetTexture("plain.nif", nullptr), texture);
        EXPECT_EQ(stream.GetTexture("tex/plain.nif", nullptr), nullptr);
    }
    {
        // Unknown and nowhere on the disc: kept, not registered.
        SourceFields missing = known;
        missing.name = "tex/none.nif";
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, SourceFile(version, missing).Build()));
        NiSourceTexture* texture = AsSource(stream.GetTopLevelObjectAt(0));
        ASSERT_TRUE(texture);
        // When no place has the file, the name from the record serves unchanged as the platform
        // name.
        EXPECT_STREQ(texture->GetPlatformSpecificFilename(), "tex/none.nif");
        EXPECT_EQ(stream.GetTexture("tex/none.nif", nullptr), nullptr);
    }
    {
        // An internal texture with a name: replaced when known, else
        // registered under its name.
        SourceFields internalKnown;
        internalKnown.name = "tex/known.nif";
        // This texture brings its own pixels, yet a name known to the palette still wins and the
        // palette's texture is returned.
        internalKnown.link = 1;
        NiStream stream;
        stream.SetTexturePalette(palette);
        ASSERT_TRUE(LoadBytes(
            stream, SourceFile(version, internalKnown, {{"NiPixelData", SmallImage(version)}}).Build()));
        EXPECT_EQ(stream.GetTopLevelObjectAt(0), held);

        SourceFields internalNew = internalKnown;
        internalNew.name = "tex/new.nif";
        // The same stream loads a second time, so object 0 is now the new texture. It is looked up
        // in the palette itself below, which shows that the registration went into the palette
        // given to the stream.
        ASSERT_TRUE(LoadBytes(
            stream, SourceFile(version, internalNew, {{"NiPixelData", SmallImage(version)}}).Build()));
        NiSourceTexture* texture = AsSource(stream.GetTopLevelObjectAt(0));
        ASSERT_TRUE(texture);
        EXPECT_NE(texture, held);
        EXPECT_TRUE(texture->GetSourcePixelData());
        EXPECT_EQ(palette->GetTexture("tex/new.nif", nullptr), texture);
    }
}

TEST_F(NiSourceTextureFixture, PixelsComeFromTheNamedImageFile)
{
    NiPixelDataPtr image = NewImage(2, 2);
    // Byte 5 is the second channel of the second pixel. Changing it makes the image differ from
    // the even fill of NewImage, so the comparison below depends on the file's own bytes.
    image->GetPixels()[5] = 0x99;
    std::vector<char> file = SaveToBytes(image);
    ASSERT_TRUE(pl::discAddFile("tex/img.nif", file.data(), file.size()));

    const std::uint32_t version = V(20, 2, 1, 7);
    SourceFields named;
    named.external = true;
    named.name = "tex/img.nif";
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, SourceFile(version, named).Build()));
    // A counted pointer is needed because the stream is used for another file further down, while
    // this texture is still in use.
    NiSourceTexturePtr texture = AsSource(stream.GetTopLevelObjectAt(0));
    ASSERT_TRUE(texture);
    // Loading the record reads only the name; the image file is opened by the explicit call that
    // follows.
    EXPECT_FALSE(texture->GetSourcePixelData());
    texture->LoadPixelDataFromFile();
    ASSERT_TRUE(texture->GetSourcePixelData());
    EXPECT_TRUE(texture->GetSourcePixelData()->IsEqual(image));
    EXPECT_EQ(texture->GetWidth(), 2u);

    // Held pixels are not replaced; a file that does not exist gives none.
    NiPixelData* first = texture->GetSourcePixelData();
    texture->LoadPixelDataFromFile();
    EXPECT_EQ(texture->GetSourcePixelData(), first);
    named.name = "tex/gone.nif";
    ASSERT_TRUE(LoadBytes(stream, SourceFile(version, named).Build()));
    NiSourceTexturePtr gone = AsSource(stream.GetTopLevelObjectAt(0));
    ASSERT_TRUE(gone);
    gone->LoadPixelDataFromFile();
    EXPECT_FALSE(gone->GetSourcePixelData());
}

TEST_F(NiSourceTextureFixture, DefaultPaletteSearchesTexturesInMemory)
{
    const std::uint32_t version = V(20, 2, 1, 7);
    SourceFields named;
    named.external = true;
    // Mixed case on purpose: the lookups below spell the name differently and still have to find
    // it.
    named.name = "Tex/A.nif";
    NiObjectPtr loaded = LoadContent(SourceFile(version, named));
    NiTexture* texture = AsSource(loaded);
    ASSERT_TRUE(texture);
    // A texture without a file name is in the global list too, so the search has to get past it.
    NiSourceTexturePtr unnamed = NiSourceTexture::Create(nullptr, NewImage());

    NiDefaultTexturePalettePtr palette = new NiDefaultTexturePalette();
    // The search through memory is off in a new palette, so the loaded texture is found only after
    // it is switched on.
    EXPECT_EQ(palette->GetTexture("tex/a.NIF", nullptr), nullptr);
    palette->SetSearchGlobalTextureList(true);
    EXPECT_EQ(palette->GetTexture("tex/a.NIF", nullptr), texture);
    // The second argument names a texture to leave out. The only match is the one left out, so the
    // result is null.
    EXPECT_EQ(palette->GetTexture("tex/a.nif", texture), nullptr);
    EXPECT_EQ(palette->GetTexture("tex/b.nif", nullptr), nullptr);
    // A name registered in the palette wins, even with a null texture.
    palette->SetTexture("tex/a.nif", nullptr);
    EXPECT_EQ(palette->GetTexture("tex/a.nif", nullptr), nullptr);
}

TEST_F(NiSourceTextureFixture, TexturingPropertyFromPixels)
{
    NiPixelDataPtr pixels = NewImage();
    NiPointer<NiTexturingProperty> property = new NiTexturingProperty(pixels);
    ASSERT_TRUE(property->GetMap(0));
    auto* texture = NiDynamicCast<NiSourceTexture>(property->GetMap(0)->GetTexture());
    ASSERT_TRUE(texture);
    // The property wraps the very pixel object it was given, not a copy. After the round trip
    // further down, the pixels are a new object and are compared by content.
    EXPECT_EQ(texture->GetSourcePixelData(), pixels);
    EXPECT_EQ(property->GetMap(0)->GetClampMode(), NiTexturingProperty::WRAP_S_WRAP_T);
    EXPECT_EQ(property->GetMap(0)->GetFilterMode(), NiTexturingProperty::FILTER_BILERP);
    EXPECT_EQ(property->GetMap(0)->GetTextureIndex(), 0u);
    EXPECT_EQ(property->GetApplyMode(), NiTexturingProperty::APPLY_MODULATE);
    EXPECT_FALSE(property->GetMap(1));

    // Saved and loaded again, the map still names the texture of the pixels.
    NiObjectPtr again = RoundTrip(property);
    auto* loaded = NiDynamicCast<NiTexturingProperty>(static_cast<NiObject*>(again));
    ASSERT_TRUE(loaded && loaded->GetMap(0));
    auto* reloaded = NiDynamicCast<NiSourceTexture>(loaded->GetMap(0)->GetTexture());
    ASSERT_TRUE(reloaded && reloaded->GetSourcePixelData());
    EXPECT_TRUE(reloaded->GetSourcePixelData()->IsEqual(pixels));
    EXPECT_TRUE(reloaded->IsEqual(texture));

    NiPointer<MinimalRenderer> renderer = new MinimalRenderer();
    // When the texture cannot be made, the property still gets its base map, but the map has no
    // texture. Code that uses such a map must check for that.
    renderer->m_bMakeTextureData = false;
    NiPointer<NiTexturingProperty> failed = new NiTexturingProperty(pixels);
    ASSERT_TRUE(failed->GetMap(0));
    EXPECT_FALSE(failed->GetMap(0)->GetTexture());
}

TEST_F(NiSourceTextureFixture, PlatformFileNames)
{
    const NiFixedString in("tex/a.nif");
    // Starts with another value, to show that the call writes the output even when there is no
    // subdirectory to insert.
    NiFixedString out("other");
    NiImageConverter::ConvertFilenameToPlatformSpecific(in, out);
    EXPECT_EQ(out, in);

    const char subDir[] = "wii";
    // The name must come from this allocator because the converter frees it later; a literal or a
    // local array would not do. The size of 4 includes the closing zero.
    NiImageConverter::ms_pcPlatformSubDir = static_cast<char*>(_NiMalloc(sizeof(subDir), 4, nullptr));
    std::memcpy(NiImageConverter::ms_pcPlatformSubDir, subDir, sizeof(subDir));
    NiImageConverter::ConvertFilenameToPlatformSpecific(in, out);
    // The subdirectory goes between directory and file name: "tex/" + "wii" + "/a.nif". Without a
    // directory it simply comes first.
    EXPECT_STREQ(out, "tex/wii/a.nif");
    NiImageConverter::ConvertFilenameToPlatformSpecific(NiFixedString("b.nif"), out);
    EXPECT_STREQ(out, "wii/b.nif");
    // The converter frees the name when it goes.
    NiImageConverter::SetImageConverter(new NiImageConverter());
    EXPECT_EQ(NiImageConverter::ms_pcPlatformSubDir, nullptr);
}

TEST_F(NiSourceTextureFixture, RenderedCubeMaps)
{
    class CubeRenderer : public MinimalRenderer
    {
    public:
        bool CreateRenderedCubeMapRendererData(NiRenderedCubeMap* cube) override
        {
            // Data is attached before the answer is given, so with m_bAccept false the creation
            // fails on a cube map that already has renderer data, and has to clean that up as
            // well.
            cube->SetRendererData(new SizedTextureData(cube, cube->GetWidth(), cube->GetHeight()));
            return m_bAccept;
        }
        bool m_bAccept = true;
    };
    EXPECT_FALSE(NiRenderedCubeMap::Create(nullptr, 64, nullptr));
    NiPointer<CubeRenderer> renderer = new CubeRenderer();
    // 48 is not a power of two and is refused; 64, with the same renderer, is accepted.
    EXPECT_FALSE(NiRenderedCubeMap::Create(nullptr, 48, renderer));
    const unsigned int before = LivingTextures();
    NiRenderedCubeMapPtr cube = NiRenderedCubeMap::Create(nullptr, 64, renderer);
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->GetWidth(), 64u);
    EXPECT_EQ(cube->GetHeight(), 64u);
    // A cube map has no single buffer for the whole; each face has its own, as wide as the cube.
    EXPECT_FALSE(cube->GetBuffer());
    for (unsigned int f = 0; f < NiRenderedCubeMap::FACE_NUM; ++f)
        EXPECT_EQ(cube->GetFaceBuffer(f)->GetWidth(), 64u);
    EXPECT_EQ(cube->GetCurrentCubeFace(), 0u);
    renderer->m_bAccept = false;
    EXPECT_FALSE(NiRenderedCubeMap::Create(nullptr, 64, renderer));
    // The one extra texture is the cube still held; the refused one is gone from the list.
    EXPECT_EQ(LivingTextures(), before + 1);
    // The base renderer (the console's answer) makes none.
    cube = nullptr;
    // The accepting renderer is let go before the next one is made, so the last check meets only
    // the inherited answer.
    renderer = nullptr;
    NiPointer<MinimalRenderer> plain = new MinimalRenderer();
    EXPECT_FALSE(NiRenderedCubeMap::Create(nullptr, 64, plain));
}

} // namespace
