#include "platform/CommandProgress.h"

#include <QApplication>
#include <algorithm>

CommandProgress::CommandProgress(QWidget* window, const QString& what, const ProgressTexts& texts)
    : window_(window), what_(what), texts_(texts) {}

CommandProgress::~CommandProgress() { Close(); }

void CommandProgress::Show(std::function<void()> cancel, uint64_t done, uint64_t total, int64_t elapsedMs) {
    focus_ = std::make_unique<FocusReturn>();
    box_ = std::make_unique<QProgressDialog>(QString(), texts_.cancel, 0, 1000, window_);
    // A fixed box: no minimise or maximise button, no resizing.
    box_->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    box_->setWindowTitle(QApplication::applicationName());
    box_->setAutoClose(false);
    box_->setAutoReset(false);
    box_->setMinimumDuration(0);
    box_->setLabelText(Label(texts_.timeLeft(99 * 3600 + 59 * 60)));  // the widest it gets
    // As wide as its caption needs, as the message boxes are.
    QSize size = box_->sizeHint();
    size.setWidth(std::max(size.width(), CaptionWidth(box_->windowTitle())));
    box_->setFixedSize(size);
    QObject::connect(box_.get(), &QProgressDialog::canceled, std::move(cancel));
    Update(done, total, elapsedMs);
    box_->show();
}

void CommandProgress::Close() {
    const QWidget* active = QApplication::activeWindow();
    if (focus_ && active && active != box_.get() && active != window_) focus_->Forget();
    box_.reset();
    focus_.reset();
}

void CommandProgress::Update(uint64_t done, uint64_t total, int64_t elapsedMs) {
    done = std::min(done, total);
    box_->setValue(static_cast<int>(done * 1000 / total));
    QString left;
    if (done > 0 && elapsedMs >= 1000) left = texts_.timeLeft(SecondsLeft(elapsedMs, done, total));
    box_->setLabelText(Label(left));
}

void CommandProgress::Activate() {
    if (!box_ || !box_->isVisible()) return;
    // A window manager may leave the window active when the box shows, and
    // activates the window, not the box, when it is restored; the box asks
    // for the keyboard itself, so that Esc reaches it.
    box_->activateWindow();
}

int64_t CommandProgress::SecondsLeft(int64_t elapsedMs, uint64_t done, uint64_t total) {
    const double ms = double(elapsedMs) * double(total - done) / double(done);
    return std::max<int64_t>(1, int64_t(ms / 1000 + 0.999));
}

QString CommandProgress::Label(const QString& timeLeft) const {
    return what_ + u'\n' + (why_.isEmpty() ? QString() : why_ + u'\n') + timeLeft;
}
