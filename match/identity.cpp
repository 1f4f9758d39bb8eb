/*
 * Makes random GUID texts and reads and writes whole files, reporting failure by a result and an
 * error text. Reading tells a missing file from an unreadable one, so a caller need not replace a
 * file that is merely out of reach.
 */
#include "match/identity.h"

#include "engine/base/atomic_file.h"

#include <uuid/uuid.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace Identity {

std::string NewGuid() {
    uuid_t id;
    uuid_generate_random(id);
    // 36 characters and the closing zero.
    char text[37];
    uuid_unparse_lower(id, text);
    return text;
}

ReadResult ReadFile(const std::string& path, std::string& text, std::string& error) {
    engine::RemoveDeadWritersTemps(path);
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        // exists is false on an error too; only a clear `ec` means that the file is missing.
        if (!ec)
            return ReadResult::Missing;
        error = ec.message();
        return ReadResult::Unreadable;
    }
    if (fs::is_directory(path, ec)) {
        error = "it is a directory";
        return ReadResult::Unreadable;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return ReadResult::Unreadable;
    }
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = std::strerror(errno);
        return ReadResult::Unreadable;
    }
    // Set only on success; a failure leaves the caller's text as it was.
    text = std::move(content);
    return ReadResult::Read;
}

bool WriteFile(const std::string& path, const std::string& text, std::string& error) {
    return engine::WriteFileAtomically(path, text, &error, true);
}

}  // namespace Identity
