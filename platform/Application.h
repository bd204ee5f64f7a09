#pragma once
// The application object: title, central fault handler, regional settings.
#include <QApplication>
#include <exception>
#include <functional>
#include <stdexcept>

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    // The running program's title: the executable's name, as the boxes show it.
    static QString Title();

    // Shows a fault in the error box; the program runs on.
    static void HandleException(const std::exception& e);

    bool notify(QObject* receiver, QEvent* event) override;

    // While set, sees every event before anything else does, shortcuts
    // included; an event it returns true for goes no further.
    using EventHook = std::function<bool(QObject* receiver, QEvent* event)>;
    static void SetEventHook(EventHook hook);

protected:
    bool event(QEvent* event) override;
};

// Runs `body` so that a fault never unwinds through Qt's frames: it goes to
// the central handler instead.
template <typename Body>
void RunGuarded(Body&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        Application::HandleException(e);
    } catch (...) {
        Application::HandleException(std::runtime_error("Unknown exception"));
    }
}
