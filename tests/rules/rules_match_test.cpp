/*
 * Plays whole moves and checks what they change and report. ExecuteMove works on a bare BoardRules
 * and tells an observer each step, while RulesMatch adds turns, refusals, repetition and the end
 * of the match on top. Play answers with an empty text when the move was made and with the reason
 * when it was refused, and it can report events either as lines of text or as typed records. Much
 * of what is checked is order, such as custodial captures before the shield wall and a win by
 * escape before the captures of the same move.
 */
#include <gtest/gtest.h>

#include "rules/move_execution.h"
#include "rules/rules_match.h"
#include "tests/support/diagram_board.h"

using namespace Tafl;

namespace {

// Four bools in a row are easy to swap at a call: the order is enclosure, shield wall, fort,
// corner exit.
Rules With(bool enclosure, bool shield_wall, bool fort, bool corner_exit) {
    Rules r;
    r.enclosure = enclosure;
    r.shield_wall = shield_wall;
    r.defenders_fort = fort;
    r.corner_exit = corner_exit;
    return r;
}

// Records the observer calls of one move, in order.
class Recorder : public MoveObserver {
  public:
    // One shared list for all callbacks, so the order between different kinds of call is kept as
    // well.
    std::vector<std::string> calls;
    void BeforeMove(const Move& m, const PiecePtr& p) override {
        calls.push_back("before " + m.ToString() + " " + p->type);
    }
    void PieceMoved(const Move& m, const PiecePtr&) override {
        calls.push_back("moved " + m.to.ToString());
    }
    // The flag separates the two kinds of capture, which would otherwise look alike in the list.
    void Capturing(const Capture& c, bool wall) override {
        calls.push_back(std::string(wall ? "wall " : "capture ") + Point(c.x, c.y).ToString());
    }
    void FortCompleted(const Move&) override { calls.push_back("fort"); }
};

// Plays moves that must all be legal; returns the events of the last one.
std::vector<std::string> PlayAll(RulesMatch& match, const std::vector<Move>& moves) {
    std::vector<std::string> events;
    for (const Move& m : moves) {
        // Emptied before each move so that the events of the last one remain alone. An empty list
        // of moves gives an empty result.
        events.clear();
        EXPECT_EQ(match.Play(m, events), "") << m.ToString();
    }
    return events;
}

}  // namespace

TEST(RulesMoveExecution, CustodialCapturesComeBeforeTheShieldWall) {
    BoardRules bm;
    // The move to (3, 0) traps (3, 1) against (3, 2). It also closes the row (1, 0), (2, 0)
    // between (0, 0) and (3, 0), with attackers in front on (1, 1) and (2, 1).
    bm.board = DiagramBoard(
        {
            ".....",
            "...t.",
            ".ttT.",
            "tTT.t",
        },
        With(false, true, false, false));
    Recorder rec;
    const MoveReport report = ExecuteMove(bm, Move(4, 0, 3, 0), rec);
    // Wall victims are listed starting beside the moved piece, so (2, 0) comes before (1, 0).
    const std::vector<std::string> expected = {"before { from (4, 0), to (3, 0) } Swede",
                                               "moved (3, 0)", "capture (3, 1)", "wall (2, 0)",
                                               "wall (1, 0)"};
    EXPECT_EQ(rec.calls, expected);
    // Compares pointers: the piece must be carried over, not replaced by an equal copy.
    EXPECT_EQ(bm.GetPieceAt(3, 0), report.piece) << "the very piece object moved";
    EXPECT_EQ(bm.GetPieceAt(4, 0), nullptr);
    for (auto [x, y] : {std::pair{3, 1}, {2, 0}, {1, 0}})
        EXPECT_EQ(bm.GetPieceAt(x, y), nullptr);
}

TEST(RulesMoveExecution, ShieldWallSeesTheBoardWithoutTheCustodialVictims) {
    BoardRules bm;
    bm.board = DiagramBoard(
        {
            ".....",
            ".....",
            ".t...",
            "tT..t",
        },
        With(false, true, false, false));
    Recorder rec;
    const MoveReport report = ExecuteMove(bm, Move(4, 0, 2, 0), rec);
    // The defender on (1, 0) falls between (0, 0) and (2, 0) first, and with it gone no wall
    // remains to be taken.
    EXPECT_EQ(report.captures.size(), 1u);
    EXPECT_TRUE(report.shield_wall.empty()) << "(1, 0) is taken once";
}

TEST(RulesMatchFlow, KingEscapesIntoAnExitAndCapturesStillApply) {
    RulesMatch match(DiagramBoard(
        {
            "x.T..",
            ".....",
            ".....",
            "K....",
            ".t..t",
        },
        With(false, false, false, true)));
    // The attacker stops on (1, 4) beside the defender on (2, 4). The King's arrival on (0, 4)
    // then both ends the match and closes that pair around the attacker, which is still removed
    // although the winner is already known.
    const auto events = PlayAll(match, {Move(1, 0, 1, 4), Move(0, 1, 0, 4)});
    const std::vector<std::string> expected = {"exit: defender King at (0, 4)",
                                               "win: defender, the King escaped",
                                               "capture: attacker Swede at (1, 4)"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(match.Winner(), 1);
    EXPECT_EQ(match.Board().GetPieceAt(0, 4)->type, "King");
}

TEST(RulesMatchFlow, KingReachingAnEdgeWinsOnlyWithoutCornerExits) {
    // The board has no exit fixture in either round, so the corner_exit flag alone decides whether
    // the edge counts.
    for (bool exits : {false, true}) {
        RulesMatch match(DiagramBoard({".....", ".t...", "..K..", ".....", "...t."},
                                      With(false, false, false, exits)));
        PlayAll(match, {Move(1, 3, 1, 4), Move(2, 2, 2, 4)});
        EXPECT_EQ(match.Active(), exits);
        if (!exits) {
            EXPECT_EQ(match.EndReason(), "the King reached the edge");
        }
    }
}

TEST(RulesMatchFlow, KingCapturedWithAndWithoutEnclosure) {
    struct Case {
        bool enclosure;
        std::vector<std::string> rows;
        bool captured;
    };
    // The attacker arriving on (3, 2) completes the pair with (1, 2), which is enough without
    // enclosure. With enclosure all four sides must be held, so an empty (2, 1) or a defender
    // there saves the King and an attacker there does not.
    const Case cases[] = {
        {false, {".....", "..t..", ".tK..", ".....", "...t."}, true},
        {true, {".....", "..t..", ".tK..", ".....", "...t."}, false},
        {true, {".....", "..t..", ".tK..", "..t..", "...t."}, true},
        {true, {".....", "..t..", ".tK..", "..T..", "...t."}, false},
    };
    for (const Case& c : cases) {
        RulesMatch match(DiagramBoard(c.rows, With(c.enclosure, false, false, false)));
        PlayAll(match, {Move(3, 0, 3, 2)});
        EXPECT_EQ(match.Active(), !c.captured) << c.enclosure;
        if (c.captured) {
            EXPECT_EQ(match.Winner(), 0);
            EXPECT_EQ(match.EndReason(), "the King was captured");
        }
    }
}

TEST(RulesMatchFlow, OnlyAKingMoveCompletesAFort) {
    const Rules fort_rules = With(false, false, true, true);
    // Corner exits are on in these rules, so the King's step down to the bottom edge cannot win by
    // the edge and the fort must be what ends the match.
    RulesMatch king_move(DiagramBoard(
        {"t......", ".......", ".......", ".......", "...T...", "..TKT..", "..T.T.."}, fort_rules));
    PlayAll(king_move, {Move(0, 6, 0, 5), Move(3, 1, 3, 0)});
    EXPECT_EQ(king_move.Winner(), 1);
    EXPECT_EQ(king_move.EndReason(), "the King is in a fort");

    // Ends with the very same arrangement as the first match, but a defender closes it from (6, 2)
    // to (3, 2) while the King stands still, so play goes on.
    RulesMatch swede_move(DiagramBoard(
        {"t......", ".......", ".......", ".......", "......T", "..T.T..", "..TKT.."}, fort_rules));
    PlayAll(swede_move, {Move(0, 6, 0, 5), Move(6, 2, 3, 2)});
    EXPECT_TRUE(swede_move.Active());
}

TEST(RulesMatchFlow, ThirdRepetitionLosesAfterAWarning) {
    RulesMatch match(DiagramBoard({"t....", ".....", "..K..", ".....", "....T"}));
    const Move a(0, 4, 1, 4);
    const Move b(4, 0, 3, 0);
    std::vector<std::string> events;
    int warnings = 0;
    // Each side shuttles between two squares. The attackers' own moves are a, its inverse, a, its
    // inverse, a, so the ninth move of the match is their third a.
    for (const Move& m : {a, b, a.Inverse(), b.Inverse(), a, b, a.Inverse(), b.Inverse(), a}) {
        events.clear();
        ASSERT_EQ(match.Play(m, events), "");
        for (const std::string& e : events)
            warnings += e.starts_with("repetition");
    }
    // Moves 5 to 8 are second occurrences and move 9 is the third, which warns as well as losing:
    // 4 + 1 = 5.
    EXPECT_EQ(warnings, 5) << "from the second repetition on, both sides";
    EXPECT_EQ(match.Winner(), 1);
    EXPECT_EQ(match.EndReason(), "the other side repeated its move");
    EXPECT_EQ(match.Play(b.Inverse(), events), "The match is over");
}

TEST(RulesMatchFlow, ASideThatCannotMoveLosesAtTheStartOfItsTurn) {
    // The lone defender sits in the corner (0, 2) with attackers on (1, 2) and (0, 1). The
    // attackers' move elsewhere captures nothing; it just hands over the turn.
    RulesMatch match(DiagramBoard({"Tt.", "t..", "..t"}));
    PlayAll(match, {Move(2, 0, 2, 1)});
    EXPECT_EQ(match.Winner(), 0);
    EXPECT_EQ(match.EndReason(), "the defenders cannot move");

    // The starting position is judged while the match is being built, so a winner can exist before
    // any call to Play, and OpeningEvents is where it is reported.
    RulesMatch trapped_from_start(DiagramBoard({"tT.", "T..", "..K"}));
    EXPECT_EQ(trapped_from_start.Winner(), 1);
    EXPECT_FALSE(trapped_from_start.OpeningEvents().empty());
}

TEST(RulesMatchFlow, RefusedMovesChangeNothing) {
    RulesMatch match(DiagramBoard({"h.t..", ".....", "..K..", ".....", "x...t"}));
    struct Case {
        Move move;
        const char* reason;
    };
    // Each move breaks a single rule, so the reason does not depend on which check runs first. The
    // slide from (2, 4) to (2, 1), for example, is straight and on the board but runs through the
    // King on (2, 2).
    const Case cases[] = {
        {Move(4, 0, 5, 0), "Move { from (4, 0), to (5, 0) } leaves the board"},
        {Move(1, 1, 1, 3), "No piece on (1, 1)"},
        {Move(2, 2, 2, 3), "Not your piece"},
        {Move(4, 0, 3, 1), "Invalid move"},
        {Move(2, 4, 2, 1), "Invalid move"},
        {Move(4, 0, 0, 0), "Only the King may stop on (0, 0)"},
        {Move(2, 4, 0, 4), "Only the King may stop on (0, 4)"},
    };
    std::vector<std::string> events;
    for (const Case& c : cases) {
        EXPECT_EQ(match.Play(c.move, events), c.reason);
    }
    // The list is not cleared between the cases, so an event added by any of the refused moves
    // would still be here.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(match.CurrentTeam(), 0);
    EXPECT_NE(match.Board().GetPieceAt(4, 0), nullptr);
}

namespace {

// The defaults stand for the fields an event type leaves unset; a TurnBegan, for instance, carries
// nothing but its team.
MatchEvent Typed(MatchEventType type, int team, Move move = {}, Point square = {},
                 std::string piece = "", WinReason reason = WinReason::Unspecified) {
    MatchEvent e;
    e.type = type;
    e.team = team;
    e.move = move;
    e.square = square;
    e.piece_type = std::move(piece);
    e.reason = reason;
    return e;
}

}  // namespace

TEST(RulesMatchEvents, AMoveReportsWhatHappenedInOrder) {
    RulesMatch match(DiagramBoard({"x.T..", ".....", ".....", "K....", ".t..t"},
                                  With(false, false, false, true)));
    // The first turn is announced when the match is built, so it is not part of the events of the
    // first move.
    EXPECT_EQ(match.OpeningMatchEvents(),
              std::vector<MatchEvent>{Typed(MatchEventType::TurnBegan, 0)});
    std::vector<MatchEvent> events;
    ASSERT_EQ(match.Play(Move(1, 0, 1, 4), events), "");
    EXPECT_EQ(events, (std::vector<MatchEvent>{
                          Typed(MatchEventType::Moved, 0, Move(1, 0, 1, 4), {}, "Swede"),
                          Typed(MatchEventType::TurnBegan, 1)}));
    events.clear();
    ASSERT_EQ(match.Play(Move(0, 1, 0, 4), events), "");
    // A winning move has no TurnBegan, since no turn follows. The capture is listed after the win
    // and names the team that lost the piece, not the one that took it.
    const std::vector<MatchEvent> escape = {
        Typed(MatchEventType::Moved, 1, Move(0, 1, 0, 4), {}, "King"),
        Typed(MatchEventType::Escaped, 1, {}, Point(0, 4), "King"),
        Typed(MatchEventType::Won, 1, {}, {}, "", WinReason::KingEscaped),
        Typed(MatchEventType::Captured, 0, {}, Point(1, 4), "Swede"),
    };
    EXPECT_EQ(events, escape);
    EXPECT_EQ(match.Reason(), WinReason::KingEscaped);
    events.clear();
    EXPECT_EQ(match.Play(Move(2, 4, 2, 3), events), "The match is over");
    EXPECT_TRUE(events.empty());
}

TEST(RulesMatchEvents, TheEndOfAMatchCarriesItsReason) {
    struct Case {
        std::vector<std::string> rows;
        std::vector<Move> moves;
        int winner;
        WinReason reason;
        const char* line;
    };
    // The boards use default rules. In the third case the attacker steps to (2, 1) beside the
    // defender on (1, 1), and the second defender closes the pair from (3, 1). The fourth has a
    // King on the attackers' side, whose arrival at the edge wins for team 0.
    const Case cases[] = {
        {{".....", "..t..", ".tK..", ".....", "...t."},
         {Move(3, 0, 3, 2)},
         0,
         WinReason::KingCaptured,
         "win: attacker, the King was captured"},
        {{".....", ".....", ".tT..", ".....", "...t."},
         {Move(3, 0, 3, 2)},
         0,
         WinReason::NoPiecesLeft,
         "win: attacker, the defenders have no pieces left"},
        {{".....", ".....", "..t..", ".T...", "...T."},
         {Move(2, 2, 2, 1), Move(3, 0, 3, 1)},
         1,
         WinReason::NoPiecesLeft,
         "win: defender, the attackers have no pieces left"},
        {{".....", ".k...", ".....", "....T", "....."},
         {Move(1, 3, 1, 4)},
         0,
         WinReason::KingReachedEdge,
         "win: attacker, the King reached the edge"},
        {{"Tt.", "t..", "..t"},
         {Move(2, 0, 2, 1)},
         0,
         WinReason::NoMove,
         "win: attacker, the defenders cannot move"},
    };
    for (const Case& c : cases) {
        RulesMatch match(DiagramBoard(c.rows));
        std::vector<MatchEvent> events;
        for (const Move& m : c.moves) {
            events.clear();
            ASSERT_EQ(match.Play(m, events), "") << c.line;
        }
        // Fatal, because back() on an empty vector is undefined.
        ASSERT_FALSE(events.empty());
        // In these cases the win is the last event. That does not hold for an escape through an
        // exit, where captures may follow it.
        const MatchEvent& last = events.back();
        EXPECT_EQ(last.type, MatchEventType::Won) << c.line;
        EXPECT_EQ(last.team, c.winner) << c.line;
        EXPECT_EQ(last.reason, c.reason) << c.line;
        EXPECT_EQ(EventLine(last), c.line);
        EXPECT_EQ(match.Winner(), c.winner) << c.line;
    }
}

TEST(RulesMatchEvents, ASideThatGivesUpLosesOnceAndTheMatchStaysOver) {
    RulesMatch match(DiagramBoard({"t....", ".....", "..K..", ".....", "....T"}));
    std::vector<MatchEvent> events;
    // The team passed in is the one that gives up, so the win goes to the other side.
    match.Concede(kDefenders, WinReason::Resignation, events);
    EXPECT_EQ(events, std::vector<MatchEvent>{Typed(MatchEventType::Won, kAttackers, {}, {}, "",
                                                    WinReason::Resignation)});
    // The typed event names the winner, whereas this text names the side that gave up.
    EXPECT_EQ(match.EndReason(), "the defender resigned");
    events.clear();
    // The match is already decided, so this adds no event and does not turn the result round.
    match.Concede(kAttackers, WinReason::OpponentGone, events);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(match.Winner(), kAttackers);
    EXPECT_EQ(match.Play(Move(0, 4, 1, 4), events), "The match is over");
}
