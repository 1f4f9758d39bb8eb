/*
 * Turns what the user typed into a loaded board: a form name into an enum, a path into a form, and
 * a file or map name into a source to read. ReadBoard ties these steps together, and the writing
 * side shares ResolveForm.
 */
#include "app/tafl_board/board_io.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "boards/map_lookup.h"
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
    // A file shorter than four bytes fails the read but still reports its count; one that cannot
    // be opened gives 0 and so does not count as JSON.
    const size_t n = static_cast<size_t>(in.gcount());
    // With a byte-order mark the brace is looked for at index 3; a file holding the mark alone has
    // n = 3 and fails the bound below.
    size_t at = (n >= 3 && head[0] == '\xEF' && head[1] == '\xBB' && head[2] == '\xBF') ? 3 : 0;
    return at < n && head[at] == '{';
}

}  // namespace

BoardForm ResolveForm(const std::string& path, BoardForm requested, bool for_reading) {
    if (requested != BoardForm::Auto)
        return requested;
    const std::string ext = fs::path(path).extension().string();
    // The match is case-sensitive: "a.JSON" is judged by content when reading and refused when
    // writing.
    if (ext == ".json")
        return BoardForm::Json;
    if (ext == ".bin")
        return BoardForm::Binary;
    if (for_reading)
        return LooksLikeJson(path) ? BoardForm::Json : BoardForm::Binary;
    throw std::invalid_argument("cannot tell the form of " + path +
                                " from its extension; use .json, .bin or --to");
}

std::string AssetsDir(const std::string& option) {
    if (!option.empty())
        return option;
    // A variable set to nothing counts as unset.
    if (const char* env = std::getenv("TAFL_ASSETS"); env != nullptr && *env != '\0')
        return env;
    return AssetsBesideProgram(TAFL_SOURCE_ASSETS);
}

Tafl::BoardPtr ReadBoard(const std::string& file_or_name, BoardForm form,
                         const std::string& assets_option) {
    const BoardSource source =
        FindBoardSource(file_or_name, (fs::path(AssetsDir(assets_option)) / "maps").string());
    // A built-in map is read as JSON whatever form was asked for, and ResolveForm is not called
    // for it.
    const bool binary =
        !source.built_in && ResolveForm(source.path, form, true) == BoardForm::Binary;
    Tafl::BoardPtr board = Serialize::LoadBoard(source.path, binary, [](const std::string&) {});
    // Turning null into an exception lets callers dereference the result without a test.
    if (board == nullptr)
        throw std::runtime_error("File " + source.path + " does not exist");
    return board;
}
