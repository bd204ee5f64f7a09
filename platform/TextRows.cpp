/*
 * Turns table cells into delimited text, RowsText passing each one through QuotedCell before
 * joining them.
 */
#include "platform/TextRows.h"

QByteArray QuotedCell(const QString& cell, char delimiter) {
    QByteArray text = cell.toUtf8();
    if (!text.contains(delimiter) && !text.contains('"') && !text.contains('\n') && !text.contains('\r')) return text;
    // Doubled before the outer pair goes on, which must stay single: a"b becomes "a""b".
    text.replace("\"", "\"\"");
    return '"' + text + '"';
}

QByteArray RowsText(const QList<QStringList>& rows, char delimiter) {
    QByteArray text;
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0) text += delimiter;
            text += QuotedCell(row[i], delimiter);
        }
        text += '\n';
    }
    return text;
}
