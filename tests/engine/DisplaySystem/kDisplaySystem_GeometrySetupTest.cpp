// The geometry-setup record: revision 4 round trips in both archive forms,
// older revisions leave the entries they lack as they were, a bad revision
// or a cut archive fails with a message; descriptions built from a setup
// or from bare arrays.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_GeometrySetup.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"

namespace
{

using tBytes = std::vector<char>;

// The record as older revisions wrote it, entry by entry from the table of
// revisions: texture paths as strings before revision 4, the glow texture,
// emittance and blend functions from 2, the depth write from 3.
struct OldSetup
{
    // The revision is both the number written to the archive and the switch for which entries
    // transcribe adds.
    std::int32_t revision;
    const char* base = "textures/Rock";
    const char* glow = "textures/Glow";
    void transcribe(kScribe& s)
    {
        // Giving the same number as current and oldest revision stamps the archive with exactly
        // this revision, including ones the real class refuses.
        s.transcribeRevision("kGeometrySetup", revision, revision);
        ktArray<kVectorF3> vertices;
        vertices.add(kVectorF3(1, 2, 3));
        ktArray<kTriangleI3> triangles;
        triangles.add(kTriangleI3{0, 0, 0});
        float radius = 7.0f, alpha = 0.5f;
        std::int32_t rings = 2;
        // writeToZ is false here because kGeometrySetup starts with true; a reader that skipped
        // the entry would therefore show the difference.
        bool dynamic = true, twoSided = true, writeToZ = false;
        ktArray<kUVCoordF2> uvs;
        uvs.add(kUVCoordF2{0.5f, 0.25f});
        kString baseText(base), normalText(""), glowText(glow);
        kColour emittance(0.1f, 0.2f, 0.3f, 1.0f);
        // 0 and 1 differ from the reader's defaults of 6 and 7, so the tests can tell a blend
        // value that was read from one that was left alone.
        std::int32_t src = 0, dest = 1;
        s.transcribe("Vertices", vertices);
        s.transcribe("Triangles", triangles);
        s.transcribe("Radius", radius);
        s.transcribe("Rings", rings);
        s.transcribe("Dynamic", dynamic);
        s.transcribe("TextureCoords", uvs);
        s.transcribe("BaseTexture", baseText);
        s.transcribe("NormalTexture", normalText);
        s.transcribe("TwoSided", twoSided);
        s.transcribe("Alpha", alpha);
        // The conditions are cumulative: revision 3 writes this block and the depth write below,
        // revision 2 only this block, and revision 1 neither.
        if (revision >= 2)
        {
            s.transcribe("GlowTexture", glowText);
            s.transcribe("Emittance", emittance);
            s.transcribe("SrcAlphaBlendMode", src);
            s.transcribe("DestAlphaBlendMode", dest);
        }
        if (revision >= 3)
            s.transcribe("WriteToZ", writeToZ);
    }
};

// Works for the current class and for OldSetup alike, since it needs nothing but a transcribe the
// scribe can call. The value is taken by non-const reference because the same transcribe serves
// reading and writing. The bytes are copied out, as the scribe that holds them ends with the
// function. EXPECT is used because gtest's ASSERT macros can't return from a function that yields
// a value.
template <class T> tBytes Write(T& value, kScribe::keScribeMode mode)
{
    kScribe scribe(mode);
    scribe.transcribe("Setup", value);
    scribe.close();
    EXPECT_FALSE(scribe.failed());
    return tBytes(scribe.getSavedBytes().begin(), scribe.getSavedBytes().end());
}

// Returns whether the whole read succeeded and leaves judging that to the caller, so one helper
// serves both the good and the broken archives. The mode must match the form the bytes were
// written in. A null error pointer means the caller doesn't want the message.
bool Read(const tBytes& bytes, kScribe::keScribeMode mode, kGeometrySetup& into, kString* error = nullptr)
{
    kScribe scribe(static_cast<std::int32_t>(bytes.size()), bytes.data(), mode);
    // The entry name has to be the one Write used.
    scribe.transcribe("Setup", into);
    scribe.close();
    // Only the first message is kept, and the caller's string stays untouched when there is none.
    if (error && !scribe.getErrorMessages().isEmpty())
        *error = scribe.getErrorMessages()[0];
    return !scribe.failed();
}

// Gives the scalar fields values away from the defaults checked below, such as radius 3.5 against
// 10 and rings 9 against 4, so an entry lost on the way can't pass by matching a fresh object. The
// fractions are exact in binary, which lets ExpectEqual compare floats with plain equality even
// after a trip through text.
kGeometrySetup Full()
{
    kGeometrySetup s;
    s.m_vertices.add(kVectorF3(1, 2, 3));
    s.m_vertices.add(kVectorF3(-4, 5.5f, 6));
    s.m_vertices.add(kVectorF3(0, 0, 1));
    s.m_triangles.add(kTriangleI3{0, 1, 2});
    // 65535 is the largest unsigned 16-bit value. It names no vertex here, where the indices run
    // from 0 to 2, but the record only has to carry the number.
    s.m_triangles.add(kTriangleI3{2, 1, 65535});
    s.m_radius = 3.5f;
    s.m_rings = 9;
    s.m_dynamic = true;
    s.m_textureCoords.add(kUVCoordF2{0.25f, 0.75f});
    s.m_textureCoords.add(kUVCoordF2{1.0f, 0.0f});
    s.m_textureCoords.add(kUVCoordF2{0.5f, 0.5f});
    s.m_baseTexture = kTokenPath("textures/rock");
    s.m_normalTexture = kTokenPath("textures/rock_n");
    s.m_glowTexture = kTokenPath("textures/glow");
    s.m_twoSided = true;
    s.m_writeToZ = false;
    s.m_alpha = 0.25f;
    // These numbers come back in the description test as ALPHA_OTHER_COLOUR for 2 and
    // ALPHA_INV_DEST_ALPHA for 9.
    s.m_srcBlend = 2;
    s.m_destBlend = 9;
    s.m_emittance = kColour(0.5f, 0.25f, 0.125f, 1.0f);
    return s;
}

void ExpectEqual(const kGeometrySetup& a, const kGeometrySetup& b)
{
    // The counts are asserted before each loop so that b is never indexed past its end. A failed
    // ASSERT leaves only this function; the calling test carries on.
    ASSERT_EQ(a.m_vertices.getCount(), b.m_vertices.getCount());
    for (std::int32_t i = 0; i < a.m_vertices.getCount(); ++i)
        EXPECT_EQ(a.m_vertices[i], b.m_vertices[i]);
    ASSERT_EQ(a.m_triangles.getCount(), b.m_triangles.getCount());
    for (std::int32_t i = 0; i < a.m_triangles.getCount(); ++i)
        EXPECT_EQ(a.m_triangles[i], b.m_triangles[i]);
    ASSERT_EQ(a.m_textureCoords.getCount(), b.m_textureCoords.getCount());
    for (std::int32_t i = 0; i < a.m_textureCoords.getCount(); ++i)
        EXPECT_EQ(a.m_textureCoords[i], b.m_textureCoords[i]);
    EXPECT_EQ(a.m_radius, b.m_radius);
    EXPECT_EQ(a.m_rings, b.m_rings);
    EXPECT_EQ(a.m_dynamic, b.m_dynamic);
    EXPECT_EQ(a.m_baseTexture, b.m_baseTexture);
    EXPECT_EQ(a.m_normalTexture, b.m_normalTexture);
    EXPECT_EQ(a.m_glowTexture, b.m_glowTexture);
    EXPECT_EQ(a.m_twoSided, b.m_twoSided);
    EXPECT_EQ(a.m_writeToZ, b.m_writeToZ);
    EXPECT_EQ(a.m_alpha, b.m_alpha);
    EXPECT_EQ(a.m_srcBlend, b.m_srcBlend);
    EXPECT_EQ(a.m_destBlend, b.m_destBlend);
    EXPECT_EQ(a.m_emittance.r, b.m_emittance.r);
    EXPECT_EQ(a.m_emittance.g, b.m_emittance.g);
    EXPECT_EQ(a.m_emittance.b, b.m_emittance.b);
    EXPECT_EQ(a.m_emittance.a, b.m_emittance.a);
}

// Reads only the stored revision of a record.
struct RevisionProbe
{
    std::int32_t revision = 0;
    // The bounds 1000 and -1000 are wide enough to accept whatever revision the archive holds, so
    // the call returns the stored number instead of failing.
    void transcribe(kScribe& s) { revision = s.transcribeRevision("kGeometrySetup", 1000, -1000); }
};

TEST(kGeometrySetupTest, DefaultsAndRoundTripsInBothFormsAtRevision4)
{
    const kGeometrySetup d;
    EXPECT_EQ(d.m_radius, 10.0f);
    EXPECT_EQ(d.m_rings, 4);
    EXPECT_FALSE(d.m_dynamic);
    EXPECT_TRUE(d.m_writeToZ);
    EXPECT_EQ(d.m_alpha, 1.0f);
    EXPECT_EQ(d.m_srcBlend, 6);
    EXPECT_EQ(d.m_destBlend, 7);
    EXPECT_EQ(d.m_emittance.r, 0.0f);
    EXPECT_EQ(d.m_emittance.a, 1.0f);
    EXPECT_STREQ(d.typeinfo()->getName(), "kGeometrySetup");
    EXPECT_EQ(d.typeinfo()->getBase(), nullptr);

    for (kScribe::keScribeMode mode : {kScribe::BINARY_WRITE, kScribe::TEXT_WRITE})
    {
        const kScribe::keScribeMode readMode =
            mode == kScribe::BINARY_WRITE ? kScribe::BINARY_READ : kScribe::TEXT_READ;
        // Not const, because Write takes its value by non-const reference.
        kGeometrySetup original = Full();
        const tBytes bytes = Write(original, mode);
        kGeometrySetup read;
        ASSERT_TRUE(Read(bytes, readMode, read)) << "mode " << mode;
        ExpectEqual(read, original);

        // Reads the same bytes a second time to see which revision was stamped on them. The probe
        // stops after the revision and leaves the other entries unread, so only the number is
        // checked, not the scribe's final state.
        RevisionProbe probe;
        kScribe scribe(static_cast<std::int32_t>(bytes.size()), bytes.data(), readMode);
        scribe.transcribe("Setup", probe);
        scribe.close();
        EXPECT_EQ(probe.revision, 4);
    }
}

TEST(kGeometrySetupTest, OlderRevisionsLeaveWhatTheyLackAsItWas)
{
    struct Row
    {
        std::int32_t revision;
        bool hasGlowAndBlend;
        bool hasWriteToZ;
    };
    // One row for each revision before the current one, with what its archive holds beyond the
    // entries of revision 1.
    const Row rows[] = {{1, false, false}, {2, true, false}, {3, true, true}};
    for (const Row& row : rows)
    {
        OldSetup old{row.revision};
        for (kScribe::keScribeMode mode : {kScribe::BINARY_WRITE, kScribe::TEXT_WRITE})
        {
            const tBytes bytes = Write(old, mode);
            const kScribe::keScribeMode readMode =
                mode == kScribe::BINARY_WRITE ? kScribe::BINARY_READ : kScribe::TEXT_READ;
            kGeometrySetup fresh;
            ASSERT_TRUE(Read(bytes, readMode, fresh)) << "revision " << row.revision;
            EXPECT_EQ(fresh.m_baseTexture, kTokenPath("textures/Rock")) << "a string becomes the same path";
            EXPECT_EQ(fresh.m_normalTexture, kTokenPath());
            EXPECT_EQ(fresh.m_alpha, 0.5f);
            EXPECT_EQ(fresh.m_rings, 2);
            EXPECT_TRUE(fresh.m_twoSided);
            ASSERT_EQ(fresh.m_textureCoords.getCount(), 1);
            EXPECT_EQ(fresh.m_textureCoords[0].v, 0.25f);
            // Glow, emittance and blend share one flag because they arrived together. For revision
            // 1 the blend pair stays at the defaults 6 and 7; from revision 2 on it becomes the
            // stored 0 and 1.
            EXPECT_EQ(fresh.m_glowTexture, row.hasGlowAndBlend ? kTokenPath("textures/Glow") : kTokenPath());
            EXPECT_EQ(fresh.m_emittance.g, row.hasGlowAndBlend ? 0.2f : 0.0f);
            EXPECT_EQ(fresh.m_srcBlend, row.hasGlowAndBlend ? 0 : 6);
            EXPECT_EQ(fresh.m_destBlend, row.hasGlowAndBlend ? 1 : 7);
            // The archive stores false and the default is true, so the field ends up false just
            // when the entry was there: true for revisions 1 and 2, false for 3.
            EXPECT_EQ(fresh.m_writeToZ, !row.hasWriteToZ);

            // An entry the revision lacks keeps the reader's own value.
            kGeometrySetup preset;
            preset.m_writeToZ = false;
            // 3 is neither the default 6 nor the stored 0, so a reader that reset the field before
            // reading would be caught as well.
            preset.m_srcBlend = 3;
            ASSERT_TRUE(Read(bytes, readMode, preset));
            EXPECT_FALSE(preset.m_writeToZ);
            EXPECT_EQ(preset.m_srcBlend, row.hasGlowAndBlend ? 0 : 3);
        }
    }
}

TEST(kGeometrySetupTest, UnknownRevisionsAndCutArchivesFailWithAMessage)
{
    // 0 and 5 lie just outside the accepted range of 1 to 4, and -1 covers a negative number.
    for (std::int32_t revision : {0, 5, -1})
    {
        OldSetup old{revision};
        const tBytes bytes = Write(old, kScribe::BINARY_WRITE);
        kGeometrySetup read;
        // 1.0 differs from the 7.0 in the archive and from the default 10.0, so both a partial
        // read and a reset would show.
        read.m_radius = 1.0f;
        kString error;
        EXPECT_FALSE(Read(bytes, kScribe::BINARY_READ, read, &error)) << revision;
        EXPECT_NE(std::strstr(error.c_str(), "Incompatible revision for class: kGeometrySetup"), nullptr)
            << error.c_str();
        EXPECT_EQ(read.m_radius, 1.0f) << "nothing is read";
        EXPECT_EQ(read.m_vertices.getCount(), 0);
    }

    // Every cut of a good archive fails cleanly, in both forms.
    for (kScribe::keScribeMode mode : {kScribe::BINARY_WRITE, kScribe::TEXT_WRITE})
    {
        kGeometrySetup original = Full();
        const tBytes bytes = Write(original, mode);
        const kScribe::keScribeMode readMode =
            mode == kScribe::BINARY_WRITE ? kScribe::BINARY_READ : kScribe::TEXT_READ;
        // Tries each length from 0 up to one byte short of the full archive, so a cut falls inside
        // every entry and between entries.
        for (std::size_t n = 0; n < bytes.size(); ++n)
        {
            const tBytes cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
            kGeometrySetup read;
            kString error;
            const bool whole = Read(cut, readMode, read, &error);
            // Only a text archive cut in its trailing white space is whole.
            if (whole && mode == kScribe::TEXT_WRITE)
                continue;
            EXPECT_FALSE(whole) << "cut at " << n;
            // Failing is not enough: the scribe must also have recorded a message for Read to hand
            // over.
            EXPECT_FALSE(error.isEmpty()) << "cut at " << n;
        }
    }
}

TEST(kGeometrySetupTest, DescriptionsFromASetupOrFromBareArrays)
{
    const kGeometrySetup setup = Full();
    // The description points into the setup's arrays instead of copying them, as the pointer
    // comparisons below show, so the setup must outlive it and its arrays must not be resized
    // meanwhile.
    const kGeometryDataDesc d(setup);
    EXPECT_EQ(d.vertices, setup.m_vertices.begin());
    EXPECT_EQ(d.vertexCount, 3u);
    EXPECT_EQ(d.triangles, setup.m_triangles.begin());
    EXPECT_EQ(d.triangleCount, 2u);
    EXPECT_EQ(d.uvs, setup.m_textureCoords.begin());
    EXPECT_EQ(d.uvCount, 3u);
    // A setup has no vertex colours, so the description reports none, as a null pointer with a
    // count of 0.
    EXPECT_EQ(d.colours, nullptr);
    EXPECT_EQ(d.colourCount, 0u);
    EXPECT_EQ(d.emissive.r, 0.5f);
    EXPECT_EQ(d.srcBlend, ALPHA_OTHER_COLOUR);
    EXPECT_EQ(d.destBlend, ALPHA_INV_DEST_ALPHA);
    EXPECT_EQ(d.alpha, 0.25f);
    EXPECT_FALSE(d.zWrite);
    EXPECT_TRUE(d.twoSided);
    EXPECT_TRUE(d.dynamic);
    EXPECT_EQ(d.baseTexture, nullptr) << "the caller attaches textures";
    EXPECT_EQ(d.glowTexture, nullptr);

    // Without a setup the remaining fields take defaults that agree with a fresh setup: depth
    // write on, not dynamic, and blending by source alpha and its inverse.
    const kGeometryDataDesc bare(setup.m_vertices, setup.m_triangles);
    EXPECT_EQ(bare.vertexCount, 3u);
    EXPECT_EQ(bare.uvs, nullptr);
    EXPECT_EQ(bare.uvCount, 0u);
    EXPECT_EQ(bare.colours, nullptr);
    EXPECT_EQ(bare.srcBlend, ALPHA_SRC_ALPHA);
    EXPECT_EQ(bare.destBlend, ALPHA_INV_SRC_ALPHA);
    EXPECT_TRUE(bare.zWrite);
    EXPECT_FALSE(bare.dynamic);

    const kLight light;
    EXPECT_EQ(light.m_type, kLight::LIGHT_AMBIENT);
    EXPECT_EQ(light.m_radius, 5.0f);
    EXPECT_EQ(light.m_strength, 0.5f);
    EXPECT_EQ(light.m_constantAttenuation, 1.0f);
    EXPECT_EQ(light.m_spotExponent, 1.0f);
    EXPECT_EQ(light.m_diffuse.g, 1.0f);
}

} // namespace
