#pragma once

// The channel list on paper: a header with the file name, the band, the
// channel count and the date; the channel table with the columns the grid
// shows, its header row repeated on every page; the settings panel as a
// short list below. All texts in the current language.

#include <QDate>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QByteArray;
class QPagedPaintDevice;

namespace rv47 {

struct AppState;

struct ChannelListPrintout {
    QString title;                                  ///< "RV47 Channel List"
    std::vector<std::pair<QString, QString>> facts; ///< File, Band, Channels, Date
    QStringList columns;                            ///< the table's header row
    std::vector<QStringList> rows;                  ///< one per channel of the grid
    QString settingsTitle;
    std::vector<std::pair<QString, QString>> settings; ///< label, value
    QString pageText;                                  ///< "Page %1 of %2"
    QString colon; ///< after a label: ": ", or the full-width colon in Chinese
};

/// The printout of the grid and the settings panel as they stand (the
/// working copy, committed or not); shownColumns are the grid's visible
/// columns in order.
ChannelListPrintout channelListPrintout(const AppState& state, const std::vector<int>& shownColumns,
                                        const QDate& date);

/// Paints the printout on a printer or a PDF writer, from its first page on;
/// returns the number of pages.
int paintChannelList(QPagedPaintDevice& device, const ChannelListPrintout& printout);

/// The printout as a PDF document on A4 paper.
QByteArray channelListPdf(const ChannelListPrintout& printout);

} // namespace rv47
