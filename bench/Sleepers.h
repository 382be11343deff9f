// Waiting children that bring this Linux machine up to a number of processes.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <vector>

namespace bench {

/// The processes running now (the numeric entries of /proc).
size_t RunningProcesses();
/// Starts `count` children that sleep for ten minutes; their ids.
std::vector<pid_t> StartSleepers(size_t count);
/// Kills and collects the children; empties the list.
void EndAll(std::vector<pid_t>& children);

}  // namespace bench
