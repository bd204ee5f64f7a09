#include "Application.h"

#include <QEvent>
#include <QFont>
#include <stdexcept>

#include "Job.h"
#include "MessageBoxes.h"
#include "TextConvert.h"

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(Title());
    // The form's font family is not on Linux desktops; this one has the same metrics family.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    ReadDecimalSeparator();
}

QString Application::Title() {
    return QString::fromStdString(ApplicationTitle(applicationFilePath().toStdString()));
}

void Application::HandleException(const std::exception& e) {
    // A command the user cancelled ends like a fault, but silently.
    if (dynamic_cast<const ECancelled*>(&e)) return;
    ShowErrorBox(QString::fromStdString(ErrorBoxText(e.what())));
}

namespace {
Application::EventHook g_eventHook;
}

void Application::SetEventHook(EventHook hook) { g_eventHook = std::move(hook); }

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        if (g_eventHook && g_eventHook(receiver, event)) return true;
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        HandleException(e);
    } catch (...) {
        HandleException(std::runtime_error("Unknown exception"));
    }
    return false;
}

bool Application::event(QEvent* event) {
    // The system announces a change of the regional settings.
    if (event->type() == QEvent::LocaleChange) ReadDecimalSeparator();
    return QApplication::event(event);
}
