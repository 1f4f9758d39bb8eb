#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// Starts `args` (args[0] the binary) with stdout, and stderr when `quiet_errors`, on /dev/null
// and none of our descriptors; throws when it cannot fork.
pid_t StartQuietChild(std::vector<std::string> args, bool quiet_errors);
// Polls `ready` for up to 20 s (a loaded machine starts children slowly); false when it never
// held, or at once when the child `pid` (if given) has exited meanwhile, `pid` then being -1.
bool WaitUntilReady(const std::function<bool()>& ready, pid_t* pid = nullptr);
// SIGKILL and reap; `pid` becomes -1. Nothing when it is not running.
void KillChild(pid_t& pid);
