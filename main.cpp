#include "Application.h"
#include "Extended.h"
#include "Termination.h"
#include "Unit1.h"

int main(int argc, char** argv) {
    SetFloatingPointPolicy();
    Application app(argc, argv);
    EndOnTerminationSignals();
    TForm1 Form1;
    Form1.show();
    return app.exec();
}
