#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// Starts `args` (args[0] the binary) with stdout, and stderr when `quiet_errors`, on /dev/null
// and none of our descriptors; throws when it cannot fork.
pid_t StartQuietChild(std::vector<std::string> args, bool quiet_errors);
// Polls `ready` for up to 5 s; false when it never held.
bool WaitUntilReady(const std::function<bool()>& ready);
// SIGKILL and reap; `pid` becomes -1. Nothing when it is not running.
void KillChild(pid_t& pid);
