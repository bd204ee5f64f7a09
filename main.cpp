/*
 * Shows one form and returns the application loop's result as exit code.
 */
#include "platform/Application.h"
#include "numerics/Extended.h"
#include "platform/Termination.h"
#include "ui/Unit1.h"

int main(int argc, char** argv) {
    SetFloatingPointPolicy();
    Application app(argc, argv);
    EndOnTerminationSignals();
    // Declared after app, so destroyed before it.
    TForm1 Form1;
    Form1.show();
    return app.exec();
}
