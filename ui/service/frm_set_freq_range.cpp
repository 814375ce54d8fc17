#include "ui/service/frm_set_freq_range.h"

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

frmSetFreqRange::frmSetFreqRange(AppState& state, Prompts& prompts, QWidget* parent,
                                 std::function<void()> refreshMainWindow)
    : QDialog(parent, kServiceWindowFlags), state_(state), prompts_(prompts),
      refreshMainWindow_(std::move(refreshMainWindow)) {
    setWindowIcon(programIcon());
    setFixedSize(twips(4200), twips(2115));

    Frame1 = new QGroupBox(this);
    Frame1->setGeometry(twipsRect(240, 120, 3735, 1215));
    const std::array<int, 2> left = {360, 2280};
    for (int i = 0; i < 2; ++i) {
        LblFreq[i] = new QLabel(Frame1);
        LblFreq[i]->setGeometry(twipsRect(left[i], 240, 1335, 255));
        // Three digits are typed; a band in force such as 136.5 is shown whole.
        TxtFreq[i] = new FilteredEdit(
            [](QChar typed, const QLineEdit& box) -> std::optional<QString> {
                // isDigit() also accepts digits of other scripts; the comparison with '9' keeps
                // only 0 to 9.
                if (!typed.isDigit() || typed.unicode() > '9' ||
                    !roomForOneMore(box, freqrange::kMaxDigits))
                    return std::nullopt;
                return QString(typed);
            },
            Frame1);
        TxtFreq[i]->setGeometry(twipsRect(left[i], 600, 975, 270));
        // Enter goes on to the next control, as Tab does.
        connect(TxtFreq[i], &FilteredEdit::enterPressed, this, [this] { focusNextChild(); });
        // Selecting the leading characters on entry lets the first typed digit replace them. The
        // box pointer is captured by value because the loop variable i is gone by the time the
        // signal arrives.
        connect(TxtFreq[i], &FilteredEdit::focusGained, this,
                [box = TxtFreq[i]] { box->setSelection(0, freqrange::kMaxDigits); });
        connect(TxtFreq[i], &FilteredEdit::focusLost, this, &frmSetFreqRange::ValidateBoxes);
    }
    // The dash between the two limits.
    Line1 = new QWidget(Frame1);
    // The width is the difference of two converted positions, so the right end falls exactly on
    // twips(2040) whatever the rounding. The line is a one-pixel widget filled with its Window
    // colour, which is why that role is given the text colour below.
    Line1->setGeometry(twips(1560), twips(720), twips(2040) - twips(1560), 1);
    Line1->setAutoFillBackground(true);
    QPalette dash = Line1->palette();
    dash.setColor(QPalette::Window, palette().color(QPalette::WindowText));
    Line1->setPalette(dash);

    cmdOK = new QPushButton(this);
    cmdOK->setGeometry(twipsRect(833, 1560, 1095, 375));
    cmdCancel = new QPushButton(this);
    cmdCancel->setGeometry(twipsRect(2273, 1560, 1095, 375));
    connect(cmdOK, &QPushButton::clicked, this, &frmSetFreqRange::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSetFreqRange::reject);

    setTabOrder(TxtFreq[0], TxtFreq[1]);
    setTabOrder(TxtFreq[1], cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    // Opening.
    const int language = state_.LanguageIndex;
    setWindowTitle(qs(text(FixedText::CustomRangeTitle, language)));
    LblFreq[0]->setText(
        qs(text(FixedText::LimitMin, language) + text(FixedText::MhzSuffix, language)));
    LblFreq[1]->setText(
        qs(text(FixedText::LimitMax, language) + text(FixedText::MhzSuffix, language)));
    cmdOK->setText(qs(text(FixedText::ButtonOK, language)));
    cmdCancel->setText(qs(text(FixedText::ButtonCancel, language)));
    TxtFreq[0]->setText(qs(shortestDecimal(state_.BandLow)));
    TxtFreq[1]->setText(qs(shortestDecimal(state_.BandHigh)));

    // Centred on the top-level window of the parent. move() sets the top left corner, hence the
    // half width and height taken off; both are already final because the size was fixed at the
    // start.
    if (parent)
        move(parent->window()->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    else
        centreOnScreen(this);
    TxtFreq[0]->setFocus();
}

void frmSetFreqRange::ValidateBoxes() {
    for (FilteredEdit* box : TxtFreq) {
        const QString corrected = qs(correctRangeBox(ss(box->text())));
        // Write only a real correction: setText() moves the caret to the end and clears the
        // selection and the undo history, even when the text is the same.
        if (corrected != box->text())
            box->setText(corrected);
    }
}

void frmSetFreqRange::cmdOK_Click() {
    // Pressing OK has taken the focus from the boxes; validate again all the same.
    ValidateBoxes();
    const int lower = rangeBoxValue(ss(TxtFreq[0]->text()));
    const int upper = rangeBoxValue(ss(TxtFreq[1]->text()));
    const int language = state_.LanguageIndex;
    // A refused span shows the message and returns with the dialog still open, so the limits can
    // be corrected.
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
    const double lowerValue = leadingNumber(ss(TxtFreq[0]->text()));
    const double upperValue = leadingNumber(ss(TxtFreq[1]->text()));
    // Unchanged limits close the dialog without the question, and the channels and PrevBandChoice
    // stay as they are. With 136.5 in force and left in its box, the value read back is 136.5
    // again, whereas the whole-MHz value could not match it.
    if (lowerValue == state_.BandLow && upperValue == state_.BandHigh) {
        accept();
        return;
    }
    PromptMessage question;
    question.text = qs(customClearQuestion(language));
    question.icon = PromptIcon::Information;
    question.buttons = PromptButtons::OkCancel;
    question.defaultButton = PromptAnswer::Cancel;
    // Any answer but Ok goes back to the open dialog with nothing stored. Cancel is the default
    // answer because going on empties the channel table.
    if (prompts_.ask(this, question) != PromptAnswer::Ok)
        return;

    // The order matters: the new limits must be in state_ before StoreBandLimits receives it, and
    // the main window is redrawn only after the channels are cleared, or it would show the old
    // ones.
    state_.BandLow = lowerValue;
    state_.BandHigh = upperValue;
    state_.PrevBandChoice = kCustomBand; // the custom band is now the band in force
    StoreBandLimits(state_);
    ClearChannels(state_);
    // The callback may be empty, and calling an empty std::function throws.
    if (refreshMainWindow_)
        refreshMainWindow_();
    accept();
}

// QDialog's own handler would press the default button on Enter and reject the dialog on Escape.
// Accepting the event here also stops it from travelling on to the parent.
void frmSetFreqRange::keyPressEvent(QKeyEvent* event) {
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
