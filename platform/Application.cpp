#include "platform/Application.h"

#include <QDir>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>
#include <new>
#include <stdexcept>

#include "platform/Accessible.h"
#include "numerics/Job.h"
#include "platform/Memory.h"
#include "platform/MessageBoxes.h"
#include "platform/TextConvert.h"
#include "platform/BoxText.h"

// The resources of a static library are registered by name, outside any namespace.
static void InitFontResources() { Q_INIT_RESOURCE(fonts); }

namespace {

// The window is laid out with the font the program carries (see
// platform/qt.cmake); the families the form names resolve to it.
void UseCarriedFonts() {
    InitFontResources();
    const QDir fonts(QStringLiteral(":/fonts"));
    for (const QString& name : fonts.entryList({QStringLiteral("*.ttf")}))
        QFontDatabase::addApplicationFont(fonts.filePath(name));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

// Qt 6 asks for the file dialog's types ("Folder", "Drive", "Shortcut", ...)
// under QAbstractFileIconProvider; the Russian catalog (Qt 6.4 on Debian 12)
// has them only under QFileDialog, where Qt 5 asked for them. What the
// catalog lacks under the new name is looked up under the old one.
class QtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
        QString text = QTranslator::translate(context, source, disambiguation, n);
        if (text.isEmpty() && qstrcmp(context, "QAbstractFileIconProvider") == 0)
            text = QTranslator::translate("QFileDialog", source, nullptr, n);
        return text;
    }
};

// The interface is Russian, so are Qt's own texts: menus, dialogs, buttons.
void UseRussianQtTexts(QApplication* app) {
    auto* qt = new QtTexts(app);
    if (qt->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qt);
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(Title());
    UseCarriedFonts();
    UseRussianQtTexts(this);
    ReadDecimalSeparator();
    InstallAccessibility();
}

QString Application::Title() {
    return QString::fromStdString(ApplicationTitle(applicationFilePath().toStdString()));
}

void Application::HandleException(const std::exception& e) {
    // A command the user cancelled ends like a fault, but silently.
    if (dynamic_cast<const ECancelled*>(&e)) return;
    // Memory that ran short anywhere is told as the command's own shortage is.
    if (dynamic_cast<const std::bad_alloc*>(&e)) {
        ShowErrorBox(QString::fromStdString(ErrorBoxText(EOutOfMemory().what())));
        return;
    }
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
