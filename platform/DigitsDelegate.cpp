/*
 * Draws a number cell in three pieces: the digits known to be true, the noise after them, and the
 * exponent. The count comes from the model; the style draws the cell without its text, and the
 * pieces are written over it where NoiseSpan cuts them. Both digit counts pass over the sign, the
 * decimal point and leading zeros, and stop at the exponent.
 */
#include "platform/DigitsDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace {

// The end of the significand: the exponent's 'e', or the end.
int SignificandEnd(const QString& text) {
    const int e = int(text.indexOf(u'e', 0, Qt::CaseInsensitive));
    return e < 0 ? int(text.size()) : e;
}

}  // namespace

int DigitsDelegate::SignificantDigits(const QString& text) {
    int count = 0;
    bool leading = true;
    for (int i = 0; i < SignificandEnd(text); ++i) {
        if (!text[i].isDigit()) continue;
        if (leading && text[i] == u'0') continue;
        leading = false;
        ++count;
    }
    return count == 0 ? 1 : count;  // zero has one
}

std::pair<int, int> DigitsDelegate::NoiseSpan(const QString& text, int digits) {
    const int end = SignificandEnd(text);
    if (digits <= 0) return {0, int(text.size())};
    int count = 0;
    bool leading = true;
    for (int i = 0; i < end; ++i) {
        if (!text[i].isDigit() || (leading && text[i] == u'0')) continue;
        leading = false;
        // With 3 digits "1.23456e-5" gives {4, 7}: "1.23" is plain, "456" is noise, "e-5" is plain
        // again.
        if (++count == digits) return {i + 1, end};
    }
    // A text with fewer digits than asked for has an empty span, so nothing is greyed.
    return {end, end};
}

void DigitsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QVariant digits = index.data(kTrueDigitsRole);
    if (!digits.isValid()) return QStyledItemDelegate::paint(painter, option, index);
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // The style still draws the background, selection and focus, but would draw the text in one
    // colour, so it gets none.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const auto [from, to] = NoiseSpan(text, digits.toInt());
    const QString parts[3] = {text.left(from), text.mid(from, to - from), text.mid(to)};
    const bool selected = opt.state & QStyle::State_Selected;
    const QColor plain = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    QColor noise = opt.palette.color(QPalette::PlaceholderText);
    if (selected) {
        noise = plain;
        noise.setAlphaF(0.55f);
    }
    // Qt's common style insets item text by this margin plus one pixel; the same inset keeps these
    // cells in line with the others.
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget)
                           .adjusted(style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1, 0,
                                     -(style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1), 0);
    const QFontMetrics metrics(opt.font);
    int x = area.left();
    // right() is the last pixel inside, hence the + 1: in an area from 10 to 59 a text 20 wide
    // starts at 40.
    if (opt.displayAlignment & Qt::AlignRight) x = area.right() + 1 - metrics.horizontalAdvance(text);
    painter->save();
    painter->setFont(opt.font);
    for (int i = 0; i < 3; ++i) {
        painter->setPen(i == 1 ? noise : plain);
        const int width = metrics.horizontalAdvance(parts[i]);
        painter->drawText(QRect(x, area.top(), width + 1, area.height()), Qt::AlignLeft | Qt::AlignVCenter, parts[i]);
        x += width;
    }
    painter->restore();
}
