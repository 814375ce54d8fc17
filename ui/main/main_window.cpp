/*
 * Builds the main window from fixed twip positions and keeps its controls and state_ in step. The
 * constructor creates the recovery keeper and the widgets, then startUp fills state_ from the
 * preferences and shows it; offerRecovery follows once the event loop runs. A choice in one of the
 * panel's lists is written to state_.panel, handed to the rv47 function of the same name, shown
 * again through showState and recorded as a history step. Cell edits go through editor_, so
 * closing, loading settings and changing the channel count commit open editors first. closeEvent
 * asks about unsaved work, and shutDown stores the settings once.
 */
#include "ui/main/main_window.h"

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
#include "ui/main/about_dialog.h"
#include "ui/main/channel_grid_editor.h"
#include "ui/main/channel_grid_model.h"
#include "ui/main/combo_popup.h"
#include "ui/main/edit_commands.h"
#include "ui/main/fonts.h"
#include "ui/main/language_dialog.h"
#include "ui/main/recovery_keeper.h"
#include "ui/prompts.h"
#include "ui/qt_text.h"
#include "ui/qt_translations.h"
#include "ui/service/band_limits_dialog.h"
#include "ui/service/memory_map_window.h"
#include "ui/service/tuning_window.h"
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
constexpr int kToolbarHeight = 330;
constexpr int kClientHeight = 7620; // below the menu bar, above the status bar
constexpr int kStatusHeight = 495;

// Window, channelFrame and channelGrid widths: wider once the grid needs its scroll bar.
constexpr int kManyRows = 23;
// The right margin beside the channel frame comes from these: the frame starts at 3600, so 13100 -
// 3600 - 9275 leaves 225 twips in the narrow form and 13300 - 3600 - 9535 leaves 165 in the wide
// one. The grid starts 15 twips inside the frame and must end before the frame does.
constexpr int kWindowWidthNarrow = 13100;
constexpr int kWindowWidthWide = 13300;
constexpr int kChannelFrameWidthNarrow = 9275;
constexpr int kChannelFrameWidthWide = 9535;
constexpr int kGridWidthNarrow = 9250;
constexpr int kGridWidthWide = 9460;
constexpr int kChannelFrameHeight = 6915;
constexpr int kGridHeight = 6855;

// The grid's 6855 twips hold the header and 22 channels: 500 + 22 * 285 = 6770. A 23rd channel
// needs 7055 and brings the scroll bar. With the header counted as a row that is 24 rows, the
// first number above kManyRows, so the row heights, kGridHeight and kManyRows have to change
// together.
constexpr int kHeaderRowHeight = 500;
constexpr int kChannelRowHeight = 285;

// Function Setup: combo index and its top, top to bottom.
struct SettingRow {
    int index;
    int top;
};
// Index 3, the channel count, is absent because buildModelFrame puts it in the band frame.
// Together the two places must create every entry of comboBoxes and comboLabels, since later loops
// use them all without a null test.
constexpr std::array<SettingRow, 6> kSettingRows = {
    {{0, 360}, {1, 801}, {2, 1242}, {4, 1683}, {5, 2124}, {6, 2565}}};

struct CheckPlace {
    int index;
    int left;
    int top;
};
// There is no box with index 1. Loops over the check boxes therefore go through this table or
// kCheckInfo and not over the whole checkBoxes array; an index listed in kCheckInfo must be listed
// here too.
constexpr std::array<CheckPlace, 3> kCheckPlaces = {
    {{0, 480, 3120}, {2, 1920, 3120}, {3, 480, 3600}}};
constexpr int kCheckHeight = 300;
// Each box reaches to the next control or to the frame's edge.
constexpr int checkWidth(int left) {
    // 1920 is the left edge of the second column and 3255 the width of the function frame; 60
    // twips stay free. A box at 480 gets 1920 - 60 - 480 = 1380, one at 1920 gets 3255 - 60 - 1920
    // = 1275.
    return left < 1920 ? 1920 - 60 - left : 3255 - 60 - left;
}

constexpr double kWindowPoints = 9.0;
constexpr double kFramePoints = 10.5;

// Status bar panels: key and width.
struct PanelInfo {
    const char* key;
    int width;
};
// The order is fixed by the code that fills statusPanels by number: 0 the band text, 1 the port, 2
// the date, 3 the time. The keys serve only as part of the object names.
constexpr std::array<PanelInfo, 4> kPanels = {
    {{"Freq", 1790}, {"Com", 1440}, {"Data", 1440}, {"Time", 1440}}};

// Toolbar buttons in order, with their tool tips, what a screen reader says
// of them and a stand-in picture.
struct ButtonInfo {
    const char* key;
    FixedText tip;
    FixedText accessibleName;
    FixedText accessibleInfo;
    QStyle::StandardPixmap fallback;
};
// The position here is also the position in toolbarButtons_, which retranslate and
// applyAccessibleTexts rely on. The key does several jobs: it picks the icon, completes the object
// name, is the action's data and is what onToolbarButton receives. buildToolbar also compares it
// to place the separators, so a renamed key has to be followed in all of these.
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
constexpr std::array<CheckInfo, 3> kCheckInfo = {{{0, FixedText::AccBeepInfo},
                                                  {2, FixedText::AccScramblerInfo},
                                                  {3, FixedText::AccCompanderInfo}}};

// A label's text as a control's name: no mnemonic, no trailing colon.
QString accessibleLabel(QString label) {
    // Needed because a label's text is written for the eye: "&Squelch:" becomes "Squelch". 0xFF1A
    // is the full-width colon used in Chinese text. The loop takes off several colons in a row,
    // should a label that has one be given another.
    label.remove(QLatin1Char('&'));
    while (label.endsWith(QChar(0xFF1A)) || label.endsWith(QLatin1Char(':')))
        label.chop(1);
    return label.trimmed();
}

// Entries by position: an existing entry's text is replaced, a missing one
// appended; the selection stays.
void writeEntries(QComboBox& combo, const std::vector<std::string>& entries) {
    // Changing texts in place keeps the current index, which clear() would lose. Surplus entries
    // are not removed, so a list is expected to have the same length in each language. The first
    // item added to an empty combo becomes its selection.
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

using Row = ActionRow<MainWindow>;
// An entry's name is its key for action(), so a renamed row needs its lookups changed as well. A
// plain command names a method without arguments; the checkable rows fill toggle instead, whose
// method takes the new on or off state.
const Row kActions[] = {
    {"mnuFile",
     "mnuFile_New",
     FixedText::MenuFileNew,
     {Qt::CTRL | Qt::Key_N},
     &MainWindow::newFile},
    {"mnuFile",
     "mnuFile_Open",
     FixedText::MenuFileOpen,
     {Qt::CTRL | Qt::Key_O},
     &MainWindow::openFile},
    {"mnuFile",
     "mnuFile_Save",
     FixedText::MenuFileSave,
     {Qt::CTRL | Qt::Key_S},
     &MainWindow::saveFile},
    {"mnuFile",
     "mnuFile_SaveAs",
     FixedText::MenuFileSaveAs,
     {Qt::CTRL | Qt::SHIFT | Qt::Key_S},
     &MainWindow::saveFileAs},
    {"mnuFile"},
    {"mnuFile", "mnuFile_ImportCsv", FixedText::MenuFileImportCsv, {}, &MainWindow::importCsv},
    {"mnuFile", "mnuFile_ExportCsv", FixedText::MenuFileExportCsv, {}, &MainWindow::exportCsv},
    {"mnuFile"},
    {"mnuFile",
     "mnuFile_Print",
     FixedText::MenuFilePrint,
     {Qt::CTRL | Qt::Key_P},
     &MainWindow::printChannelList},
    {"mnuFile",
     "mnuFile_PrintPreview",
     FixedText::MenuFilePrintPreview,
     {},
     &MainWindow::previewChannelList},
    {"mnuFile", "mnuFile_ExportPdf", FixedText::MenuFileExportPdf, {}, &MainWindow::exportPdf},
    {"mnuFile"},
    {"mnuFile", "mnuFile_Backups", FixedText::MenuFileBackups, {}, &MainWindow::showBackups},
    {"mnuFile", "mnuFile_Compare", FixedText::MenuFileCompare, {}, &MainWindow::compareWith},
    {"mnuFile"},
    {"mnuFile", "mnuFile_Exit", FixedText::MenuFileExit, {}, &MainWindow::exitProgram},

    {"mnuProgram",
     "mnuRead",
     FixedText::MenuRead,
     {Qt::CTRL | Qt::Key_R},
     &MainWindow::readFromRadio},
    {"mnuProgram",
     "mnuWrite",
     FixedText::MenuWrite,
     {Qt::CTRL | Qt::Key_W},
     &MainWindow::writeToRadio},
    {"mnuProgram",
     "mnuProgramSeveral",
     FixedText::MenuProgramSeveral,
     {},
     &MainWindow::programSeveralRadios},

    {"mnuSet", "mnuPort", FixedText::MenuPort, {}, &MainWindow::showPortDialog},
    {.menu = "mnuSet",
     .name = "mnuVerifyAfterWrite",
     .text = FixedText::MenuVerifyAfterWrite,
     .toggle = &MainWindow::setVerifyAfterWrite,
     .flags = kCheckable},
    {.menu = "mnuSet",
     .name = "mnuShowChangesBeforeWrite",
     .text = FixedText::MenuShowChangesBeforeWrite,
     .toggle = &MainWindow::setShowChangesBeforeWrite,
     .flags = kCheckable},
    {"mnuSet"},
    {"mnuSet", "mnuLanguage", FixedText::MenuLanguage, {}, &MainWindow::showLanguage},
    {"mnuSet"},
    {"mnuSet", "mnuAdvanded", FixedText::MenuAdvanced, {}, &MainWindow::showAdvanced},

    {"mnuHelp", "mnuHelp_About", FixedText::MenuHelpAbout, {}, &MainWindow::showAbout},
};

} // namespace

// The locale supplies the names of days and months, while the order of the parts comes from the
// format text of the same language. An index other than 1 gets the British English locale.
QString datePanelText(const QDate& date, int languageIndex) {
    const QLocale locale = languageIndex == 1 ? QLocale(QLocale::Chinese, QLocale::China)
                                              : QLocale(QLocale::English, QLocale::UnitedKingdom);
    return locale.toString(date, qs(text(FixedText::DatePanelFormat, languageIndex)));
}

// recovery_ has to exist before the window is built and filled: the grid model's signals are
// connected to its schedule(), and startUp sets them off through refresh(). The recovery store may
// be null; offerRecovery then does nothing.
MainWindow::MainWindow(AppState& state, Prompts& prompts, KeyValueStore& preferences,
                       RecoveryStore* recovery, QWidget* parent)
    : QMainWindow(parent), state_(state), prompts_(prompts), preferences_(preferences),
      recoveryStore_(recovery) {
    recovery_ = new RecoveryKeeper(state_, recoveryStore_, this);
    buildWindow();
    startUp();
}

MainWindow::~MainWindow() {
    // The editor goes first, so that no commit runs while the controls die.
    delete editor_;
    // A QObject deleted by hand leaves its parent's child list, so the window's own clean-up,
    // which runs after this body, does not delete it a second time.
    editor_ = nullptr;
}

// ---- Building ---------------------------------------------------------------

void MainWindow::buildWindow() {
    setObjectName(QStringLiteral("frmMain"));
    // Resizable and maximisable: the settings panel keeps its place, the
    // channel grid takes the rest.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(programIcon());
    // Set before the controls are built, because the build functions read font() and hand it on to
    // them.
    setFont(programFont(kWindowPoints));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(palette);

    // The order of the build calls matters. buildChannelFrame looks up the Program menu in
    // actions_, so the menus come first. buildFunctionFrame finishes the channel count combo and
    // label that buildModelFrame creates, so it has to follow that one.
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
    for (QWidget* panel :
         {static_cast<QWidget*>(bandFrame), static_cast<QWidget*>(functionFrame)}) {
        for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Tab),
                                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)}) {
            // The context limits the shortcut to focus inside this frame, so the same keys pressed
            // in the grid are left to the grid editor. Both key combinations have the same target.
            auto* shortcut =
                new QShortcut(keys, panel, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
            connect(shortcut, &QShortcut::activated, this,
                    [this] { channelGrid->setFocus(Qt::TabFocusReason); });
        }
    }

    // Single-shot, because showTime works out a new delay for each tick. A coarse timer may be off
    // by about five percent, up to 50 ms in a second, and could fire before the second has
    // changed; hence the precise type.
    clock_ = new QTimer(this);
    clock_->setSingleShot(true);
    clock_->setTimerType(Qt::PreciseTimer);
    connect(clock_, &QTimer::timeout, this, [this] { showTime(); });
}

void MainWindow::buildMenus() {
    actions_ = std::make_unique<ActionTable<MainWindow>>(*this, kMenus, kActions);
    actions_->build(*this);
    for (QMenu* menu : actions_->menus())
        menuBar()->addMenu(menu);
    syncSafetyMenus();
}

// Looks in the window's own table first, then among the Edit and View entries. edit_ is tested
// because buildMenus runs before buildChannelFrame creates it. An unknown name gives nullptr.
QAction* MainWindow::action(std::string_view name) const {
    if (QAction* a = actions_->action(name))
        return a;
    return edit_ ? edit_->action(name) : nullptr;
}

// close() leads to closeEvent, so Exit asks the same question about unsaved work as the window's
// close button.
void MainWindow::exitProgram() {
    commitOpenEditor();
    close();
}

void MainWindow::buildToolbar(QWidget* parent) {
    toolbarActions = new QToolBar(parent);
    toolbarActions->setObjectName(QStringLiteral("tlbActions"));
    toolbarActions->setMovable(false);
    toolbarActions->setFloatable(false);
    toolbarActions->setIconSize(QSize(16, 16));
    toolbarActions->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        const QString key = QLatin1String(kButtons[i].key);
        // An icon that is not found is replaced by the style's standard picture, since an
        // icon-only button without one would be blank.
        QIcon icon = toolbarIcon(key);
        if (icon.isNull())
            icon = style()->standardIcon(kButtons[i].fallback);
        QAction* button = toolbarActions->addAction(icon, QString());
        button->setObjectName(QStringLiteral("tlb") + key);
        button->setData(key);
        // The key is captured by value, as the loop's variable is gone by the time a button is
        // pressed.
        connect(button, &QAction::triggered, this, [this, key] { onToolbarButton(key); });
        toolbarButtons_[i] = button;
        // Files | transfer | help.
        if (key == QLatin1String("Print") || key == QLatin1String("Write"))
            toolbarActions->addSeparator();
    }
    // The bar is a plain child of the client widget and not docked, so nobody else sizes it.
    // Taking the larger of the two heights keeps the buttons whole when the style needs more than
    // 330 twips.
    const int height = std::max(twips(kToolbarHeight), toolbarActions->sizeHint().height());
    toolbarActions->setGeometry(0, 0, twips(kToolbarWidth), height);
}

void MainWindow::buildModelFrame(QWidget* parent) {
    // The group box gets a larger font, which its children would inherit. The window's font is
    // kept here so that it can be set on each of them explicitly.
    const QFont windowFont = font();
    bandFrame = new QGroupBox(parent);
    bandFrame->setObjectName(QStringLiteral("Frame3"));
    bandFrame->setFont(programFont(kFramePoints));
    bandFrame->setGeometry(twipsRect(120, 600, 3255, 1575));

    bandSelector = new QComboBox(bandFrame);
    bandSelector->setObjectName(QStringLiteral("CobFreq"));
    bandSelector->setFont(windowFont);
    const int comboHeight = bandSelector->sizeHint().height();
    bandSelector->setGeometry(twips(1560), twips(360), twips(1575), comboHeight);
    limitPopup(*bandSelector);
    // activated is sent only when the user picks an entry, not on setCurrentIndex. That lets
    // showPanel set the selection without starting a band change.
    connect(bandSelector, &QComboBox::activated, this, [this](int p) { selectBand(p); });

    bandLabel = new QLabel(bandFrame);
    bandLabel->setObjectName(QStringLiteral("Label2"));
    bandLabel->setFont(windowFont);
    bandLabel->setGeometry(twips(360), twips(360), twips(1140), comboHeight);
    bandLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    bandLabel->setBuddy(bandSelector);

    // The label beside this combo is number 3, so kChannelCountCombo must be 3 as well. Fonts,
    // names, buddy and signal for the pair are set later, in buildFunctionFrame.
    comboBoxes[kChannelCountCombo] = new QComboBox(bandFrame);
    comboBoxes[kChannelCountCombo]->setGeometry(twips(1560), twips(840), twips(1575), comboHeight);
    comboLabels[3] = new QLabel(bandFrame);
    comboLabels[3]->setGeometry(twips(480), twips(840), twips(1020), comboHeight);
    comboLabels[3]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void MainWindow::buildFunctionFrame(QWidget* parent) {
    const QFont windowFont = font();
    functionFrame = new QGroupBox(parent);
    functionFrame->setObjectName(QStringLiteral("Frame4"));
    functionFrame->setFont(programFont(kFramePoints));
    functionFrame->setGeometry(twipsRect(120, 2340, 3255, 5175));

    for (const SettingRow& row : kSettingRows) {
        const auto i = static_cast<std::size_t>(row.index);
        comboBoxes[i] = new QComboBox(functionFrame);
        const int comboHeight = comboBoxes[i]->sizeHint().height();
        comboBoxes[i]->setGeometry(twips(1920), twips(row.top), twips(1215), comboHeight);
        comboLabels[i] = new QLabel(functionFrame);
        comboLabels[i]->setGeometry(twips(120), twips(row.top), twips(1695), comboHeight);
        comboLabels[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Runs over all the combos, including the one in the band frame, so each must have been
    // created by now. index is an int copy for the lambda, which outlives the loop.
    for (std::size_t i = 0; i < comboBoxes.size(); ++i) {
        comboBoxes[i]->setObjectName(QStringLiteral("Combo1_%1").arg(i));
        comboBoxes[i]->setFont(windowFont);
        limitPopup(*comboBoxes[i]);
        comboLabels[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        comboLabels[i]->setFont(windowFont);
        comboLabels[i]->setBuddy(comboBoxes[i]);
        const int index = static_cast<int>(i);
        connect(comboBoxes[i], &QComboBox::activated, this,
                [this, index](int p) { chooseSetting(index, p); });
    }

    for (const CheckPlace& place : kCheckPlaces) {
        const auto i = static_cast<std::size_t>(place.index);
        checkBoxes[i] = new QCheckBox(functionFrame);
        checkBoxes[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
        checkBoxes[i]->setFont(windowFont);
        checkBoxes[i]->setGeometry(
            twipsRect(place.left, place.top, checkWidth(place.left), kCheckHeight));
        const int index = place.index;
        // clicked, unlike toggled, is not sent by setChecked, so showPanel can update the boxes
        // without recording an edit.
        connect(checkBoxes[i], &QCheckBox::clicked, this,
                [this, index](bool ticked) { tickSetting(index, ticked); });
    }
}

void MainWindow::buildChannelFrame(QWidget* parent) {
    channelFrame = new QGroupBox(parent);
    channelFrame->setObjectName(QStringLiteral("Frame1"));
    channelFrame->setGeometry(twipsRect(3600, 600, kChannelFrameWidthNarrow, kChannelFrameHeight));

    channelGrid = new QTableView(channelFrame);
    channelGrid->setObjectName(QStringLiteral("ChannelGrid"));
    channelGrid->setGeometry(twipsRect(15, 105, kGridWidthNarrow, kGridHeight));
    channelGrid->setHorizontalHeader(new ChannelGridHeader(channelGrid));
    model_ = new ChannelGridModel(state_, this);
    model_->setBaseFont(font());
    // Every cell commit and every refresh of the grid may change the document.
    connect(model_, &QAbstractItemModel::dataChanged, this, [this] { recovery_->schedule(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { recovery_->schedule(); });
    channelGrid->setModel(model_);
    // The view's own editing is off: cells are edited in the line edit and the two combos created
    // below, which ChannelGridEditor handles.
    channelGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    channelGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    channelGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    channelGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    channelGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    channelGrid->setWordWrap(false);
    channelGrid->setCornerButtonEnabled(false);

    QHeaderView* header = channelGrid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    // Without this the style's minimum section size would widen narrow columns, as a header does
    // not go below its minimum. The row header gets the same setting for its heights.
    header->setMinimumSectionSize(1);
    header->setTextElideMode(Qt::ElideNone);
    header->setFixedHeight(twips(kHeaderRowHeight));
    for (int c = 0; c < kGridCols; ++c) {
        const int width = kGridColumnWidths[static_cast<std::size_t>(c)];
        // A width of 0 in the table marks a column that starts hidden. The Edit and View commands
        // may change that later through setShowAllColumns.
        if (width == 0)
            channelGrid->setColumnHidden(c, true);
        else
            channelGrid->setColumnWidth(c, twips(width));
    }
    QHeaderView* rows = channelGrid->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(twips(kChannelRowHeight));

    // The in-place editors sit in the frame, over the grid.
    frequencyEditor = new QLineEdit(channelFrame);
    frequencyEditor->setObjectName(QStringLiteral("TxtChannel"));
    // Siblings created after the grid are stacked above it, so these controls can cover a cell
    // without being clipped to the grid's viewport.
    cellChoosers[0] = new QComboBox(channelFrame);
    cellChoosers[0]->setObjectName(QStringLiteral("CboChannel_0"));
    cellChoosers[1] = new QComboBox(channelFrame);
    cellChoosers[1]->setObjectName(QStringLiteral("CboChannel_1"));
    editor_ = new ChannelGridEditor(state_, *channelGrid, *model_, *frequencyEditor,
                                    *cellChoosers[0], *cellChoosers[1], this);
    connect(editor_, &ChannelGridEditor::memoryMapRequested, this,
            [this] { showMemoryMapCommand(); });
    connect(editor_, &ChannelGridEditor::frequencyOutOfRange, this,
            [this] { showOutOfRangeWarning(); });
    connect(editor_, &ChannelGridEditor::offsetNeedsRxFrequency, this,
            [this] { showOffsetNeedsRxWarning(); });
    // Comes last because it takes references to the grid, the model and the editor. Its menus go
    // in front of Program, which is why the main menus must already be in place.
    edit_ = new EditCommands(*this, *channelGrid, *model_, *editor_, preferences_);
    edit_->addMenus(*menuBar(), actions_->action("mnuProgram"));
}

void MainWindow::buildStatusBar() {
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
        statusPanels[i] = panel;
    }
}

// ---- Start and end ----------------------------------------------------------

void MainWindow::startUp() {
    // Preferences, tone list, grid shape, "Untitled", the channel count and
    // the new-image values.
    startupState(state_, readAppSettings(preferences_));
    // applicationDirPath gives no trailing slash except for a root folder, so the test keeps "/"
    // from turning into "//". Code that uses appFolder can append a file name directly.
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    state_.appFolder = folder.toStdString();

    editor_->fillToneList();
    model_->refresh();
    // Row 0 is the header, so row 1 is the first channel. editRow and editColumn are set to the
    // same cell before applyChannelCount, which puts the current cell back from these two fields.
    editor_->setCurrentCell(1, col::kRxFreq);
    state_.editRow = 1;
    state_.editColumn = col::kRxFreq;
    applyChannelCount();
    refreshWindow();
    edit_->setShowAllColumns(readShowAllColumns(preferences_));
    documentChanged();
    // Once the window is up, so the question sits over it.
    QTimer::singleShot(0, this, [this] { offerRecovery(); });
    // Typing starts in the grid, not in the band selector that comes first
    // in the tab order (a digit there would pick a band).
    channelGrid->setFocus(Qt::OtherFocusReason);

    // The size the window had when it was last closed, never below what
    // the panel and the grid need.
    const WindowSize remembered = readWindowSize(preferences_);
    // A stored size with a side of 0 or less is passed over. expandedTo works on each side alone:
    // 900 x 700 against a minimum of 1000 x 600 gives 1000 x 700.
    if (remembered.width > 0 && remembered.height > 0)
        resize(QSize(remembered.width, remembered.height).expandedTo(minimumSizeHint()));
    // Maximised after the resize, so that restoring the window brings back the remembered size.
    if (remembered.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    // Centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    showTime();
}

void MainWindow::offerRecovery() {
    // The slot is acquired before anything is read from it. From here on each path either restores
    // what was left over or discards it.
    if (!recoveryStore_ || !recoveryStore_->acquire())
        return; // every slot in use, or no state folder: this run keeps none
    const std::optional<RecoveredDocument> left = recoveryStore_->leftOver();
    if (!left) {
        recoveryStore_->discard(); // a damaged file gives nothing back
        return;
    }
    PromptMessage question;
    question.text = qs(text(FixedText::RecoveryQuestion, state_.languageIndex));
    question.title = qs(text(FixedText::ModelName, state_.languageIndex));
    question.icon = PromptIcon::Question;
    question.buttons = PromptButtons::YesNo;
    question.defaultButton = PromptAnswer::Yes;
    // Only Yes restores; any other answer throws the left-over document away for good.
    if (prompts_.ask(this, question) != PromptAnswer::Yes) {
        recoveryStore_->discard();
        return;
    }
    // The document as it was, still differing from its snapshot, under its
    // own name (so Save goes where it went before).
    state_.image = left->image;
    state_.savedImage = left->snapshot;
    state_.fileName = left->fileName.empty() ? std::string(kUntitled) : left->fileName;
    // Runs after the image, the snapshot and the name are in state_, and before startHistory, so
    // that the history begins with the loaded document and not with the empty one from startUp.
    loadImage(state_);
    startHistory(state_); // the recovered document is where undo starts
    showState();
    documentChanged();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Once shutDown has run, a further close event passes without a question. Otherwise the open
    // editor is committed first, so that a value still being typed counts as an unsaved change.
    if (!unloaded_) {
        commitOpenEditor();
        FileCommandHost host = fileHost();
        if (!confirmClose(host)) {
            event->ignore(); // Cancel, or a save that did not happen
            return;
        }
    }
    shutDown();
    event->accept();
}

void MainWindow::shutDown() {
    if (unloaded_)
        return;
    // Set before the work, so a second call returns at once and the settings are written only
    // once. The clock is stopped because showTime would start it again at each tick.
    unloaded_ = true;
    clock_->stop();
    writeAppSettings(preferences_, settingsFromState(state_));
    // A maximised or minimised window reports a size that is not the one to come back to, so the
    // normal size is stored, with the maximised flag beside it. startUp reads both.
    const QSize normal = isMaximized() || isMinimized() ? normalGeometry().size() : size();
    writeWindowSize(preferences_, {normal.width(), normal.height(), isMaximized()});
    // A clean exit: nothing is left to recover.
    recovery_->finish();
}

void MainWindow::updateRecovery() {
    recovery_->update();
}

void MainWindow::showTime() {
    // Time and date come from one reading, so they cannot disagree around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    statusPanels[3]->setText(now.time().toString(QStringLiteral("hh:mm:ss")));
    statusPanels[2]->setText(datePanelText(now.date(), state_.languageIndex));
    // Next tick just after the next whole second.
    const int toNextSecond = 1000 - QTime::currentTime().msec();
    // At 250 ms past the second the delay is 750 + 1 = 751 ms. Measuring anew on each tick keeps
    // small delays from adding up, and the extra millisecond puts the tick after the change of
    // second.
    clock_->start(toNextSecond + 1);
}

// ---- Showing the state ------------------------------------------------------

void MainWindow::applyWidthRule() {
    const bool wide = state_.channels.rows() > kManyRows;
    // The smallest client area: the panel and a grid of the rule's width
    // (wider once the grid needs its scroll bar), plus the menu and status
    // bars, whatever height the menu bar takes in the current language. A
    // window at its smallest follows the rule; one made larger keeps its size.
    QWidget& client = *centralWidget();
    // Read before the new minimum is set, as it tells whether the user has widened the window. It
    // is empty on the first call, which then counts as being at the smallest size.
    const QSize before = client.minimumSize();
    const bool atSmallest =
        !isMaximized() && !isFullScreen() && (before.isEmpty() || client.width() <= before.width());
    client.setMinimumSize(twips(wide ? kWindowWidthWide : kWindowWidthNarrow),
                          twips(kClientHeight));
    // Makes the main window's layout take in the new minimum now; otherwise the widths read below
    // and the limits on resize() would still be the old ones.
    layout()->invalidate();
    layout()->activate();
    // Only the difference in client width is applied, which leaves the window's other widths
    // alone: going from narrow to wide adds 13300 - 13100 = 200 twips, going back takes them off
    // again.
    if (atSmallest)
        resize(width() + client.minimumWidth() - client.width(), height());
    else if (!isMaximized() && !isFullScreen())
        resize(size().expandedTo(minimumSizeHint()));
    // Called directly because a window that keeps its size sends no resize event, although the
    // frame's base width has changed.
    layoutChannelFrame();
}

void MainWindow::layoutChannelFrame() {
    const bool wide = state_.channels.rows() > kManyRows;
    const QWidget& client = *centralWidget();
    // What the client area has beyond its smallest size goes to the grid.
    const int extraWidth = std::max(0, client.width() - client.minimumWidth());
    // The client's minimum comes from applyWidthRule, so that has to run first. Frame and grid
    // grow by the same amount: a client 300 pixels above its minimum width makes both 300 pixels
    // wider and leaves the margins as they were.
    const int extraHeight = std::max(0, client.height() - client.minimumHeight());
    channelFrame->resize(twips(wide ? kChannelFrameWidthWide : kChannelFrameWidthNarrow) +
                             extraWidth,
                         twips(kChannelFrameHeight) + extraHeight);
    channelGrid->resize(twips(wide ? kGridWidthWide : kGridWidthNarrow) + extraWidth,
                        twips(kGridHeight) + extraHeight);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed and then passed on as usual, so the client still handles its own
    // resize.
    if (event->type() == QEvent::Resize && watched == centralWidget() && channelFrame)
        layoutChannelFrame();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showOffsetNeedsRxWarning() {
    PromptMessage message;
    message.text = qs(text(FixedText::OffsetNeedsRx, state_.languageIndex));
    message.title = qs(resString(str::kCaution, state_.languageIndex));
    message.icon = PromptIcon::Warning;
    message.buttons = PromptButtons::Ok;
    message.defaultButton = PromptAnswer::Ok;
    prompts_.ask(this, message);
}

void MainWindow::showGrid() {
    // Compared before refresh(), which brings the model in line with the state. rows() counts the
    // header: 16 channels are 17 rows in the state and 16 in the model. Only a change of shape
    // needs the width rule and the current cell put back.
    const bool reshaped = model_->rowCount() != state_.channels.rows() - 1;
    model_->refresh();
    if (reshaped) {
        if (!isMinimized())
            applyWidthRule();
        editor_->setCurrentCell(state_.editRow, state_.editColumn);
    }
    if (!channelGrid->currentIndex().isValid())
        editor_->setCurrentCell(1, col::kRxFreq);
}

void MainWindow::showPanel() {
    const SettingsPanel& panel = state_.panel;
    bandSelector->setCurrentIndex(panel.bandSelector);

    // The working-channel list follows the channel count.
    QComboBox& working = *comboBoxes[kWorkingChannelCombo];
    // The list is rebuilt only when its length or a text differs. clear() drops the selection, so
    // this has to come before the loop that sets the current index of every combo from the panel.
    bool same = working.count() == static_cast<int>(panel.workingChannels.size());
    for (int p = 0; same && p < working.count(); ++p)
        same = working.itemText(p) == qs(panel.workingChannels[static_cast<std::size_t>(p)]);
    if (!same) {
        working.clear();
        for (const std::string& entry : panel.workingChannels)
            working.addItem(qs(entry));
    }
    for (std::size_t i = 0; i < comboBoxes.size(); ++i)
        comboBoxes[i]->setCurrentIndex(panel.combos[i]);
    for (const CheckPlace& place : kCheckPlaces) {
        const auto i = static_cast<std::size_t>(place.index);
        checkBoxes[i]->setChecked(panel.checks[i]);
    }
}

// The common way to bring the controls up to date after state_ has changed. The title is left
// alone while there is no caption, and the recovery copy is scheduled here so that callers need
// not do it.
void MainWindow::showState() {
    showGrid();
    showPanel();
    if (!state_.caption.empty())
        setWindowTitle(titleText());
    statusPanels[0]->setText(qs(state_.statusBandText));
    recovery_->schedule();
}

// ---- Shared operations ------------------------------------------------------

void MainWindow::refreshWindow() {
    // The texts come first because retranslate also fills the combo lists: an index can only be
    // selected once its entry exists, and loadSettings ends by selecting them.
    retranslate();
    showGridHeader();
    loadChannels();
    loadSettings();
    showCaption();
    showPortPanel();
}

void MainWindow::retranslate() {
    const int lang = state_.languageIndex;
    auto fixed = [lang](FixedText t) { return qs(text(t, lang)); };
    // Qt's own texts (message-box buttons, file dialogs, the text boxes'
    // menus) follow the program's language.
    useQtTranslations(lang);

    actions_->retranslate(lang);
    for (std::size_t i = 0; i < kButtons.size(); ++i)
        toolbarButtons_[i]->setToolTip(fixed(kButtons[i].tip)); // "Print" reads the same in both

    const QString colon = fixed(FixedText::FullWidthColon);
    bandFrame->setTitle(fixed(FixedText::FrameModelInfo));
    bandLabel->setText(qs(resString(str::kFrequency, lang)) + colon);
    // Not a matter of text: the band in force is set to the chosen band here, so calling this
    // function also changes the state.
    state_.bandInForce = state_.bandChoice;
    writeEntries(*bandSelector, bandSelectorEntries(lang));

    functionFrame->setTitle(fixed(FixedText::FrameFunctionSetup));
    for (std::size_t i = 0; i < comboLabels.size(); ++i)
        comboLabels[i]->setText(qs(settingComboLabel(static_cast<int>(i), lang)));
    // The loop above has just set the label afresh, so repeated language changes do not pile up
    // colons.
    comboLabels[3]->setText(comboLabels[3]->text() + colon);
    for (const CheckPlace& place : kCheckPlaces)
        checkBoxes[static_cast<std::size_t>(place.index)]->setText(
            qs(settingCheckLabel(place.index, lang)));

    // comboBoxes(4), the working channel, follows the channel count instead.
    for (int i : {0, 1, 2, 3, 5, 6})
        writeEntries(*comboBoxes[static_cast<std::size_t>(i)], settingComboEntries(i, lang));

    statusPanels[2]->setText(datePanelText(QDate::currentDate(), lang));
    // Must follow the labels and check box texts set above, because it derives the accessible
    // names from them.
    applyAccessibleTexts();
    edit_->applyLanguage();
}

void MainWindow::applyAccessibleTexts() {
    const int lang = state_.languageIndex;
    auto fixed = [lang](FixedText t) { return qs(text(t, lang)); };

    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        // The buttons have no text of their own, so a screen reader depends on these names. They
        // are set on the button widget the toolbar made for the action, which can be missing.
        QWidget* button = toolbarActions->widgetForAction(toolbarButtons_[i]);
        if (!button)
            continue;
        button->setAccessibleName(fixed(kButtons[i].accessibleName));
        button->setAccessibleDescription(fixed(kButtons[i].accessibleInfo));
    }

    channelGrid->setAccessibleName(fixed(FixedText::AccGrid));
    channelGrid->setAccessibleDescription(fixed(FixedText::AccGridInfo));
    frequencyEditor->setAccessibleName(fixed(FixedText::AccFrequencyEditor));
    cellChoosers[0]->setAccessibleName(fixed(FixedText::AccToneEditor));
    cellChoosers[1]->setAccessibleName(fixed(FixedText::AccOptionEditor));

    // The panel's lists are named by the labels beside them.
    bandSelector->setAccessibleName(accessibleLabel(bandLabel->text()));
    bandSelector->setAccessibleDescription(fixed(FixedText::AccBandInfo));
    for (std::size_t i = 0; i < comboBoxes.size(); ++i) {
        comboBoxes[i]->setAccessibleName(accessibleLabel(comboLabels[i]->text()));
        comboBoxes[i]->setAccessibleDescription(fixed(kComboInfo[i]));
    }
    for (const CheckInfo& check : kCheckInfo) {
        QCheckBox& box = *checkBoxes[static_cast<std::size_t>(check.index)];
        box.setAccessibleName(accessibleLabel(box.text()));
        box.setAccessibleDescription(fixed(check.info));
    }
}

void MainWindow::showGridHeader() {
    // The headings are kept in row 0 of the channel table itself, so the model has to be refreshed
    // to show them. Afterwards the current cell is in the number column of the row it was in.
    for (int c = 0; c < kGridCols; ++c)
        state_.channels.setCell(0, c, gridHeaderText(c, state_.languageIndex));
    model_->refresh();
    editor_->setCurrentCell(editor_->currentRow(), col::kNumber);
}

void MainWindow::applyChannelCount() {
    if (!isMinimized())
        applyWidthRule();
    // The prefix is needed: inside the class the plain name finds this member function, which
    // takes no state. The same holds for the other rv47:: calls below.
    rv47::applyChannelCount(state_);
    model_->refresh();
    editor_->setCurrentCell(state_.editRow, state_.editColumn);
}

void MainWindow::loadChannels() {
    rv47::loadChannels(state_);
    showGrid();
}

void MainWindow::loadSettings() {
    editor_->commitOpenEditors(); // a new channel count encodes the grid first
    rv47::loadSettings(state_);
    showGrid(); // a channel count that differs from the grid's reshapes it
    showPanel();
}

void MainWindow::showCaption() {
    // Run first, because the status panel's band text is read from state_ afterwards.
    buildCaption(state_);
    setWindowTitle(titleText());
    statusPanels[0]->setText(qs(state_.statusBandText));
}

void MainWindow::showPortPanel() {
    statusPanels[1]->setText(qs(text(FixedText::StatusPortPrefix, state_.languageIndex)) +
                             QString::number(state_.portNumber));
}

void MainWindow::commitOpenEditor() {
    editor_->commitOpenEditor();
}

void MainWindow::commitFrequencyEditor() {
    editor_->commitFrequencyEditor();
}

void MainWindow::commitEdits() {
    // Order matters: the open editors put their texts into the state, then the state is committed,
    // and only then is the history brought up to date. Amending adds no step, so a command that
    // commits first does not give the user an extra undo.
    editor_->commitOpenEditors();
    rv47::commitEdits(state_);
    amendHistory(state_); // the working-channel repair belongs to the last step
    showState();
    documentChanged();
}

void MainWindow::setChannelRx(int row, const std::string& text) {
    // Uses the editor's path for typed text, so a frequency set through this call is treated like
    // one entered by hand. setChannelTx does the same for its column.
    editor_->storeTypedFrequency(row, col::kRxFreq, text);
}

void MainWindow::setChannelTx(int row, const std::string& text) {
    editor_->storeTypedFrequency(row, col::kTxFreq, text);
}

// ---- Panel handlers -----------------------------------------------------------

void MainWindow::selectBand(int position) {
    state_.panel.bandSelector = position;
    // The function reads the choice from state_.panel, which is why it is stored first, and
    // returns what is still needed from the user. Whatever the outcome, showState then sets the
    // selector from the state, so the box does not keep a choice the state did not take.
    switch (rv47::selectBand(state_)) {
    case BandStep::NeedsConfirmation:
        finishBandChange(state_, askBandChange());
        break;
    case BandStep::NeedsCustomRange:
        showCustomRange();
        break;
    case BandStep::Done:
        break;
    }
    showState();
    recordImageChange({StepKind::Band}); // nothing when the question was declined
}

void MainWindow::chooseSetting(int index, int position) {
    // Stored first, since rv47::chooseSetting gets only the index and finds the new value in the
    // panel state.
    state_.panel.combos[static_cast<std::size_t>(index)] = position;
    if (index == 3)
        editor_->commitOpenEditors(); // a new channel count encodes the grid first
    rv47::chooseSetting(state_, index);
    showState();
    recordEdit({index == 3 ? StepKind::ChannelCount : StepKind::Setting, 0, 0, index});
}

void MainWindow::tickSetting(int index, bool ticked) {
    state_.panel.checks[static_cast<std::size_t>(index)] = ticked;
    // Combos and check boxes share index numbers, 0, 2 and 3 occurring in both. The final true
    // marks the step as one of a check box.
    recordEdit({StepKind::Setting, 0, 0, index, true});
    // The box already shows its new state, so showState is not called, and the recovery copy has
    // to be scheduled here.
    recovery_->schedule();
}

void MainWindow::showOutOfRangeWarning() {
    PromptMessage message;
    message.text = qs(resString(str::kFreqOutOfRange, state_.languageIndex));
    message.title = qs(resString(str::kCaution, state_.languageIndex));
    message.icon = PromptIcon::Warning;
    message.buttons = PromptButtons::Ok;
    message.defaultButton = PromptAnswer::Ok;
    prompts_.ask(this, message);
}

bool MainWindow::askBandChange() {
    PromptMessage message;
    message.text = qs(text(FixedText::BandChangeQuestion, state_.languageIndex));
    message.icon = PromptIcon::Information;
    message.buttons = PromptButtons::OkCancel;
    message.defaultButton = PromptAnswer::Cancel;
    // Anything but OK counts as a refusal, and Cancel is the default button, so pressing Enter by
    // habit does not change the band.
    return prompts_.ask(this, message) == PromptAnswer::Ok;
}

} // namespace rv47
