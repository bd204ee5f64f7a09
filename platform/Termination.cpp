#include "platform/Termination.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};

// Only what is safe in a signal handler: the window's thread reads the
// pipe and does the rest.
void OnSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = write(g_pipe[1], &byte, 1);
    errno = saved;
}

// Boxes first, then the windows. A window whose command runs refuses the
// close: it cancels the command and closes once it has ended. The windows
// under it are closed then, so this goes on until none is left.
void CloseAll() {
    QApplication::closeAllWindows();
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) {
            QTimer::singleShot(20, qApp, &CloseAll);
            return;
        }
}

}  // namespace

void EndOnTerminationSignals() {
    if (g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char bytes[64];
        while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        CloseAll();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
