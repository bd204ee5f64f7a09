#include "platform/HelpWindow.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>

namespace {

QPointer<QTextBrowser> g_help;

}  // namespace

void AddHelpKey(QWidget* window, const HelpPage& page) {
    new QShortcut(QKeySequence(Qt::Key_F1), window, [window, page] { ShowHelp(window, page); });
}

void ShowHelp(QWidget* from, const HelpPage& page) {
    if (!g_help) {
        // A window of its own, with no owner: a window-modal study window
        // blocks its owner's other windows, and the guide is read beside it.
        // It does not keep the program running once the main window closes.
        auto* help = new QTextBrowser;
        help->setObjectName(QStringLiteral("HelpWindow"));
        help->setWindowFlag(Qt::Window);
        help->setAttribute(Qt::WA_DeleteOnClose);
        help->setAttribute(Qt::WA_QuitOnClose, false);
        help->setWindowTitle(page.title);
        help->setSource(QUrl(page.source));
        new QShortcut(QKeySequence(Qt::Key_Escape), help, [help] { help->close(); });
        // Past the event loop a later delete would not come.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, help, [help] { delete help; });
        help->resize(640, 600);
        if (from) {
            QRect place = help->frameGeometry();
            place.moveCenter(from->window()->frameGeometry().center());
            help->move(place.topLeft());
        }
        g_help = help;
    }
    g_help->show();
    g_help->raise();
    g_help->activateWindow();
}

QTextBrowser* OpenHelpWindow() { return g_help; }
