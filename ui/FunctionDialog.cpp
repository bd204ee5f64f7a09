#include "ui/FunctionDialog.h"

#include <QPushButton>
#include <variant>

#include "platform/NumberText.h"
#include "ui/Functions.h"
#include "ui/Help.h"

namespace {

QString IntervalText(const LessonFunction& entry) {
    return QStringLiteral("&Взять его отрезок [%1; %2]")
        .arg(QString::fromStdString(ShortestText(entry.A)), QString::fromStdString(ShortestText(entry.B)));
}

}  // namespace

TFunctionDialog::TFunctionDialog(QWidget* parent, const StudiedFunction& current) : QDialog(parent) {
    setupUi(this);
    InstallHelpKey(this);
    Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    const std::vector<LessonFunction>& entries = LessonFunctions();
    for (const LessonFunction& entry : entries) List->addItem(entry.name);

    int row = -1;
    for (int i = 0; row < 0 && i < int(entries.size()); ++i) {
        const LessonFunction& entry = entries[size_t(i)];
        if (entry.own ? *entry.own == current : entry.formula.toStdString() == current.Text()) row = i;
    }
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
    Note->setText(entry.note);
    edited_ = false;
    UseInterval->setText(IntervalText(entry));
    UseInterval->setVisible(true);
    UseInterval->setChecked(true);
}

void TFunctionDialog::accept() {
    const int row = List->currentRow();
    // An entry's own function (the program's f with its kernels) while its
    // formula stands as given; anything typed is read as a formula.
    const LessonFunction* entry = row >= 0 ? &LessonFunctions()[size_t(row)] : nullptr;
    if (entry && entry->own && !edited_) {
        chosen_ = *entry->own;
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
    if (entry && UseInterval->isVisible() && UseInterval->isChecked()) interval_ = Interval{entry->A, entry->B};
    QDialog::accept();
}

bool ChooseFunction(QWidget* window, StudiedFunction& f, std::optional<TFunctionDialog::Interval>& interval) {
    TFunctionDialog dialog(window, f);
    if (dialog.exec() != QDialog::Accepted) return false;
    f = *dialog.Chosen();
    interval = dialog.ChosenInterval();
    return true;
}
