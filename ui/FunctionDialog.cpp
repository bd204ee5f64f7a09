/*
 * Lets the user pick a function from a list or type a formula, and hands back the function with,
 * if asked, the entry's interval. EntryChosen copies a list entry into the fields, and edited_
 * records whether the formula has been typed over since. accept turns that state into chosen_ and
 * interval_, which ChooseFunction reads after the dialog closes.
 */
#include "ui/FunctionDialog.h"

#include "ui_FunctionDialog.h"

#include <QPushButton>
#include <variant>

#include "ui/Functions.h"
#include "ui/Help.h"
#include "ui/NumberTexts.h"

namespace {

// The ampersand makes the next letter the box's keyboard mnemonic.
QString IntervalText(const LessonFunction& entry) {
    return QStringLiteral("&Взять его отрезок [%1; %2]")
        .arg(FullText(entry.A), FullText(entry.B));
}

}  // namespace

TFunctionDialog::TFunctionDialog(QWidget* parent, const StudiedFunction& current) : QDialog(parent), ui(std::make_unique<Ui::TFunctionDialog>()) {
    ui->setupUi(this);
    InstallHelpKey(this);
    ui->Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    ui->Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    const std::vector<LessonFunction>& entries = LessonFunctions();
    for (const LessonFunction& entry : entries) ui->List->addItem(entry.name);

    int row = -1;
    for (int i = 0; row < 0 && i < int(entries.size()); ++i) {
        const LessonFunction& entry = entries[size_t(i)];
        // An entry with its own function is compared as a function, the others by formula text.
        // The first match ends the loop; none leaves row at -1.
        if (entry.own ? *entry.own == current : entry.formula.toStdString() == current.Text()) row = i;
    }
    if (row >= 0) {
        ui->List->setCurrentRow(row);
        // Called directly because currentRowChanged is not connected until later. It also ticks
        // the interval box, so the untick must come after it.
        EntryChosen(row);
        ui->UseInterval->setChecked(false);  // the fields hold what the user chose
    } else {
        ui->Formula->setText(QString::fromStdString(current.Text()));
        edited_ = true;
        ui->UseInterval->setVisible(false);
    }
    connect(ui->List, &QListWidget::currentRowChanged, this, [this](int r) {
        EntryChosen(r);
        ui->Message->clear();
    });
    connect(ui->List, &QListWidget::itemActivated, this, [this] { accept(); });
    // textEdited fires for the user's typing only, so the setText in EntryChosen does not mark the
    // formula as edited.
    connect(ui->Formula, &QLineEdit::textEdited, this, [this] {
        edited_ = true;
        ui->Message->clear();
    });
    connect(ui->Buttons, &QDialogButtonBox::accepted, this, &TFunctionDialog::accept);
    connect(ui->Buttons, &QDialogButtonBox::rejected, this, &TFunctionDialog::reject);
    ui->Formula->setFocus();
    ui->Formula->selectAll();
}

TFunctionDialog::~TFunctionDialog() = default;

void TFunctionDialog::EntryChosen(int row) {
    // The list reports -1 when it has no current row.
    if (row < 0) return;
    const LessonFunction& entry = LessonFunctions()[size_t(row)];
    ui->Formula->setText(entry.formula);
    ui->Note->setText(entry.note);
    edited_ = false;
    ui->UseInterval->setText(IntervalText(entry));
    ui->UseInterval->setVisible(true);
    ui->UseInterval->setChecked(true);
}

void TFunctionDialog::accept() {
    const int row = ui->List->currentRow();
    // An entry's own function (the program's f with its kernels) while its
    // formula stands as given; anything typed is read as a formula.
    const LessonFunction* entry = row >= 0 ? &LessonFunctions()[size_t(row)] : nullptr;
    if (entry && entry->own && !edited_) {
        chosen_ = *entry->own;
    } else {
        std::variant<StudiedFunction, QString> f = FunctionOf(ui->Formula->text());
        if (const QString* message = std::get_if<QString>(&f)) {
            ui->Message->setText(*message);
            ui->Formula->setFocus();
            // Returning without QDialog::accept keeps the dialog open with the message and the
            // typed text.
            return;
        }
        chosen_ = std::get<StudiedFunction>(f);
    }
    interval_.reset();
    // A hidden box does not count even if ticked. An edited formula can still take the interval of
    // the entry it started from.
    if (entry && ui->UseInterval->isVisible() && ui->UseInterval->isChecked()) interval_ = Interval{entry->A, entry->B};
    QDialog::accept();
}

bool ChooseFunction(QWidget* window, StudiedFunction& f, std::optional<TFunctionDialog::Interval>& interval) {
    TFunctionDialog dialog(window, f);
    // On a cancel both f and interval keep the caller's values.
    if (dialog.exec() != QDialog::Accepted) return false;
    // Chosen can be dereferenced here because accept sets chosen_ before it closes the dialog.
    f = *dialog.Chosen();
    interval = dialog.ChosenInterval();
    return true;
}
