#pragma once

// The program's one top-level window. It owns nothing of the document: the
// state (image, grid texts, settings panel, band, language, port) is the
// core AppState it is given, and every rule is a core call; the window holds
// the controls, shows the state and turns the user's actions into those
// calls.
//
// Commands that open another window or move a file are single methods
// (cmdNew, cmdOpen, ..., ReadFromRadio, WriteToRadio, showPortDialog, ...).
// The menu, the toolbar and the shortcuts all end up in them.

#include <QMainWindow>
#include <QString>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QCheckBox;
class QDate;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QTimer;
class QToolBar;

namespace rv47 {

struct AppState;
struct StepLabel;
template <class Owner> class ActionTable;
class ChannelGridEditor;
class EditCommands;
class ChannelGridModel;
class KeyValueStore;
class Prompts;
class RecoveryKeeper;
class RecoveryStore;
struct FileCommandHost;

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    /// Builds the window and runs the start-up: the preferences are read from
    /// preferences, questions go through prompts; state must outlive the window.
    /// With a recovery store, the start offers what a run that did not end
    /// normally left there, and the document is kept there while it differs
    /// from its snapshot.
    frmMain(AppState& state, Prompts& prompts, KeyValueStore& preferences,
            RecoveryStore* recovery = nullptr, QWidget* parent = nullptr);
    ~frmMain() override;

    AppState& state() { return state_; }
    Prompts& prompts() { return prompts_; }

    // ---- Shared operations, callable by the other windows ----------------
    /// Every text and value of the window from LanguageIndex and the image.
    void RefreshAll();
    /// Menu, toolbar, frame, label and list texts of the current language.
    void ApplyLanguage();
    /// Header row texts; then column 0 becomes the current column.
    void RefreshGridHeader();
    /// GridRows applied to the grid (row count, numbers, window width).
    void RefreshChannelOP();
    /// Channels image -> grid.
    void RefreshChData();
    /// Settings image -> panel.
    void RefreshData();
    /// Window title and status panel 1 from BuildCaption.
    void RefreshCaption();
    /// Status panel 2: the port number in the current language.
    void RefreshPortPanel();
    /// Grid, panel and title as the state now stands (after a core call that
    /// changed them behind the window's back).
    void showState();
    /// Commits an open in-place editor and gives the focus to the grid.
    void TransferFocus();
    /// Commits the frequency editor.
    void TxtChannel_Validate();
    /// Grid and panel -> image, working-channel repair, snapshot.
    void CommitEdits();
    /// A typed frequency into a grid row, as the frequency editor stores it.
    void setChannelRx(int row, const std::string& text);
    void setChannelTx(int row, const std::string& text);

    // ---- Commands ---------------------------------------------------------
    // Each runs what its command runs before the flow it names.
    void cmdNew();         ///< TransferFocus, CommitEdits, NewDocument
    void cmdOpen();        ///< TransferFocus, OpenDataFile
    void cmdSave();        ///< TransferFocus, CommitEdits, SaveDataFile
    void cmdSaveAs();      ///< TransferFocus, CommitEdits, SaveDataFileAs
    void ReadFromRadio();  ///< TransferFocus, the read question and transfer
    void WriteToRadio();   ///< TransferFocus, CommitEdits, the write question and transfer
    void showPortDialog(); ///< TransferFocus, the port dialog
    void showAdvanced();   ///< TransferFocus, CommitEdits, frmAdv
    void showLanguage();   ///< TransferFocus, CommitEdits, LanguageForm, RefreshAll
    void showAbout();      ///< TransferFocus, frmAbout
    void printCommit();    ///< the Print button: TransferFocus, CommitEdits, the print preview

    // The channel list in and out (frm_main_channel_list.cpp).
    void cmdImportCsv();    ///< TransferFocus, ImportCsvFile from the import's first row
    void cmdExportCsv();    ///< TransferFocus, ExportCsvFile
    void cmdPrint();        ///< TransferFocus, the print dialog
    void cmdPrintPreview(); ///< TransferFocus, the print preview
    void cmdExportPdf();    ///< TransferFocus, the channel list as a PDF file
    /// The first chosen channel row, where an import starts; 0 when none is chosen.
    int importFirstRow();
    /// The grid's visible columns, in order.
    std::vector<int> shownColumns() const;
    void showMemoryMapCommand(); ///< the hidden command: TransferFocus, CommitEdits, frmMemoryMap
    void showMemoryMap();        ///< frmMemoryMap, modal
    void showCustomRange();      ///< frmSetFreqRange, modal (from the band selector's Custom)
    void showBackups();          ///< TransferFocus, the backup list (open one, compare one)
    void compareWith();          ///< TransferFocus, a file or backup compared with the document

    /// Toolbar dispatch on the button's key ("New", "Open", ..., exact match).
    void tlbActions_ButtonClick(const QString& key);

    void cmdExit();              ///< TransferFocus, then the window closes (asking while unsaved)
    void programSeveralRadios(); ///< Program > Program Several Radios...: the fleet window
    /// The two remembered switches of a write (Setting menu).
    void setVerifyAfterWrite(bool on);
    void setShowChangesBeforeWrite(bool on);

    /// The menu entry (or menu) of this object name, the Edit and View menus'
    /// included; nullptr when there is none.
    QAction* action(std::string_view name) const;

    // ---- The document's history (frm_main_history.cpp) ----------------------
    /// An edit in the grid or the panel is encoded and becomes an undo step.
    void recordEdit(const StepLabel& label);
    /// A change made on the image itself becomes an undo step.
    void recordImageChange(const StepLabel& label);
    /// Title (with a leading "*" while modified) and the Edit menu's entries.
    void documentChanged();
    /// The caption as last built, "*" first while the document is modified.
    QString titleText() const;
    /// The warning of a frequency outside the band (1654, 1655).
    void showOutOfRangeWarning();
    /// The warning of an offset typed for a channel without an Rx Freq.
    void showOffsetNeedsRxWarning();
    /// The Edit and View menus, the context menu, the find bar.
    EditCommands& editCommands() { return *edit_; }

    /// The toolbar button with this key, or nullptr.
    QAction* toolbarButton(const QString& key) const;
    /// The grid editor (tests drive it through the widgets; the memory map and
    /// the file commands use it through TransferFocus).
    ChannelGridEditor& gridEditor() { return *editor_; }

    /// The recovery file is brought up to date now rather than after the quiet time.
    void updateRecovery();

protected:
    /// Exit, the close box, the window manager: asks while anything is unsaved.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void buildMenus();
    void syncSafetyMenus();
    void showPrintPreview();
    void buildToolbar(QWidget* parent);
    void buildModelFrame(QWidget* parent);
    void buildFunctionFrame(QWidget* parent);
    void buildChannelFrame(QWidget* parent);
    void buildStatusBar();
    void applyAccessibleTexts();
    void Form_Load();
    void offerRecovery();
    void Form_Unload();
    FileCommandHost fileHost();
    void Time_Timer();
    void applyWidthRule();
    /// The channel frame and the grid take what the client area has beyond the panel.
    void layoutChannelFrame();
    void showPanel();
    void showGrid();
    void CobFreq_Click(int position);
    void Combo1_Click(int index, int position);
    void Check1_Click(int index, bool ticked);
    bool askBandChange();

    AppState& state_;
    Prompts& prompts_;
    KeyValueStore& preferences_;
    RecoveryStore* recoveryStore_ = nullptr;
    RecoveryKeeper* recovery_ = nullptr;
    ChannelGridModel* model_ = nullptr;
    ChannelGridEditor* editor_ = nullptr;
    EditCommands* edit_ = nullptr;
    QTimer* clock_ = nullptr;
    std::unique_ptr<ActionTable<frmMain>> actions_;
    std::array<QAction*, 8> toolbarButtons_{};
    bool unloaded_ = false;
    bool showingState_ = false;

    // ---- Controls (named as the description names them) --------------------
    QToolBar* tlbActions = nullptr;
    QGroupBox* Frame3 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* CobFreq = nullptr;
    std::array<QLabel*, 7> Label1{};
    std::array<QComboBox*, 7> Combo1{};
    std::array<QCheckBox*, 4> Check1{}; ///< 0, 2 and 3; 1 does not exist
    QTableView* ChannelGrid = nullptr;
    QLineEdit* TxtChannel = nullptr;
    std::array<QComboBox*, 2> CboChannel{};
    std::array<QLabel*, 4> MSBarPanels{}; ///< "Freq", "Com", "Data", "Time"
};

/// Status panel 3: the date in the form usual for the language (18 Dec 2026,
/// 2026-12-18).
QString datePanelText(const QDate& date, int languageIndex);

} // namespace rv47
