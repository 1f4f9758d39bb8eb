#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/platform/headless/headless_driver.h"
#include "rules/move.h"

class GameManager;
class BoardManager;
class BoardRules;
class UIManager;

// A built-in map's text as the assets hold it.
std::string MapText(const std::string& file = "brandubh.json");
// Brandubh after `moves`, as the server has it and sends it in a sync (its rules' fixtures
// laid). Throws std::logic_error naming a move the rules refuse.
std::string BoardAfter(const std::vector<Tafl::Move>& moves);

// The pieces of a board as text, row by row from the bottom ('.', 't', 'T', 'K', '/' between
// rows): enough to compare two positions.
std::string PiecePicture(const BoardRules& board);

// The whole game scene as the program builds it, headless, with online play on and the
// session pointed at 127.0.0.1:`port`. Driven like a player: taps on controls by their path
// under the canvas and on squares of the board.
class OnlineScene {
  public:
    struct Options {
        uint16_t port = 0;
        std::filesystem::path data_dir;
        // Written as the identity file before the scene starts; empty: a first start.
        std::string identity;
        bool online = true;
    };
    explicit OnlineScene(const Options& options);
    ~OnlineScene();

    engine::HeadlessDriver& Driver() { return *driver_; }
    GameManager& Gm();
    BoardManager& Bm();
    UIManager& Ui();

    // An object under the canvas ("Menu/Content/Column/Online/Play Online"); throws when missing.
    engine::GameObject& Object(const std::string& path);
    bool Shown(const std::string& path);
    // Taps the centre of a shown control, then one more frame; throws when it is not shown.
    void Tap(const std::string& path);
    void TapSquare(int x, int y);
    void Play(int fx, int fy, int tx, int ty);
    // Frames until the camera stands still.
    void SettleCamera();
    // Frames until the next message poll has run (it runs every half second of game time).
    void RunPastPoll();

  private:
    std::unique_ptr<engine::HeadlessDriver> driver_;
    engine::GameObject* canvas_ = nullptr;
};
