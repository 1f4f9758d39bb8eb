#include "app/tafl_board/board_io.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "boards/serialize.h"

namespace fs = std::filesystem;

BoardForm ParseForm(const std::string& name) {
    if (name == "json")
        return BoardForm::Json;
    if (name == "binary")
        return BoardForm::Binary;
    if (name == "auto")
        return BoardForm::Auto;
    throw std::invalid_argument("unknown board form \"" + name + "\" (json, binary or auto)");
}

namespace {

bool LooksLikeJson(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[4] = {};
    in.read(head, sizeof head);
    const size_t n = static_cast<size_t>(in.gcount());
    size_t at = (n >= 3 && head[0] == '\xEF' && head[1] == '\xBB' && head[2] == '\xBF') ? 3 : 0;
    return at < n && head[at] == '{';
}

}  // namespace

BoardForm ResolveForm(const std::string& path, BoardForm requested, bool for_reading) {
    if (requested != BoardForm::Auto)
        return requested;
    const std::string ext = fs::path(path).extension().string();
    if (ext == ".json")
        return BoardForm::Json;
    if (ext == ".bin")
        return BoardForm::Binary;
    if (for_reading)
        return LooksLikeJson(path) ? BoardForm::Json : BoardForm::Binary;
    throw std::invalid_argument("cannot tell the form of " + path +
                                " from its extension; use .json, .bin or --to");
}

Tafl::BoardPtr ReadBoardFile(const std::string& path, BoardForm form) {
    std::error_code ec;
    if (fs::is_directory(path, ec))
        throw std::runtime_error(path + " is a directory");
    if (!fs::exists(path, ec))
        throw std::runtime_error("File " + path + " does not exist");
    const bool binary = ResolveForm(path, form, true) == BoardForm::Binary;
    Tafl::BoardPtr board = Serialize::LoadBoard(path, binary, [](const std::string&) {});
    if (board == nullptr)
        throw std::runtime_error("File " + path + " does not exist");
    return board;
}
