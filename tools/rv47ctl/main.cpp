// rv47ctl: data files of the RV47 programming software on the command line.

#include "command.h"

#include "rv47/version.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace rv47::ctl {
namespace {

// The match is exact and case-sensitive. The pointer leads into the static table, so it stays
// valid for the whole run.
const Command* findCommand(std::string_view name) {
    for (const Command& c : commandTable()) {
        if (c.name == name) {
            return &c;
        }
    }
    return nullptr;
}

void printToolHelp(std::ostream& out) {
    out << "Usage: rv47ctl COMMAND [ARGUMENTS...]\n"
           "       rv47ctl help COMMAND | COMMAND --help\n"
           "       rv47ctl --version\n"
           "\n"
           "Data files (.tw) of the RV47 programming software.\n"
           "\n"
           "Commands:\n";
    // The longest name sets the column: with "export-csv" at 10 characters, "show" is followed by
    // 10 - 4 + 2 = 8 spaces, and the summaries line up.
    std::size_t width = 0;
    for (const Command& c : commandTable()) {
        width = std::max(width, c.name.size());
    }
    for (const Command& c : commandTable()) {
        out << "  " << c.name << std::string(width - c.name.size() + 2, ' ') << c.summary << '\n';
    }
    out << "\n"
           "Exit status: 0 done, 1 a file missing, refused or not written, 2 bad arguments.\n";
}

int unknownCommand(std::string_view name, std::ostream& err) {
    err << "rv47ctl: unknown command '" << name << "'; try 'rv47ctl --help'\n";
    return kExitUsage;
}

bool asksForHelp(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        // After "--" the words are plain arguments, so a file named "--help" can still be passed.
        if (a == "--") {
            return false;
        }
        if (a == "--help" || a == "-h") {
            return true;
        }
    }
    return false;
}

int dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        // With no command the same help goes to the error stream with exit code 2; asked for by
        // --help it goes to the normal output with 0.
        printToolHelp(err);
        return kExitUsage;
    }
    const std::string& first = args[0];
    if (first == "--help" || first == "-h") {
        printToolHelp(out);
        return kExitOk;
    }
    if (first == "--version") {
        out << "rv47ctl " << kVersion << '\n';
        return kExitOk;
    }
    if (first == "help") {
        if (args.size() == 1) {
            printToolHelp(out);
            return kExitOk;
        }
        const Command* c = findCommand(args[1]);
        if (c == nullptr) {
            return unknownCommand(args[1], err);
        }
        out << c->help;
        return kExitOk;
    }
    const Command* c = findCommand(first);
    if (c == nullptr) {
        return unknownCommand(first, err);
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // Help is looked for before the command parses anything, so "diff --help" works without its
    // two files.
    if (asksForHelp(rest)) {
        out << c->help;
        return kExitOk;
    }
    try {
        // Commands let UsageError travel up to here, where the command's name and the help hint
        // are added once for all of them.
        return c->run(Invocation{rest, out, err});
    } catch (const UsageError& e) {
        err << "rv47ctl " << c->name << ": " << e.what() << "; try 'rv47ctl help " << c->name
            << "'\n";
        return kExitUsage;
    }
}

} // namespace
} // namespace rv47::ctl

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int code = rv47::ctl::dispatch(args, std::cout, std::cerr);
    // Output may still sit in the buffer, and a full disk shows only when it is written out. The
    // flush has to precede the test, and a failure replaces even a successful exit code with 1.
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "rv47ctl: cannot write the output\n";
        return rv47::ctl::kExitFailure;
    }
    return code;
}
