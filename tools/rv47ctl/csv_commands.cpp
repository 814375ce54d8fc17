// export-csv and import-csv: channel lists between a data file and the
// generic CSV of CHIRP, by the rules the programming software's File menu uses.

#include "command.h"
#include "input_files.h"

#include "model/app_state.h"
#include "model/channel_table.h"
#include "model/document.h"
#include "model/settings.h"
#include "model/strings.h"
#include "model/text_format.h"
#include "persistence/chirp_csv.h"
#include "persistence/data_file.h"
#include "persistence/preferences.h"
#include "persistence/safe_file.h"

#include <algorithm>
#include <string>
#include <vector>

namespace rv47::ctl {

const std::string_view kExportCsvHelp =
    "Usage: rv47ctl export-csv FILE.tw OUT.csv [--lang en|zh]\n"
    "\n"
    "Writes the used channels of the data file FILE.tw as a channel list in the\n"
    "generic CSV of CHIRP: receive and transmit frequency (as Duplex and Offset),\n"
    "the CTCSS/DCS tones, bandwidth, transmit power and scan membership, one row\n"
    "per used channel with Location the channel number. Empty channels, BCL,\n"
    "Option and the scrambler number are left out. An existing OUT.csv is replaced only\n"
    "once the new one is complete.\n"
    "\n"
    "Options:\n"
    "  --lang en|zh   language of the texts (default en)\n";

const std::string_view kImportCsvHelp =
    "Usage: rv47ctl import-csv IN.csv FILE.tw [--base B.tw] [--skip-bad]\n"
    "                          [--keep-outside-band] [--lang en|zh]\n"
    "\n"
    "Reads a channel list in the generic CSV of CHIRP (columns found by their\n"
    "names, \",\" or \";\" between fields, \".\" or \",\" before decimals, UTF-8\n"
    "or UTF-16 with a byte order mark) and writes the data file FILE.tw. Each row\n"
    "goes to the channel its Location names when every Location is a distinct\n"
    "channel number (a list numbered from 0 moves up by one), otherwise the rows\n"
    "go to channels 1, 2, ... in file order. Settings, band and the\n"
    "other channels come from B.tw, or are those of a new document. Every value is\n"
    "checked as typing it in the channel grid would check it; the channel count is\n"
    "raised to hold the list (at most 99 channels). Names and comments are left\n"
    "out; BCL, Option and the scrambler number keep the base file's values or get\n"
    "those of a new channel. Power may be High, Low, Mid or watts (below 2 W is\n"
    "Low); any other power gives High and is listed. Channels outside the band\n"
    "of FILE.tw are left out and listed, frequencies moved onto the raster are\n"
    "listed with their old and new value.\n"
    "\n"
    "Rows that cannot be used are listed with their Location and the reason, and\n"
    "then nothing is written and the exit status is 1.\n"
    "\n"
    "Options:\n"
    "  --base B.tw   the data file the list goes into (default: a new document)\n"
    "  --skip-bad    write the usable rows all the same, exit status 0\n"
    "  --keep-outside-band   import the channels outside the band as well\n"
    "  --lang en|zh  language of the texts (default en)\n";

namespace {

constexpr int kEnglish = 0;

// A started program in English: new-document image, the default band.
AppState startedTool() {
    // Both commands work on this state. It stays English whatever --lang says; the language asked
    // for is passed separately to the functions that make the messages.
    AppState state;
    AppSettings settings;
    settings.languageIndex = kEnglish;
    startupState(state, settings);
    state.languageIndex = kEnglish;
    return state;
}

// Removes a flag without a value from the options part of args.
bool takeFlag(std::vector<std::string>& args, std::string_view flag) {
    bool found = false;
    // Stops at "--", so a file that happens to be named like a flag can still be given after it.
    // The "--" itself stays in args for parseArgs().
    for (auto it = args.begin(); it != args.end() && *it != "--";) {
        if (*it == flag) {
            // erase() already returns the element after the removed one, so advancing here as well
            // would skip an argument. Repeated flags are all removed.
            it = args.erase(it);
            found = true;
        } else {
            ++it;
        }
    }
    return found;
}

// "radio.tw: cannot write: No such file or directory", in the language asked.
std::string cannotWrite(const std::string& target, const WriteResult& written, int lang) {
    return visibleText(target) + ": " +
           fillIn(text(FixedText::ToolCannotWrite, lang), {writeFailureReason(written, lang)});
}

} // namespace

// Loads the file, passes it through the program's state and exports from that state. Each failure
// returns through fail(), and the target is not touched before replaceFileContent().
int runExportCsv(const Invocation& call) {
    const ParsedArgs args = parseArgs(call.args, {"--lang"}, 2);
    const std::string& source = args.positionals[0];
    const std::string& target = args.positionals[1];
    const int lang = parseLanguage(args.option("--lang", "en"));

    RadioImage image;
    if (const std::optional<std::string> error = loadDataFileImage(source, image, lang))
        return fail(call, *error);
    // The file as the programming software shows it once opened.
    AppState state = startedTool();
    state.fileName = source;
    // The image was loaded outside the state. Without this step the export would show the startup
    // document, as it reads state.image and the state's channel count.
    applyDataFileImage(image, state);
    storeChannels(state);

    const CsvExport exported = writeChirpCsv(state.image, state.channelCount());
    const std::vector<std::uint8_t> bytes(exported.text.begin(), exported.text.end());
    const WriteResult written = replaceFileContent(target, bytes);
    if (!written.ok)
        return fail(call, cannotWrite(target, written, lang));
    call.out << csvExportSummary(exported, visibleText(target), lang) << '\n';
    return kExitOk;
}

// All work happens on a state in memory, and writeDataFile() near the end is the only step that
// changes the target. Any earlier return therefore leaves an existing FILE.tw as it was.
int runImportCsv(const Invocation& call) {
    std::vector<std::string> rest = call.args;
    // Flags have to be taken out before parseArgs(), which knows only options with a value and
    // throws UsageError for an option it was not given.
    const bool skipBad = takeFlag(rest, "--skip-bad");
    const bool keepOutsideBand = takeFlag(rest, "--keep-outside-band");
    const ParsedArgs args = parseArgs(rest, {"--base", "--lang"}, 2);
    const std::string& source = args.positionals[0];
    const std::string& target = args.positionals[1];
    const std::string base = args.option("--base", "");
    const int lang = parseLanguage(args.option("--lang", "en"));

    AppState state = startedTool();
    // A missing --base and an empty value both mean a new document.
    if (!base.empty()) {
        RadioImage image;
        if (const std::optional<std::string> error = loadDataFileImage(base, image, lang))
            return fail(call, *error);
        state.fileName = base;
        applyDataFileImage(image, state);
    } else {
        // A new document carries the band in force, never 0 - 0.
        storeBandLimits(state);
    }

    const CsvFileText file = readCsvFile(source);
    if (!file.ok)
        return fail(call, visibleText(source) + ": " + text(FixedText::ToolCannotRead, lang) +
                              ": " + systemErrorText(file.errorNumber, lang));
    // The reader is given the state, so the base file or the new document's band has to be in
    // place by now.
    CsvImport import = readChirpCsv(file.text, state);
    if (!import.isChannelList)
        return fail(call, visibleText(source) + ": " + csvNotChannelListText(lang));
    placeCsvChannels(import, 0);
    // Comes before the count is worked out and the import applied, as both take the list in the
    // form this leaves it.
    if (!keepOutsideBand)
        leaveOutOutsideBand(import);

    // Kept from before the change, because the message below names both the old and the new count.
    const int shown = state.channelCount();
    const int needed = csvChannelCountNeeded(import);
    // The count is only raised. With 20 channels shown, a list needing 25 makes it 25, while one
    // needing 12 leaves it at 20.
    if (needed > shown) {
        setChannelCount(state, needed);
        call.out << fillIn(text(FixedText::ToolCountRaised, lang),
                           {std::to_string(shown), std::to_string(needed)})
                 << '\n';
    }
    // Runs even when some rows were refused. That matters only with --skip-bad, since otherwise
    // the state is discarded a few lines further on.
    applyCsvImport(state, import);

    // Refused rows go to the error stream one by one, with or without --skip-bad; the flag decides
    // only whether the command goes on to write.
    for (const CsvRefusedRow& row : import.refused)
        call.err << "rv47ctl: " << visibleText(source) << ": " << csvRefusalText(row, lang) << '\n';
    if (!import.refused.empty() && !skipBad)
        return fail(call, fillIn(text(FixedText::ToolRowsRefused, lang),
                                 {std::to_string(import.refused.size())}));

    // Has to precede the write, which takes state.image and not the state as a whole.
    commitEdits(state);
    const WriteResult written = writeDataFile(target, state.image);
    if (!written.ok)
        return fail(call, cannotWrite(target, written, lang));
    CsvImport summary = import;
    summary.refused.clear(); // listed above
    call.out << csvImportSummary(summary, lang, 0, text(FixedText::ToolKeepOutsideBandHint, lang))
             << '\n';
    return kExitOk;
}

} // namespace rv47::ctl
