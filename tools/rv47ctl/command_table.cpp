/*
 * Ties each command name to its summary, help text and function in one fixed table, which callers
 * walk for lookup and for the help listing.
 */
#include "command.h"

namespace rv47::ctl {

std::span<const Command> commandTable() {
    // The returned span only points at these rows, so the array has to be static to outlive the
    // call. Names must stay unique: the lookup in main.cpp returns the first match, and a second
    // row of that name could not be reached.
    static const Command table[] = {
        {"show", "print the settings and the channel table of a data file", kShowHelp, runShow},
        {"unpack", "write the 1792-byte memory image held by a data file", kUnpackHelp, runUnpack},
        {"pack", "write a data file holding a raw 1792-byte memory image", kPackHelp, runPack},
        {"read", "read a radio's memory over a serial port into a data file", kReadHelp, runRead},
        {"write", "write a data file to a radio over a serial port", kWriteHelp, runWrite},
        {"diff", "compare two data files by what they hold for the radio", kDiffHelp, runDiff},
        {"backups", "list the automatic backups of radio memories", kBackupsHelp, runBackups},
        {"ports", "list the serial ports with their adapters and what stands in their way",
         kPortsHelp, runPorts},
        {"export-csv", "write the channels of a data file as a CHIRP CSV channel list",
         kExportCsvHelp, runExportCsv},
        {"import-csv", "read a CHIRP CSV channel list into a data file", kImportCsvHelp,
         runImportCsv},
    };
    return table;
}

} // namespace rv47::ctl
