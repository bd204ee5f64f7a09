#include "platform/WindowPlacement.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace {

// Keeps the controls that name edges of the window in their "anchors"
// property (left, top, right, bottom) at their distance to those edges as
// the window grows beyond its own size: one anchored to both left and right
// widens with it, one anchored to the right alone moves. At its own size or
// smaller every control stands where the form places it.
class Anchors : public QObject {
public:
    Anchors(QWidget* window, QSize own) : QObject(window), window_(window), own_(own) {
        for (QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QStringList edges = w->property("anchors").toString().split(u',', Qt::SkipEmptyParts);
            if (edges.isEmpty()) continue;
            controls_.push_back({w, w->geometry(), edges.contains(u"left"), edges.contains(u"top"),
                                 edges.contains(u"right"), edges.contains(u"bottom")});
        }
        window->installEventFilter(this);
    }
    void SetOwnSize(QSize own) { own_ = own; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Resize) Place();
        return QObject::eventFilter(watched, event);
    }

private:
    struct Control {
        QPointer<QWidget> widget;
        QRect placed;
        bool left, top, right, bottom;
    };
    void Place() {
        const int dx = std::max(0, window_->width() - own_.width());
        const int dy = std::max(0, window_->height() - own_.height());
        for (const Control& c : controls_) {
            if (!c.widget) continue;
            const QPoint at(c.placed.x() + (c.right && !c.left ? dx : 0), c.placed.y() + (c.bottom && !c.top ? dy : 0));
            if ((c.left && c.right) || (c.top && c.bottom))
                c.widget->setGeometry(QRect(at, c.placed.size() + QSize(c.left && c.right ? dx : 0, c.top && c.bottom ? dy : 0)));
            else
                c.widget->move(at);  // its size is its own (a label fits its text)
        }
    }

    QWidget* window_;
    QSize own_;
    std::vector<Control> controls_;
};

// Fits the client area so that the frame keeps the wanted outer size, once
// the window manager has reported the frame's extent.
class FrameFitter : public QObject {
public:
    FrameFitter(QWidget* window, QSize outer, Anchors* anchors)
        : QObject(window), window_(window), outer_(outer), anchors_(anchors) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && !done_) {
            switch (event->type()) {
            case QEvent::Show:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::WindowActivate:
                // Frame extents may arrive after the first events.
                QTimer::singleShot(0, this, [this] { Fit(); });
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Fit() {
        if (done_ || !window_->isVisible()) return;
        const QSize frame = window_->frameGeometry().size() - window_->geometry().size();
        if (frame.isEmpty() && frame.width() <= 0 && frame.height() <= 0) return;  // no frame (yet)
        done_ = true;
        // The window's own size is what is left inside the frame.
        anchors_->SetOwnSize(outer_ - frame);
        window_->resize(outer_ - frame);
        window_->removeEventFilter(this);
    }

    QWidget* window_;
    QSize outer_;
    Anchors* anchors_;
    bool done_ = false;
};

}  // namespace

void PlaceWindow(QWidget* window, const QRect& outer) {
    window->move(outer.topLeft());
    window->resize(outer.size());
    new FrameFitter(window, outer.size(), new Anchors(window, outer.size()));
}
