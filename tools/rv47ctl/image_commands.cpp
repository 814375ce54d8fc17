// pack and unpack: between a data file and the raw 1792-byte memory image.

#include "command.h"
#include "input_files.h"

#include "model/text_format.h"
#include "persistence/data_file.h"

#include <string>

namespace rv47::ctl {

const std::string_view kUnpackHelp =
    "Usage: rv47ctl unpack FILE.tw IMAGE.bin\n"
    "\n"
    "Writes the 1792-byte memory image held by the data file FILE.tw to\n"
    "IMAGE.bin, row 0 column 0 first. A file that is not a data file is refused\n"
    "and IMAGE.bin is left as it was. IMAGE.bin must be a regular file you may\n"
    "write (or not exist yet): a device, a pipe or a read-only file is refused.\n";

const std::string_view kPackHelp =
    "Usage: rv47ctl pack IMAGE.bin FILE.tw\n"
    "\n"
    "Writes a data file FILE.tw holding the raw memory image IMAGE.bin, which\n"
    "must be exactly 1792 bytes long. The image is stored as it is; nothing is\n"
    "checked or repaired. An existing FILE.tw is replaced only once the new one\n"
    "is complete.\n";

// The data file is loaded in full before the target is touched, which is what keeps IMAGE.bin as
// it was when the source is refused.
int runUnpack(const Invocation& call) {
    const ParsedArgs args = parseArgs(call.args, {}, 2);
    const std::string& source = args.positionals[0];
    const std::string& target = args.positionals[1];

    RadioImage image;
    if (const std::optional<std::string> error = loadDataFileImage(source, image)) {
        return fail(call, *error);
    }
    // A plain copy in the order of the image, without header or conversion, so pack can take the
    // file back.
    const std::vector<std::uint8_t> bytes(image.bytes().begin(), image.bytes().end());
    const WriteResult written = replaceFileContent(target, bytes);
    if (!written.ok) {
        // The error of a write gives just the reason, so the path is put in front here. The texts
        // of the load functions name their file already.
        return fail(call, visibleText(target) + ": cannot write: " + written.error);
    }
    return kExitOk;
}

// The reverse of runUnpack. The size is the one thing loadRawImage demands of the content; the
// values of the bytes are not looked at.
int runPack(const Invocation& call) {
    const ParsedArgs args = parseArgs(call.args, {}, 2);
    const std::string& source = args.positionals[0];
    const std::string& target = args.positionals[1];

    RadioImage image;
    if (const std::optional<std::string> error = loadRawImage(source, image)) {
        return fail(call, *error);
    }
    // Reached just with a complete image, so a source of the wrong size leaves an existing FILE.tw
    // alone.
    const WriteResult written = writeDataFile(target, image);
    if (!written.ok) {
        return fail(call, visibleText(target) + ": cannot write: " + written.error);
    }
    return kExitOk;
}

} // namespace rv47::ctl
