/*
 * Turns an ImageDiff into a dialog, either to confirm a write or to show a comparison. The
 * constructor builds the intro, the tree, the "same" label and the buttons in that order from top
 * to bottom, then shows either the intro and tree or the label, depending on whether the diff is
 * empty. askWriteChanges and showComparison each run one such dialog through Prompts; the first
 * returns the answer and the state of the check box, the second has nothing to return.
 */
#include "ui/transfer/diff_dialog.h"

#include "model/strings.h"
#include "model/text_format.h"
#include "ui/prompts.h"
#include "ui/qt_text.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace rv47 {

namespace {

QString fixed(FixedText t, int lang) {
    return qs(text(t, lang));
}

// Builds the text of a channel's row, the channel word and number with a word for what happened.
// For channel 5 added by a larger channel count that is the channel word, 5 and the
// DiffChannelShown text; otherwise an added channel gets DiffChannelAdded. A merely changed
// channel gets no extra word, as its fields are listed below it.
QString channelTitle(const ChannelChange& c, int lang) {
    QString title =
        qs(resString(str::kGridChannel, lang)) + QLatin1Char(' ') + QString::number(c.channel);
    switch (c.kind) {
    case ChannelChangeKind::Changed:
        break;
    case ChannelChangeKind::Added:
        title += QLatin1Char(' ') +
                 fixed(c.byChannelCount ? FixedText::DiffChannelShown : FixedText::DiffChannelAdded,
                       lang);
        break;
    case ChannelChangeKind::Cleared:
        title += QLatin1Char(' ') + fixed(c.byChannelCount ? FixedText::DiffChannelHidden
                                                           : FixedText::DiffChannelCleared,
                                          lang);
        break;
    }
    return title;
}

} // namespace

DiffDialog::DiffDialog(const ImageDiff& diff, Mode mode, int lang, const QString& beforeName,
                       const QString& afterName, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("DiffDialog"));
    setModal(true);
    const bool writing = mode == Mode::BeforeWrite;
    setWindowTitle(fixed(writing ? FixedText::DiffTitleWrite : FixedText::DiffTitleCompare, lang));

    auto* layout = new QVBoxLayout(this);
    addIntro(layout, writing, lang, beforeName, afterName);
    addChangeTree(layout, diff, lang, beforeName, afterName);
    addSameLabel(layout, writing, lang);
    // Both the tree and the label exist in either case and just one is made visible, so shownRows
    // can use either pointer. This has to follow the add methods, which create the widgets.
    const bool same = diff.same();
    sameLabel->setVisible(same);
    treeChanges->setVisible(!same);
    introLabel->setVisible(!same);
    addButtons(layout, writing, same, lang);

    resize(same ? 420 : 640, same ? 160 : 420);
}

void DiffDialog::addIntro(QVBoxLayout* layout, bool writing, int lang, const QString& beforeName,
                          const QString& afterName) {
    introLabel = new QLabel(this);
    introLabel->setObjectName(QStringLiteral("lblIntro"));
    introLabel->setWordWrap(true);
    // The names are filled into the comparison text only; before a write they appear just as
    // column headings.
    introLabel->setText(writing ? fixed(FixedText::DiffIntroWrite, lang)
                                : qs(fillIn(text(FixedText::DiffIntroCompare, lang),
                                            {ss(beforeName), ss(afterName)})));
    layout->addWidget(introLabel);
}

void DiffDialog::addChangeTree(QVBoxLayout* layout, const ImageDiff& diff, int lang,
                               const QString& beforeName, const QString& afterName) {
    treeChanges = new QTreeWidget(this);
    treeChanges->setObjectName(QStringLiteral("treeChanges"));
    treeChanges->setColumnCount(3);
    treeChanges->setHeaderLabels({fixed(FixedText::DiffColumnItem, lang), beforeName, afterName});
    treeChanges->setRootIsDecorated(true);
    treeChanges->setUniformRowHeights(true);
    treeChanges->setSelectionMode(QAbstractItemView::NoSelection);
    treeChanges->setFocusPolicy(Qt::StrongFocus);
    // Rows are added and expanded before the columns are measured, because resizeColumnToContents
    // does not count the children of collapsed rows. The third column takes the width that is
    // left.
    fillChanges(diff, lang);
    treeChanges->expandAll();
    treeChanges->header()->setStretchLastSection(true);
    treeChanges->resizeColumnToContents(0);
    treeChanges->resizeColumnToContents(1);
    layout->addWidget(treeChanges, 1);
}

// Adds the rows in display order: band, settings, channels, then the other bytes. An item made
// with a parent is appended to it and owned by it, so the bare new expressions need no delete.
void DiffDialog::fillChanges(const ImageDiff& diff, int lang) {
    auto top = [&](const QString& item, const QString& before, const QString& after) {
        auto* row = new QTreeWidgetItem(treeChanges, {item, before, after});
        return row;
    };
    for (const TextChange& c : diff.band)
        top(qs(c.name), qs(c.before), qs(c.after));
    for (const TextChange& c : diff.settings)
        top(qs(c.name), qs(c.before), qs(c.after));
    for (const ChannelChange& c : diff.channels) {
        QTreeWidgetItem* channel = top(channelTitle(c, lang), {}, {});
        for (const TextChange& f : c.fields)
            new QTreeWidgetItem(channel, {qs(f.name), qs(f.before), qs(f.after)});
    }
    // Bytes that belong to no named item are summed up in one line, with a single child naming the
    // rows they lie in. With none of them the line is left out.
    if (diff.otherBytes > 0) {
        QTreeWidgetItem* other = top(qs(otherBytesLine(diff, lang)), {}, {});
        new QTreeWidgetItem(other, {fixed(FixedText::DiffOtherRowsWord, lang) +
                                    qs(rowNames(diff.otherRows, lang))});
    }
}

void DiffDialog::addSameLabel(QVBoxLayout* layout, bool writing, int lang) {
    sameLabel = new QLabel(this);
    sameLabel->setObjectName(QStringLiteral("lblSame"));
    sameLabel->setText(fixed(writing ? FixedText::DiffRadioHoldsThis : FixedText::DiffSame, lang));
    layout->addWidget(sameLabel);
}

// When comparing, showBeforeWriteBox and writeButton stay null, so code using them must know the
// mode. The lone Close button has the reject role, so a comparison ends as rejected.
void DiffDialog::addButtons(QVBoxLayout* layout, bool writing, bool same, int lang) {
    auto* buttons = new QDialogButtonBox(this);
    if (writing) {
        showBeforeWriteBox = new QCheckBox(fixed(FixedText::DiffShowBeforeWrite, lang), this);
        showBeforeWriteBox->setObjectName(QStringLiteral("chkShowBeforeWrite"));
        // Just a starting value; askWriteChanges sets the box from its caller's flag before the
        // dialog runs.
        showBeforeWriteBox->setChecked(true);
        layout->addWidget(showBeforeWriteBox);
        writeButton = buttons->addButton(fixed(FixedText::DiffWriteButton, lang),
                                         QDialogButtonBox::AcceptRole);
        writeButton->setObjectName(QStringLiteral("cmdWrite"));
        cancelButton =
            buttons->addButton(fixed(FixedText::ButtonCancel, lang), QDialogButtonBox::RejectRole);
        // Nothing to change: a write would only repeat what is there.
        (same ? cancelButton : writeButton)->setDefault(true);
    } else {
        cancelButton =
            buttons->addButton(fixed(FixedText::ButtonClose, lang), QDialogButtonBox::RejectRole);
        cancelButton->setDefault(true);
    }
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QStringList DiffDialog::shownRows() const {
    QStringList out;
    // isVisibleTo asks whether the tree would show once the dialog does, so this also works before
    // the dialog is on screen, where isVisible would be false.
    if (!treeChanges->isVisibleTo(this)) {
        out << sameLabel->text();
        return out;
    }
    auto line = [](const QTreeWidgetItem* item, const QString& indent) {
        QStringList cells;
        for (int c = 0; c < 3; ++c)
            cells << item->text(c);
        // Empty cells are cut from the end only. A channel row gives its title alone, while a
        // change with an empty old value keeps its place, as in "Name |  | 12".
        while (!cells.isEmpty() && cells.back().isEmpty())
            cells.removeLast();
        return indent + cells.join(QStringLiteral(" | "));
    };
    for (int i = 0; i < treeChanges->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = treeChanges->topLevelItem(i);
        out << line(item, {});
        // One level of children is enough, as fillChanges nests no deeper.
        for (int j = 0; j < item->childCount(); ++j)
            out << line(item->child(j), QStringLiteral("  "));
    }
    return out;
}

// Shows the dialog even if showBeforeWrite is false; whether to ask at all is up to the caller.
// Closing the window counts as Cancel.
bool askWriteChanges(Prompts& prompts, QWidget* owner, const ImageDiff& diff, int lang,
                     bool& showBeforeWrite) {
    DiffDialog dialog(diff, DiffDialog::Mode::BeforeWrite, lang,
                      fixed(FixedText::DiffColumnRadio, lang),
                      fixed(FixedText::DiffColumnWritten, lang), owner);
    dialog.showBeforeWriteBox->setChecked(showBeforeWrite);
    const bool write = prompts.runDialog(dialog) == QDialog::Accepted;
    // Read after either answer, so unticking the box takes effect even when the user cancels the
    // write.
    showBeforeWrite = dialog.showBeforeWriteBox->isChecked();
    return write;
}

// The dialog's result is ignored, since closing it is the one possible outcome.
void showComparison(Prompts& prompts, QWidget* owner, const ImageDiff& diff, int lang,
                    const QString& beforeName, const QString& afterName) {
    DiffDialog dialog(diff, DiffDialog::Mode::Compare, lang, beforeName, afterName, owner);
    prompts.runDialog(dialog);
}

} // namespace rv47
