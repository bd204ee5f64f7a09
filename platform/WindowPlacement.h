#pragma once
// Where the main window stands and how its controls follow as it grows.
#include <QRect>
#include <QWidget>

// Places a top-level window with the given outer rectangle (frame
// included) where the window system allows; the client area is fitted once
// the frame is known. The controls with an "anchors" property follow the
// edges it names as the window grows (see WindowPlacement.cpp).
void PlaceWindow(QWidget* window, const QRect& outer);
