#include "ui/service/filtered_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace rv47 {

FilteredEdit::FilteredEdit(CharRule rule, QWidget* parent)
    : QLineEdit(parent), rule_(std::move(rule)) {
    setAlignment(Qt::AlignCenter);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void FilteredEdit::makeInPlace() {
    setFrame(false);
    hide();
}

void FilteredEdit::open(const QRect& place, const QString& text) {
    setGeometry(place);
    setText(text);
    selectAll();
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void FilteredEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit enterPressed();
        return;
    case Qt::Key_Escape:
        emit escapePressed();
        return;
    case Qt::Key_Backspace:
        QLineEdit::keyPressEvent(event);
        return;
    default:
        break;
    }
    // Pasted text would pass by the character rule.
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut))
        return;
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.front().isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        if (const auto insertion = rule_(typed.front(), *this))
            insert(*insertion);
        return;
    }
    // Caret movement, Delete, selection and the like.
    QLineEdit::keyPressEvent(event);
}

void FilteredEdit::mousePressEvent(QMouseEvent* event) {
    // The click that brings the focus keeps the selection made on its
    // arrival, so the value typed next replaces the old one.
    const bool keepSelection = focusByClick_ && hasSelectedText();
    focusByClick_ = false;
    if (keepSelection && event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void FilteredEdit::mouseReleaseEvent(QMouseEvent* event) {
    // On X11 the middle button pastes the selection past the character rule.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void FilteredEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    focusByClick_ = event->reason() == Qt::MouseFocusReason;
    emit focusGained();
}

void FilteredEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        emit focusLost();
}

} // namespace rv47
