#pragma once

// The channel grid's texts as a Qt table model over the core ChannelTable.
// Row 0 of the table (the header texts) is the view's horizontal header, so
// view row i shows grid row i + 1; columns are the grid's own columns, with
// column 0, the channel number, drawn like a fixed column.
//
// Cell edits write through: setData hands the text to the core table by the
// editors' rules and announces every cell that changed. Only whole-table
// rewrites by the core (a decode of the image, a new row count) need refresh().

#include <QAbstractTableModel>
#include <QFont>
#include <QHeaderView>

class QFontMetrics;

namespace rv47 {

struct AppState;

class ChannelGridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    /// setData with this role puts the text into the cell as it is (an editor
    /// putting back the text it found); Qt::EditRole commits it as typed.
    static constexpr int RawTextRole = Qt::UserRole;

    explicit ChannelGridModel(AppState& state, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// EditRole: commitCellText (a frequency checked, a tone in its stored
    /// form), then dataChanged for the row, whose other cells a frequency may
    /// have filled or cleared. RawTextRole: the text as it is.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    /// A cell took a text as typed (EditRole), changed or not: one edit of the
    /// document.
    void cellCommitted(int gridRow, int column);

public:
    /// Shows the table as it now stands after the core rewrote it: a reset
    /// when its row count changed, otherwise a repaint of every cell and of
    /// the header.
    void refresh();

    /// The grid's font; the header row and the channel numbers are larger.
    void setBaseFont(const QFont& font);

    /// Grid row of a view index, and back.
    static int gridRow(const QModelIndex& index) { return index.row() + 1; }
    QModelIndex cellIndex(int gridRow, int column) const { return index(gridRow - 1, column); }

private:
    AppState& state_;
    int shownRows_ = 0; // view rows as last announced
    QFont headerFont_;
    QFont numberFont_;
};

/// A header text as the grid draws it: one too wide for its column breaks at
/// its last blank ("CTCSS/DCS" over "解码") rather than wherever the line
/// breaker likes, which for Chinese is between any two characters.
QString headerLabel(const QString& text, const QFontMetrics& metrics, int width);

/// The grid's header row, drawing its texts by headerLabel.
class ChannelGridHeader final : public QHeaderView {
    Q_OBJECT
public:
    explicit ChannelGridHeader(QWidget* parent = nullptr);

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
};

} // namespace rv47
