#include "engine/base/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

namespace engine {

FolderLock::FolderLock(const std::string& folder) {
    const std::filesystem::path file = std::filesystem::path(folder) / "lock";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error_ = "cannot open " + file.string() + ": " + std::strerror(errno);
        return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        state_ = State::Held;
        WritePid();
        return;
    }
    if (errno == EWOULDBLOCK) {
        state_ = State::InUse;
        ReadHolder();
    } else {
        error_ = "cannot lock " + file.string() + ": " + std::strerror(errno);
    }
    ::close(fd_);
    fd_ = -1;
}

FolderLock::~FolderLock() {
    // The file stays: removing it would let a waiting taker lock a name no longer there.
    if (fd_ >= 0)
        ::close(fd_);
}

// The pid is only a message for the next taker; the flock is what counts.
void FolderLock::WritePid() {
    const std::string text = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd_, 0) == 0) {
        [[maybe_unused]] const ssize_t n = ::pwrite(fd_, text.data(), text.size(), 0);
    }
}

void FolderLock::ReadHolder() {
    char text[32];
    const ssize_t n = ::pread(fd_, text, sizeof text, 0);
    if (n <= 0)
        return;
    const std::from_chars_result read = std::from_chars(text, text + n, holder_);
    if (read.ec != std::errc() || holder_ <= 0)
        holder_ = 0;
}

}  // namespace engine
