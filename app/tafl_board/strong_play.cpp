/*
 * Turns search results into text lines and plays moves given as text. ExternalEngine::BestMove
 * looks for the "bestmove " prefix written here, so the two must change together. PlayMoveTexts
 * reads and plays one move at a time, so when it throws, the moves before the bad one have already
 * changed the match.
 */
#include "app/tafl_board/strong_play.h"

#include <stdexcept>

#include "rules/move_text.h"
#include "rules/notation.h"

std::string InfoLine(const Strong::Info& info) {
    std::string line = "info depth " + std::to_string(info.depth) + " score " +
                       std::to_string(info.score) + " nodes " + std::to_string(info.nodes) +
                       " nps " + std::to_string(info.nps) + " pv";
    for (const Tafl::Move& m : info.pv)
        line += " " + MoveText(m);
    return line;
}

std::string BestMoveLine(const Tafl::Move& move) {
    return "bestmove " + MoveText(move);
}

void PlayMoveTexts(RulesMatch& match, const std::vector<std::string>& texts) {
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string where = "move " + std::to_string(i + 1) + " (" + texts[i] + ")";
        Tafl::Move move;
        try {
            move = Notation::ParseMove(texts[i], match.Board().Width(), match.Board().Height());
        } catch (const std::invalid_argument& e) {
            throw std::invalid_argument(where + ": " + e.what());
        }
        // Taken before Play, so that the message names the side that tried the move.
        const std::string team = TeamName(match.CurrentTeam());
        std::vector<std::string> events;
        const std::string refusal = match.Play(move, events);
        if (!refusal.empty())
            throw std::invalid_argument(where + ", " + team + ": " + refusal);
    }
}
