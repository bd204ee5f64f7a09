#pragma once
// Text on the clipboard, as a spreadsheet or an editor reads it.
#include <QByteArray>

// Puts `utf8` on the clipboard as plain text, labelled UTF-8 and unlabelled.
void PutTextOnClipboard(const QByteArray& utf8);
