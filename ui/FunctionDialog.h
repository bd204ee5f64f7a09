#pragma once
// The dialog "Функция": the lesson's functions in a list, and a field for a
// formula of one's own. It ends with a function only once it has read the
// formula; a bad one is told in the dialog, which stays open.
#include <QDialog>
#include <memory>
#include <optional>

#include "function/StudiedFunction.h"

namespace Ui {
class TFunctionDialog;
}  // namespace Ui

class TFunctionDialog : public QDialog {
    Q_OBJECT
public:
    // Opens on `current`: its entry chosen where it is one of the list's.
    TFunctionDialog(QWidget* parent, const StudiedFunction& current);
    ~TFunctionDialog() override;

    // Once accepted: the function chosen, and its usual interval where the
    // user took it.
    const std::optional<StudiedFunction>& Chosen() const { return chosen_; }
    struct Interval {
        Extended A, B;
    };
    const std::optional<Interval>& ChosenInterval() const { return interval_; }


    void accept() override;

private:
    void EntryChosen(int row);

    bool edited_ = false;  // the field no longer holds the entry's formula
    std::optional<StudiedFunction> chosen_;
    std::optional<Interval> interval_;
    std::unique_ptr<Ui::TFunctionDialog> ui;
};

// Opens the dialog over `window` for `current`; true where the user accepted
// it, with `f` and the interval (if taken) set.
bool ChooseFunction(QWidget* window, StudiedFunction& f, std::optional<TFunctionDialog::Interval>& interval);
