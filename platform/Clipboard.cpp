/*
 * Offers the same UTF-8 bytes under two MIME types, so a reader asking for either finds them.
 */
#include "platform/Clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

void PutTextOnClipboard(const QByteArray& utf8) {
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/plain;charset=utf-8"), utf8);
    mime->setData(QStringLiteral("text/plain"), utf8);
    QApplication::clipboard()->setMimeData(mime);
}
