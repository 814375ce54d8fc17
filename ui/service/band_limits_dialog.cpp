/*
 * Takes two typed limits for the custom band and, once the user agrees, makes them the band in
 * force in the shared AppState. Text runs from the character rule of each box through
 * validateBoxes, which corrects it when the focus leaves a box, to onOkClicked, which judges the
 * span and asks before changing anything. AppState is written only at the end of onOkClicked, so
 * Cancel, a refused span or a declined question leaves it as it was. The refresh callback runs
 * last, when the new limits are stored and the channels cleared.
 */
#include "ui/service/band_limits_dialog.h"

#include "model/app_state.h"
#include "model/numbers.h"
#include "model/settings.h"
#include "model/strings.h"
#include "resources/icons.h"
#include "ui/prompts.h"
#include "ui/service/filtered_edit.h"
#include "ui/service/freq_range_rules.h"
#include "ui/service/service_window.h"
#include "ui/twips.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace rv47 {

// The dialog keeps references to state and prompts, so both must outlive it. The widgets are Qt
// children and are deleted with it.
BandLimitsDialog::BandLimitsDialog(AppState& state, Prompts& prompts, QWidget* parent,
                                   std::function<void()> refreshMainWindow)
    : QDialog(parent, kServiceWindowFlags), state_(state), prompts_(prompts),
      refreshMainWindow_(std::move(refreshMainWindow)) {
    setWindowIcon(programIcon());
    setFixedSize(twips(4200), twips(2115));

    limitsFrame = new QGroupBox(this);
    limitsFrame->setGeometry(twipsRect(240, 120, 3735, 1215));
    const std::array<int, 2> left = {360, 2280};
    for (int i = 0; i < 2; ++i) {
        limitLabels[i] = new QLabel(limitsFrame);
        limitLabels[i]->setGeometry(twipsRect(left[i], 240, 1335, 255));
        // Three digits are typed; a band in force such as 136.5 is shown whole.
        limitEditors[i] = new FilteredEdit(
            [](QChar typed, const QLineEdit& box) -> std::optional<QString> {
                // isDigit() also accepts the digits of other scripts, so the bound at '9' keeps
                // the text to 0-9. With "136" in the box and nothing selected, 3 - 0 is not below
                // 3 and the digit is dropped; with all of it selected, 0 is below 3 and the digit
                // replaces it.
                if (!typed.isDigit() || typed.unicode() > '9' ||
                    !roomForOneMore(box, freqrange::kMaxDigits))
                    return std::nullopt;
                return QString(typed);
            },
            limitsFrame);
        limitEditors[i]->setGeometry(twipsRect(left[i], 600, 975, 270));
        // Enter goes on to the next control, as Tab does.
        connect(limitEditors[i], &FilteredEdit::enterPressed, this, [this] { focusNextChild(); });
        // Arriving in a box selects its first three characters, so the next digit typed replaces a
        // value such as 136 at once.
        connect(limitEditors[i], &FilteredEdit::focusGained, this,
                [box = limitEditors[i]] { box->setSelection(0, freqrange::kMaxDigits); });
        connect(limitEditors[i], &FilteredEdit::focusLost, this, &BandLimitsDialog::validateBoxes);
    }
    // The dash between the two limits.
    dashLine = new QWidget(limitsFrame);
    dashLine->setGeometry(twips(1560), twips(720), twips(2040) - twips(1560), 1);
    // A plain child widget paints no background of its own; with this set, the one-pixel-high
    // widget is filled with the text colour and reads as a line.
    dashLine->setAutoFillBackground(true);
    QPalette dash = dashLine->palette();
    dash.setColor(QPalette::Window, palette().color(QPalette::WindowText));
    dashLine->setPalette(dash);

    okButton = new QPushButton(this);
    okButton->setGeometry(twipsRect(833, 1560, 1095, 375));
    cancelButton = new QPushButton(this);
    cancelButton->setGeometry(twipsRect(2273, 1560, 1095, 375));
    connect(okButton, &QPushButton::clicked, this, &BandLimitsDialog::onOkClicked);
    connect(cancelButton, &QPushButton::clicked, this, &BandLimitsDialog::reject);

    // Enter in a box follows this order too: from the lower limit to the upper, then to OK, where
    // another Enter presses the button.
    setTabOrder(limitEditors[0], limitEditors[1]);
    setTabOrder(limitEditors[1], okButton);
    setTabOrder(okButton, cancelButton);

    // Opening.
    const int language = state_.languageIndex;
    setWindowTitle(qs(text(FixedText::CustomRangeTitle, language)));
    limitLabels[0]->setText(
        qs(text(FixedText::LimitMin, language) + text(FixedText::MhzSuffix, language)));
    limitLabels[1]->setText(
        qs(text(FixedText::LimitMax, language) + text(FixedText::MhzSuffix, language)));
    okButton->setText(qs(text(FixedText::ButtonOK, language)));
    cancelButton->setText(qs(text(FixedText::ButtonCancel, language)));
    // setText bypasses the character rule, so a limit longer than three characters can be shown.
    limitEditors[0]->setText(qs(shortestDecimal(state_.bandLow)));
    limitEditors[1]->setText(qs(shortestDecimal(state_.bandHigh)));

    if (parent)
        move(parent->window()->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    else
        centreOnScreen(this);
    limitEditors[0]->setFocus();
}

// A box is rewritten only when the correction differs: "12" or an empty box becomes "130", "500"
// becomes "490", and "136.5" is left alone.
void BandLimitsDialog::validateBoxes() {
    for (FilteredEdit* box : limitEditors) {
        const QString corrected = qs(correctRangeBox(ss(box->text())));
        if (corrected != box->text())
            box->setText(corrected);
    }
}

void BandLimitsDialog::onOkClicked() {
    // Pressing OK has taken the focus from the boxes; validate again all the same.
    validateBoxes();
    const int lower = rangeBoxValue(ss(limitEditors[0]->text()));
    const int upper = rangeBoxValue(ss(limitEditors[1]->text()));
    const int language = state_.languageIndex;
    // Equal, reversed and too wide limits all end here: 130 to 240 spans 110 and is refused, 400
    // to 490 spans 90 and passes. The dialog stays open with the boxes as they are.
    if (!rangeSpanAccepted(lower, upper)) {
        PromptMessage message;
        message.text = qs(customRangeMessage(language));
        message.title = qs(text(FixedText::ModelName, language));
        message.icon = PromptIcon::None;
        message.buttons = PromptButtons::Ok;
        prompts_.ask(this, message);
        return;
    }
    // The span is judged in whole MHz, but the band keeps what the boxes hold,
    // so a limit such as 136.5 that nobody touched stays as it was.
    const double lowerValue = leadingNumber(ss(limitEditors[0]->text()));
    const double upperValue = leadingNumber(ss(limitEditors[1]->text()));
    // An unchanged band closes the dialog without the question, since going on would empty the
    // channel table for nothing.
    if (lowerValue == state_.bandLow && upperValue == state_.bandHigh) {
        accept();
        return;
    }
    PromptMessage question;
    question.text = qs(customClearQuestion(language));
    question.icon = PromptIcon::Information;
    question.buttons = PromptButtons::OkCancel;
    question.defaultButton = PromptAnswer::Cancel;
    // Closing the question counts as Cancel, so nothing but an explicit OK gets past this point.
    if (prompts_.ask(this, question) != PromptAnswer::Ok)
        return;

    state_.bandLow = lowerValue;
    state_.bandHigh = upperValue;
    state_.bandInForce = kCustomBand; // the custom band is now the band in force
    // The new limits must already be in state_ here, because it is all that storeBandLimits is
    // given.
    storeBandLimits(state_);
    clearChannels(state_);
    if (refreshMainWindow_)
        refreshMainWindow_();
    accept();
}

// QDialog itself would press its default button on Enter and reject on Escape, so these keys are
// stopped before they reach it.
void BandLimitsDialog::keyPressEvent(QKeyEvent* event) {
    // Only the close box and Cancel close the dialog; Enter presses a button only
    // when the button has the focus.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace rv47
