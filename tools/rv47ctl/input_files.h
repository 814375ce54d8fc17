#pragma once

// Reading the tool's input files, with one-line error texts that name the file.

#include "model/radio_image.h"

#include <optional>
#include <string>

namespace rv47::ctl {

/// Reads the image of a data file; on refusal returns the error text in the
/// given language ("FILE: Incorrect File Type.", "FILE: no such file", ...)
/// and leaves image alone.
std::optional<std::string> loadDataFileImage(const std::string& path, RadioImage& image,
                                             int languageIndex = 0);

/// Reads a raw memory image of exactly 1792 bytes; the error text otherwise.
std::optional<std::string> loadRawImage(const std::string& path, RadioImage& image);

} // namespace rv47::ctl
