#pragma once
// One help window for the whole program: a page of the resources in a text
// browser, opened by F1 from every window that has the key, raised when it
// is open already, closed by Esc. The page and the title are the caller's.
#include <QString>

class QTextBrowser;
class QWidget;

struct HelpPage {
    QString title;   // the window's title
    QString source;  // the page, "qrc:/..."
};

// F1 in `window` (and in every control of it) shows the help window.
void AddHelpKey(QWidget* window, const HelpPage& page);

// Opens the help window beside `from`'s window, or raises it.
void ShowHelp(QWidget* from, const HelpPage& page);

// The help window while it is open; none otherwise.
QTextBrowser* OpenHelpWindow();
