#pragma once
// The application of a benchmark that runs the window's code: the program's
// floating-point policy, offscreen unless a platform is chosen, the decimal
// point, and boxes printed instead of shown.
#include <QByteArray>
#include <cstdio>

#include "platform/Application.h"
#include "numerics/Extended.h"
#include "platform/MessageBoxes.h"
#include "platform/TextConvert.h"

class BenchApplication {
public:
    BenchApplication(int& argc, char** argv) : app_(argc, argv) {
        SetDecimalSeparator('.');
        SetBoxHook([](BoxKind, const QString&, const QString& text) {
            std::fprintf(stderr, "box: %s\n", text.toUtf8().constData());
        });
    }

private:
    // Before the application is made.
    struct Before {
        Before() {
            SetFloatingPointPolicy();
            if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    } before_;
    Application app_;
};
