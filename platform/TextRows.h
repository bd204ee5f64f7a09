#pragma once
// Rows of cells as text, as a spreadsheet or an editor reads them: the
// windows' copied tables and the header of the chart's points.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// `cell` in UTF-8, whole for a reader: a cell that holds the delimiter, a
// quote or a line break is quoted, its quotes doubled; any other as it is.
QByteArray QuotedCell(const QString& cell, char delimiter);

// The rows in UTF-8: each row's cells quoted where they need it and joined
// by `delimiter`, each row ended by a line feed.
QByteArray RowsText(const QList<QStringList>& rows, char delimiter = '\t');
