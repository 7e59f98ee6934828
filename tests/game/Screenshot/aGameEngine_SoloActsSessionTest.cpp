// The story acts whose character join has one character, started by one
// player from the main disc's level select, in one recorded session
// (data/replays/soloacts.qvil, written by `demoplan press` from an empty
// save area), followed by its traced events:
//
//   the title's A, the load screen's new game, the main menu's "Extras",
//   the cheat screen's developers' code (DOWN LEFT UP RIGHT - -), which
//   opens every act; B back to the extras screen, B to the main menu,
//   "Story", "Normal", the level select proposing C1A1; DOWN to chapter 1's
//   act 2 (C1A2, played by Sprocket alone), A, + on its character join;
//   in the act, + and the pause menu's Quit, Quit, back to the level
//   select; DOWN to chapter 2's act 1 (C2A1, whose chapter has Bolt alone),
//   A, +; the log ends 200 frames into that act.
//
// Each join screen writes an empty name for the player slot that has no
// character; its row says the act has one hero, and starting the act must
// make no player of it and ask the disc for no archetype of that name.
//
// It was written with:
//   demoplan press soloacts.qvil 1970 470:A 513:A 553:A 589:DOWN 609:DOWN 629:DOWN 649:DOWN 669:A
//       703:A 737:DOWN 767:LEFT 797:UP 827:RIGHT 857:MINUS 887:MINUS 957:B 990:B 1024:DOWN 1044:A
//       1078:A 1114:DOWN 1134:A 1170:PLUS 1400:PLUS 1430:UP 1450:A 1480:A 1530:DOWN 1550:A
//       1586:PLUS
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_TempFolder.h"

// A namespace of its own: the session tests are compiled together.
namespace soloactstest
{

// Both acts play the demo level, whose hero start is at the origin; the
// spawn point puts the hero at his hover height, half a unit above the
// ground. Sprocket has Bolt's record, and on Normal both have their whole
// 100 health.
constexpr float HOVER = 0.5f, HEALTH = 100.0f;
// The frames of the join screens' + in the log.
constexpr int C1A2_PLUS = 1170, C2A1_PLUS = 1586;

// The first event named `what` after frame `from`, or null.
const Event* firstAfter(const Trace& t, const std::string& what, int from)
{
    for (const Event& e : t.all(what))
        if (e.frame > from)
            return &e;
    return nullptr;
}

struct Session
{
    kTestTempFolder folder{"quorvel_soloacts"};
    Trace t;
};

const Session& run()
{
    static Session* made = []
    {
        auto* s = new Session();
        s->t = trace("soloacts.qvil", s->folder, "soloacts");
        return s;
    }();
    return *made;
}

// Each act comes up with its one hero and nobody beside him: the join
// screen's choice (the hero and an empty second slot), the act's count of
// players, its first frame's hero at the start, whole, and no second
// player's record in the level.
TEST(SoloActsSession, EachOneHeroActStartsWithItsHeroAlone)
{
    const Trace& t = run().t;
    ASSERT_EQ(t.status, 0) << t.errors;
    struct Act
    {
        const char* ref;
        const char* hero;
        int plus;
    };
    const Act acts[] = {{"C1A2", "Sprocket", C1A2_PLUS}, {"C2A1", "Bolt", C2A1_PLUS}};
    const std::vector<Event>& joins = t.all("pick");
    const std::vector<Event>& started = t.all("act");
    const std::vector<Event>& levels = t.all("level");
    ASSERT_EQ(joins.size(), 2u);
    ASSERT_EQ(started.size(), 2u);
    ASSERT_EQ(levels.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
    {
        const Act& act = acts[i];
        SCOPED_TRACE(act.ref);
        EXPECT_EQ(joins[i].values, (std::vector<std::string>{"1", "0", act.hero, "-"}))
            << "the join offers one character";
        // The players the join's + chose for the act (a new game's first
        // choice came before).
        const Event* chosen = firstAfter(t, "players", act.plus);
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->values, (std::vector<std::string>{"1", std::string(act.hero) + ","}))
            << "one player, the second slot left empty";
        EXPECT_EQ(started[i].values, (std::vector<std::string>{act.ref, "1"})) << "one player in the act";
        EXPECT_EQ(levels[i].frame, started[i].frame);
        expectActStart(levels[i], 0.0f, 0.0f, HOVER, HEALTH);
    }
    EXPECT_EQ(t.texts("partner"), std::vector<std::string>{}) << "no second player in either act";
}

// Neither join invites a second player into an act that has no hero for
// him: player 2's row says the act has one hero, from the first frame its
// script draws to the +, and never asks for A.
TEST(SoloActsSession, TheJoinOfAOneHeroActInvitesNobody)
{
    const Trace& t = run().t;
    ASSERT_EQ(t.status, 0) << t.errors;
    const struct
    {
        const char* hero;
        int plus;
    } acts[] = {{"Sprocket", C1A2_PLUS}, {"Bolt", C2A1_PLUS}};
    int from = 0;
    for (const auto& act : acts)
    {
        SCOPED_TRACE(act.hero);
        std::vector<std::string> rows;
        for (const Event& e : t.all("join-rows"))
            if (e.frame > from && e.frame < act.plus)
            {
                std::string line;
                for (const std::string& v : e.values)
                    line += (line.empty() ? "" : " ") + v;
                rows.push_back(line);
            }
        ASSERT_FALSE(rows.empty()) << "the join's rows were seen";
        EXPECT_EQ(rows.back(), std::string("Player 1: ") + act.hero + " | Player 2: one hero only");
        for (const std::string& r : rows)
            EXPECT_EQ(r.find("press A to join"), std::string::npos) << r;
        from = act.plus;
    }
}

// A second Remote that joins a one-hero act anyway is told so: in
// data/replays/solojoin.qvil (the same way to C1A2 with a second Remote
// attached, whose A comes at frame 1150, before the + at 1170), written with
//   demoplan press solojoin.qvil 1200 --pads 2 470:A 513:A 553:A 589:DOWN
//       609:DOWN 629:DOWN 649:DOWN 669:A 703:A 737:DOWN 767:LEFT 797:UP
//       827:RIGHT 857:MINUS 887:MINUS 957:B 990:B 1024:DOWN 1044:A 1078:A
//       1114:DOWN 1134:A 1150:A@1 1170:PLUS
// player 2's row says the act has one hero until he joins, and from then on
// that he has joined with no hero, never asking for A.
TEST(SoloActsSession, ASecondPlayerWhoJoinsAOneHeroActIsToldHeHasNoHero)
{
    kTestTempFolder folder("quorvel_solojoin");
    ASSERT_TRUE(folder.made());
    const Trace t = trace("solojoin.qvil", folder, "solojoin");
    ASSERT_EQ(t.status, 0) << t.errors;
    constexpr int JOIN = 1150;
    std::vector<std::string> before, after;
    for (const Event& e : t.all("join-rows"))
    {
        std::string line;
        for (const std::string& v : e.values)
            line += (line.empty() ? "" : " ") + v;
        EXPECT_EQ(line.find("press A to join"), std::string::npos) << e.frame << ": " << line;
        if (e.frame < C1A2_PLUS)
            (e.frame < JOIN ? before : after).push_back(line);
    }
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before.back(), "Player 1: Sprocket | Player 2: one hero only");
    ASSERT_FALSE(after.empty()) << "the second Remote's A was seen";
    EXPECT_EQ(after.back(), "Player 1: Sprocket | Player 2: joined, no hero");
}

// Neither act asks the disc for a record of the empty name: the run's log
// has no record missing and no level load step failing while both acts
// loaded.
TEST(SoloActsSession, NoArchetypeIsAskedForTheEmptySlot)
{
    const Trace& t = run().t;
    ASSERT_EQ(t.status, 0) << t.errors;
    ASSERT_EQ(t.all("level").size(), 2u) << "both acts loaded";
    EXPECT_EQ(t.errors.find("Unable to find DDF file"), std::string::npos) << t.errors;
    EXPECT_EQ(t.errors.find("load step"), std::string::npos) << t.errors;
}

} // namespace soloactstest
