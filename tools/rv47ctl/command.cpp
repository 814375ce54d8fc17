/*
 * Splits a command's argument list into positionals and options, and turns mistakes in it into
 * exceptions. A command calls parseArgs first, naming the options it knows and the exact number of
 * positionals, then reads each option with a fallback. Bad arguments leave as UsageError, while
 * failures met later in the work go through fail, which prints and hands back the exit code to
 * return.
 */
#include "command.h"

#include <algorithm>

namespace rv47::ctl {

std::string ParsedArgs::option(std::string_view name, std::string_view fallback) const {
    // The map's std::less<> comparator lets find take a string_view without building a string.
    const auto it = options.find(name);
    return it == options.end() ? std::string(fallback) : it->second;
}

ParsedArgs parseArgs(const std::vector<std::string>& args,
                     std::initializer_list<std::string_view> optionsWithValue,
                     std::size_t expectedPositionals) {
    ParsedArgs parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" and an empty argument count as positionals. The empty test must come before
        // a[0].
        if (optionsEnded || a == "-" || a.empty() || a[0] != '-') {
            parsed.positionals.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        // Without "=" eq is npos and substr takes the whole argument; "--lang=zh" splits into
        // "--lang" and "zh".
        const std::size_t eq = a.find('=');
        const std::string name = a.substr(0, eq);
        if (std::find(optionsWithValue.begin(), optionsWithValue.end(), name) ==
            optionsWithValue.end()) {
            throw UsageError("unknown option " + name);
        }
        if (eq != std::string::npos) {
            parsed.options[name] = a.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like, even "--", and ++i keeps the loop
            // from seeing it again. A repeated option keeps its last value.
            parsed.options[name] = args[++i];
        } else {
            throw UsageError("option " + name + " needs a value");
        }
    }
    if (parsed.positionals.size() < expectedPositionals) {
        throw UsageError("missing argument");
    }
    if (parsed.positionals.size() > expectedPositionals) {
        throw UsageError("unexpected argument " + parsed.positionals[expectedPositionals]);
    }
    return parsed;
}

int fail(const Invocation& call, std::string_view message) {
    call.err << "rv47ctl: " << message << '\n';
    return kExitFailure;
}

int parseLanguage(std::string_view value) {
    if (value == "en")
        return 0;
    if (value == "zh")
        return 1;
    throw UsageError("--lang takes en or zh, not '" + std::string(value) + "'");
}

} // namespace rv47::ctl
