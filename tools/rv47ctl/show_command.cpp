// show: a data file as the main window would show it after opening it.

#include "command.h"
#include "input_files.h"
#include "text_table.h"

#include "model/app_state.h"
#include "model/channel_table.h"
#include "model/document.h"
#include "model/numbers.h"
#include "model/settings.h"
#include "model/strings.h"
#include "model/tones.h"
#include "persistence/data_file.h"
#include "persistence/preferences.h"

#include <string>
#include <vector>

namespace rv47::ctl {

// Loads a data file into a fresh application state and prints that state as text tables, with no
// radio involved. runShow checks the arguments, reads the image, builds the start-up state in the
// chosen language, lays the image over it and hands the result to settingsText and channelsText.
// These two only read the state, so whatever they print, its language included, has to be in place
// before they are called. A file that cannot be loaded ends the command before anything reaches
// the output stream.
const std::string_view kShowHelp =
    "Usage: rv47ctl show FILE.tw [--lang en|zh]\n"
    "\n"
    "Prints the settings panel and the channel table of the data file FILE.tw\n"
    "as the programming software shows them after opening the file: the band\n"
    "and the channel count, the function settings, the band limits, and one row\n"
    "per channel with every column of the grid (the hidden ones too).\n"
    "\n"
    "Options:\n"
    "  --lang en|zh   language of the texts (default en)\n";

namespace {

// The comparison is exact, so "EN" or an empty value is a usage error and does not fall back to
// English.
int languageFromOption(const std::string& lang) {
    if (lang == "en") {
        return 0;
    }
    if (lang == "zh") {
        return 1;
    }
    throw UsageError("--lang takes en or zh, not '" + lang + "'");
}

// A check box as text: the same in both languages.
std::string checkText(bool ticked) {
    return ticked ? "[x]" : "[ ]";
}

std::string settingsText(const AppState& state) {
    const int lang = state.languageIndex;
    std::string out;

    TextTable model;
    const std::vector<std::string> bands = bandSelectorEntries(lang);
    // The selector may hold a value outside the list, so both ends are tested before the cast.
    // With -1, for example, the row keeps its label and the cell beside it stays empty.
    const int band = state.panel.bandSelector;
    model.addRow(
        {"  " + resString(str::kFrequency, lang), band >= 0 && band < static_cast<int>(bands.size())
                                                      ? bands[static_cast<std::size_t>(band)]
                                                      : std::string()});
    model.addRow({"  " + settingComboLabel(kChannelCountCombo, lang),
                  settingComboText(state, kChannelCountCombo)});
    out += text(FixedText::FrameModelInfo, lang) + "\n" + model.render() + "\n";

    TextTable functions;
    for (const SettingComboInfo& combo : settingCombos()) {
        if (combo.index == 3) {
            continue; // shown with the band
        }
        functions.addRow(
            {"  " + settingComboLabel(combo.index, lang), settingComboText(state, combo.index)});
    }
    for (const SettingCheckInfo& check : settingChecks()) {
        functions.addRow({"  " + settingCheckLabel(check.index, lang),
                          checkText(state.panel.checks[static_cast<std::size_t>(check.index)])});
    }
    out += text(FixedText::FrameFunctionSetup, lang) + "\n" + functions.render() + "\n";

    TextTable limits;
    limits.addRow(
        {text(FixedText::FreqBandLabel, lang),
         shortestDecimal(state.bandLow) + " - " + shortestDecimal(state.bandHigh) + " MHz"});
    out += limits.render();
    return out;
}

std::string channelsText(const AppState& state) {
    const int lang = state.languageIndex;
    TextTable table;
    std::vector<std::string> header;
    for (int c = 0; c < kGridCols; ++c) {
        header.push_back(gridHeaderText(c, lang));
    }
    table.addRow(std::move(header));
    // Row 0 is left out because the header line above already comes from gridHeaderText. A grid
    // whose rows() is 17 therefore prints rows 1 to 16.
    for (int row = 1; row < state.channels.rows(); ++row) {
        std::vector<std::string> cells;
        for (int c = 0; c < kGridCols; ++c) {
            cells.push_back(state.channels.cell(row, c));
        }
        table.addRow(std::move(cells));
    }
    return table.render();
}

} // namespace

int runShow(const Invocation& call) {
    const ParsedArgs args = parseArgs(call.args, {"--lang"}, 1);
    const int lang = languageFromOption(args.option("--lang", "en"));
    // parseArgs is asked for one positional, which is what this index relies on.
    const std::string& path = args.positionals[0];

    RadioImage image;
    if (const std::optional<std::string> error = loadDataFileImage(path, image, lang)) {
        return fail(call, *error);
    }

    // The state of a freshly started program in that language, then the
    // file opened into it, as the Open command does.
    AppState state;
    AppSettings settings;
    settings.languageIndex = static_cast<std::uint8_t>(lang);
    // The start-up values go in first and the image last, so that what the file holds lies over
    // the defaults. The other way round, the tables could show start-up values in place of the
    // file's.
    startupState(state, settings);
    state.languageIndex = lang;
    state.fileName = path;
    applyDataFileImage(image, state);

    call.out << settingsText(state) << '\n' << channelsText(state);
    return kExitOk;
}

} // namespace rv47::ctl
