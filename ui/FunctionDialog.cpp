#include "ui/FunctionDialog.h"

#include <QPushButton>
#include <variant>

#include "platform/NumberText.h"
#include "ui/Functions.h"

namespace {

QString IntervalText(const LessonFunction& entry) {
    return QStringLiteral("&Взять его отрезок [%1; %2]")
        .arg(QString::fromStdString(ShortestText(entry.A)), QString::fromStdString(ShortestText(entry.B)));
}

}  // namespace

TFunctionDialog::TFunctionDialog(QWidget* parent, const StudiedFunction& current) : QDialog(parent) {
    setupUi(this);
    Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    const std::vector<LessonFunction>& entries = LessonFunctions();
    for (const LessonFunction& entry : entries) List->addItem(entry.name);

    int row = current == ProgramFunction() ? 0 : -1;
    for (int i = 1; row < 0 && i < int(entries.size()); ++i)
        if (entries[size_t(i)].formula.toStdString() == current.Text()) row = i;
    if (row >= 0) {
        List->setCurrentRow(row);
        EntryChosen(row);
        UseInterval->setChecked(false);  // the fields hold what the user chose
    } else {
        Formula->setText(QString::fromStdString(current.Text()));
        edited_ = true;
        UseInterval->setVisible(false);
    }
    connect(List, &QListWidget::currentRowChanged, this, [this](int r) {
        EntryChosen(r);
        Message->clear();
    });
    connect(List, &QListWidget::itemActivated, this, [this] { accept(); });
    connect(Formula, &QLineEdit::textEdited, this, [this] {
        edited_ = true;
        Message->clear();
    });
    connect(Buttons, &QDialogButtonBox::accepted, this, &TFunctionDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &TFunctionDialog::reject);
    Formula->setFocus();
    Formula->selectAll();
}

void TFunctionDialog::EntryChosen(int row) {
    if (row < 0) return;
    const LessonFunction& entry = LessonFunctions()[size_t(row)];
    Formula->setText(entry.formula);
    edited_ = false;
    UseInterval->setText(IntervalText(entry));
    UseInterval->setVisible(true);
    UseInterval->setChecked(true);
}

void TFunctionDialog::accept() {
    const int row = List->currentRow();
    // The program's own f as it is, with its kernels, while its formula is
    // the one chosen; anything typed is read as a formula.
    if (row == 0 && !edited_) {
        chosen_ = ProgramFunction();
    } else {
        std::variant<StudiedFunction, QString> f = FunctionOf(Formula->text());
        if (const QString* message = std::get_if<QString>(&f)) {
            Message->setText(*message);
            Formula->setFocus();
            return;
        }
        chosen_ = std::get<StudiedFunction>(f);
    }
    interval_.reset();
    if (row >= 0 && UseInterval->isVisible() && UseInterval->isChecked())
        interval_ = Interval{LessonFunctions()[size_t(row)].A, LessonFunctions()[size_t(row)].B};
    QDialog::accept();
}

bool ChooseFunction(QWidget* window, StudiedFunction& f, std::optional<TFunctionDialog::Interval>& interval) {
    TFunctionDialog dialog(window, f);
    if (dialog.exec() != QDialog::Accepted) return false;
    f = *dialog.Chosen();
    interval = dialog.ChosenInterval();
    return true;
}
