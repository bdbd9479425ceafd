#include "res/dlc/background_thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace hbr {

void EnterBackground(const char* name) {
    pthread_setname_np(pthread_self(), name);
    // On Linux a nice value belongs to the thread that sets it; 19 is the lowest.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
}

}  // namespace hbr
