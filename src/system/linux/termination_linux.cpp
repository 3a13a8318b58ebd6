/*
 * Turns SIGTERM and SIGHUP into a call from Qt's event loop. The signal handler only writes a byte
 * into a socket pair; a notifier on the other end reads it and runs onRequest outside the handler,
 * where ordinary code is allowed. The pair must exist before the handlers are installed, or
 * onSignal would have nowhere to write.
 */
#include "system/termination.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};

// Only what a signal handler may do: one write, errno kept.
void onSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

void handleTerminationRequests(QObject* context, std::function<void()> onRequest)
{
    // Once the pair exists, a further call does nothing and the first callback stays.
    if (g_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return;
    ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context,
                     [notifier, onRequest = std::move(onRequest)] {
                         char bytes[16];
                         [[maybe_unused]] const ssize_t n = ::read(g_pipe[0], bytes, sizeof bytes);
                         notifier->setEnabled(false); // one end is enough
                         onRequest();
                     });
    struct sigaction action = {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume where they can instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}
