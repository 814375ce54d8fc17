/*
 * Builds the main window and keeps its controls in step with one shared application state. A user
 * action writes its choice into the state, calls the core function of the same purpose, then shows
 * the state again and records the change for undo; the show methods only copy from the state to
 * the controls. The channel grid goes through a model and a separate in-place editor, whose open
 * text must be committed before anything reads or re-encodes the grid. Construction runs in a
 * fixed order: recovery keeper, controls, then the startup state with its texts and data. Changes
 * to the document also schedule the recovery copy, which a clean close finishes.
 */
#include "ui/main/frm_main.h"

#include "link/port_list_qt.h"
#include "model/app_state.h"
#include "model/channel_table.h"
#include "model/document.h"
#include "model/document_history.h"
#include "model/frequency.h"
#include "model/settings.h"
#include "model/strings.h"
#include "persistence/preferences.h"
#include "persistence/recovery.h"
#include "persistence/view_preferences.h"
#include "resources/icons.h"
#include "ui/action_table.h"
#include "ui/file_commands.h"
#include "ui/main/channel_grid_editor.h"
#include "ui/main/channel_grid_model.h"
#include "ui/main/combo_popup.h"
#include "ui/main/edit_commands.h"
#include "ui/main/fonts.h"
#include "ui/main/frm_about.h"
#include "ui/main/language_form.h"
#include "ui/main/recovery_keeper.h"
#include "ui/prompts.h"
#include "ui/qt_text.h"
#include "ui/qt_translations.h"
#include "ui/service/frm_adv.h"
#include "ui/service/frm_memory_map.h"
#include "ui/service/frm_set_freq_range.h"
#include "ui/transfer/port_dialog.h"
#include "ui/transfer/transfer_window.h"
#include "ui/twips.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QToolBar>

#include <vector>

namespace rv47 {

namespace {

// ---- Layout, in twips ------------------------------------------------------

constexpr int kToolbarWidth = 14565;
// A lower bound only: buildToolbar takes the style's own height where that is larger.
constexpr int kToolbarHeight = 330;
constexpr int kClientHeight = 7620; // below the menu bar, above the status bar
constexpr int kStatusHeight = 495;

// Window, Frame1 and ChannelGrid widths: wider once the grid needs its scroll bar.
constexpr int kManyRows = 23;
// Channels.rows() counts the header row too. So 22 channels make 23 rows and keep the narrow
// widths, while 23 channels make 24 rows and switch to the wide ones.
constexpr int kWindowWidthNarrow = 13100;
constexpr int kWindowWidthWide = 13300;
constexpr int kFrame1WidthNarrow = 9275;
constexpr int kFrame1WidthWide = 9535;
constexpr int kGridWidthNarrow = 9250;
constexpr int kGridWidthWide = 9460;
constexpr int kFrame1Height = 6915;
// This height and kManyRows belong together: a header of 500 and 22 rows of 285 take 6770 twips
// and fit into 6855, a 23rd row would need 7055 and brings the scroll bar. Changing a row height
// means checking the limit again.
constexpr int kGridHeight = 6855;

constexpr int kHeaderRowHeight = 500;
constexpr int kChannelRowHeight = 285;

// Function Setup: combo index and its top, top to bottom.
struct SettingRow {
    // Index into Combo1 and Label1, and the number handed to Combo1_Click.
    int index;
    int top;
};
// Index 3, the channel count, is missing because buildModelFrame places it in the upper frame. The
// rows stand 441 twips apart, from 360 down to 360 + 5 * 441 = 2565.
constexpr std::array<SettingRow, 6> kSettingRows = {
    {{0, 360}, {1, 801}, {2, 1242}, {4, 1683}, {5, 2124}, {6, 2565}}};

struct CheckPlace {
    int index;
    int left;
    int top;
};
// There is no box for index 1, so code that touches the boxes goes through this table and not
// through the whole Check1 array.
constexpr std::array<CheckPlace, 3> kCheckPlaces = {
    {{0, 480, 3120}, {2, 1920, 3120}, {3, 480, 3600}}};
constexpr int kCheckHeight = 300;
// Each box reaches to the next control or to the frame's edge.
constexpr int checkWidth(int left) {
    // A gap of 60 twips is kept on the right. A box at 480 gets 1920 - 60 - 480 = 1380, one at
    // 1920 gets 3255 - 60 - 1920 = 1275, where 3255 is the width of Frame4.
    return left < 1920 ? 1920 - 60 - left : 3255 - 60 - left;
}

constexpr double kWindowPoints = 9.0;
// For the group boxes of the settings panel. Child widgets inherit a parent's font, so the
// controls inside are given the window's font explicitly.
constexpr double kFramePoints = 10.5;

// Status bar panels: key and width.
struct PanelInfo {
    const char* key;
    int width;
};
// The order is part of the contract: other methods address the labels by position, 0 for the
// frequency text, 1 for the port, 2 for the date and 3 for the time.
constexpr std::array<PanelInfo, 4> kPanels = {
    {{"Freq", 1790}, {"Com", 1440}, {"Data", 1440}, {"Time", 1440}}};

// Toolbar buttons in order, with their tool tips, what a screen reader says
// of them and a stand-in picture.
struct ButtonInfo {
    // Serves as the icon's name, as the object name after "tlb", and as the argument of
    // tlbActions_ButtonClick, so changing a key affects all three.
    const char* key;
    FixedText tip;
    FixedText accessibleName;
    FixedText accessibleInfo;
    QStyle::StandardPixmap fallback;
};
// toolbarButtons_ is filled in this order, and the tool tips and accessible texts are matched to
// the buttons by position.
constexpr std::array<ButtonInfo, 8> kButtons = {{
    {"New", FixedText::TipNew, FixedText::AccNew, FixedText::AccNewInfo, QStyle::SP_FileIcon},
    {"Open", FixedText::TipOpen, FixedText::AccOpen, FixedText::AccOpenInfo,
     QStyle::SP_DialogOpenButton},
    {"Save", FixedText::TipSave, FixedText::AccSave, FixedText::AccSaveInfo,
     QStyle::SP_DialogSaveButton},
    {"Print", FixedText::TipPrint, FixedText::AccPrint, FixedText::AccPrintInfo,
     QStyle::SP_FileDialogDetailedView},
    {"Read", FixedText::TipRead, FixedText::AccRead, FixedText::AccReadInfo, QStyle::SP_ArrowDown},
    {"Com", FixedText::TipCom, FixedText::AccCom, FixedText::AccComInfo, QStyle::SP_DriveNetIcon},
    {"Write", FixedText::TipWrite, FixedText::AccWrite, FixedText::AccWriteInfo,
     QStyle::SP_ArrowUp},
    {"About", FixedText::TipAbout, FixedText::AccAbout, FixedText::AccAboutInfo,
     QStyle::SP_MessageBoxInformation},
}};

// What a screen reader says of the panel's controls besides their labels.
constexpr std::array<FixedText, 7> kComboInfo = {
    FixedText::AccTimeOutInfo,      FixedText::AccSquelchInfo,        FixedText::AccVoiceInfo,
    FixedText::AccChannelCountInfo, FixedText::AccWorkingChannelInfo, FixedText::AccVolumeInfo,
    FixedText::AccBatterySaveInfo};
struct CheckInfo {
    int index;
    FixedText info;
};
// Each index here must also be in kCheckPlaces, because applyAccessibleTexts dereferences the box
// without a check.
constexpr std::array<CheckInfo, 3> kCheckInfo = {{{0, FixedText::AccBeepInfo},
                                                  {2, FixedText::AccScramblerInfo},
                                                  {3, FixedText::AccCompanderInfo}}};

// A label's text as a control's name: no mnemonic, no trailing colon.
QString accessibleLabel(QString label) {
    label.remove(QLatin1Char('&'));
    // Both the full-width and the plain colon are taken off, and the loop removes several in a
    // row. Trimming comes last, to drop a space that stood before the colon: "&Band :" becomes
    // "Band".
    while (label.endsWith(QChar(0xFF1A)) || label.endsWith(QLatin1Char(':')))
        label.chop(1);
    return label.trimmed();
}

// Entries by position: an existing entry's text is replaced, a missing one
// appended; the selection stays.
void writeEntries(QComboBox& combo, const std::vector<std::string>& entries) {
    // Entries beyond the end of the new list are left as they are, so a list must not be shorter
    // in one language than in another. Rewriting in place, instead of clearing, is what keeps the
    // selection.
    for (int p = 0; p < static_cast<int>(entries.size()); ++p) {
        const QString entry = qs(entries[static_cast<std::size_t>(p)]);
        if (p < combo.count())
            combo.setItemText(p, entry);
        else
            combo.addItem(entry);
    }
}

// The menu bar (the Edit and View menus of EditCommands go before Program)
// and every entry of its menus, in order.
constexpr std::array<MenuRow, 4> kMenus = {{
    {"mnuFile", FixedText::MenuFile},
    {"mnuProgram", FixedText::MenuProgram},
    {"mnuSet", FixedText::MenuSetting},
    {"mnuHelp", FixedText::MenuHelp},
}};

using Row = ActionRow<frmMain>;
// The two checkable rows name their fields because they leave out the shortcuts and the plain
// handler and set toggle and flags instead.
const Row kActions[] = {
    {"mnuFile", "mnuFile_New", FixedText::MenuFileNew, {Qt::CTRL | Qt::Key_N}, &frmMain::cmdNew},
    {"mnuFile", "mnuFile_Open", FixedText::MenuFileOpen, {Qt::CTRL | Qt::Key_O}, &frmMain::cmdOpen},
    {"mnuFile", "mnuFile_Save", FixedText::MenuFileSave, {Qt::CTRL | Qt::Key_S}, &frmMain::cmdSave},
    {"mnuFile",
     "mnuFile_SaveAs",
     FixedText::MenuFileSaveAs,
     {Qt::CTRL | Qt::SHIFT | Qt::Key_S},
     &frmMain::cmdSaveAs},
    {"mnuFile"},
    {"mnuFile", "mnuFile_ImportCsv", FixedText::MenuFileImportCsv, {}, &frmMain::cmdImportCsv},
    {"mnuFile", "mnuFile_ExportCsv", FixedText::MenuFileExportCsv, {}, &frmMain::cmdExportCsv},
    {"mnuFile"},
    {"mnuFile",
     "mnuFile_Print",
     FixedText::MenuFilePrint,
     {Qt::CTRL | Qt::Key_P},
     &frmMain::cmdPrint},
    {"mnuFile",
     "mnuFile_PrintPreview",
     FixedText::MenuFilePrintPreview,
     {},
     &frmMain::cmdPrintPreview},
    {"mnuFile", "mnuFile_ExportPdf", FixedText::MenuFileExportPdf, {}, &frmMain::cmdExportPdf},
    {"mnuFile"},
    {"mnuFile", "mnuFile_Backups", FixedText::MenuFileBackups, {}, &frmMain::showBackups},
    {"mnuFile", "mnuFile_Compare", FixedText::MenuFileCompare, {}, &frmMain::compareWith},
    {"mnuFile"},
    {"mnuFile", "mnuFile_Exit", FixedText::MenuFileExit, {}, &frmMain::cmdExit},

    {"mnuProgram", "mnuRead", FixedText::MenuRead, {Qt::CTRL | Qt::Key_R}, &frmMain::ReadFromRadio},
    {"mnuProgram",
     "mnuWrite",
     FixedText::MenuWrite,
     {Qt::CTRL | Qt::Key_W},
     &frmMain::WriteToRadio},
    {"mnuProgram",
     "mnuProgramSeveral",
     FixedText::MenuProgramSeveral,
     {},
     &frmMain::programSeveralRadios},

    {"mnuSet", "mnuPort", FixedText::MenuPort, {}, &frmMain::showPortDialog},
    {.menu = "mnuSet",
     .name = "mnuVerifyAfterWrite",
     .text = FixedText::MenuVerifyAfterWrite,
     .toggle = &frmMain::setVerifyAfterWrite,
     .flags = kCheckable},
    {.menu = "mnuSet",
     .name = "mnuShowChangesBeforeWrite",
     .text = FixedText::MenuShowChangesBeforeWrite,
     .toggle = &frmMain::setShowChangesBeforeWrite,
     .flags = kCheckable},
    {"mnuSet"},
    {"mnuSet", "mnuLanguage", FixedText::MenuLanguage, {}, &frmMain::showLanguage},
    {"mnuSet"},
    {"mnuSet", "mnuAdvanded", FixedText::MenuAdvanced, {}, &frmMain::showAdvanced},

    {"mnuHelp", "mnuHelp_About", FixedText::MenuHelpAbout, {}, &frmMain::showAbout},
};

} // namespace

QString datePanelText(const QDate& date, int languageIndex) {
    // The locale supplies the names of days and months, the string table the pattern. An index
    // other than 1 gets the English locale.
    const QLocale locale = languageIndex == 1 ? QLocale(QLocale::Chinese, QLocale::China)
                                              : QLocale(QLocale::English, QLocale::UnitedKingdom);
    return locale.toString(date, qs(text(FixedText::DatePanelFormat, languageIndex)));
}

frmMain::frmMain(AppState& state, Prompts& prompts, KeyValueStore& preferences,
                 RecoveryStore* recovery, QWidget* parent)
    : QMainWindow(parent), state_(state), prompts_(prompts), preferences_(preferences),
      recoveryStore_(recovery) {
    // Must exist before the window is built: the grid model's signals call schedule() on it, and
    // the first refreshes in Form_Load already change the model.
    recovery_ = new RecoveryKeeper(state_, recoveryStore_, this);
    buildWindow();
    Form_Load();
}

frmMain::~frmMain() {
    // The editor goes first, so that no commit runs while the controls die.
    delete editor_;
    editor_ = nullptr;
}

// ---- Building ---------------------------------------------------------------

void frmMain::buildWindow() {
    setObjectName(QStringLiteral("frmMain"));
    // Resizable and maximisable: the settings panel keeps its place, the
    // channel grid takes the rest.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(programIcon());
    setFont(programFont(kWindowPoints));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(palette);

    // The order of these steps matters. The channel frame looks up the Program menu in the table
    // made by buildMenus, and the function frame finishes the channel count list that
    // buildModelFrame creates.
    buildMenus();
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    buildToolbar(client);
    buildModelFrame(client);
    buildFunctionFrame(client);
    buildChannelFrame(client);
    buildStatusBar();
    client->installEventFilter(this); // the grid follows the window's size

    // Ctrl+Tab and Ctrl+Shift+Tab lead out of the grid to the panel (the
    // grid editor does that) and from the panel back to the grid.
    for (QWidget* panel : {static_cast<QWidget*>(Frame3), static_cast<QWidget*>(Frame4)}) {
        for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Tab),
                                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)}) {
            // The context limits the keys to the panel and its children, so the same keys pressed
            // in the grid are left to the grid editor. Both directions lead to the grid, as there
            // are just two places to switch between.
            auto* shortcut =
                new QShortcut(keys, panel, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
            connect(shortcut, &QShortcut::activated, this,
                    [this] { ChannelGrid->setFocus(Qt::TabFocusReason); });
        }
    }

    clock_ = new QTimer(this);
    // Single shot, because Time_Timer starts it anew with the time left to the next second; a
    // repeating timer would drift away from the clock. The precise type is needed since a coarse
    // timer may be off by some five percent, about 50 ms in a second.
    clock_->setSingleShot(true);
    clock_->setTimerType(Qt::PreciseTimer);
    connect(clock_, &QTimer::timeout, this, [this] { Time_Timer(); });
}

void frmMain::buildMenus() {
    // From here on action() can be used; it dereferences this table without a check.
    actions_ = std::make_unique<ActionTable<frmMain>>(*this, kMenus, kActions);
    actions_->build(*this);
    for (QMenu* menu : actions_->menus())
        menuBar()->addMenu(menu);
    syncSafetyMenus();
}

QAction* frmMain::action(std::string_view name) const {
    if (QAction* a = actions_->action(name))
        return a;
    // The window's own entries win over those of the Edit and View menus. edit_ is null until the
    // channel frame is built, and an unknown name gives nullptr.
    return edit_ ? edit_->action(name) : nullptr;
}

void frmMain::cmdExit() {
    // Takes over the text of an open cell editor before the window starts to close.
    TransferFocus();
    close();
}

void frmMain::buildToolbar(QWidget* parent) {
    // An ordinary child of the client area and not a docked toolbar, so no layout places it and
    // its geometry is set by hand below.
    tlbActions = new QToolBar(parent);
    tlbActions->setObjectName(QStringLiteral("tlbActions"));
    tlbActions->setMovable(false);
    tlbActions->setFloatable(false);
    tlbActions->setIconSize(QSize(16, 16));
    tlbActions->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        const QString key = QLatin1String(kButtons[i].key);
        QIcon icon = toolbarIcon(key);
        // A key without a picture of its own falls back to the style's standard one, so the
        // icon-only button is not left blank.
        if (icon.isNull())
            icon = style()->standardIcon(kButtons[i].fallback);
        // No text yet: ApplyLanguage sets the tool tips, and applyAccessibleTexts the names for
        // screen readers.
        QAction* button = tlbActions->addAction(icon, QString());
        button->setObjectName(QStringLiteral("tlb") + key);
        button->setData(key);
        // The key is captured by value, since the local variable is gone when the button is
        // pressed.
        connect(button, &QAction::triggered, this, [this, key] { tlbActions_ButtonClick(key); });
        toolbarButtons_[i] = button;
        // Files | transfer | help.
        if (key == QLatin1String("Print") || key == QLatin1String("Write"))
            tlbActions->addSeparator();
    }
    // A style whose buttons need more room than kToolbarHeight gets the height it asks for, so
    // that they are not cut off.
    const int height = std::max(twips(kToolbarHeight), tlbActions->sizeHint().height());
    tlbActions->setGeometry(0, 0, twips(kToolbarWidth), height);
}

void frmMain::buildModelFrame(QWidget* parent) {
    // Read before the frame gets its larger font, and then given to each control, which would
    // otherwise inherit the frame's font.
    const QFont windowFont = font();
    Frame3 = new QGroupBox(parent);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Frame3->setFont(programFont(kFramePoints));
    Frame3->setGeometry(twipsRect(120, 600, 3255, 1575));

    CobFreq = new QComboBox(Frame3);
    CobFreq->setObjectName(QStringLiteral("CobFreq"));
    CobFreq->setFont(windowFont);
    // Measured after the font is set, because the size hint depends on it. The labels take the
    // same height, so that their vertically centred text lines up with the lists.
    const int comboHeight = CobFreq->sizeHint().height();
    CobFreq->setGeometry(twips(1560), twips(360), twips(1575), comboHeight);
    limitPopup(*CobFreq);
    // activated is emitted when the user picks an entry, not when code calls setCurrentIndex.
    // showPanel can therefore set the lists from the state without running the click handlers
    // again.
    connect(CobFreq, &QComboBox::activated, this, [this](int p) { CobFreq_Click(p); });

    Label2 = new QLabel(Frame3);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(windowFont);
    Label2->setGeometry(twips(360), twips(360), twips(1140), comboHeight);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A mnemonic in the label moves the focus to its buddy, the list beside it.
    Label2->setBuddy(CobFreq);

    // Only the place is set here. The object name, font, buddy and click handler of this list come
    // from the loop over all lists in buildFunctionFrame.
    Combo1[3] = new QComboBox(Frame3);
    Combo1[3]->setGeometry(twips(1560), twips(840), twips(1575), comboHeight);
    Label1[3] = new QLabel(Frame3);
    Label1[3]->setGeometry(twips(480), twips(840), twips(1020), comboHeight);
    Label1[3]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void frmMain::buildFunctionFrame(QWidget* parent) {
    const QFont windowFont = font();
    Frame4 = new QGroupBox(parent);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    Frame4->setFont(programFont(kFramePoints));
    Frame4->setGeometry(twipsRect(120, 2340, 3255, 5175));

    for (const SettingRow& row : kSettingRows) {
        const auto i = static_cast<std::size_t>(row.index);
        Combo1[i] = new QComboBox(Frame4);
        const int comboHeight = Combo1[i]->sizeHint().height();
        Combo1[i]->setGeometry(twips(1920), twips(row.top), twips(1215), comboHeight);
        Label1[i] = new QLabel(Frame4);
        Label1[i]->setGeometry(twips(120), twips(row.top), twips(1695), comboHeight);
        Label1[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Covers all of Combo1, including index 3 from the other frame, so each slot must be filled by
    // now. A new list needs a row in kSettingRows or a place of its own before this loop.
    for (std::size_t i = 0; i < Combo1.size(); ++i) {
        Combo1[i]->setObjectName(QStringLiteral("Combo1_%1").arg(i));
        Combo1[i]->setFont(windowFont);
        limitPopup(*Combo1[i]);
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        Label1[i]->setFont(windowFont);
        Label1[i]->setBuddy(Combo1[i]);
        const int index = static_cast<int>(i);
        connect(Combo1[i], &QComboBox::activated, this,
                [this, index](int p) { Combo1_Click(index, p); });
    }

    for (const CheckPlace& place : kCheckPlaces) {
        const auto i = static_cast<std::size_t>(place.index);
        Check1[i] = new QCheckBox(Frame4);
        Check1[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
        Check1[i]->setFont(windowFont);
        Check1[i]->setGeometry(
            twipsRect(place.left, place.top, checkWidth(place.left), kCheckHeight));
        const int index = place.index;
        // clicked and not toggled: setChecked in showPanel emits toggled but not clicked, so
        // showing the state does not record an edit.
        connect(Check1[i], &QCheckBox::clicked, this,
                [this, index](bool ticked) { Check1_Click(index, ticked); });
    }
}

void frmMain::buildChannelFrame(QWidget* parent) {
    Frame1 = new QGroupBox(parent);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(3600, 600, kFrame1WidthNarrow, kFrame1Height));

    ChannelGrid = new QTableView(Frame1);
    ChannelGrid->setObjectName(QStringLiteral("ChannelGrid"));
    ChannelGrid->setGeometry(twipsRect(15, 105, kGridWidthNarrow, kGridHeight));
    ChannelGrid->setHorizontalHeader(new ChannelGridHeader(ChannelGrid));
    // The model reads the shared state directly. Its rows leave out the state's header row, so a
    // grid with rows() of 31 has 30 rows in the model.
    model_ = new ChannelGridModel(state_, this);
    model_->setBaseFont(font());
    // Every cell commit and every refresh of the grid may change the document.
    connect(model_, &QAbstractItemModel::dataChanged, this, [this] { recovery_->schedule(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { recovery_->schedule(); });
    ChannelGrid->setModel(model_);
    // The view never opens an editor of its own; editing is done by the three controls created
    // below, which ChannelGridEditor drives.
    ChannelGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ChannelGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ChannelGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    ChannelGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ChannelGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ChannelGrid->setWordWrap(false);
    ChannelGrid->setCornerButtonEnabled(false);

    QHeaderView* header = ChannelGrid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    // The style's default minimum could be larger than a narrow column and would then override the
    // widths from the table. The row header gets the same treatment for its height.
    header->setMinimumSectionSize(1);
    header->setTextElideMode(Qt::ElideNone);
    header->setFixedHeight(twips(kHeaderRowHeight));
    for (int c = 0; c < kGridCols; ++c) {
        // A width of 0 in the table marks a column that starts hidden. Form_Load afterwards
        // applies the remembered choice of showing all columns.
        const int width = kGridColumnWidths[static_cast<std::size_t>(c)];
        if (width == 0)
            ChannelGrid->setColumnHidden(c, true);
        else
            ChannelGrid->setColumnWidth(c, twips(width));
    }
    QHeaderView* rows = ChannelGrid->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(twips(kChannelRowHeight));

    // The in-place editors sit in the frame, over the grid.
    TxtChannel = new QLineEdit(Frame1);
    TxtChannel->setObjectName(QStringLiteral("TxtChannel"));
    CboChannel[0] = new QComboBox(Frame1);
    CboChannel[0]->setObjectName(QStringLiteral("CboChannel_0"));
    CboChannel[1] = new QComboBox(Frame1);
    CboChannel[1]->setObjectName(QStringLiteral("CboChannel_1"));
    // Takes references to the grid, the model and the three controls, so they have to be created
    // first.
    editor_ = new ChannelGridEditor(state_, *ChannelGrid, *model_, *TxtChannel, *CboChannel[0],
                                    *CboChannel[1], this);
    connect(editor_, &ChannelGridEditor::memoryMapRequested, this,
            [this] { showMemoryMapCommand(); });
    // The editor reports what went wrong by signal, and the window shows the message through its
    // prompts.
    connect(editor_, &ChannelGridEditor::frequencyOutOfRange, this,
            [this] { showOutOfRangeWarning(); });
    connect(editor_, &ChannelGridEditor::offsetNeedsRxFrequency, this,
            [this] { showOffsetNeedsRxWarning(); });
    // Comes after the editor, which it takes by reference. Until this line action() finds only the
    // window's own entries.
    edit_ = new EditCommands(*this, *ChannelGrid, *model_, *editor_, preferences_);
    edit_->addMenus(*menuBar(), actions_->action("mnuProgram"));
}

void frmMain::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("MSBar"));
    bar->setSizeGripEnabled(true); // the window can be resized
    bar->setFixedHeight(twips(kStatusHeight));
    for (std::size_t i = 0; i < kPanels.size(); ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("MSBar_") + QLatin1String(kPanels[i].key));
        panel->setFixedWidth(twips(kPanels[i].width));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        bar->addWidget(panel);
        // Kept by position for the methods that write the panels later.
        MSBarPanels[i] = panel;
    }
}

// ---- Start and end ----------------------------------------------------------

void frmMain::Form_Load() {
    // Preferences, tone list, grid shape, "Untitled", the channel count and
    // the new-image values.
    startupState(state_, readAppSettings(preferences_));
    // applicationDirPath has no slash at the end except for a root folder such as "/". Adding one
    // only where it is missing gives AppFolder a single form to rely on.
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    state_.AppFolder = folder.toStdString();

    // The tone list and the model come from the state that startupState has just filled, so
    // neither can move above it.
    editor_->fillToneList();
    model_->refresh();
    editor_->setCurrentCell(1, col::kRxFreq);
    // Set before RefreshChannelOP, which puts the current cell back to EditRow and EditColumn. Row
    // 0 is the header, so 1 is the first channel.
    state_.EditRow = 1;
    state_.EditColumn = col::kRxFreq;
    RefreshChannelOP();
    // Follows RefreshChannelOP, so the texts and data are written into a grid that already has its
    // shape.
    RefreshAll();
    edit_->setShowAllColumns(readShowAllColumns(preferences_));
    documentChanged();
    // Once the window is up, so the question sits over it.
    QTimer::singleShot(0, this, [this] { offerRecovery(); });
    // Typing starts in the grid, not in the band selector that comes first
    // in the tab order (a digit there would pick a band).
    ChannelGrid->setFocus(Qt::OtherFocusReason);

    // The size the window had when it was last closed, never below what
    // the panel and the grid need.
    const WindowSize remembered = readWindowSize(preferences_);
    // A width or height of zero or less means no usable size is remembered, and the window keeps
    // the one the width rule gave it.
    if (remembered.width > 0 && remembered.height > 0)
        resize(QSize(remembered.width, remembered.height).expandedTo(minimumSizeHint()));
    // Comes after the resize, so that leaving the maximised state can return to the remembered
    // size.
    if (remembered.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    // Centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The available area leaves out task bars and docks. The move has to follow the resize
        // because it uses the window's width and height.
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    // Fills the date and time panels at once and starts the clock, which from then on keeps itself
    // going.
    Time_Timer();
}

void frmMain::offerRecovery() {
    // The store may be null, which is also how a window runs without recovery. A slot has to be
    // acquired before its left-over document is looked at.
    if (!recoveryStore_ || !recoveryStore_->acquire())
        return; // every slot in use, or no state folder: this run keeps none
    const std::optional<RecoveredDocument> left = recoveryStore_->leftOver();
    if (!left) {
        recoveryStore_->discard(); // a damaged file gives nothing back
        return;
    }
    PromptMessage question;
    question.text = qs(text(FixedText::RecoveryQuestion, state_.LanguageIndex));
    question.title = qs(text(FixedText::ModelName, state_.LanguageIndex));
    question.icon = PromptIcon::Question;
    question.buttons = PromptButtons::YesNo;
    question.defaultButton = PromptAnswer::Yes;
    // An answer other than Yes discards the copy for good, so the question is not asked again for
    // the same document at the next start.
    if (prompts_.ask(this, question) != PromptAnswer::Yes) {
        recoveryStore_->discard();
        return;
    }
    // The document as it was, still differing from its snapshot, under its
    // own name (so Save goes where it went before).
    state_.Image = left->image;
    state_.SavedImage = left->snapshot;
    // A document that was never saved has an empty name in the store and gets the placeholder name
    // again.
    state_.CurrentFileName = left->fileName.empty() ? std::string(kUntitled) : left->fileName;
    RefreshFromImage(state_);
    startHistory(state_); // the recovered document is where undo starts
    showState();
    documentChanged();
}

void frmMain::closeEvent(QCloseEvent* event) {
    // Once the window has unloaded, a further close event is accepted without asking a second
    // time.
    if (!unloaded_) {
        // The open editor's text must reach the document first, or ConfirmClose would judge
        // whether there is something to save without the last edit. Closing by the title bar does
        // not pass through cmdExit, so it is done here as well.
        TransferFocus();
        FileCommandHost host = fileHost();
        if (!ConfirmClose(host)) {
            event->ignore(); // Cancel, or a save that did not happen
            return;
        }
    }
    Form_Unload();
    event->accept();
}

void frmMain::Form_Unload() {
    // Runs its steps once, however often it is called; closeEvent calls it without looking at the
    // flag for this.
    if (unloaded_)
        return;
    unloaded_ = true;
    clock_->stop();
    writeAppSettings(preferences_, settingsFromState(state_));
    // While the window is maximised or minimised, size() is not the size it returns to. The normal
    // geometry is stored instead, with the maximised state beside it, so both can be restored.
    const QSize normal = isMaximized() || isMinimized() ? normalGeometry().size() : size();
    writeWindowSize(preferences_, {normal.width(), normal.height(), isMaximized()});
    // A clean exit: nothing is left to recover.
    recovery_->finish();
}

void frmMain::updateRecovery() {
    recovery_->update();
}

void frmMain::Time_Timer() {
    // Read once, so that the time and the date panel show the same instant, also around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    MSBarPanels[3]->setText(now.time().toString(QStringLiteral("hh:mm:ss")));
    MSBarPanels[2]->setText(datePanelText(now.date(), state_.LanguageIndex));
    // Next tick just after the next whole second.
    const int toNextSecond = 1000 - QTime::currentTime().msec();
    // At 250 ms into a second this waits 750 + 1 = 751 ms. The extra millisecond makes sure the
    // tick falls after the change of second, as a slightly early one would show the old time
    // again.
    clock_->start(toNextSecond + 1);
}

// ---- Showing the state ------------------------------------------------------

void frmMain::applyWidthRule() {
    const bool wide = state_.Channels.rows() > kManyRows;
    // The smallest client area: the panel and a grid of the rule's width
    // (wider once the grid needs its scroll bar), plus the menu and status
    // bars, whatever height the menu bar takes in the current language. A
    // window at its smallest follows the rule; one made larger keeps its size.
    QWidget& client = *centralWidget();
    // Has to be read before the new minimum is set, because the old one tells whether the window
    // stood at its smallest. On the first call no minimum is set yet; the empty size then counts
    // as smallest.
    const QSize before = client.minimumSize();
    const bool atSmallest =
        !isMaximized() && !isFullScreen() && (before.isEmpty() || client.width() <= before.width());
    client.setMinimumSize(twips(wide ? kWindowWidthWide : kWindowWidthNarrow),
                          twips(kClientHeight));
    // Makes the main window's layout take in the new minimum now. Otherwise the sizes used by the
    // resize below would still be those from before the change.
    layout()->invalidate();
    layout()->activate();
    // The difference can be negative, so the window also shrinks again: going from wide to narrow
    // gives 13100 - 13300 = -200 twips. A window the user made larger takes the other branch and
    // grows only if it is below the new minimum.
    if (atSmallest)
        resize(width() + client.minimumWidth() - client.width(), height());
    else if (!isMaximized() && !isFullScreen())
        resize(size().expandedTo(minimumSizeHint()));
    // Called directly because the frame and grid widths change with the rule even when the client
    // area keeps its size and sends no resize event.
    layoutChannelFrame();
}

void frmMain::layoutChannelFrame() {
    const bool wide = state_.Channels.rows() > kManyRows;
    const QWidget& client = *centralWidget();
    // What the client area has beyond its smallest size goes to the grid.
    const int extraWidth = std::max(0, client.width() - client.minimumWidth());
    const int extraHeight = std::max(0, client.height() - client.minimumHeight());
    Frame1->resize(twips(wide ? kFrame1WidthWide : kFrame1WidthNarrow) + extraWidth,
                   twips(kFrame1Height) + extraHeight);
    ChannelGrid->resize(twips(wide ? kGridWidthWide : kGridWidthNarrow) + extraWidth,
                        twips(kGridHeight) + extraHeight);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    // Frame1 is checked because the method can also be called while the window is still being
    // built. The event is only watched, not consumed: the base class gets it in any case.
    if (event->type() == QEvent::Resize && watched == centralWidget() && Frame1)
        layoutChannelFrame();
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::showOffsetNeedsRxWarning() {
    PromptMessage message;
    message.text = qs(text(FixedText::OffsetNeedsRx, state_.LanguageIndex));
    message.title = qs(resString(str::kCaution, state_.LanguageIndex));
    message.icon = PromptIcon::Warning;
    message.buttons = PromptButtons::Ok;
    message.defaultButton = PromptAnswer::Ok;
    prompts_.ask(this, message);
}

void frmMain::showGrid() {
    // Has to be compared before refresh() brings the model up to date. The state counts the header
    // row and the model does not, hence the 1.
    const bool reshaped = model_->rowCount() != state_.Channels.rows() - 1;
    model_->refresh();
    if (reshaped) {
        // Resizing makes no sense for a minimised window, so the width rule is left out then.
        if (!isMinimized())
            applyWidthRule();
        // A change in the number of rows can lose the current cell, so it is put back from the
        // state.
        editor_->setCurrentCell(state_.EditRow, state_.EditColumn);
    }
    // The grid should always have a current cell; without a valid one it falls back to the receive
    // frequency of the first channel.
    if (!ChannelGrid->currentIndex().isValid())
        editor_->setCurrentCell(1, col::kRxFreq);
}

void frmMain::showPanel() {
    const SettingsPanel& panel = state_.Panel;
    CobFreq->setCurrentIndex(panel.CobFreq);

    // The working-channel list follows the channel count.
    QComboBox& working = *Combo1[4];
    // The count is compared first, which keeps the text loop within both lists; the loop stops at
    // the first difference. The list is rebuilt only when something differs, since clear() drops
    // its selection.
    bool same = working.count() == static_cast<int>(panel.WorkingChannels.size());
    for (int p = 0; same && p < working.count(); ++p)
        same = working.itemText(p) == qs(panel.WorkingChannels[static_cast<std::size_t>(p)]);
    if (!same) {
        working.clear();
        for (const std::string& entry : panel.WorkingChannels)
            working.addItem(qs(entry));
    }
    // Comes after the working-channel list is rebuilt, so that its position is chosen among the
    // new entries.
    for (std::size_t i = 0; i < Combo1.size(); ++i)
        Combo1[i]->setCurrentIndex(panel.Combo1[i]);
    for (const CheckPlace& place : kCheckPlaces) {
        const auto i = static_cast<std::size_t>(place.index);
        Check1[i]->setChecked(panel.Check1[i]);
    }
}

void frmMain::showState() {
    showGrid();
    showPanel();
    if (!state_.Caption.empty())
        setWindowTitle(titleText());
    // The text is taken as the state holds it; building it anew is the work of RefreshCaption.
    MSBarPanels[0]->setText(qs(state_.StatusFreqText));
    // Changes in the panel do not pass through the grid model, whose signals schedule a recovery
    // copy on their own.
    recovery_->schedule();
}

// ---- Shared operations ------------------------------------------------------

void frmMain::RefreshAll() {
    // Goes first because it fills the lists. RefreshData later selects entries by position, and a
    // position in an empty list would select nothing.
    ApplyLanguage();
    RefreshGridHeader();
    RefreshChData();
    RefreshData();
    RefreshCaption();
    RefreshPortPanel();
}

void frmMain::ApplyLanguage() {
    const int lang = state_.LanguageIndex;
    auto fixed = [lang](FixedText t) { return qs(text(t, lang)); };
    // Qt's own texts (message-box buttons, file dialogs, the text boxes'
    // menus) follow the program's language.
    useQtTranslations(lang);

    // Needs only the language, so the menu entries keep their objects, shortcuts and handlers and
    // change just their texts.
    actions_->retranslate(lang);
    for (std::size_t i = 0; i < kButtons.size(); ++i)
        toolbarButtons_[i]->setToolTip(fixed(kButtons[i].tip)); // "Print" reads the same in both

    const QString colon = fixed(FixedText::FullWidthColon);
    Frame3->setTitle(fixed(FixedText::FrameModelInfo));
    Label2->setText(qs(resString(str::kFrequency, lang)) + colon);
    state_.PrevBandChoice = state_.BandChoice;
    writeEntries(*CobFreq, CobFreqEntries(lang));

    Frame4->setTitle(fixed(FixedText::FrameFunctionSetup));
    for (std::size_t i = 0; i < Label1.size(); ++i)
        Label1[i]->setText(qs(Combo1Label(static_cast<int>(i), lang)));
    // Appended after the loop above has written the label afresh, so repeated changes of language
    // do not pile up colons.
    Label1[3]->setText(Label1[3]->text() + colon);
    for (const CheckPlace& place : kCheckPlaces)
        Check1[static_cast<std::size_t>(place.index)]->setText(qs(Check1Label(place.index, lang)));

    // Combo1(4), the working channel, follows the channel count instead.
    for (int i : {0, 1, 2, 3, 5, 6})
        writeEntries(*Combo1[static_cast<std::size_t>(i)], Combo1Entries(i, lang));

    // Written here as well as by the clock, so the date does not stay in the old language until
    // the next tick.
    MSBarPanels[2]->setText(datePanelText(QDate::currentDate(), lang));
    // Has to follow the labels and check box texts, because the accessible names are derived from
    // them.
    applyAccessibleTexts();
    edit_->applyLanguage();
}

void frmMain::applyAccessibleTexts() {
    const int lang = state_.LanguageIndex;
    auto fixed = [lang](FixedText t) { return qs(text(t, lang)); };

    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        QWidget* button = tlbActions->widgetForAction(toolbarButtons_[i]);
        // The toolbar gives no widget for an action it does not show as a button, and such an
        // action is passed over.
        if (!button)
            continue;
        button->setAccessibleName(fixed(kButtons[i].accessibleName));
        button->setAccessibleDescription(fixed(kButtons[i].accessibleInfo));
    }

    ChannelGrid->setAccessibleName(fixed(FixedText::AccGrid));
    ChannelGrid->setAccessibleDescription(fixed(FixedText::AccGridInfo));
    TxtChannel->setAccessibleName(fixed(FixedText::AccFrequencyEditor));
    CboChannel[0]->setAccessibleName(fixed(FixedText::AccToneEditor));
    CboChannel[1]->setAccessibleName(fixed(FixedText::AccOptionEditor));

    // The panel's lists are named by the labels beside them.
    CobFreq->setAccessibleName(accessibleLabel(Label2->text()));
    CobFreq->setAccessibleDescription(fixed(FixedText::AccBandInfo));
    for (std::size_t i = 0; i < Combo1.size(); ++i) {
        // Taken from the label so that the spoken name and the visible one cannot differ;
        // accessibleLabel removes the colon and the mnemonic sign.
        Combo1[i]->setAccessibleName(accessibleLabel(Label1[i]->text()));
        Combo1[i]->setAccessibleDescription(fixed(kComboInfo[i]));
    }
    for (const CheckInfo& check : kCheckInfo) {
        QCheckBox& box = *Check1[static_cast<std::size_t>(check.index)];
        box.setAccessibleName(accessibleLabel(box.text()));
        box.setAccessibleDescription(fixed(check.info));
    }
}

void frmMain::RefreshGridHeader() {
    // The header texts are stored in row 0 of the channel table itself, so they must be rewritten
    // when the language changes.
    for (int c = 0; c < kGridCols; ++c)
        state_.Channels.setCell(0, c, gridHeaderText(c, state_.LanguageIndex));
    model_->refresh();
    // Keeps the row but moves the current cell to the number column.
    editor_->setCurrentCell(editor_->currentRow(), col::kNumber);
}

void frmMain::RefreshChannelOP() {
    if (!isMinimized())
        applyWidthRule();
    // The rv47:: prefix is required: inside the class the plain name means this method, which
    // takes no argument. The other methods that share a name with a core function do the same.
    rv47::RefreshChannelOP(state_);
    model_->refresh();
    // Restores the current cell from the state, since the model has just been refreshed.
    editor_->setCurrentCell(state_.EditRow, state_.EditColumn);
}

void frmMain::RefreshChData() {
    rv47::RefreshChData(state_);
    showGrid();
}

void frmMain::RefreshData() {
    editor_->commitOpenEditors(); // a new channel count encodes the grid first
    rv47::RefreshData(state_);
    showGrid(); // a channel count that differs from the grid's reshapes it
    showPanel();
}

void frmMain::RefreshCaption() {
    BuildCaption(state_);
    setWindowTitle(titleText());
    MSBarPanels[0]->setText(qs(state_.StatusFreqText));
}

void frmMain::RefreshPortPanel() {
    MSBarPanels[1]->setText(qs(text(FixedText::StatusPortPrefix, state_.LanguageIndex)) +
                            QString::number(state_.PortNumber));
}

void frmMain::TransferFocus() {
    editor_->TransferFocus();
}

void frmMain::TxtChannel_Validate() {
    editor_->TxtChannel_Validate();
}

void frmMain::CommitEdits() {
    // Text still in an open editor has to reach the state before the core commits the state's
    // edits.
    editor_->commitOpenEditors();
    rv47::CommitEdits(state_);
    amendHistory(state_); // the working-channel repair belongs to the last step
    showState();
    documentChanged();
}

void frmMain::setChannelRx(int row, const std::string& text) {
    // Goes through the editor's function for typed text, so a frequency set by code is handled
    // like one entered in the grid.
    editor_->storeTypedFrequency(row, col::kRxFreq, text);
}

void frmMain::setChannelTx(int row, const std::string& text) {
    editor_->storeTypedFrequency(row, col::kTxFreq, text);
}

// ---- Panel handlers -----------------------------------------------------------

void frmMain::CobFreq_Click(int position) {
    // The core reads the chosen band from the panel state, not from the control, so the position
    // is stored before it is called.
    state_.Panel.CobFreq = position;
    switch (rv47::CobFreq_Click(state_)) {
    case BandStep::NeedsConfirmation:
        // Called for both answers, as a declined question also has to be brought to an end in the
        // state.
        finishBandChange(state_, askBandChange());
        break;
    case BandStep::NeedsCustomRange:
        showCustomRange();
        break;
    case BandStep::Done:
        break;
    }
    // CobFreq already displays the entry the user picked. Showing the state again sets it to the
    // band that is now in force, whatever came of the question or the custom range.
    showState();
    recordImageChange({StepKind::Band}); // nothing when the question was declined
}

void frmMain::Combo1_Click(int index, int position) {
    // As with the band, the position goes into the state first; the core function is given only
    // the number of the list.
    state_.Panel.Combo1[static_cast<std::size_t>(index)] = position;
    if (index == 3)
        editor_->commitOpenEditors(); // a new channel count encodes the grid first
    rv47::Combo1_Click(state_, index);
    // Needed for more than the list that was clicked: a new channel count also changes the grid's
    // rows and the entries of the working-channel list.
    showState();
    // Index 3 gets a step kind of its own; the other lists share one and are told apart by the
    // index.
    recordEdit({index == 3 ? StepKind::ChannelCount : StepKind::Setting, 0, 0, index});
}

void frmMain::Check1_Click(int index, bool ticked) {
    state_.Panel.Check1[static_cast<std::size_t>(index)] = ticked;
    // The last value marks a check box. Without it, box 0 and list 0 would give the same label, as
    // both use the Setting kind and the index.
    recordEdit({StepKind::Setting, 0, 0, index, true});
    // showState is not called here, since the box already shows its new state, so the recovery
    // copy has to be scheduled separately.
    recovery_->schedule();
}

void frmMain::showOutOfRangeWarning() {
    PromptMessage message;
    message.text = qs(resString(str::kFreqOutOfRange, state_.LanguageIndex));
    message.title = qs(resString(str::kCaution, state_.LanguageIndex));
    message.icon = PromptIcon::Warning;
    message.buttons = PromptButtons::Ok;
    message.defaultButton = PromptAnswer::Ok;
    prompts_.ask(this, message);
}

bool frmMain::askBandChange() {
    PromptMessage message;
    message.text = qs(text(FixedText::BandChangeQuestion, state_.LanguageIndex));
    message.icon = PromptIcon::Information;
    message.buttons = PromptButtons::OkCancel;
    // Cancel is the default, so that pressing Enter by habit does not change the band.
    message.defaultButton = PromptAnswer::Cancel;
    // An answer other than OK counts as a refusal.
    return prompts_.ask(this, message) == PromptAnswer::Ok;
}

} // namespace rv47
