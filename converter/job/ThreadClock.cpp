/*
 * Reads the calling thread's CPU-time clock and returns seconds, or 0 when the clock cannot be
 * read.
 */
#include "converter/job/ThreadClock.h"

#include <ctime>

namespace vn {

double ThreadCpuSeconds() {
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace vn
