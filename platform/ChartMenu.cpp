// The chart's menu: the window's commands and items, show all, and the keys
// that move the readout, zoom and pan while it is open.
#include "platform/Chart.h"

#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

#include "platform/KeptInput.h"

void Chart::BuildMenu() {
    // Every item has a mnemonic letter of its own, and a key after a tab
    // where it has one; ChartToolsTest checks that new items follow.
    menu_ = new QMenu(this);
    itemsEnd_ = menu_->addSeparator();
    showAll_ = menu_->addAction(QString(), this, [this] {
        QTimer::singleShot(0, this, [this] {
            FitAll();
            replot();
        });
    });
    menu_->installEventFilter(this);
    // An item a screen reader activates closes the menu, as a click does.
    connect(menu_, &QMenu::triggered, this, [this] {
        if (menu_->isVisible()) menu_->close();
    });
    // The menu's key, wherever the focus is in the window; the chart stays
    // out of the tab order.
    auto* key = new QShortcut(QKeySequence(kMenuKey), this, [this] { OpenMenuFromKeyboard(); });
    key->setContext(Qt::WindowShortcut);
    // The readout stays while the menu is open; it is not in the picture.
    connect(menu_, &QMenu::aboutToHide, this, [this] {
        if (!underMouse()) HideReadout();
    });
}

void Chart::SetTexts(const Texts& texts) {
    showAll_->setText(texts.showAll);
    countText_ = texts.points;
    UpdateDescription();
}

QAction* Chart::AddCommand(const QString& text, std::function<void()> action) {
    // The command runs once the menu has closed, not inside its key or
    // mouse handling, and not inside a command that has begun meanwhile.
    auto* item = new QAction(text, menu_);
    connect(item, &QAction::triggered, this,
            [this, action = std::move(action)] { KeptInput::Instance().Later(this, window(), action); });
    menu_->insertAction(itemsStart_ ? itemsStart_ : itemsEnd_, item);
    return item;
}

QString Chart::ItemName(const QAction* item) {
    return item->text().section(u'\t', 0, 0).remove(u'&');
}

QAction* Chart::MenuItem(const QString& name) const {
    for (QAction* a : menu_->actions())
        if (!a->isSeparator() && ItemName(a) == name) return a;
    return nullptr;
}

void Chart::OpenMenuFromKeyboard() {
    // The readout on the sample it showed, or on the one in the middle of the view.
    const QRect plot = axisRect()->rect();
    if (!series_.empty() && series_[0]->Count() > 0) {
        const LineSeries* first = series_[0];
        size_t i = readoutIndex_;
        if (!readout_->visible() || i >= first->Count()) {
            ShowReadout(plot.center());
            i = readoutIndex_;
        }
        ShowReadoutAt(i, QPoint());
    }
    QPoint at = plot.center();
    if (readout_->visible()) at = readout_->position->pixelPosition().toPoint();
    menu_->popup(mapToGlobal(at));
    if (!menu_->actions().isEmpty()) menu_->setActiveAction(menu_->actions().first());
}

bool Chart::eventFilter(QObject* watched, QEvent* event) {
    if (watched == menu_ && event->type() == QEvent::KeyPress && MenuKey(static_cast<QKeyEvent*>(event))) return true;
    return QCustomPlot::eventFilter(watched, event);
}

// Keys of the chart while its menu is open: Left and Right move the readout
// a sample (PageUp and PageDown a tenth of the samples), + and - zoom
// around it, Ctrl with an arrow pans, Home shows all.
bool Chart::MenuKey(const QKeyEvent* key) {
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    const size_t n = series_.empty() ? 0 : series_[0]->Count();
    auto pan = [this](double dx, double dy) {
        const QCPRange x = xAxis->range(), y = yAxis->range();
        xAxis->setRange(x.lower + dx * x.size(), x.upper + dx * x.size());
        yAxis->setRange(y.lower + dy * y.size(), y.upper + dy * y.size());
    };
    auto zoom = [this](double factor) {
        const double centre = readout_->visible() ? series_[0]->X(readoutIndex_) : xAxis->range().center();
        xAxis->scaleRange(factor, centre);
        yAxis->scaleRange(factor, yAxis->range().center());
    };
    switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            if (ctrl && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
                pan(key->key() == Qt::Key_Left ? -0.1 : 0.1, 0);
                break;
            }
            if (n == 0) return true;
            const size_t step = (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown) ? std::max<size_t>(1, n / 10) : 1;
            const bool back = key->key() == Qt::Key_Left || key->key() == Qt::Key_PageUp;
            size_t i = readoutIndex_;
            i = back ? (i > step ? i - step : 0) : std::min(n - 1, i + step);
            ShowReadoutAt(i, QPoint());
            AnnounceReadout();
            return true;
        }
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (!ctrl) return false;  // the menu's own items
            pan(0, key->key() == Qt::Key_Up ? 0.1 : -0.1);
            break;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            zoom(0.8);
            break;
        case Qt::Key_Minus:
            zoom(1.25);
            break;
        case Qt::Key_Home:
            FitAll();
            break;
        default:
            return false;
    }
    replot();
    if (readout_->visible()) ShowReadoutAt(readoutIndex_, QPoint());
    return true;
}

QAction* Chart::AddItem(const QString& text, bool checkable) {
    // The window's items in a group of their own.
    if (!itemsStart_) itemsStart_ = menu_->insertSeparator(itemsEnd_);
    auto* action = new QAction(text, menu_);
    action->setCheckable(checkable);
    menu_->insertAction(itemsEnd_, action);
    return action;
}

