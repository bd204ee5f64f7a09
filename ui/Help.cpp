#include "ui/Help.h"

#include "platform/HelpWindow.h"

// At file scope, as the resource's initializer must be called.
static void InitGuideResource() { Q_INIT_RESOURCE(guide); }

const char* const kGuideSource = "qrc:/guide/guide.ru.html";

void InstallHelpKey(QWidget* window) {
    InitGuideResource();
    AddHelpKey(window, {QStringLiteral("Справка"), QString::fromLatin1(kGuideSource)});
}
