/*
 * Records the process id and registers a fork handler, which flags each forked child, resets its
 * signals and ties its life to the parent's.
 */
#include "sdl2/message_box_child.h"

#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

#include "core/exit_code.h"

namespace platform::sdl2 {
namespace {

pid_t parent = 0;
bool child = false;

void becomeChild() {
    child = true;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction current {};
        // An ignored signal stays ignored, as SIGHUP is under nohup.
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            std::signal(signal, SIG_DFL);
    }
    // The parent may have ended between the fork and the request.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // An orphan is reparented, so getppid no longer gives the id recorded before the fork.
    if (getppid() != parent) _exit(code(ExitCode::DisplayLost));
}

}  // namespace

void prepareMessageBoxChild() {
    // A second registration would run the handler twice per fork.
    if (parent != 0) return;
    parent = getpid();
    pthread_atfork(nullptr, nullptr, becomeChild);
}

bool inMessageBoxChild() {
    return child;
}

}  // namespace platform::sdl2
