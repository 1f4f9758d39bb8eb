#pragma once

#include <string>

namespace engine {

// An advisory lock on a folder, held while this object lives: an flock on the file `lock` in
// the folder, which also holds the holder's pid for whoever finds it taken. The kernel lets go
// of it when its holder dies, so the lock of a crashed process never blocks.
class FolderLock {
  public:
    enum class State { Held, InUse, Failed };

    // Takes the lock without waiting, creating the folder when it is missing.
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State GetState() const { return state_; }
    // InUse: the holder's pid, 0 while it has not written it yet.
    long Holder() const { return holder_; }
    // Failed: why the lock file could not be opened or locked.
    const std::string& Error() const { return error_; }

  private:
    void WritePid();
    void ReadHolder();

    int fd_ = -1;
    State state_ = State::Failed;
    long holder_ = 0;
    std::string error_;
};

}  // namespace engine
