#pragma once
// The two modal boxes of the program.
#include <QString>
#include <functional>

enum class BoxKind { Notice, Error };

// The notice box: no icon, the application title as caption, one OK button
// for Enter, Esc and the close control. A "\r" in `text` starts a new line.
void ShowMessage(const QString& text);

// The error box: stop icon, the application title as caption, one OK button.
void ShowErrorBox(const QString& text);

// When set, receives every box (kind, caption, text as shown) instead of
// showing it. For tests; pass an empty function to show boxes again.
using BoxHook = std::function<void(BoxKind, const QString& caption, const QString& text)>;
void SetBoxHook(BoxHook hook);
