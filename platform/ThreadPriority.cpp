#include "ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

bool SetCurrentThreadBelowNormal()
{
    // On Linux a nice value set for a thread id applies to that thread only.
    constexpr int kBelowNormalStep = 5;
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    const int current = getpriority(PRIO_PROCESS, thread);
    return setpriority(PRIO_PROCESS, thread, current + kBelowNormalStep) == 0;
}

} // namespace platform
