/*
 * Serves the core channel table to Qt views and takes edited texts back into it. Texts are read
 * from the AppState on request and not cached, so a change in the table shows as soon as a signal
 * makes the view ask again. setData signals its own changes, while refresh does so after the table
 * was rewritten elsewhere. The row count is the one thing kept here, so that it changes together
 * with a model reset. The header class at the end takes its font from headerData and breaks labels
 * that are too wide.
 */
#include "ui/main/channel_grid_model.h"

#include "model/app_state.h"
#include "model/channel_table.h"
#include "model/frequency.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionHeader>

#include <algorithm>

namespace rv47 {

namespace {

const QColor kHeaderText(19, 58, 149);
const QColor kNumberText(0, 0, 255);
constexpr int kHeaderPoints = 10;
constexpr int kNumberPoints = 12;

} // namespace

// Table row 0 holds the header texts, so a table of 100 rows shows 99; max keeps an empty table
// from giving -1.
ChannelGridModel::ChannelGridModel(AppState& state, QObject* parent)
    : QAbstractTableModel(parent), state_(state),
      shownRows_(std::max(state.channels.rows() - 1, 0)) {
    setBaseFont(QApplication::font());
}

// Family and style come from the given font, but its size is replaced by the two fixed ones.
void ChannelGridModel::setBaseFont(const QFont& font) {
    headerFont_ = font;
    headerFont_.setPointSize(kHeaderPoints);
    numberFont_ = font;
    numberFont_.setPointSize(kNumberPoints);
}

// A valid parent has no children in a flat table. The count is the announced one, not the table's
// live one, because a view must not see it change outside a reset.
int ChannelGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownRows_;
}

int ChannelGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kGridCols;
}

QVariant ChannelGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const bool number = index.column() == col::kNumber;
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(state_.channels.cell(gridRow(index), index.column()));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::ForegroundRole:
        return number ? QVariant(QBrush(kNumberText)) : QVariant();
    case Qt::BackgroundRole:
        return number ? QVariant(QApplication::palette().button()) : QVariant();
    case Qt::FontRole:
        return number ? QVariant(numberFont_) : QVariant();
    default:
        return {};
    }
}

QVariant ChannelGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(state_.channels.cell(0, section));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter) | Qt::TextWordWrap);
    case Qt::ForegroundRole:
        return QBrush(kHeaderText);
    case Qt::FontRole:
        return headerFont_;
    default:
        return {};
    }
}

Qt::ItemFlags ChannelGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The channel numbers are a fixed column: it can hold the current cell
    // but is never drawn as selected.
    if (index.column() == col::kNumber)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

bool ChannelGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() == col::kNumber ||
        (role != Qt::EditRole && role != RawTextRole))
        return false;
    const int row = gridRow(index);
    const std::string text = value.toString().toStdString();
    // Putting a text back touches one cell and emits no cellCommitted, so no undo step comes of
    // it.
    if (role == RawTextRole) {
        state_.channels.setCell(row, index.column(), text);
        emit dataChanged(index, index);
        return true;
    }
    commitCellText(state_, row, index.column(), text);
    // The row is announced before cellCommitted, so the view already knows the new texts when the
    // edit is recorded.
    emit dataChanged(cellIndex(row, 0), cellIndex(row, kGridCols - 1));
    emit cellCommitted(row, index.column());
    return true;
}

// A model reset makes views drop their selection and current cell, so it is kept for a changed row
// count. With no rows there is no valid last index to announce, but the header is still refreshed.
void ChannelGridModel::refresh() {
    const int rows = std::max(state_.channels.rows() - 1, 0);
    if (rows != shownRows_) {
        beginResetModel();
        shownRows_ = rows;
        endResetModel();
        return;
    }
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, kGridCols - 1));
    emit headerDataChanged(Qt::Horizontal, 0, kGridCols - 1);
}

QString headerLabel(const QString& text, const QFontMetrics& metrics, int width) {
    const qsizetype blank = text.lastIndexOf(QLatin1Char(' '));
    if (blank < 0 || metrics.horizontalAdvance(text) <= width)
        return text;
    QString label = text;
    // The blank is replaced, not added to, so the text keeps its length and breaks into two lines
    // at most here.
    label[blank] = QLatin1Char('\n');
    return label;
}

ChannelGridHeader::ChannelGridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

// The width must be measured in the font the model gives for the section, as the widget's own may
// be smaller. The margin comes off both sides: a 100 pixel section with a margin of 4 leaves 92
// for the text.
void ChannelGridHeader::initStyleOptionForIndex(QStyleOptionHeader* option,
                                                int logicalIndex) const {
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    QFont font = this->font();
    if (model()) {
        const QVariant f = model()->headerData(logicalIndex, orientation(), Qt::FontRole);
        if (f.canConvert<QFont>())
            font = f.value<QFont>();
    }
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, option, this);
    option->text =
        headerLabel(option->text, QFontMetrics(font), sectionSize(logicalIndex) - 2 * margin);
}

} // namespace rv47
