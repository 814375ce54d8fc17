#pragma once

// The commands of rv47ctl. A command is one row of the table in
// command_table.cpp: its name, a one-line summary, its help text and the
// function that runs it. A new command lives in its own source file and
// joins the tool with one table row (and its declaration below).

#include <initializer_list>
#include <map>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rv47::ctl {

/// Exit codes of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1; ///< a file missing, refused or not written
inline constexpr int kExitUsage = 2;   ///< bad arguments

/// What a command gets: its arguments (without the command name) and the
/// two output streams.
struct Invocation {
    std::vector<std::string> args;
    std::ostream& out;
    std::ostream& err;
};

using CommandFunction = int (*)(const Invocation&);

struct Command {
    std::string_view name;
    std::string_view summary; ///< one line for the tool's help
    std::string_view help;    ///< the command's full help text, starting with its usage line
    CommandFunction run;
};

/// Every command of the tool, in the order the help lists them.
std::span<const Command> commandTable();

/// Thrown by a command for bad arguments; the tool prints the message with a
/// hint to the command's help and exits with kExitUsage.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A command's arguments split into positionals and options. Options take a
/// value ("--lang zh" or "--lang=zh"); "--" ends the options.
struct ParsedArgs {
    std::vector<std::string> positionals;
    std::map<std::string, std::string, std::less<>> options;

    /// The option's value, or the fallback when it was not given.
    std::string option(std::string_view name, std::string_view fallback) const;
};

/// Splits args; an option that is not listed, a missing value, or a number
/// of positionals other than expectedPositionals throws UsageError.
ParsedArgs parseArgs(const std::vector<std::string>& args,
                     std::initializer_list<std::string_view> optionsWithValue,
                     std::size_t expectedPositionals);

/// Prints "rv47ctl: <message>" on err and returns kExitFailure.
int fail(const Invocation& call, std::string_view message);

/// The language of an --lang value: 0 for "en", 1 for "zh"; UsageError otherwise.
int parseLanguage(std::string_view value);

// Commands, each in its own file.
extern const std::string_view kShowHelp;
int runShow(const Invocation& call);

extern const std::string_view kPackHelp;
int runPack(const Invocation& call);

extern const std::string_view kUnpackHelp;
int runUnpack(const Invocation& call);

extern const std::string_view kReadHelp;
int runRead(const Invocation& call);

extern const std::string_view kWriteHelp;
int runWrite(const Invocation& call);

extern const std::string_view kDiffHelp;
int runDiff(const Invocation& call);

extern const std::string_view kBackupsHelp;
int runBackups(const Invocation& call);

extern const std::string_view kPortsHelp;
int runPorts(const Invocation& call);
extern const std::string_view kExportCsvHelp;
int runExportCsv(const Invocation& call);

extern const std::string_view kImportCsvHelp;
int runImportCsv(const Invocation& call);

} // namespace rv47::ctl
