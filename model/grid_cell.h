#pragma once

namespace rv47 {

/// A cell of a grid: (grid row, grid column), the header row and the label
/// column counted.
struct GridCell {
    int row = 0;
    int column = 0;
    bool operator==(const GridCell&) const = default;
};

} // namespace rv47
