// backups: the automatic backups of radio memories, newest first.

#include "command.h"
#include "text_table.h"

#include "model/strings.h"
#include "model/text_format.h"
#include "persistence/backups.h"
#include "persistence/data_file.h"

#include <string>

namespace rv47::ctl {

const std::string_view kBackupsHelp =
    "Usage: rv47ctl backups [--folder DIR] [--lang en|zh]\n"
    "\n"
    "Lists the automatic backups, newest first: the memory read from a radio,\n"
    "and the memory a radio held just before each write (by the programming\n"
    "software and by rv47ctl). Each line shows the date and time, the band, the\n"
    "channel count, the receive frequencies of the first channels and the file,\n"
    "which is an ordinary data file (rv47ctl show FILE, rv47ctl diff FILE B.tw).\n"
    "\n"
    "Options:\n"
    "  --folder DIR   the backup folder (default $XDG_DATA_HOME/rv47/backups,\n"
    "                 ~/.local/share/rv47/backups without it)\n"
    "  --lang en|zh   language of the texts (default en)\n";

// Builds one table row per backup, in the order listBackups() returns them, and prints the table
// only when all rows are in.
int runBackups(const Invocation& call) {
    const ParsedArgs args = parseArgs(call.args, {"--folder", "--lang"}, 0);
    const int lang = parseLanguage(args.option("--lang", "en"));
    const std::filesystem::path folder = args.option("--folder", defaultBackupFolder().string());
    // An empty --folder value ends here too, not just a default that could not be worked out.
    if (folder.empty())
        return fail(call, "no backup folder: neither XDG_DATA_HOME nor HOME is set");

    const std::vector<BackupEntry> backups = listBackups(folder);
    // Having no backups is a normal result: the notice goes to the ordinary output and the exit
    // status is 0.
    if (backups.empty()) {
        call.out << fillIn(text(FixedText::BackupsNone, lang), {folder.string()}) << '\n';
        return kExitOk;
    }
    TextTable table;
    // The headings fix the column order that each row added below has to follow.
    table.addRow(
        {text(FixedText::BackupsColumnDate, lang), text(FixedText::BackupsColumnBand, lang),
         text(FixedText::BackupsColumnChannels, lang), text(FixedText::BackupsColumnFirst, lang),
         text(FixedText::BackupsColumnFile, lang)});
    for (const BackupEntry& e : backups) {
        const DataFileContent content = readDataFile(e.path);
        // These stand for a file that does not read as a data file. It still gets its row, with
        // "?" for the count, the band taken from its name and the error text in place of the
        // frequencies.
        std::string count = "?";
        std::string band = e.name.band;
        std::string first = resString(str::kIncorrectFileType, lang);
        if (content.status == DataFileStatus::Ok) {
            const BackupSummary s = summarizeImage(content.image);
            count = std::to_string(s.channelCount);
            band = s.bandText;
            // The error text has to go first, or the frequencies would be appended to it.
            first.clear();
            for (const std::string& f : s.firstChannels)
                first += (first.empty() ? "" : " ") + f;
        }
        table.addRow({e.name.stamp, band, count, first, e.path.filename().string()});
    }
    call.out << table.render();
    return kExitOk;
}

} // namespace rv47::ctl
