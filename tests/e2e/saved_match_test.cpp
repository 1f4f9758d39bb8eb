// Taking moves back and playing them again, a match that outlives the program, and the game
// record it leaves: all by presses, as a player would.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "boards/components/maps.h"
#include "boards/game_record.h"
#include "boards/serialize.h"
#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "match/game_manager.h"
#include "presentation/visuals_manager.h"
#include "rules/components/board_manager.h"
#include "rules/move_generation.h"
#include "rules/notation.h"
#include "tests/ui/ui_test_scene.h"

namespace fs = std::filesystem;

namespace {

// The instance is looked up on each call, so a test keeps no reference across Restart, which tears
// the scene down and builds another.
BoardManager& Bm() {
    return *BoardManager::instance;
}

// The whole board as one string, so that two boards compare with a single equality and a failure
// prints both of them.
std::string BoardText() {
    return Serialize::BoardToJson(*Bm().board);
}

// Opened in binary so that the bytes compare exactly. A file that cannot be opened gives an empty
// string, not an error.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// What undo must bring back: the board, both histories and the side on turn.
struct Snapshot {
    std::string board;
    std::vector<Tafl::Move> t0, t1;
    int team = 0;

    // The histories are copied, so a snapshot stays as it was while the match goes on, and even
    // after the scene it was taken from is gone.
    static Snapshot Take(GameManager& gm) {
        return {BoardText(), Bm().history_t0, Bm().history_t1, gm.current_team};
    }
    // Uses EXPECT, not ASSERT, so one call reports each of the four parts that differ; `when`
    // tells which step of the test it was.
    void Expect(GameManager& gm, const std::string& when) const {
        EXPECT_EQ(BoardText(), board) << when;
        EXPECT_EQ(Bm().history_t0, t0) << when;
        EXPECT_EQ(Bm().history_t1, t1) << when;
        EXPECT_EQ(gm.current_team, team) << when;
    }
};

class SavedMatch : public testing::Test {
  protected:
    // Declared before the scene, so the folder exists when the scene opens and is removed only
    // after the scene has closed.
    TempDir dir;
    std::unique_ptr<UiTestScene> scene = Open();

    std::unique_ptr<UiTestScene> Open() {
        return std::make_unique<UiTestScene>(dir.Path(), true, engine::Vec2i{1080, 1920}, true);
    }
    // The program closed and started again on the same data folder.
    void Restart() {
        // The old scene must be gone before the next is built. Assigning Open() alone would build
        // the second while the first still ran on the same folder.
        scene.reset();
        scene = Open();
    }
    GameManager& Gm() { return scene->Gm(); }
    // The game records saved so far.
    std::vector<fs::path> SavedRecords() const {
        // The iterator throws if the folder does not exist, so call this after a record has been
        // saved. The order of the paths is unspecified, which is why the tests ask for exactly
        // one.
        std::vector<fs::path> records;
        for (const auto& entry : fs::directory_iterator(dir.Path() / "games"))
            records.push_back(entry.path());
        return records;
    }

    // `mode` is the name of a menu button. Against the computer the player takes the attackers,
    // who move first, so a test can play at once in either mode. A failed ASSERT here leaves only
    // this helper, not the test that called it.
    void Begin(const char* mode, const std::string& map) {
        scene->Tap(std::string("Menu/Content/Column/") + mode);
        scene->ChooseMap(map);
        if (std::string(mode) == "Play AI")
            scene->Tap("Set-up/Map Page/Side/Attackers");
        scene->Tap("Set-up/Begin");
        ASSERT_EQ(Gm().state, GameManager::PlayerState::Game);
    }
    // Taps a move of the side on turn, written as players write it.
    void Play(const std::string& text) {
        // Files count from a and ranks from 1 at the bottom, while squares count from 0: "a4-a5"
        // becomes a tap on (0, 3), then one on (0, 4).
        const Tafl::Move m = Notation::ParseMove(text, Bm().Width(), Bm().Height());
        scene->TapSquare(m.from.x, m.from.y);
        scene->TapSquare(m.to.x, m.to.y);
    }
    // The `pick`-th legal move of the side on turn, tapped.
    void PlayAny(size_t pick) {
        // The move is turned into text and back through Play, so it is made by two taps like any
        // other. `pick` wraps round, so any number will do: with 10 legal moves, 17 takes the one
        // at index 7. The check for an empty list also keeps the modulo from dividing by zero.
        std::vector<Tafl::Move> moves;
        GenerateMoves(Bm(), Bm().GetTiles(), Gm().current_team, moves);
        ASSERT_FALSE(moves.empty());
        Play(Notation::MoveNotation(moves[pick % moves.size()]));
    }
    // Until the computer has answered (its search runs on the worker thread).
    void AwaitAnswer() {
        // Call it while the answer is still outstanding: the count is taken here, and an answer
        // already in the journal would leave it waiting for one more.
        const size_t before = Gm().Journal().moves.size();
        // At most 600 frames. Each round lets the worker finish first and then steps a frame,
        // since it is in a frame that the game can play what the search found.
        for (int i = 0; i < 60 * 10 && Gm().Journal().moves.size() == before; ++i) {
            scene->Driver().GetEngine().Tasks().WaitIdle();
            scene->Driver().Step();
        }
        ASSERT_EQ(Gm().Journal().moves.size(), before + 1) << "the computer answered";
        // The camera comes to rest before the next taps, which are aimed at squares on the screen.
        scene->SettleCamera();
    }
    // Shown is asked first, so the button is looked up only when its path is on the screen.
    bool Pressable(const std::string& path) {
        return scene->Shown(path) && scene->Get<engine::Button>(path).interactable;
    }
    fs::path Save() const { return dir.Path() / "match.json"; }
};

}  // namespace

// Against the computer one press of Undo or Redo covers a full round: the player's move and the
// answer to it.
TEST_F(SavedMatch, UndoTakesBackTheMoveAndTheComputersAnswerRedoPlaysThemAgain) {
    Begin("Play AI", "Tablut");
    // rounds[i] is the match after i full rounds, with the untouched start at index 0.
    std::vector<Snapshot> rounds{Snapshot::Take(Gm())};
    EXPECT_FALSE(Pressable("Game/Undo"));
    for (size_t round = 0; round < 3; ++round) {
        // Picks 3, 10 and 17, so the rounds do not simply repeat one choice.
        PlayAny(round * 7 + 3);
        AwaitAnswer();
        rounds.push_back(Snapshot::Take(Gm()));
    }
    ASSERT_EQ(Bm().history_t0.size(), 3u);
    ASSERT_TRUE(Pressable("Game/Undo"));
    EXPECT_FALSE(Pressable("Game/Redo"));

    // Three rounds have been played, so one undo lands on rounds[2] and a second on rounds[1].
    scene->Tap("Game/Undo");
    rounds[2].Expect(Gm(), "one undo");
    scene->Tap("Game/Undo");
    rounds[1].Expect(Gm(), "two undos");
    EXPECT_TRUE(Gm().AllowInteraction()) << "the player's turn again";
    // Nothing of the computer's comes back by itself.
    scene->Driver().RunFor(3);
    // Time passes, the worker runs dry, then a few more frames go by, so an answer that was still
    // on its way would have been played before the comparison.
    scene->Driver().GetEngine().Tasks().WaitIdle();
    scene->Driver().RunFor(0.1);
    rounds[1].Expect(Gm(), "after a wait");
    // A snapshot holds only the rules' side of the match. The pieces on the screen are kept apart
    // from it, so the square of the attackers' last move is looked up there as well.
    EXPECT_NE(
        VisualsManager::instance->GetPiece(rounds[1].t0.back().to.x, rounds[1].t0.back().to.y),
        nullptr)
        << "the pieces are shown where the board has them";

    ASSERT_TRUE(Pressable("Game/Redo"));
    scene->Tap("Game/Redo");
    rounds[2].Expect(Gm(), "redo");
    // Ctrl+Z and Ctrl+Y do the same.
    scene->Driver().CtrlKey('z');
    rounds[1].Expect(Gm(), "Ctrl+Z");
    scene->Driver().CtrlKey('y');
    rounds[2].Expect(Gm(), "Ctrl+Y");
    // Without Ctrl the key must change nothing, so the match stays at rounds[2].
    scene->Driver().Key('z');
    rounds[2].Expect(Gm(), "z without Ctrl");

    // A new move forgets what was undone.
    scene->Tap("Game/Undo");
    // The undo left rounds[2] to be redone. A move played from rounds[1] starts another line, on
    // which the old one no longer fits.
    PlayAny(1);
    EXPECT_FALSE(Gm().CanRedo());
}

// The computer has not moved yet, so here one undo takes back the player's move alone and leads to
// the start.
TEST_F(SavedMatch, UndoWhileTheComputerThinksDropsItsSearch) {
    Begin("Play AI", "Tablut");
    const Snapshot start = Snapshot::Take(Gm());
    PlayAny(5);
    ASSERT_EQ(Gm().current_team, 1) << "the computer's turn";
    scene->Tap("Game/Undo");
    start.Expect(Gm(), "undone at once");
    // The worker is left to finish and four more seconds of frames are run, so a late result would
    // show as a move on the board.
    scene->Driver().GetEngine().Tasks().WaitIdle();
    scene->Driver().RunFor(4);
    start.Expect(Gm(), "its answer never came");
    EXPECT_TRUE(Gm().AllowInteraction());
    // Redone, the move is the computer's to answer again.
    scene->Tap("Game/Redo");
    // The redo has put one move in the journal, so this waits for the second.
    AwaitAnswer();
    EXPECT_EQ(Bm().history_t1.size(), 1u);
}

// Between two players one press takes back one move, whichever side made it.
TEST_F(SavedMatch, TwoPlayersUndoOneMoveAndTheTakenPieceComesBack) {
    Begin("Play Local", "Brandubh");
    // The attackers close on d5 from c5 and e5.
    for (const char* m : {"a4-a5", "c4-c2", "a5-c5", "c2-b2", "g4-g5", "b2-b3"})
        Play(m);
    // Six moves are played, three by each side. Attackers stand on c5 and g5, with the defender on
    // d5 still in place.
    const Snapshot before = Snapshot::Take(Gm());
    // The attacker lands on e5, and d5, which is square (3, 4), is now held from both sides.
    Play("g5-e5");
    ASSERT_EQ(Bm().GetPieceAt(3, 4), nullptr) << "d5 taken";
    const Snapshot after = Snapshot::Take(Gm());

    scene->Tap("Game/Undo");
    before.Expect(Gm(), "undo");
    ASSERT_NE(Bm().GetPieceAt(3, 4), nullptr);
    EXPECT_EQ(Bm().GetPieceAt(3, 4)->team, Tafl::kDefenders);
    EXPECT_NE(VisualsManager::instance->GetPiece(3, 4), nullptr) << "and is shown";
    // Square (4, 4) is e5, which the capturing piece has left again.
    EXPECT_EQ(VisualsManager::instance->GetPiece(4, 4), nullptr);
    // The second undo takes back b2-b3, the defenders' third move. That leaves them two moves and
    // the turn.
    scene->Tap("Game/Undo");
    EXPECT_EQ(Gm().current_team, 1);
    EXPECT_EQ(Bm().history_t1.size(), 2u);
    scene->Tap("Game/Redo");
    scene->Tap("Game/Redo");
    after.Expect(Gm(), "redo twice");
    EXPECT_EQ(VisualsManager::instance->GetPiece(3, 4), nullptr);
}

TEST_F(SavedMatch, ARepetitionCountsTheMovesLeftAfterAnUndo) {
    Begin("Play Local", "Brandubh");
    // Both sides shuttle; the attackers' third a4-a5 would lose them the match.
    for (const char* m : {"a4-a5", "c4-c3", "a5-a4", "c3-c4", "a4-a5", "c4-c3", "a5-a4", "c3-c4"})
        Play(m);
    // The two undos remove the last a5-a4 and c3-c4, which are then played again. Were the undone
    // pair still counted, this a5-a4 would be the third and the match would end too early; the
    // check that the game is active rules that out.
    scene->Tap("Game/Undo");
    scene->Tap("Game/Undo");
    Play("a5-a4");
    Play("c3-c4");
    ASSERT_TRUE(Gm().game_active);
    // Now a4-a5 really comes for the third time: as the first move, the fifth and this one.
    Play("a4-a5");
    EXPECT_FALSE(Gm().game_active);
    EXPECT_EQ(Gm().winning_team, Tafl::kDefenders);
    EXPECT_EQ(Gm().win_reason, WinReason::Repetition);
    EXPECT_FALSE(fs::exists(Save())) << "a decided match leaves no save";
}

// The menu shows either Continue or the subtitle, depending on whether there is a match to go on
// with, so both are checked on each side of the restart.
TEST_F(SavedMatch, ContinueBringsBackTheMatchAfterARestartUntilItIsDecided) {
    EXPECT_FALSE(scene->Shown("Menu/Content/Column/Continue"));
    EXPECT_TRUE(scene->Shown("Menu/Content/Column/Subtitle"));
    Begin("Play Local", "Brandubh");
    for (const char* m : {"a4-a5", "c4-c2", "a5-c5"})
        Play(m);
    const Snapshot played = Snapshot::Take(Gm());
    ASSERT_TRUE(fs::exists(Save()));

    Restart();
    ASSERT_TRUE(scene->Shown("Menu/Content/Column/Continue"));
    EXPECT_FALSE(scene->Shown("Menu/Content/Column/Subtitle"));
    scene->Tap("Menu/Content/Column/Continue");
    ASSERT_EQ(Gm().state, GameManager::PlayerState::Game);
    EXPECT_EQ(Gm().mode, GameManager::GameMode::Local);
    played.Expect(Gm(), "continued");
    // One for each move played before the restart.
    EXPECT_EQ(Gm().turn_counter, 3);
    EXPECT_TRUE(Gm().AllowInteraction());
    // Undo reaches back before the restart.
    scene->Tap("Game/Undo");
    // Three moves less the one undone, so the journal was restored with its moves and not just the
    // final board.
    EXPECT_EQ(Gm().Journal().moves.size(), 2u);
    scene->Tap("Game/Redo");
    played.Expect(Gm(), "redone");

    scene->Tap("Game/Resign");
    scene->Tap("Resign Panel/Card/Yes");
    // Resigning decides the match, so the save goes at once, before the player is back at the
    // menu.
    EXPECT_FALSE(fs::exists(Save()));
    scene->Tap("Game/Result/Card/Menu");
    scene->Driver().RunFor(1.1);
    EXPECT_FALSE(scene->Shown("Menu/Content/Column/Continue"));
}

TEST_F(SavedMatch, ADamagedSaveIsSetAsideAndTheGameStarts) {
    // Three kinds of damage: JSON cut off in the middle, bytes that are no JSON, and well-formed
    // JSON with a version but no match in it.
    for (const std::string& text : {std::string("{\"version\":1,\"mo"), std::string("\x01\x02"),
                                    std::string("{\"version\":1}")}) {
        // The scene is closed before the file is written, so the next one starts up with the
        // damaged save in place.
        scene.reset();
        std::ofstream(Save(), std::ios::binary) << text;
        scene = Open();
        EXPECT_FALSE(scene->Shown("Menu/Content/Column/Continue")) << text;
        EXPECT_TRUE(scene->Shown("Menu/Content/Column/Play AI")) << text;
        EXPECT_FALSE(fs::exists(Save())) << text;
        // The bytes are kept unchanged under another name. The name is the same in each pass, so
        // the later file has to replace the earlier one.
        EXPECT_EQ(Read(dir.Path() / "match.json.damaged"), text);
    }
}

// A child plays against the computer and is killed with SIGKILL between two moves; the next
// start continues the match, which is finished and saved as a record the tool replays.
TEST_F(SavedMatch, AKilledProgramLosesNothingAndTheRecordReplaysTheMatch) {
    scene.reset();  // no engine thread in this process while it forks
    // The child writes one byte to ready[1] when it has played; the parent waits for it on
    // ready[0].
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child never leaves this block, so it cannot run the rest of the test. The death signal
    // ends it should the parent go first.
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        scene = Open();
        Begin("Play AI", "Tablut");
        PlayAny(2);
        AwaitAnswer();
        PlayAny(4);
        // By now two moves of the player and one answer are played, and it is the computer's turn.
        [[maybe_unused]] const ssize_t said = ::write(ready[1], "r", 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    // The parent has closed its own write end, so if the child dies early the read returns 0 and
    // the test fails instead of hanging.
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child played";
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // True only if a signal ended the child, so it did not exit by itself.
    ASSERT_TRUE(WIFSIGNALED(status));

    // Read before the scene opens, so these are the bytes the killed child left behind.
    const MatchJournal saved = ParseMatchSave(Read(Save()));
    scene = Open();
    ASSERT_TRUE(scene->Shown("Menu/Content/Column/Continue"));
    scene->Tap("Menu/Content/Column/Continue");
    EXPECT_EQ(Gm().mode, GameManager::GameMode::AI);
    ASSERT_TRUE(Gm().ai);
    EXPECT_EQ(Gm().ai->difficulty, saved.difficulty) << "the level it was played at";
    EXPECT_EQ(Gm().player_team, Tafl::kAttackers);
    // The player's two moves and the one answer; the second answer was still to come.
    EXPECT_EQ(Gm().Journal().moves.size(), 3u);
    EXPECT_EQ(Bm().history_t0.size(), 2u);
    EXPECT_EQ(Bm().history_t1.size(), 1u);
    AwaitAnswer();  // the computer's turn, taken up where it was
    PlayAny(6);
    AwaitAnswer();
    scene->Tap("Game/Resign");
    scene->Tap("Resign Panel/Card/Yes");
    ASSERT_FALSE(Gm().game_active);
    scene->Tap("Game/Result/Card/Save");
    EXPECT_EQ(scene->Get<engine::Label>("Game/Result/Card/Save/Label").text, "Saved");

    const std::vector<fs::path> records = SavedRecords();
    ASSERT_EQ(records.size(), 1u);
    const GameRecord::Record record = GameRecord::Parse(Read(records[0]));
    EXPECT_EQ(record.Value("Map"), "Tablut");
    EXPECT_EQ(record.Value("Result"), GameRecord::kDefenderWins);
    EXPECT_EQ(record.Value("Attacker"), "Player");
    EXPECT_EQ(record.Value("Defender"), "Computer");
    EXPECT_EQ(record.Value("Mode"), "AI");
    // The level is stored as text, so a rounding of up to half a hundredth is allowed.
    EXPECT_NEAR(std::stod(record.Value("Level")), Gm().Journal().difficulty, 0.005);
    EXPECT_EQ(record.Value("Rules"), GameRecord::RulesText(Bm().board->rules));
    EXPECT_EQ(record.Value("Termination"), "Attacker resigned");
    EXPECT_EQ(record.Value("Date"), GameRecord::Today());
    // Three moves from before the kill, then an answer, a move and an answer. The resignation is
    // not a move.
    EXPECT_EQ(record.moves.size(), 6u);
    const std::string final_board = BoardText();

    // The tool replays it to the board the match ended on.
    const fs::path board = dir.Path() / "final.json";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // tool opens it.
    std::ofstream(board) << final_board;
    const std::string tool = TAFL_BOARD;
    // Both output streams go to `out`, so a failed run leaves its message there for the test to
    // print. The result is 0 when the command succeeds.
    const auto run = [&](const std::string& args, const fs::path& out) {
        return std::system((tool + " " + args + " > " + out.string() + " 2>&1").c_str());
    };
    ASSERT_EQ(run("record replay " + records[0].string(), dir.Path() / "replay.txt"), 0)
        << Read(dir.Path() / "replay.txt");
    ASSERT_EQ(run("show " + board.string(), dir.Path() / "show.txt"), 0);
    // The replay and the plain showing of the final board must print the same text.
    EXPECT_EQ(Read(dir.Path() / "replay.txt"), Read(dir.Path() / "show.txt"));
}

TEST_F(SavedMatch, ARecordKeepsTheCustomRulesItWasPlayedWith) {
    scene->Tap("Menu/Content/Column/Play Local");
    scene->ChooseMap("Brandubh");
    scene->Tap("Set-up/Rules Tab");
    scene->Tap("Set-up/Rules Page/Custom row/Custom");
    scene->Tap("Set-up/Rules Page/Corner Exit row/Corner Exit");  // off: any edge square wins
    scene->Tap("Set-up/Begin");
    ASSERT_FALSE(Bm().board->rules.corner_exit);
    // The King leaves the throne and walks to the top edge.
    for (const char* m : {"d7-f7", "d5-b5", "d6-b6", "d4-d7"})
        Play(m);
    ASSERT_FALSE(Gm().game_active);
    ASSERT_EQ(Gm().win_reason, WinReason::KingReachedEdge);
    scene->Tap("Game/Result/Card/Save");

    const std::vector<fs::path> records = SavedRecords();
    ASSERT_EQ(records.size(), 1u);
    const GameRecord::Record record = GameRecord::Parse(Read(records[0]));
    // corner_exit was switched off above, so it is not named in the record.
    EXPECT_EQ(record.Value("Rules"), "kings_throne");
    EXPECT_EQ(record.Value("Attacker"), "Player 1");
    EXPECT_EQ(record.Value("Result"), GameRecord::kDefenderWins);
    // With the map's own flags the King would not have won on that square.
    const GameRecord::Replay replay = GameRecord::Play(
        record, GameRecord::StartBoard(record, records[0].parent_path().string(),
                                       std::string(TAFL_SOURCE_DIR) + "/assets/maps"));
    // The replay works from the record and the map files, not from the running match, so its
    // winner, reason and board check what was written down.
    EXPECT_EQ(replay.winner, Tafl::kDefenders);
    EXPECT_EQ(replay.end_reason, "the King reached the edge");
    EXPECT_EQ(Serialize::BoardToJson(*replay.board), BoardText());
}
