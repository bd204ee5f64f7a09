#pragma once
// How often a chart redraws while a command adds its points (Background.h).
#include <QElapsedTimer>

// How long a chart should wait before it redraws, given the time since its
// last redraw; 0 when it may redraw now. While a command runs, its points
// so far are shown only once its progress box shows, and then at most
// twice a second: a redraw reads them all.
int RedrawWait(const QElapsedTimer& sinceLastRedraw);
