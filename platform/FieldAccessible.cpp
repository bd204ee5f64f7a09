/*
 * Presents a line edit to assistive tools as editable text with one caret and at most one
 * selection. It keeps no copy of the text, caret or selection: each call reads or changes the edit
 * box itself, so the answers follow what the user types. Offsets count QString units from 0, and
 * the end of a range is exclusive.
 */
#include "platform/FieldAccessible.h"

#include <QFontMetrics>
#include <QLineEdit>

FieldAccessible::FieldAccessible(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {
    addControllingSignal(QStringLiteral("textChanged(QString)"));
    addControllingSignal(QStringLiteral("returnPressed()"));
}

// The cast holds because the constructor takes nothing but a QLineEdit.
QLineEdit* FieldAccessible::Edit() const { return static_cast<QLineEdit*>(widget()); }

QString FieldAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) return Edit()->text();
    return QAccessibleWidget::text(t);
}

void FieldAccessible::setText(QAccessible::Text t, const QString& text) {
    if (t != QAccessible::Value) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    Edit()->setText(text);
}

QAccessible::State FieldAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    if (Edit()->isReadOnly())
        state.readOnly = true;
    else
        state.editable = true;
    state.selectableText = true;
    if (Edit()->contextMenuPolicy() != Qt::NoContextMenu && Edit()->contextMenuPolicy() != Qt::PreventContextMenu)
        state.hasPopup = true;
    return state;
}

void* FieldAccessible::interface_cast(QAccessible::InterfaceType t) {
    // The caller gets a bare void*, so it must point at the very base it asked for; with several
    // bases, a plain `this` could be the wrong address.
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (t == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

void FieldAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !Edit()->hasSelectedText()) return;
    *startOffset = Edit()->selectionStart();
    *endOffset = Edit()->selectionEnd();
}

int FieldAccessible::selectionCount() const { return Edit()->hasSelectedText() ? 1 : 0; }

// The box holds one selection, so adding one replaces the one before.
void FieldAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void FieldAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0) Edit()->deselect();
}

void FieldAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    // QLineEdit wants a start and a length: offsets 2 and 5 become 2 and 3. The caret ends at
    // endOffset, also when that is the smaller one.
    if (selectionIndex == 0) Edit()->setSelection(startOffset, endOffset - startOffset);
}

int FieldAccessible::cursorPosition() const { return Edit()->cursorPosition(); }

void FieldAccessible::setCursorPosition(int position) { Edit()->setCursorPosition(position); }

QString FieldAccessible::text(int startOffset, int endOffset) const {
    if (startOffset > endOffset) return QString();
    return Edit()->text().mid(startOffset, endOffset - startOffset);
}

int FieldAccessible::characterCount() const { return int(Edit()->text().size()); }

QRect FieldAccessible::characterRect(int offset) const {
    // The box tells where its caret stands and nothing of other offsets:
    // a character's place is counted from the caret's in the box's font.
    const QString text = Edit()->text();
    if (offset < 0 || offset >= text.size()) return QRect();
    const QFontMetrics fm(Edit()->font());
    const QRect caret = Edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // With the caret at x 30 before character 2, and characters 8 wide, character 0 starts at 30 +
    // 0 - 16 = 14. Counting from the caret takes in how far the text is scrolled.
    const int x = caret.center().x() + fm.horizontalAdvance(text.left(offset)) -
                  fm.horizontalAdvance(text.left(Edit()->cursorPosition()));
    const QRect r(x, caret.top(), fm.horizontalAdvance(text.mid(offset, 1)), caret.height());
    return QRect(Edit()->mapToGlobal(r.topLeft()), r.size());
}

int FieldAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint p = Edit()->mapFromGlobal(point);
    return Edit()->rect().contains(p) ? Edit()->cursorPositionAt(p) : -1;
}

void FieldAccessible::scrollToSubstring(int startIndex, int endIndex) {
    // The box scrolls to keep its caret in view. The start is set last, so the caret stays there;
    // a selection is lost.
    Edit()->setCursorPosition(endIndex);
    Edit()->setCursorPosition(startIndex);
}

QString FieldAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    // The text has no attributes, and the run without them spans all of it.
    const int count = characterCount();
    // The offset just past the last character is valid, since the caret can stand there: for "100"
    // offsets 0 to 3 all give the run 0 to 3, and 4 gives -1.
    if (offset < 0 || offset > count) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    *startOffset = 0;
    *endOffset = count;
    return QString();
}

void FieldAccessible::deleteText(int startOffset, int endOffset) {
    if (endOffset <= startOffset) return;  // del() would take the character after the caret
    Edit()->setSelection(startOffset, endOffset - startOffset);
    Edit()->del();
}

void FieldAccessible::insertText(int offset, const QString& text) {
    // Moving the caret also drops the selection, which insert() would otherwise replace.
    Edit()->setCursorPosition(offset);
    Edit()->insert(text);
}

void FieldAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    // insert() overwrites the selection in one edit: in "100", replacing 1 to 3 with "5" gives
    // "15". An empty range only places the caret, so the text is added and an older selection is
    // not overwritten.
    if (endOffset > startOffset)
        Edit()->setSelection(startOffset, endOffset - startOffset);
    else
        Edit()->setCursorPosition(startOffset);
    Edit()->insert(text);
}
