#pragma once
// What screen readers are told of the window and the chart beyond Qt's own.
#include <QMetaObject>
#include <QString>

class QWidget;

// The program's accessibility: the interfaces below for its windows, edit
// boxes and chart, and the desktop's keys Qt leaves out (DesktopKeys.h).
void InstallAccessibility();

// Makes every window of `windowClass` a frame for screen readers (Qt
// would call one made straight from QWidget a client area). Only the
// program's own windows are named so: Qt's menus, boxes and popups keep
// their own interfaces. Call before the first window of the class is made.
// While a menu of the program is open, such a window is not the active one
// for screen readers: the menu is, and closing it gives the focus back
// without the window being announced again.
void AccessibleAsWindow(const QMetaObject& windowClass);

// Has screen readers say `text` whatever has the focus: a message in the
// status line of `source`'s window (one of AccessibleAsWindow's), which
// shows it as a notification. The last message stays there to be read
// again; it is nowhere on the screen.
void Announce(QWidget* source, const QString& text);
