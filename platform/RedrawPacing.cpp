/*
 * Works out a chart's wait in milliseconds from the running command's state.
 */
#include "platform/RedrawPacing.h"

#include "platform/KeptInput.h"

int RedrawWait(const QElapsedTimer& sinceLastRedraw) {
    constexpr qint64 kInterval = 500;
    const RunningCommand* command = KeptInput::Instance().Command();
    if (!command) return 0;
    if (!command->Box()) return 100;
    // A redraw 120 ms ago leaves 380; an invalid timer leaves 0.
    if (sinceLastRedraw.isValid() && sinceLastRedraw.elapsed() < kInterval)
        return int(kInterval - sinceLastRedraw.elapsed());
    return 0;
}
