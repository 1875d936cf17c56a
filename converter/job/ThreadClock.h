#pragma once
// Processor time of the calling thread, for the converter's timing report:
// unlike the wall clock it does not count what other threads or programs
// took while this one waited.

namespace vn {

// Seconds of processor time the calling thread has used (user and system).
double ThreadCpuSeconds();

}  // namespace vn
