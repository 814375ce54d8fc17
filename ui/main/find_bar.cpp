/*
 * Lets the user type a query and reports by signal when to search or that the bar was closed; the
 * search itself is left to the receiver. Enter and the button both emit findNextRequested, and the
 * receiver reads query() and answers through showNotFound. Esc and the close button both go
 * through dismiss().
 */
#include "ui/main/find_bar.h"

#include "model/strings.h"
#include "ui/qt_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace rv47 {

namespace {
constexpr int kQueryCharacters = 16; // a frequency or a tone with room to spare
} // namespace

FindBar::FindBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FindBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 1, 2, 1);
    row->setSpacing(4);

    label = new QLabel(this);
    field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("FindField"));
    field->setMaxLength(kQueryCharacters);
    // Room for 16 / 2 + 2 = 10 digits; longer queries scroll within the field.
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(QLatin1Char('0')) *
                         (kQueryCharacters / 2 + 2));
    field->installEventFilter(this);
    nextButton = new QPushButton(this);
    nextButton->setObjectName(QStringLiteral("FindNext"));
    nextButton->setAutoDefault(false);
    // Without a focus policy a click leaves the focus in the field, so typing can go on.
    nextButton->setFocusPolicy(Qt::NoFocus);
    status = new QLabel(this);
    status->setObjectName(QStringLiteral("FindStatus"));
    QPalette red = status->palette();
    red.setColor(QPalette::WindowText, QColor(192, 0, 0));
    status->setPalette(red);
    closeButton = new QToolButton(this);
    closeButton->setObjectName(QStringLiteral("FindClose"));
    closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    closeButton->setAutoRaise(true);
    closeButton->setFocusPolicy(Qt::NoFocus);

    row->addWidget(label);
    row->addWidget(field);
    row->addWidget(nextButton);
    // The stretch gives the spare width to the status text and keeps the close button at the right
    // end.
    row->addWidget(status, 1);
    row->addWidget(closeButton);

    connect(nextButton, &QPushButton::clicked, this, [this] { emit findNextRequested(); });
    connect(closeButton, &QToolButton::clicked, this, [this] { dismiss(); });
    // textEdited fires for the user's changes only; a new query makes the old message obsolete.
    connect(field, &QLineEdit::textEdited, this, [this] { showNotFound(false); });
    hide();
}

void FindBar::applyLanguage(int languageIndex) {
    language_ = languageIndex;
    label->setText(qs(text(FixedText::FindLabel, languageIndex)));
    nextButton->setText(qs(text(FixedText::FindNextButton, languageIndex)));
    field->setToolTip(qs(text(FixedText::FindTip, languageIndex)));
    // A message on display is written again in the new language. This needs language_ to be set
    // already, because showNotFound reads it.
    if (!status->text().isEmpty())
        showNotFound(true);
}

void FindBar::open() {
    show();
    raise();
    field->setFocus(Qt::ShortcutFocusReason);
    field->selectAll();
}

QString FindBar::query() const {
    return field->text();
}

void FindBar::showNotFound(bool notFound) {
    status->setText(notFound ? qs(text(FixedText::FindNotFound, language_)) : QString());
}

// The signal comes last, when the bar is hidden, so the receiver can place the focus elsewhere.
// The query text is kept.
void FindBar::dismiss() {
    showNotFound(false);
    hide();
    emit closed();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    // Both Enter keys, main and keypad, are consumed here, as is Esc; other keys reach the field
    // unchanged.
    if (watched == field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit findNextRequested();
            return true;
        }
        if (key == Qt::Key_Escape) {
            dismiss();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace rv47
