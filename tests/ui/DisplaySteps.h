#pragma once
// Steps of a test against a real display server: each is retried from a
// timer until it holds, so they go on inside a running command's event
// loop too; a step that does not hold within its time fails the test and
// ends whatever box is open, so the test does not wait for a long command.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

#include "WindowSteps.h"


class Steps : public QObject {
public:
    using Step = std::pair<const char*, std::function<bool()>>;
    explicit Steps(std::vector<Step> steps, int stepTimeout = 15000)
        : steps_(std::move(steps)), timeout_(stepTimeout) {
        connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
        clock_.start();
        timer_.start(20);
    }
    bool Finished() const { return next_ == steps_.size() || !failed.isEmpty(); }
    QString failed;  // the step that did not hold

private:
    void Tick() {
        if (busy_ || Finished()) return;
        busy_ = true;
        if (steps_[next_].second()) {
            ++next_;
            clock_.start();
        } else if (clock_.elapsed() > timeout_) {
            failed = QString::fromUtf8(steps_[next_].first);
            if (QProgressDialog* box = ProgressBox()) box->findChild<QPushButton*>()->click();
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        }
        if (Finished()) timer_.stop();
        busy_ = false;
    }

    std::vector<Step> steps_;
    size_t next_ = 0;
    int timeout_;
    bool busy_ = false;
    QElapsedTimer clock_;
    QTimer timer_;
};
