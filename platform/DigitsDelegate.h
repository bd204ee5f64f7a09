#pragma once
// A table cell holding a number of which only the first significant digits
// are known to be true: the digits past them are drawn apart, in the
// placeholder colour, so that the noise reads as noise. Without the count
// the cell is drawn as any other.
#include <QStyledItemDelegate>

class DigitsDelegate : public QStyledItemDelegate {
public:
    // The cell's count of true significant digits, an int; 0 greys it all.
    static constexpr int kTrueDigitsRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The significant digits of a number's text ("-0.00120e-5": 3).
    static int SignificantDigits(const QString& text);
    // Where the digits past the first `digits` significant ones begin in
    // `text`, and where they end: at the exponent, or the end.
    static std::pair<int, int> NoiseSpan(const QString& text, int digits);
};
