// Screen textures: their record, saving, comparing, cloning and the growth
// of their rectangle list.
#include <gtest/gtest.h>

#include "NiMain_ContentFixtures.h"
#include "scenegraph/main/NiMain_ScreenTexture.h"

namespace
{

using Rect = NiScreenTexture::ScreenRect;

// Extends a record by one rectangle of 28 bytes, six 16-bit fields and four floats. The record
// comes in by value, so the caller must assign the result back or the rectangle is lost. The casts
// keep the bits of negative positions: a top of -20 goes out as 0xFFEC and has to read back as
// -20.
NifBytes RectRecord(NifBytes r, std::int16_t top, std::int16_t left, std::uint16_t w, std::uint16_t h,
                    std::uint16_t texTop, std::uint16_t texLeft, float red)
{
    return r.U16(static_cast<std::uint16_t>(top))
        .U16(static_cast<std::uint16_t>(left))
        .U16(w)
        .U16(h)
        .U16(texTop)
        .U16(texLeft)
        .F32(red)
        .F32(0.5f)
        .F32(0.25f)
        .F32(1.0f);
}

class NiScreenTextureTest : public NiDiscStartup
{
};

TEST_F(NiScreenTextureTest, ARecordLoadsItsRectanglesInOrder)
{
    NifBytes record;
    // The count leads, and exactly that many rectangles must follow before the property link that
    // closes the record.
    record.U32(2);
    record = RectRecord(record, -20, 12, 64, 32, 3, 4, 1.0f);
    record = RectRecord(record, 5, -6, 7, 8, 9, 10, 0.0f);
    // A null link stands for no texturing property, which is why the getter is expected to return
    // null below.
    record.U32(NiStream::NULL_LINKID);
    NiObjectPtr object = LoadContent({NiStream::GetVersion(20, 2, 0, 7), {{"NiScreenTexture", record}}});
    auto* texture = NiDynamicCast<NiScreenTexture>(object.operator->());
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->GetNumScreenRects(), 2u);
    const Rect& a = texture->GetScreenRect(0);
    EXPECT_EQ(a.m_sPixTop, -20);
    EXPECT_EQ(a.m_sPixLeft, 12);
    EXPECT_EQ(a.m_usPixWidth, 64);
    EXPECT_EQ(a.m_usPixHeight, 32);
    EXPECT_EQ(a.m_usTexTop, 3);
    EXPECT_EQ(a.m_usTexLeft, 4);
    EXPECT_EQ(a.m_kColor.r, 1.0f);
    EXPECT_EQ(a.m_kColor.b, 0.25f);
    EXPECT_EQ(texture->GetScreenRect(1).m_sPixLeft, -6);
    EXPECT_EQ(texture->GetTexturingProperty(), nullptr);
}

TEST_F(NiScreenTextureTest, ATruncatedRecordIsRefused)
{
    NifBytes record;
    record.U32(1000); // far more rectangles than the file holds
    // Only 28 bytes of rectangles follow, where a count of 1000 calls for 28000.
    record = RectRecord(record, 1, 2, 3, 4, 5, 6, 1.0f);
    ContentFile file{NiStream::GetVersion(20, 2, 0, 7), {{"NiScreenTexture", record}}};
    NiStream stream;
    EXPECT_FALSE(LoadBytes(stream, file.Build()));
}

TEST_F(NiScreenTextureTest, SavedClonedAndComparedWithEveryRectangleAndTheProperty)
{
    NiScreenTexturePtr texture = new NiScreenTexture(new NiTexturingProperty());
    // Capacity 1, 2, 4: the third and fourth rectangles force two growths.
    for (int i = 0; i < 4; ++i)
    {
        Rect r;
        // The last pass, i = 3, gives top -3, width 13 and red 0.3, so a rectangle lost or
        // misplaced by a growth shows up in the comparisons.
        r.m_sPixTop = static_cast<std::int16_t>(-i);
        r.m_usPixWidth = static_cast<std::uint16_t>(10 + i);
        r.m_kColor = NiColorA(0.1f * i, 0.2f, 0.3f, 0.4f);
        ASSERT_TRUE(texture->AddRectangle(r));
    }
    NiObjectPtr loaded = RoundTrip(texture);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(texture->IsEqual(loaded));
    auto* back = static_cast<NiScreenTexture*>(loaded.operator->());
    ASSERT_NE(back->GetTexturingProperty(), nullptr);
    EXPECT_EQ(back->GetScreenRect(3).m_usPixWidth, 13);

    NiCloningProcess process;
    NiScreenTexturePtr clone = static_cast<NiScreenTexture*>(texture->CreateClone(process));
    EXPECT_TRUE(texture->IsEqual(clone));
    EXPECT_EQ(clone->GetTexturingProperty(), texture->GetTexturingProperty()) << "shared";

    // A colour component or a missing rectangle makes them differ.
    Rect last = texture->GetScreenRect(3);
    last.m_kColor.a = 0.5f;
    // The clone now has five rectangles against four, so the counts differ.
    clone->AddRectangle(last);
    EXPECT_FALSE(texture->IsEqual(clone));
    // Both lists now hold five rectangles, and only the last alpha differs, 0.4 against 0.5.
    texture->AddRectangle(texture->GetScreenRect(3));
    EXPECT_FALSE(texture->IsEqual(clone));
}

} // namespace
