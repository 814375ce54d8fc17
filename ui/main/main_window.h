#pragma once

// The program's one top-level window. It owns nothing of the document: the
// state (image, grid texts, settings panel, band, language, port) is the
// core AppState it is given, and every rule is a core call; the window holds
// the controls, shows the state and turns the user's actions into those
// calls.
//
// Commands that open another window or move a file are single methods
// (newFile, openFile, ..., readFromRadio, writeToRadio, showPortDialog, ...).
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

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    /// Builds the window and runs the start-up: the preferences are read from
    /// preferences, questions go through prompts; state must outlive the window.
    /// With a recovery store, the start offers what a run that did not end
    /// normally left there, and the document is kept there while it differs
    /// from its snapshot.
    MainWindow(AppState& state, Prompts& prompts, KeyValueStore& preferences,
               RecoveryStore* recovery = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    AppState& state() { return state_; }
    Prompts& prompts() { return prompts_; }

    // ---- Shared operations, callable by the other windows ----------------
    /// Every text and value of the window from languageIndex and the image.
    void refreshWindow();
    /// Menu, toolbar, frame, label and list texts of the current language.
    void retranslate();
    /// Header row texts; then column 0 becomes the current column.
    void showGridHeader();
    /// gridRows applied to the grid (row count, numbers, window width).
    void applyChannelCount();
    /// Channels image -> grid.
    void loadChannels();
    /// Settings image -> panel.
    void loadSettings();
    /// Window title and status panel 1 from buildCaption.
    void showCaption();
    /// Status panel 2: the port number in the current language.
    void showPortPanel();
    /// Grid, panel and title as the state now stands (after a core call that
    /// changed them behind the window's back).
    void showState();
    /// Commits an open in-place editor and gives the focus to the grid.
    void commitOpenEditor();
    /// Commits the frequency editor.
    void commitFrequencyEditor();
    /// Grid and panel -> image, working-channel repair, snapshot.
    void commitEdits();
    /// A typed frequency into a grid row, as the frequency editor stores it.
    void setChannelRx(int row, const std::string& text);
    void setChannelTx(int row, const std::string& text);

    // ---- Commands ---------------------------------------------------------
    // Each runs what its command runs before the flow it names.
    void newFile();        ///< commitOpenEditor, commitEdits, newDocument
    void openFile();       ///< commitOpenEditor, openDataFile
    void saveFile();       ///< commitOpenEditor, commitEdits, saveDataFile
    void saveFileAs();     ///< commitOpenEditor, commitEdits, saveDataFileAs
    void readFromRadio();  ///< commitOpenEditor, the read question and transfer
    void writeToRadio();   ///< commitOpenEditor, commitEdits, the write question and transfer
    void showPortDialog(); ///< commitOpenEditor, the port dialog
    void showAdvanced();   ///< commitOpenEditor, commitEdits, TuningWindow
    void showLanguage();   ///< commitOpenEditor, commitEdits, LanguageDialog, refreshWindow
    void showAbout();      ///< commitOpenEditor, AboutDialog
    void printCommit();    ///< the Print button: commitOpenEditor, commitEdits, the print preview

    // The channel list in and out (main_window_channel_list.cpp).
    void importCsv();          ///< commitOpenEditor, importCsvFile from the import's first row
    void exportCsv();          ///< commitOpenEditor, exportCsvFile
    void printChannelList();   ///< commitOpenEditor, the print dialog
    void previewChannelList(); ///< commitOpenEditor, the print preview
    void exportPdf();          ///< commitOpenEditor, the channel list as a PDF file
    /// The first chosen channel row, where an import starts; 0 when none is chosen.
    int importFirstRow();
    /// The grid's visible columns, in order.
    std::vector<int> shownColumns() const;
    void
    showMemoryMapCommand(); ///< the hidden command: commitOpenEditor, commitEdits, MemoryMapWindow
    void showMemoryMap();   ///< MemoryMapWindow, modal
    void showCustomRange(); ///< BandLimitsDialog, modal (from the band selector's Custom)
    void showBackups();     ///< commitOpenEditor, the backup list (open one, compare one)
    void compareWith();     ///< commitOpenEditor, a file or backup compared with the document

    /// Toolbar dispatch on the button's key ("New", "Open", ..., exact match).
    void onToolbarButton(const QString& key);

    void exitProgram(); ///< commitOpenEditor, then the window closes (asking while unsaved)
    void programSeveralRadios(); ///< Program > Program Several Radios...: the fleet window
    /// The two remembered switches of a write (Setting menu).
    void setVerifyAfterWrite(bool on);
    void setShowChangesBeforeWrite(bool on);

    /// The menu entry (or menu) of this object name, the Edit and View menus'
    /// included; nullptr when there is none.
    QAction* action(std::string_view name) const;

    // ---- The document's history (main_window_history.cpp) ----------------------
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
    /// the file commands use it through commitOpenEditor).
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
    void startUp();
    void offerRecovery();
    void shutDown();
    FileCommandHost fileHost();
    void showTime();
    void applyWidthRule();
    /// The channel frame and the grid take what the client area has beyond the panel.
    void layoutChannelFrame();
    void showPanel();
    void showGrid();
    void selectBand(int position);
    void chooseSetting(int index, int position);
    void tickSetting(int index, bool ticked);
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
    std::unique_ptr<ActionTable<MainWindow>> actions_;
    std::array<QAction*, 8> toolbarButtons_{};
    bool unloaded_ = false;
    bool showingState_ = false;

    // ---- Controls ---------------------------------------------------------
    QToolBar* toolbarActions = nullptr;
    QGroupBox* bandFrame = nullptr;
    QGroupBox* functionFrame = nullptr;
    QGroupBox* channelFrame = nullptr;
    QLabel* bandLabel = nullptr;
    QComboBox* bandSelector = nullptr;
    std::array<QLabel*, 7> comboLabels{};
    std::array<QComboBox*, 7> comboBoxes{};
    std::array<QCheckBox*, 4> checkBoxes{}; ///< by SettingCheck
    QTableView* channelGrid = nullptr;
    QLineEdit* frequencyEditor = nullptr;
    std::array<QComboBox*, 2> cellChoosers{};
    std::array<QLabel*, 4> statusPanels{}; ///< "Freq", "Com", "Data", "Time"
};

/// Status panel 3: the date in the form usual for the language (18 Dec 2026,
/// 2026-12-18).
QString datePanelText(const QDate& date, int languageIndex);

} // namespace rv47
