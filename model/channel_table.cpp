#include "model/channel_table.h"
#include "model/app_state.h"
namespace rv47 {
void ChannelTable::resize(int rows) {
    cells_.resize(static_cast<std::size_t>(rows < 0 ? 0 : rows));
}
const std::string& ChannelTable::cell(int row, int column) const {
    static const std::string empty;
    if (row < 0 || row >= rows() || column < 0 || column >= kGridCols)
        return empty;
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}
void ChannelTable::setCell(int row, int column, std::string text) {
    if (row < 0 || row >= rows() || column < 0 || column >= kGridCols)
        return;
    cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = std::move(text);
}
std::string gridHeaderText(int, int) {
    return {};
}
std::vector<std::string> optionColumnEntries(int, int) {
    return {};
}
void RefreshChData(AppState&) {}
void StoreChData(AppState&) {}
void RefreshChannelOP(AppState&) {}
void Combo1_Click(AppState&, int) {}
void CommitEdits(AppState&) {}
bool channelMapBit(const AppState&, std::size_t, int) {
    return false;
}
} // namespace rv47
