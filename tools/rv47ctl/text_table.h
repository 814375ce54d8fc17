#pragma once

// Plain text tables for a terminal: columns aligned by display width, so
// Chinese texts (two columns per character) line up with English ones.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rv47::ctl {

/// Terminal columns a UTF-8 text takes: East Asian wide and full-width
/// characters count two, combining marks none, everything else one.
std::size_t displayWidth(std::string_view utf8);

/// The text followed by blanks up to the given display width.
std::string padRight(std::string_view utf8, std::size_t width);

/// Rows of cells; every row is printed with the columns padded to the widest
/// cell, two blanks between columns, no trailing blanks.
class TextTable {
public:
    void addRow(std::vector<std::string> cells);
    std::string render() const;

private:
    std::vector<std::vector<std::string>> rows_;
};

} // namespace rv47::ctl
