#include "MessageBoxes.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>

#include "Application.h"

namespace {

BoxHook& Hook() {
    static BoxHook hook;
    return hook;
}

// The notice box wraps its text at half the screen width and stands in the
// middle of the screen rather than over its owner.
class NoticeBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);  // sizes the box
        QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        if (!s) return;
        const QRect area = s->availableGeometry();
        if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            // Qt's own sizing wraps earlier; measure the lines themselves.
            const int limit = s->geometry().width() / 2;
            const QFontMetrics metrics(label->font());
            int natural = 0;
            for (const QString& line : label->text().split(u'\n'))
                natural = std::max(natural, metrics.horizontalAdvance(line));
            label->setWordWrap(natural > limit);
            label->setFixedWidth(std::min(natural + 2, limit));
            layout()->activate();
            setFixedSize(layout()->totalSizeHint());
        }
        move(pos() + (area.center() - frameGeometry().center()));
    }
};

int Run(QMessageBox& box) {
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

void SetBoxHook(BoxHook hook) { Hook() = std::move(hook); }

void ShowMessage(const QString& text) {
    QString shown = text;
    shown.replace(QChar(u'\r'), QChar(u'\n'));
    if (Hook()) {
        Hook()(BoxKind::Notice, Application::Title(), shown);
        return;
    }
    NoticeBox box(QApplication::activeWindow());
    box.setIcon(QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);
    box.setText(shown);
    Run(box);
}

void ShowErrorBox(const QString& text) {
    if (Hook()) {
        Hook()(BoxKind::Error, Application::Title(), text);
        return;
    }
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(QMessageBox::Critical);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    Run(box);
}
