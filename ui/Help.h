#pragma once
// The program's guide (ui/guide/guide.ru.html, built into the resources):
// F1 opens it from every window that calls InstallHelpKey in its
// constructor.
class QWidget;

void InstallHelpKey(QWidget* window);

// The guide's resource, for its test.
extern const char* const kGuideSource;
