#pragma once
// What screen readers are told of the window and the chart beyond Qt's own.
#include <QMetaObject>

void InstallAccessibility();

// Makes every window of `windowClass` a frame for screen readers (Qt
// would call one made straight from QWidget a client area). Only the
// program's own windows are named so: Qt's menus, boxes and popups keep
// their own interfaces. Call before the first window of the class is made.
void AccessibleAsWindow(const QMetaObject& windowClass);
