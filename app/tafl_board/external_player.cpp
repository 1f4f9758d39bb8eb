/*
 * Runs another program as a child process and talks to it in text lines over two pipes. The
 * constructor forks and joins the pipes to the child's standard input and output, BestMove writes
 * a position line and a go line and reads until an answer comes, and the destructor ends the talk
 * and waits for the child. Each request sends the board and the whole move list again.
 */
#include "app/tafl_board/external_player.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

ExternalEngine::ExternalEngine(const std::string& program, const std::string& assets)
    : program_(program) {
    int in[2];
    int out[2];
    // O_CLOEXEC keeps these ends out of children that other threads start meanwhile; the copies
    // made by dup2 do not carry the flag.
    if (pipe2(in, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(errno));
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(errno));
    }
    pid_ = fork();
    if (pid_ == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        execl(program.c_str(), program.c_str(), "engine", "--assets", assets.c_str(), nullptr);
        _exit(127);
    }
    // With the parent's copy of out[1] left open, fgets would never see the end of the output when
    // the child exits.
    close(in[0]);
    close(out[1]);
    to_ = fdopen(in[1], "w");
    from_ = fdopen(out[0], "r");
    if (pid_ < 0 || to_ == nullptr || from_ == nullptr)
        throw std::runtime_error("cannot start " + program);
}

ExternalEngine::~ExternalEngine() {
    if (to_ != nullptr) {
        // Quit and the close come before waitpid, or both processes could wait for each other.
        std::fputs("quit\n", to_);
        std::fclose(to_);
    }
    if (from_ != nullptr)
        std::fclose(from_);
    if (pid_ > 0)
        waitpid(pid_, nullptr, 0);
}

void ExternalEngine::Send(const std::string& line) {
    if (std::fputs((line + "\n").c_str(), to_) < 0 || std::fflush(to_) != 0)
        throw std::runtime_error(program_ + " stopped reading");
}

std::string ExternalEngine::BestMove(const std::string& board,
                                     const std::vector<std::string>& moves,
                                     const Strong::Limits& limits) {
    std::string position = "position \"" + board + "\" moves";
    for (const std::string& m : moves)
        position += " " + m;
    Send(position);
    std::string go = "go";
    if (limits.movetime_ms > 0)
        go += " movetime " + std::to_string(limits.movetime_ms);
    if (limits.depth > 0)
        go += " depth " + std::to_string(limits.depth);
    if (limits.nodes > 0)
        go += " nodes " + std::to_string(limits.nodes);
    Send(go);
    char line[4096];
    while (std::fgets(line, sizeof line, from_) != nullptr) {
        const std::string text(line, std::strcspn(line, "\r\n"));
        // "bestmove 3,0-3,3" gives "3,0-3,3"; lines with neither prefix, such as info lines, are
        // skipped.
        if (text.rfind("bestmove ", 0) == 0)
            return text.substr(9);
        if (text.rfind("error", 0) == 0)
            throw std::runtime_error(program_ + ": " + text);
    }
    throw std::runtime_error(program_ + " ended without a best move");
}
