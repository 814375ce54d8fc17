// The channel list in and out of the main window: File > Import CSV... and
// Export CSV..., the Print button's preview, File > Print..., Print
// Preview... and Export PDF..., and the printout itself, read back from the
// PDF's text layer with pdftotext.

#include "main_window_fixture.h"

#include "model/document.h"
#include "model/frequency.h"
#include "model/settings.h"
#include "model/strings.h"
#include "persistence/chirp_csv.h"
#include "started_state.h"
#include "test_data.h"
#include "ui/main/edit_commands.h"
#include "ui/main/print_channel_list.h"
#include "ui/main/row_selection.h"

#include <QAction>
#include <QDate>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace rv47::test {
namespace {

namespace fs = std::filesystem;

// The text layer of a PDF, pages first..last (0: to the end).
std::string pdfText(const fs::path& pdf, int first = 1, int last = 0) {
    // A missing tool ends in an empty text instead of an abort: googletest's ASSERT macros return
    // without a value and so do not compile in a function that returns a string. The failure is
    // recorded by EXPECT, and the early return keeps an empty program name from being started.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    EXPECT_FALSE(tool.isEmpty()) << "pdftotext is missing: scripts/setup installs poppler-utils";
    if (tool.isEmpty())
        return {};
    // -layout keeps cells of one printed row on one text line. Pages count from 1, and with last
    // at 0 the -l option is left out, so pdftotext reads on to the end.
    QStringList args = {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(first)};
    if (last > 0)
        args << QStringLiteral("-l") << QString::number(last);
    // The closing "-" sends the text to standard output, so no text file is left beside the PDF.
    args << QString::fromStdString(pdf.string()) << QStringLiteral("-");
    QProcess process;
    process.start(tool, args);
    // waitForFinished is false after 30 seconds and also when the process did not start. Either
    // way the function goes on and returns what output there is.
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).toStdString();
}

// Pages of a PDF, as pdfinfo counts them.
int pdfPages(const fs::path& pdf) {
    // Without the tool nothing starts, the output is empty and the function falls through to 0,
    // which the caller's check for at least two pages turns into a failure.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    EXPECT_FALSE(tool.isEmpty()) << "pdfinfo is missing: scripts/setup installs poppler-utils";
    QProcess process;
    process.start(tool, {QString::fromStdString(pdf.string())});
    EXPECT_TRUE(process.waitForFinished(30000));
    // pdfinfo prints one "Name: value" line per property. mid(6) drops the six characters of
    // "Pages:", and trimmed() the padding: "Pages:    3" gives 3.
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n'))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return 0;
}

// An empty string is found in every text, so a caller must not count on this for a cell that may
// be empty.
bool holds(const std::string& text, const std::string& what) {
    return text.find(what) != std::string::npos;
}

void writeText(const fs::path& path, const std::string& text) {
    writeBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// A PDF kept for a person to look at, when RV47_TEST_OUTPUT_DIR names a folder.
void keep(const fs::path& pdf, const std::string& name) {
    // With the variable unset nothing is copied. The folder has to exist, since this form of
    // copy_file throws on failure; a copy from an earlier run is overwritten.
    if (const char* dir = std::getenv("RV47_TEST_OUTPUT_DIR"))
        fs::copy_file(pdf, fs::path(dir) / name, fs::copy_options::overwrite_existing);
}

// 99 channels of a repeater list: every shape of row the grid holds.
void fillNinetyNine(AppState& s) {
    // The columns change with different periods (2, 3, 4, 5, 6 and 7), so that many combinations
    // turn up within 99 rows. The Yes, Narrow, Carrier and no-tone words are looked up in the
    // state's language, as the grid stores the displayed words.
    const int lang = s.languageIndex;
    const std::string none = resString(str::kNoTone, lang);
    for (int row = 1; row <= 99; ++row) {
        // 10 Hz units: 400.0125 MHz on in steps of 187.5 kHz, transmit 5 MHz up.
        const int units = 40001250 + row * 18750;
        // Quotient and remainder by 100000 give whole MHz and five decimals. The zero padding
        // matters: row 16 is 40301250 units, which prints as 403.01250, while without it the
        // remainder 1250 would read 403.1250.
        char rx[16];
        std::snprintf(rx, sizeof rx, "%d.%05d", units / 100000, units % 100000);
        char tx[16];
        std::snprintf(tx, sizeof tx, "%d.%05d", (units + 500000) / 100000,
                      (units + 500000) % 100000);
        // Rx goes in before Tx. Rows divisible by 7 then get an empty Tx, other rows divisible by
        // 3 keep the Tx that the Rx entry left, and the rest get the 5 MHz shift. Row 21,
        // divisible by both, takes the first branch.
        setChannelRx(s, row, rx);
        if (row % 7 == 0)
            setChannelTx(s, row, "");
        else if (row % 3 != 0)
            setChannelTx(s, row, tx);
        const char* tones[] = {"88.5", "D023N", "162.2", "D754I"};
        // Every fifth row gets the no-tone word. Elsewhere the encode tone is one step further in
        // the list than the decode tone, so a mix-up of the two columns shows: row 1 has D023N to
        // decode and 162.2 to encode. A row whose encode cell is empty stays that way.
        s.channels.setCell(row, col::kDecTone, row % 5 == 0 ? none : tones[row % 4]);
        if (!s.channels.cell(row, col::kEncTone).empty())
            s.channels.setCell(row, col::kEncTone, tones[(row + 1) % 4]);
        // Row 12 takes all three of the settings below, row 1 none of them.
        if (row % 4 == 0)
            s.channels.setCell(row, col::kBandwidth, resString(str::kNarrow, lang));
        if (row % 6 == 0)
            s.channels.setCell(row, col::kBcl, resString(str::kCarrier, lang));
        if (row % 2 == 0)
            s.channels.setCell(row, col::kScanAdd, resString(str::kYes, lang));
    }
}

// Column 5 is left out, so the printout is made from a set of columns with a gap in it.
const std::vector<int> kShownColumns = {0, 1, 2, 3, 4, 6, 7, 8};

// The parameter is the language index: 0 for English, 1 for Chinese.
class NinetyNineChannelPdf : public ::testing::TestWithParam<int> {};

TEST_P(NinetyNineChannelPdf, HoldsEveryFrequencyAndTheHeaderRowOnEveryPage) {
    const int lang = GetParam();
    AppState s = startedState(lang, 100);
    // The rows run from 400.20000 to 418.57500 MHz, and the shifted transmit frequencies up to
    // 423.57500, so the whole list lies within this band. The limits are also looked for in the
    // printed heading.
    s.bandLow = 400.0;
    s.bandHigh = 480.0;
    s.fileName = "/home/user/radios/repeaters.tw";
    loadSettings(s); // the panel as the window shows it
    fillNinetyNine(s);
    commitEdits(s);
    // The date is passed in, not taken from the clock, so the text below can be compared with a
    // fixed 2026-03-14.
    const ChannelListPrintout printout = channelListPrintout(s, kShownColumns, QDate(2026, 3, 14));
    ASSERT_EQ(printout.rows.size(), 99u);

    TempDir dir;
    const fs::path pdf = dir / "list.pdf";
    // The printout arrives as bytes in memory; pdftotext and pdfinfo need it as a file on disk.
    const QByteArray bytes = channelListPdf(printout);
    writeBytes(pdf, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    keep(pdf, lang == 1 ? "channel-list-zh.pdf" : "channel-list-en.pdf");

    const std::string all = pdfText(pdf);
    for (int row = 1; row <= 99; ++row) {
        for (int c : {col::kRxFreq, col::kTxFreq}) {
            // Rows divisible by 7 have no transmit frequency, and looking for an empty string
            // would prove nothing. The 5 MHz shift is no multiple of the 187.5 kHz step, so a
            // shifted transmit frequency equals no other row's receive frequency and cannot stand
            // in for a missing one.
            const std::string& freq = s.channels.cell(row, c);
            if (!freq.empty()) {
                EXPECT_TRUE(holds(all, freq)) << "channel " << row << ": " << freq;
            }
        }
    }
    const std::string title = text(FixedText::PrintTitle, lang);
    EXPECT_TRUE(holds(all, title));
    EXPECT_TRUE(holds(all, "repeaters.tw"));
    EXPECT_TRUE(holds(all, "400 - 480 MHz"));
    EXPECT_TRUE(holds(all, "2026-03-14"));
    EXPECT_TRUE(holds(all, text(FixedText::FrameFunctionSetup, lang)));
    EXPECT_TRUE(holds(all, settingComboLabel(0, lang)));
    EXPECT_TRUE(holds(all, settingComboText(s, 0))); // time-out 60 s
    EXPECT_TRUE(holds(all, settingComboText(s, 6))); // battery save 1:4

    // Every page of the table starts with the header row and names itself.
    const std::string rxHeader = resString(str::kGridRxFreq, lang);
    // A single page would leave the repeated header row untested, so fewer than two pages stops
    // the test here.
    const int pages = pdfPages(pdf);
    ASSERT_GE(pages, 2);
    for (int page = 1; page <= pages; ++page) {
        // The same page as first and last yields the text of that page alone.
        const std::string one = pdfText(pdf, page, page);
        // Each arg() fills the lowest-numbered placeholder still left, so the page number has to
        // come before the page count.
        const std::string pageText = QString::fromStdString(text(FixedText::PrintPage, lang))
                                         .arg(page)
                                         .arg(pages)
                                         .toStdString();
        EXPECT_TRUE(holds(one, pageText)) << one;
        // A page with channels on it (the last may hold only the settings).
        bool channels = false;
        // The loop stops at the first receive frequency found. Each of the 99 rows has one, so no
        // empty cell can make a page count as holding channels.
        for (int row = 1; row <= 99 && !channels; ++row)
            channels = holds(one, s.channels.cell(row, col::kRxFreq));
        if (channels) {
            EXPECT_TRUE(holds(one, rxHeader)) << "page " << page;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, NinetyNineChannelPdf, ::testing::Values(0, 1));

// ---- The window's commands ------------------------------------------------------

class ChannelListWindow : public MainWindowTest {
protected:
    // The document painted on a PDF printer, as a print from the preview would.
    std::string printedText(const PrintDocument& document) {
        // The document is a function that paints on the printer it is given. Pointing that printer
        // at a PDF file makes the result readable as text without a real printer. A second call in
        // the same test overwrites the first file.
        const fs::path pdf = dir / "printed.pdf";
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        document(printer);
        return pdfText(pdf);
    }

    QString path(const std::string& name) { return QString::fromStdString((dir / name).string()); }

    // With no message shown this gives an empty string, so a comparison fails with a readable text
    // where back() on an empty list would be undefined.
    std::string lastMessage() {
        return prompts.asked.empty() ? std::string() : prompts.asked.back().text.toStdString();
    }

    // googletest builds a new fixture object for each test, so this member belongs to one test
    // only.
    TempDir dir;
};

TEST_F(ChannelListWindow, PrintButtonCommitsAndPreviewsTheChannelList) {
    startEnglish();
    typeChannel(1, "433.125");
    click(2, col::kRxFreq);
    // No Enter or change of cell follows, so it is the Print command that has to bring this text
    // into the document.
    QTest::keyClicks(&txt(), "434.5"); // still open in the editor

    window->toolbarButton("Print")->trigger();

    EXPECT_EQ(state.image.at(1, 3), 0x43); // committed
    EXPECT_TRUE(isModified(state));        // but not saved: no snapshot
    // The sizes are asserted before the lists are indexed, here and in the tests below, so a
    // preview that did not come up ends the test without reading past the end.
    ASSERT_EQ(prompts.previews.size(), 1u);
    EXPECT_EQ(prompts.previews[0], "Print Preview");
    ASSERT_EQ(prompts.printed.size(), 1u);
    const std::string printed = printedText(prompts.printed[0]);
    EXPECT_TRUE(holds(printed, "433.12500")) << printed;
    EXPECT_TRUE(holds(printed, "434.50000")) << printed;
    EXPECT_TRUE(holds(printed, "Untitled")) << printed;
    EXPECT_EQ(prompts.unexpected, 0);
}

TEST_F(ChannelListWindow, MenuPrintCommandsShowTheGridWithoutCommitting) {
    startEnglish();
    typeChannel(1, "433.125");
    // printed collects the documents of previews and accepted print dialogs alike, so the
    // preview's document is entry 0 here.
    window->action("mnuFile_PrintPreview")->trigger();
    ASSERT_EQ(prompts.printed.size(), 1u);
    EXPECT_TRUE(holds(printedText(prompts.printed[0]), "433.12500"));
    EXPECT_TRUE(isModified(state)); // printed as it stands, no snapshot taken

    // A cancelled dialog is counted in printDialogs but adds no document: printed still holds only
    // the preview's. Once the dialog is accepted, the second Print adds entry 1.
    window->action("mnuFile_Print")->trigger(); // the dialog is cancelled
    EXPECT_EQ(prompts.printDialogs, 1);
    EXPECT_EQ(prompts.printed.size(), 1u);
    prompts.acceptPrintDialog = true;
    window->action("mnuFile_Print")->trigger();
    ASSERT_EQ(prompts.printed.size(), 2u);
    EXPECT_TRUE(holds(printedText(prompts.printed[1]), "433.12500"));
}

TEST_F(ChannelListWindow, ExportPdfWritesTheChosenFile) {
    startEnglish();
    state.fileName = "radio.tw";
    typeChannel(1, "433.125");
    prompts.files.push_back(path("list.pdf"));
    window->action("mnuFile_ExportPdf")->trigger();
    ASSERT_EQ(prompts.fileRequests.size(), 1u);
    EXPECT_EQ(prompts.fileRequests[0].defaultSuffix, "pdf");
    EXPECT_TRUE(holds(pdfText(dir / "list.pdf"), "433.12500"));
    // A successful export shows no message box, which is why the refusal below must be the first
    // one.
    EXPECT_TRUE(prompts.asked.empty());

    // A folder in the way is refused with the system's words; nothing is written.
    fs::create_directory(dir / "taken.pdf");
    prompts.files.push_back(path("taken.pdf"));
    window->action("mnuFile_ExportPdf")->trigger();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].icon, PromptIcon::Warning);
    // The message has three parts: what happened, the full path, and after a blank line the
    // system's text for the error.
    EXPECT_EQ(lastMessage(),
              "The file was not saved:\n" + (dir / "taken.pdf").string() + "\n\nIs a directory");
    EXPECT_TRUE(fs::is_directory(dir / "taken.pdf"));
}

TEST_F(ChannelListWindow, ImportPutsTheListIntoTheGridAndNamesTheRefusedRows) {
    startEnglish();
    // Traced by row: Location 1 has Duplex "-" and an offset of 7.6, so Tx is 439.125 - 7.6 =
    // 431.525. Location 2 takes its decode tone from cToneFreq because of TSQL, Narrow from NFM,
    // and No for scanning from the S under Skip. Location 3 is refused for its AM mode. Location 4
    // has Duplex "off", which leaves Tx empty.
    writeText(dir / "list.csv",
              "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,Mode,Skip,Power\n"
              "1,Town,439.125000,-,7.600000,Tone,88.5,88.5,FM,,High\n"
              "2,,446.006250,,0,TSQL,88.5,162.2,NFM,S,Low\n"
              "3,,145.500000,,0,,88.5,88.5,AM,,High\n"
              "4,,433.500000,off,0,,88.5,88.5,FM,,High\n");
    prompts.files.push_back(path("list.csv"));
    // The answers are used in order, one for each message box. Here the closing report is the only
    // box.
    prompts.answers = {PromptAnswer::Ok};
    window->action("mnuFile_ImportCsv")->trigger();

    EXPECT_EQ(shown(1, col::kRxFreq), "439.12500");
    EXPECT_EQ(shown(1, col::kTxFreq), "431.52500");
    EXPECT_EQ(shown(1, col::kEncTone), "88.5");
    EXPECT_EQ(shown(2, col::kDecTone), "162.2");
    EXPECT_EQ(shown(2, col::kBandwidth), "Narrow");
    EXPECT_EQ(shown(2, col::kScanAdd), "No");
    // Each at its Location: the refused row's channel stays free.
    EXPECT_EQ(shown(3, col::kRxFreq), "");
    EXPECT_EQ(shown(4, col::kRxFreq), "433.50000");
    EXPECT_EQ(shown(4, col::kTxFreq), "");
    // The import is one undo step, in the image at once.
    EXPECT_EQ(state.image.at(0, 3), 0x43);
    EXPECT_EQ(window->editCommands().action("mnuEdit_Undo")->text(), "&Undo: Import CSV");
    ASSERT_EQ(prompts.asked.size(), 1u) << lastMessage();
    EXPECT_EQ(prompts.asked[0].icon, PromptIcon::Warning);
    // The count and the range differ on purpose: three channels came in, but they span 1 to 4 with
    // the refused one between them.
    EXPECT_TRUE(
        holds(lastMessage(), "Channels imported: 3, each at its Location (channels 1 - 4)."))
        << lastMessage();
    EXPECT_TRUE(holds(lastMessage(), "Location 3: Mode \"AM\" is not FM or NFM")) << lastMessage();
    EXPECT_TRUE(holds(lastMessage(), "Names and comments")) << lastMessage();
    ASSERT_EQ(prompts.fileRequests.size(), 1u);
    EXPECT_EQ(prompts.fileRequests[0].filter, "CSV Files (*.csv)|*.csv");
    EXPECT_EQ(prompts.unexpected, 0);
}

TEST_F(ChannelListWindow, ImportStartsAtTheChosenRow) {
    startEnglish();
    writeText(dir / "list.csv", "Location,Frequency\n1,433.0\n2,434.0\n");
    prompts.files.push_back(path("list.csv"));
    prompts.answers = {PromptAnswer::Ok};
    // With rows chosen, the list starts at the first of them: Locations 1 and 2 land on channels 5
    // and 6, and channel 1 stays empty.
    window->editCommands().rowSelection().choose({5, 6});
    window->action("mnuFile_ImportCsv")->trigger();
    EXPECT_EQ(shown(4, col::kRxFreq), "");
    EXPECT_EQ(shown(5, col::kRxFreq), "433.00000");
    EXPECT_EQ(shown(6, col::kRxFreq), "434.00000");
    EXPECT_EQ(shown(1, col::kRxFreq), "");
}

// One way of answering the question about channels outside the band. The name becomes part of the
// test's name, so it may hold only letters, digits and underscores and must be unique in the list.
// The summary is a part of the closing report, not the whole of it.
struct OutsideBandCase {
    const char* name;
    std::optional<PromptAnswer> answer; // nullopt: the box is closed on its default
    bool imported;                      // the two channels outside the band
    const char* summary;                // "" when the import is cancelled
};

class ImportOutsideBand : public ChannelListWindow,
                          public ::testing::WithParamInterface<OutsideBandCase> {};

TEST_P(ImportOutsideBand, AsksBeforeTheGridChanges) {
    const OutsideBandCase& c = GetParam();
    startEnglish(); // band 400 - 480 MHz
    writeText(dir / "list.csv", "Location,Frequency\n1,146.52\n2,145.5\n3,433.0\n");
    prompts.files.push_back(path("list.csv"));
    // For nullopt the answer list stays empty, so the question and the report after it are both
    // closed on their defaults.
    if (c.answer)
        prompts.answers = {*c.answer, PromptAnswer::Ok};
    std::vector<std::string> gridWhileAsked;
    // This runs at every message box, the closing report included, so only the first entry tells
    // what the grid held during the question. Channel 3 is inside the band and comes in with every
    // answer but Cancel, so an empty cell there shows that the import was waiting.
    prompts.whileAsking = [&](const PromptMessage&) {
        gridWhileAsked.push_back(shown(3, col::kRxFreq));
    };
    window->action("mnuFile_ImportCsv")->trigger();

    ASSERT_GE(prompts.asked.size(), 1u);
    const PromptMessage& question = prompts.asked[0];
    EXPECT_EQ(question.title, "Caution");
    EXPECT_EQ(question.buttons, PromptButtons::YesNoCancel);
    EXPECT_EQ(question.yesCaption, "Import them");
    EXPECT_EQ(question.noCaption, "Leave them out");
    EXPECT_EQ(question.defaultButton, PromptAnswer::No);
    // The rows have no Duplex column, so each channel's Tx equals its Rx. The in-band 433.0 is not
    // listed.
    EXPECT_EQ(question.text.toStdString(),
              "The file holds 2 channels outside the band 400 - 480 MHz of this document:\n"
              "CH. 1: Rx Freq 146.520000, Tx Freq 146.520000\n"
              "CH. 2: Rx Freq 145.500000, Tx Freq 145.500000\n"
              "\n"
              "Import them all the same, or leave them out?");
    EXPECT_EQ(gridWhileAsked.front(), ""); // nothing imported yet

    // An empty optional compares unequal to Cancel, so the case closed on its default counts as
    // not cancelled, in line with the default button No.
    const bool cancelled = c.answer == PromptAnswer::Cancel;
    EXPECT_EQ(shown(3, col::kRxFreq), cancelled ? "" : "433.00000");
    EXPECT_EQ(shown(1, col::kRxFreq), c.imported ? "146.52000" : "");
    EXPECT_EQ(shown(2, col::kRxFreq), c.imported ? "145.50000" : "");
    // Cancel ends after the question with no report; the other answers lead to a second box.
    ASSERT_EQ(prompts.asked.size(), cancelled ? 1u : 2u);
    if (!cancelled) {
        EXPECT_TRUE(holds(lastMessage(), c.summary)) << lastMessage();
        EXPECT_EQ(prompts.asked[1].icon, PromptIcon::Information);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ImportOutsideBand,
    ::testing::Values(
        OutsideBandCase{"import_them", PromptAnswer::Yes, true,
                        "Channels outside the band 400 - 480 MHz, imported all the same:\n"
                        "CH. 1: Rx Freq 146.520000 → 146.52000, Tx Freq 146.520000 → 146.52000\n"
                        "CH. 2: Rx Freq 145.500000 → 145.50000, Tx Freq 145.500000 → 145.50000"},
        OutsideBandCase{"leave_them_out", PromptAnswer::No, false,
                        "Channels outside the band 400 - 480 MHz, left out:\n"
                        "CH. 1: Rx Freq 146.520000, Tx Freq 146.520000\n"
                        "CH. 2: Rx Freq 145.500000, Tx Freq 145.500000"},
        OutsideBandCase{"default_leaves_them_out", std::nullopt, false,
                        "Channels imported: 1, each at its Location (channels 3 - 3)."},
        OutsideBandCase{"cancel", PromptAnswer::Cancel, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// An answer to the question about raising the channel count, with the number of rows the grid
// shows afterwards and how many of them hold a receive frequency.
struct RaiseCase {
    const char* name;
    PromptAnswer answer;
    int channelsShown;
    int channelsImported;
};

class ImportRaise : public ChannelListWindow, public ::testing::WithParamInterface<RaiseCase> {};

TEST_P(ImportRaise, AListLongerThanTheCountAsksToRaiseIt) {
    const RaiseCase& c = GetParam();
    startEnglish(); // 16 channels
    // Location i gets 430 + i MHz, from 431.0 to 450.0. All of these are inside the band, so the
    // question about the count is the first box and not the one about the band.
    std::string list = "Location,Frequency\n";
    for (int i = 1; i <= 20; ++i)
        list += std::to_string(i) + ",4" + std::to_string(30 + i) + ".0\n";
    writeText(dir / "list.csv", list);
    prompts.files.push_back(path("list.csv"));
    // On Cancel the second answer is left over, as no report follows.
    prompts.answers = {c.answer, PromptAnswer::Ok};
    window->action("mnuFile_ImportCsv")->trigger();

    ASSERT_GE(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].buttons, PromptButtons::YesNoCancel);
    EXPECT_TRUE(holds(prompts.asked[0].text.toStdString(),
                      "The file's Locations go up to channel 20, but the channel count is 16. "
                      "Raise the channel count to 20?"))
        << prompts.asked[0].text.toStdString();
    EXPECT_EQ(shownChannels(), c.channelsShown);
    // The count is checked in two places, the rows of the grid and the combo box, which have to
    // agree after a raise and after a refusal alike.
    EXPECT_EQ(named<QComboBox>(*window, "Combo1_3")->currentText().toInt(), c.channelsShown);
    // Counting filled rows tells No from Cancel: both leave 16 rows, but No fills them with
    // Locations 1 to 16 and Cancel leaves them empty.
    int imported = 0;
    for (int row = 1; row <= shownChannels(); ++row)
        imported += shown(row, col::kRxFreq).empty() ? 0 : 1;
    EXPECT_EQ(imported, c.channelsImported);
    if (c.answer == PromptAnswer::No) {
        // 17 is the first Location past the 16 channels kept.
        EXPECT_TRUE(holds(lastMessage(), "Location 17: beyond the channel count")) << lastMessage();
    }
    if (c.answer == PromptAnswer::Cancel) {
        EXPECT_EQ(prompts.asked.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, ImportRaise,
                         ::testing::Values(RaiseCase{"yes", PromptAnswer::Yes, 20, 20},
                                           RaiseCase{"no", PromptAnswer::No, 16, 16},
                                           RaiseCase{"cancel", PromptAnswer::Cancel, 16, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelListWindow, AFileThatCannotBeReadIsNamedWithTheReasonInTheLanguageInForce) {
    start(); // Chinese
    // Nothing opens this pipe for writing, so an import that simply opened it for reading would
    // block and hang the test.
    ASSERT_EQ(mkfifo((dir / "pipe.csv").c_str(), 0600), 0);
    // One byte over the limit, the smallest size that must be refused.
    writeText(dir / "big.csv", std::string(kMaxCsvFileSize + 1, 'x'));
    // A symbolic link may point to a name that does not exist yet, so the two can be made one
    // after the other. Following either leads back to itself.
    fs::create_symlink(dir / "loop-b.csv", dir / "loop-a.csv");
    fs::create_symlink(dir / "loop-a.csv", dir / "loop-b.csv");
    // missing.csv is not created anywhere, which is its case. The last two entries repeat earlier
    // files in English, to show that the reason follows the language and not just the file.
    const struct {
        const char* file;
        int language;
        const char* reason;
    } cases[] = {
        {"pipe.csv", 1, "无效的参数"},
        {"big.csv", 1, "文件过大"},
        {"missing.csv", 1, "没有那个文件或目录"},
        {"loop-a.csv", 1, "符号链接循环：链接最终指回自身"},
        {"big.csv", 0, "File too large"},
        {"loop-a.csv", 0, "Symbolic link loop: the links lead back to themselves"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Setting the index is enough here, with no refresh of the window, because the message is
        // put together when the import fails.
        state.languageIndex = c.language;
        // Without this the boxes of earlier cases would add up and the count of one below would
        // fail from the second case on.
        prompts.asked.clear();
        prompts.files.push_back(path(c.file));
        prompts.answers = {PromptAnswer::Ok};
        window->action("mnuFile_ImportCsv")->trigger();
        ASSERT_EQ(prompts.asked.size(), 1u);
        const std::string intro =
            c.language == 1 ? "无法读取文件：" : "The file could not be read:";
        EXPECT_EQ(lastMessage(), intro + "\n" + (dir / c.file).string() + "\n\n" + c.reason);
    }
}

TEST_F(ChannelListWindow, ImportRefusesAFileThatIsNoChannelList) {
    startEnglish();
    // The file is well-formed CSV, so what gets it refused is its header. The box is an Error,
    // unlike the Warning for a list with some rows refused.
    writeText(dir / "other.csv", "Name,Phone\nA,1\n");
    prompts.files.push_back(path("other.csv"));
    prompts.answers = {PromptAnswer::Ok};
    window->action("mnuFile_ImportCsv")->trigger();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].icon, PromptIcon::Error);
    EXPECT_TRUE(holds(lastMessage(), "no Frequency column"));
}

TEST_F(ChannelListWindow, ExportWritesTheGridAsShownAndLeavesTheDocumentAlone) {
    startEnglish();
    state.fileName = "/tmp/radios/club.tw";
    typeChannel(3, "439.125");
    typeChannel(5, "433.5");
    // Taken after the typing, so a difference at the end can only come from the export.
    const RadioImage before = state.image;
    prompts.files.push_back(path("out.csv"));
    prompts.answers = {PromptAnswer::Ok};
    window->action("mnuFile_ExportCsv")->trigger();

    ASSERT_EQ(prompts.fileRequests.size(), 1u);
    // The suggested name keeps the document's folder and base name and changes only the suffix.
    EXPECT_EQ(prompts.fileRequests[0].initialName, "/tmp/radios/club.csv");
    EXPECT_EQ(prompts.fileRequests[0].defaultSuffix, "csv");
    const std::string csv = readText(dir / "out.csv");
    // The leading line break ties the match to the start of a row, so the 3 is the Location and
    // not the end of another number. Name and Duplex are empty and the offset is zero. The file
    // has six decimals where the grid shows five.
    EXPECT_TRUE(holds(csv, "\r\n3,,439.125000,,0.000000,")) << csv;
    EXPECT_TRUE(holds(csv, "\r\n5,,433.500000,,0.000000,")) << csv;
    EXPECT_EQ(state.image, before);
    EXPECT_EQ(shown(3, col::kRxFreq), "439.12500");
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_TRUE(holds(lastMessage(), "Channels exported: 2, to out.csv.")) << lastMessage();
    EXPECT_TRUE(holds(lastMessage(), "BCL, Option and Scrambler No.")) << lastMessage();
}

TEST_F(ChannelListWindow, ExportOfAnEmptyGridSaysSoWithoutAFileDialog) {
    startEnglish();
    prompts.answers = {PromptAnswer::Ok};
    window->action("mnuFile_ExportCsv")->trigger();
    // The check for channels comes before the question for a file name, so the user is not asked
    // to choose a file that would not be written.
    EXPECT_TRUE(prompts.fileRequests.empty());
    EXPECT_EQ(lastMessage(), "There is no channel to export.");
}

TEST_F(ChannelListWindow, MenuItemsSpeakBothLanguages) {
    start(); // Chinese
    EXPECT_EQ(window->action("mnuFile_ImportCsv")->text(), QString::fromUtf8("导入 CSV(&I)..."));
    EXPECT_EQ(window->action("mnuFile_Print")->text(), QString::fromUtf8("打印(&P)..."));
    EXPECT_EQ(window->action("mnuFile_ExportPdf")->text(), QString::fromUtf8("导出 PDF(&D)..."));
    state.languageIndex = 0;
    // The menu texts are set by the refresh; a changed language index alone does not relabel
    // actions that already exist.
    window->refreshWindow();
    EXPECT_EQ(window->action("mnuFile_ImportCsv")->text(), "&Import CSV...");
    EXPECT_EQ(window->action("mnuFile_ExportCsv")->text(), "E&xport CSV...");
    EXPECT_EQ(window->action("mnuFile_Print")->text(), "&Print...");
    EXPECT_EQ(window->action("mnuFile_PrintPreview")->text(), "Print Pre&view...");
    EXPECT_EQ(window->action("mnuFile_ExportPdf")->text(), "Export P&DF...");
}

} // namespace
} // namespace rv47::test
