// The bank component: three-tier balances, what the HUD is told (texts in
// thousands, purchase colours, nested purchase displays) and deposits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/PlayStates/aPlayStates_BankComponent.h"
#include "game/PlayStates/aPlayStates_TestSupport.h"

namespace
{

// Each test gets a fresh bank wired to the fixture's working data and players and to an icon log.
// Taking from the log empties it, so an expectation covers just the calls made since the previous
// take.
class BankComponentTest : public playtest::PlayerObjectFixture
{
protected:
    void SetUp() override
    {
        PlayerObjectFixture::SetUp();
        // Two logical players but one object: player 1 serves as the case of a player without an
        // object.
        players.logical = 2;
        hero = makePlayer("Hero", "Hero1");
        // A fatal failure here leaves the bank uninitialised, but GoogleTest then skips the test
        // body.
        ASSERT_NE(hero, nullptr);
        bank.initialise(working, players, icons);
    }
    playtest::tPlayerThing* hero = nullptr;
    playtest::tIconLog icons;
    aBankComponent bank;
};
using tLog = std::vector<std::string>;

TEST_F(BankComponentTest, ATransactionShowsTheThreeTierBalanceInThousands)
{
    levelData.setBankBalance(0, 5);
    game.m_bankBalances.set(0, 3);
    bank.onBankTransaction(0, 4);
    // Level 5, game 3 and working purse 4 add up to 12; the transaction itself changes only the
    // purse.
    EXPECT_EQ(bank.calculateBalance(0), 12);
    EXPECT_EQ(working.getBankBalance(0), 4);
    EXPECT_EQ(hero->takeCalls(), tLog{"bank 12"});
    EXPECT_EQ(icons.take(), (tLog{"active 0 coin 2 fade", "text 0 coin 12000"}));

    // A purchase may take the purse below zero; the sum is what is shown.
    bank.onBankTransaction(0, -10);
    EXPECT_EQ(working.getBankBalance(0), -6);
    // 5 + 3 - 6 = 2, shown as 2000.
    EXPECT_EQ(icons.take(), (tLog{"active 0 coin 2 fade", "text 0 coin 2000"}));

    // A balance whose thousands pass the 32-bit integers is shown whole.
    bank.onBankTransaction(0, 3000006);
    // The purse is now -6 + 3000006 = 3000000 and the sum 3000008; times 1000 that exceeds
    // 2147483647, so the product needs a wider type.
    EXPECT_EQ(icons.take(), (tLog{"active 0 coin 2 fade", "text 0 coin 3000008000"}));

    // Player 1 has no object: nothing changes.
    bank.onBankTransaction(1, 7);
    EXPECT_EQ(working.getBankBalance(1), 0);
    EXPECT_TRUE(icons.take().empty());
}

TEST_F(BankComponentTest, PurchaseColoursAndNestedDisplays)
{
    levelData.setBankBalance(0, 10);
    struct tCase
    {
        std::int32_t cost;
        const char* colour;
    };
    // Against a balance of 10, a cost of 11 gives red, while 10 gives green because an exact match
    // is still affordable.
    const tCase cases[] = {{11, "255 0 0 255"}, {10, "0 255 0 255"}, {3, "0 255 0 255"}};
    for (const tCase& c : cases)
    {
        // These activations are deliberately left open, so the requests pile up to three for the
        // nesting check below.
        bank.activatePurchaseHud(0, c.cost);
        EXPECT_EQ(icons.take(), (tLog{"active 0 coin 2 fade", std::string("colour 0 coin ") + c.colour,
                                      "text 0 coin 10000", "active 0 cost 2 fade",
                                      "text 0 cost " + std::to_string(c.cost * 1000)}))
            << c.cost;
    }
    EXPECT_EQ(bank.getHudActiveRequests(0), 3);
    bank.deactivatePurchaseHud(0);
    bank.deactivatePurchaseHud(0);
    EXPECT_TRUE(icons.take().empty());
    // The third call brings the count from 1 to 0, and only then are both icons turned off, their
    // texts emptied and the coin colour set back to white.
    bank.deactivatePurchaseHud(0);
    EXPECT_EQ(icons.take(), (tLog{"off 0 coin", "off 0 cost", "text 0 coin ", "text 0 cost ", "colour 0 coin 255 255 255 255"}));
    EXPECT_EQ(bank.getHudActiveRequests(1), 0);
}

TEST_F(BankComponentTest, DepositsMoveEachPlayersPurseIntoTheActBank)
{
    working.setBankBalance(0, 4);
    working.setBankBalance(1, 9); // no object for player 1
    levelData.setBankBalance(0, 1);
    bank.depositBalanceInLevelBank();
    // 1 already banked plus the purse of 4.
    EXPECT_EQ(levelData.getBankBalance(0), 5);
    EXPECT_EQ(working.getBankBalance(0), 0);
    EXPECT_EQ(levelData.getBankBalance(1), 0);
    // Without an object the player is passed over, so the purse of 9 stays where it was.
    EXPECT_EQ(working.getBankBalance(1), 9);
    // The deposit only moves money between tiers: 4 + 1 before, 0 + 5 after.
    EXPECT_EQ(bank.calculateBalance(0), 5);
}
} // namespace
