#include "platform/MessageBoxes.h"

#include <QApplication>
#include <QLabel>
#include <QGridLayout>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Application.h"
#include "platform/QtInternals.h"

namespace {

BoxHook& Hook() {
    static BoxHook hook;
    return hook;
}

AnswerHook& Answer() {
    static AnswerHook hook;
    return hook;
}

// A plain text wrapped at the label's width: between words, and inside a
// word too long for a line. Only the display is wrapped; the label's text,
// which screen readers read, is the message as it stands.
class WrappedText : public QLabel {
public:
    WrappedText(const QString& text, const QFont& font, QWidget* parent) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        setFont(font);
        setText(text);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        document_.setDefaultTextOption(option);
        document_.setDocumentMargin(0);
        document_.setDefaultFont(font);
        document_.setPlainText(text);
    }

    // The widest line of the text unwrapped.
    int NaturalWidth() const {
        const QFontMetrics metrics(font());
        int widest = 0;
        for (const QString& line : text().split(u'\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
        return widest;
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        LayOut(width);
        return int(std::ceil(document_.size().height()));
    }
    QSize sizeHint() const override {
        const int width = minimumWidth() == maximumWidth() ? minimumWidth() : NaturalWidth() + 2;
        return QSize(width, heightForWidth(width));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override {
        LayOut(width());
        QPainter painter(this);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = palette();
        context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
        context.clip = event->rect();
        painter.setClipRect(event->rect());
        document_.documentLayout()->draw(&painter, context);
    }

private:
    void LayOut(int width) const {
        if (document_.textWidth() != width) document_.setTextWidth(width);
    }
    mutable QTextDocument document_;
};

// Both boxes wrap their text at half the screen width, long words included,
// and are never narrower than their caption, nor taller than the screen: a
// longer text scrolls inside the box, above its button. The notice box
// stands in the middle of the screen rather than over its owner.
class Box : public SizeKeepingMessageBox {
public:
    Box(BoxKind kind, QWidget* parent) : SizeKeepingMessageBox(parent), kind_(kind) {}

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);  // sizes the box
        if (!KeepsSize()) {
            // Qt sizes the box anew on every layout request; it keeps the
            // size it is given here. Fitting it would itself ask for a new
            // layout.
            KeepSize();
            Fit();
        }
        const QRect area = screen()->availableGeometry();
        QRect frame = frameGeometry();
        if (kind_ == BoxKind::Notice) frame.moveCenter(area.center());
        // Wholly on the screen, its caption first.
        frame.moveRight(std::min(frame.right(), area.right()));
        frame.moveLeft(std::max(frame.left(), area.left()));
        frame.moveBottom(std::min(frame.bottom(), area.bottom()));
        frame.moveTop(std::max(frame.top(), area.top()));
        move(pos() + (frame.topLeft() - frameGeometry().topLeft()));
    }

private:
    void Fit() {
        QLabel* qtLabel = MessageTextLabel(*this);
        QGridLayout* grid = MessageBoxGrid(*this);
        const int index = qtLabel && grid ? grid->indexOf(qtLabel) : -1;
        if (index < 0) return;
        // The text is shown by a label of the program's own in the place of
        // Qt's, which wraps only between words; it takes the name too.
        int row, column, rows, columns;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        auto* label = new WrappedText(qtLabel->text(), qtLabel->font(), this);
        label->setContentsMargins(qtLabel->contentsMargins());
        grid->removeWidget(qtLabel);
        qtLabel->hide();
        PassMessageTextLabelName(qtLabel, label);
        grid->addWidget(label, row, column, rows, columns);
        // Made once the box shows, so not shown with it; a layout leaves a
        // hidden control out.
        label->show();
        // Qt's own sizing wraps earlier; measure the lines themselves.
        const int limit = screen()->geometry().width() / 2;
        label->setFixedWidth(std::min(label->NaturalWidth() + 2, limit));
        label->setFixedHeight(label->heightForWidth(label->width()));
        layout()->activate();
        QSize size = layout()->totalSizeHint();
        // The caption and the frame the window manager adds.
        const int room = screen()->availableGeometry().height() - std::max(frameGeometry().height() - height(), 40);
        if (size.height() > room) size = Scroll(label, size.height() - room);
        size.setWidth(std::max(size.width(), CaptionWidth(windowTitle())));
        setFixedSize(size);
    }

    // Puts `label` into a scrolled area `excess` pixels lower than the
    // label; returns the box's new size.
    QSize Scroll(QLabel* label, int excess) {
        QGridLayout* grid = MessageBoxGrid(*this);
        const int index = grid ? grid->indexOf(label) : -1;
        if (index < 0) return layout()->totalSizeHint();
        int row, column, rows, columns;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        const int height = label->height();
        grid->removeWidget(label);
        auto* area = new QScrollArea(this);
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area->setWidget(label);
        area->setFixedSize(label->width() + area->verticalScrollBar()->sizeHint().width(),
                           std::max(height - excess, label->fontMetrics().lineSpacing()));
        grid->addWidget(area, row, column, rows, columns);
        area->show();
        layout()->activate();
        return layout()->totalSizeHint();
    }

    BoxKind kind_;
};

int ShowModal(QMessageBox& box) {
    box.setWindowTitle(Application::Title());
    box.setWindowModality(Qt::ApplicationModal);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    const FocusReturn focus;
    return box.exec();
}

}  // namespace


FocusReturn::FocusReturn() : window_(QApplication::activeWindow()), focus_(QApplication::focusWidget()) {}

FocusReturn::~FocusReturn() {
    // The window that was active gets the focus back, on the control that
    // had it, whether or not a window manager is there to hand it back.
    if (window_ && window_->isVisible()) {
        window_->activateWindow();
        if (focus_ && focus_->window() == window_ && focus_->isVisible() && QApplication::focusWidget() != focus_)
            focus_->setFocus(Qt::ActiveWindowFocusReason);
    }
}

int CaptionWidth(const QString& caption) {
    // Window managers draw captions in a bold face of about the system's
    // size, between the window's icon and its buttons.
    QFont font = QApplication::font();
    font.setBold(true);
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.2);
    else
        font.setPixelSize(font.pixelSize() * 6 / 5);
    constexpr int kIconAndButtons = 4 * 28 + 32;
    return QFontMetrics(font).horizontalAdvance(caption) + kIconAndButtons;
}

void SetBoxHook(BoxHook hook) { Hook() = std::move(hook); }
void SetAnswerHook(AnswerHook hook) { Answer() = std::move(hook); }

void ShowMessage(const QString& text) {
    QString shown = text;
    shown.replace(QChar(u'\r'), QChar(u'\n'));
    if (Hook()) {
        Hook()(BoxKind::Notice, Application::Title(), shown);
        return;
    }
    Box box(BoxKind::Notice, QApplication::activeWindow());
    box.setIcon(QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);
    box.setText(shown);
    ShowModal(box);
}

void ShowErrorBox(const QString& text) {
    if (Hook()) {
        Hook()(BoxKind::Error, Application::Title(), text);
        return;
    }
    Box box(BoxKind::Error, QApplication::activeWindow());
    box.setIcon(QMessageBox::Critical);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    ShowModal(box);
}

int AskQuestion(const QString& text, const QStringList& answers) {
    const int last = int(answers.size()) - 1;
    if (Hook()) {
        Hook()(BoxKind::Question, Application::Title(), text);
        return Answer() ? Answer()(text, answers) : last;
    }
    Box box(BoxKind::Question, QApplication::activeWindow());
    box.setWindowTitle(Application::Title());
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(QMessageBox::Question);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    std::vector<QPushButton*> buttons;
    for (qsizetype i = 0; i < answers.size(); ++i)
        buttons.push_back(box.addButton(answers[i], i == last ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
    box.setDefaultButton(buttons.front());
    box.setEscapeButton(buttons.back());
    const FocusReturn focus;
    box.exec();
    const auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    return chosen == buttons.end() ? last : int(chosen - buttons.begin());
}
