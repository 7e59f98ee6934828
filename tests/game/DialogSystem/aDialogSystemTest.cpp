#include <gtest/gtest.h>

#include "game/DialogSystem/aDialogSystem.h"

namespace
{
class tBorrower : public aiDialogStreamBorrower
{
public:
    virtual ~tBorrower() = default;
    void returnBorrowedStream() override { ++asked; }
    int asked = 0;
};

TEST(DialogSystem, TheStreamIsLentToOneBorrowerAtATime)
{
    aDialogSystem dialog;
    tBorrower music, other;
    EXPECT_TRUE(dialog.borrowStream(music));
    EXPECT_FALSE(dialog.borrowStream(other));
    dialog.reclaimStream();
    EXPECT_EQ(music.asked, 1);
    dialog.streamReturned();
    EXPECT_TRUE(dialog.borrowStream(other));

    dialog.processDialogXML("CharacterDialog.xml");
    EXPECT_STREQ(dialog.getDialogFile().str(), "CharacterDialog.xml");
    dialog.clearDialog();
    EXPECT_TRUE(dialog.getDialogFile().isEmpty());
    // Kept as given: the decibels of a volume past 1 are above 0, and a
    // voice's mix level is held at its largest by the sound system.
    dialog.setVolume(1.5f);
    EXPECT_EQ(dialog.getVolume(), 1.5f);
}
} // namespace
