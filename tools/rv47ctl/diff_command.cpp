// diff: two data files compared by what they hold for the radio.

#include "command.h"
#include "input_files.h"

#include "model/image_diff.h"
#include "model/strings.h"

#include <string>

namespace rv47::ctl {

const std::string_view kDiffHelp =
    "Usage: rv47ctl diff A.tw B.tw [--lang en|zh]\n"
    "\n"
    "Compares the data files A.tw and B.tw by what they hold for the radio, in\n"
    "the texts of the programming software: the band, each changed setting,\n"
    "per channel the fields that differ (A's text -> B's text), the channels\n"
    "added and cleared, and a count of the other bytes that differ (service\n"
    "values). The same comparison is shown before a write to the radio.\n"
    "\n"
    "Options:\n"
    "  --lang en|zh   language of the texts (default en)\n"
    "\n"
    "Exit status: 0 the two hold the same, 1 they differ, 2 a file missing or\n"
    "refused, or bad arguments.\n";

namespace {
// These two keep a difference apart from a failure, so a script can tell them by the status.
constexpr int kExitDifferent = 1;
constexpr int kExitTrouble = 2;
} // namespace

// Both images are loaded before the comparison, so a refused file puts nothing on call.out: its
// message goes to call.err.
int runDiff(const Invocation& call) {
    const ParsedArgs args = parseArgs(call.args, {"--lang"}, 2);
    const int lang = parseLanguage(args.option("--lang", "en"));

    RadioImage a;
    RadioImage b;
    // Pairs each path with the image it fills. A is loaded first, and when it is refused B is not
    // loaded.
    for (auto [path, image] : {std::pair{&args.positionals[0], &a}, {&args.positionals[1], &b}}) {
        if (const std::optional<std::string> error = loadDataFileImage(*path, *image, lang)) {
            call.err << "rv47ctl: " << *error << '\n';
            // 2 and not 1, since 1 would tell the caller that both files were read and differ.
            return kExitTrouble;
        }
    }
    const ImageDiff diff = diffImages(a, b, lang);
    // Equal images get one fixed sentence, so diffLines runs just for images that differ.
    if (diff.same()) {
        call.out << text(FixedText::DiffSame, lang) << '\n';
        return kExitOk;
    }
    for (const std::string& line : diffLines(diff, lang))
        call.out << line << '\n';
    return kExitDifferent;
}

} // namespace rv47::ctl
