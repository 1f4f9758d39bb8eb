/*
 * Saves a board to disk as bytes or JSON text and loads it back. SaveBoard encodes in memory and
 * then replaces the target by rename, so a failed encode or write leaves the previous file as it
 * was. LoadBoard answers null only for a file it does not find; failures to open or decode surface
 * as exceptions.
 */
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>

#include "boards/serialize.h"

using namespace Tafl;
namespace fs = std::filesystem;

namespace {

// Reads errno when called, so a caller that cleans up first must put the failing call's value
// back.
std::runtime_error FileError(const std::string& what, const std::string& path) {
    return std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw FileError("Cannot open", path);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (in.bad())
        throw FileError("Cannot read", path);
    return bytes;
}

// Writes the whole content to a temporary file beside `path`, flushes it to disk and renames
// it over `path`, so a reader never sees half a board.
void WriteAtomically(const std::string& path, const void* data, size_t size) {
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr)
        throw FileError("Cannot create", temp);
    // The order matters: fflush hands the stdio buffer to the system, and only then can fsync push
    // it to disk. The chain stops at the first failure.
    const bool written = std::fwrite(data, 1, size, file) == size && std::fflush(file) == 0 &&
                         ::fsync(::fileno(file)) == 0;
    // Saved at once because fclose and remove may overwrite errno.
    const int saved = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(temp.c_str());
        errno = written ? errno : saved;
        throw FileError("Cannot write", path);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const int rename_errno = errno;
        std::remove(temp.c_str());
        errno = rename_errno;
        throw FileError("Cannot replace", path);
    }
}

}  // namespace

namespace Serialize {

void SaveBoard(const std::string& path, const Board& board, bool binary) {
    // Encode first: an unmappable type fails before the file is touched.
    if (binary) {
        const std::vector<uint8_t> bytes = BoardToBytes(board);
        WriteAtomically(path, bytes.data(), bytes.size());
    } else {
        const std::string text = BoardToJson(board);
        WriteAtomically(path, text.data(), text.size());
    }
}

BoardPtr LoadBoard(const std::string& path, bool binary, const LogFn& log) {
    std::error_code ec;
    // The error_code overload does not throw; a path whose status cannot be read counts as
    // missing.
    if (!fs::exists(path, ec)) {
        const std::string line = "File " + path + " does not exist";
        if (log)
            log(line);
        else
            std::cerr << line << '\n';
        return nullptr;
    }
    std::vector<uint8_t> bytes = ReadAll(path);
    if (binary) {
        return BytesToBoard(bytes);
    }
    // A UTF-8 byte-order mark is allowed and skipped.
    size_t start = 0;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        start = 3;
    return JsonToBoard(std::string(bytes.begin() + static_cast<long>(start), bytes.end()));
}

}  // namespace Serialize
