/*
 * Turns the channel grid and the settings panel into pages for a printer, a print preview or a
 * PDF. channelListPrintout() first copies the texts out of the state in the current language, so
 * that painting needs neither the state nor the window. paintChannelList() then lets layOut()
 * measure them against the target device and passes the resulting Layout to the paint helpers,
 * which draw at the sizes it fixed. The page count has to be known before the first page is
 * painted, because each page head states the total. channelListPdf() sends the same painting into
 * a memory buffer.
 */
#include "ui/main/print_channel_list.h"

#include "model/app_state.h"
#include "model/channel_table.h"
#include "model/numbers.h"
#include "model/settings.h"
#include "model/strings.h"
#include "ui/main/fonts.h"
#include "ui/qt_text.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace rv47 {

namespace {

constexpr double kTitlePoints = 14.0;
constexpr double kTextPoints = 9.0;
constexpr double kSmallestPoints = 6.0; // a table that needs less does not fit at all
constexpr int kPdfResolution = 600;
// Leaves 180 mm of the 210 mm width of A4, about 4252 pixels at 600 dpi.
constexpr double kPdfMarginMm = 15.0;

const QColor kHeaderFill(221, 228, 242);
const QColor kStripeFill(244, 244, 244);
const QColor kRule(150, 150, 150);
const QColor kHeaderText(19, 58, 149); // the grid's header colour

QFont font(double points, bool bold = false) {
    QFont f = programFont(points);
    f.setBold(bold);
    return f;
}

// Where everything goes, in device pixels; computed once for all pages.
struct Layout {
    // Size of the printable area. The helpers draw from its corner at (0, 0) and add no margins of
    // their own.
    double width = 0;
    double height = 0;
    QFont titleFont, factFont, cellFont, headerFont, settingsTitleFont;
    double titleHeight = 0;
    double factHeight = 0;
    double headBlock = 0; // title, facts and the gap below them
    double rowHeight = 0;
    double pad = 0;
    std::vector<double> columnWidths;
    // Data rows only, the header row not counted. At least 1, since it is used as a divisor.
    int rowsPerPage = 1;
    // At least 1, so that an empty list still gets a page with the head and the header row.
    int tablePages = 1;
    double settingsLine = 0;
    double settingsHeight = 0;
    bool settingsOnNewPage = false;
    int pages = 1;
};

// Natural widths of the columns in the cell font (header bold).
std::vector<double> naturalWidths(const ChannelListPrintout& p, const QFont& cell,
                                  const QFont& header, QPaintDevice* device, double pad) {
    // Measured for the device itself, because the same point size takes a different number of
    // pixels on a printer and on a PDF writer.
    const QFontMetricsF cm(cell, device);
    const QFontMetricsF hm(header, device);
    std::vector<double> widths;
    for (int c = 0; c < p.columns.size(); ++c) {
        double w = hm.horizontalAdvance(p.columns[c]);
        for (const QStringList& row : p.rows)
            if (c < row.size())
                w = std::max(w, cm.horizontalAdvance(row[c]));
        // The padding counts on both sides: a widest text of 100.3 pixels with a pad of 9 gives
        // 118.3, rounded up to 119.
        widths.push_back(std::ceil(w + 2 * pad));
    }
    return widths;
}

// Goes from fonts to row height to page counts, each step using the one before. The heights
// reckoned here must match the distances the paint helpers move down; a change on one side alone
// makes texts overlap or run off the page.
Layout layOut(QPagedPaintDevice& device, const ChannelListPrintout& p) {
    Layout l;
    const QRect area = device.pageLayout().paintRectPixels(device.logicalDpiX());
    l.width = area.width();
    l.height = area.height();

    l.titleFont = font(kTitlePoints, true);
    l.factFont = font(kTextPoints);
    l.settingsTitleFont = font(kTextPoints + 1, true);
    double points = kTextPoints;
    // The table at the text size, smaller where the columns would not fit the page.
    for (;;) {
        // Padding, row height and column widths all follow from the font, so each pass measures
        // them afresh.
        l.cellFont = font(points);
        l.headerFont = font(points, true);
        const QFontMetricsF m(l.cellFont, &device);
        l.pad = m.height() * 0.45;
        l.rowHeight = std::ceil(m.height() * 1.4);
        l.columnWidths = naturalWidths(p, l.cellFont, l.headerFont, &device, l.pad);
        double total = 0;
        for (double w : l.columnWidths)
            total += w;
        // At the smallest size the loop ends even if the table is still too wide. The scale is
        // then below 1 and squeezes the columns to the page width; otherwise it widens them to
        // fill it. Without columns the total is 0 and the division is avoided.
        if (total <= l.width || points <= kSmallestPoints) {
            // Spread what is left over the columns, by their widths.
            const double scale = total > 0 ? l.width / total : 1.0;
            for (double& w : l.columnWidths)
                w *= scale;
            break;
        }
        // Shrinks by the ratio of the overrun: 9 points with a total of 1200 on a width of 1000
        // give 7.5 - 0.1 = 7.4. The extra 0.1 makes each pass smaller by a real amount, as text
        // widths do not scale exactly with the size, so the loop is sure to end.
        points = std::max(kSmallestPoints, points * l.width / total - 0.1);
    }

    const QFontMetricsF tm(l.titleFont, &device);
    const QFontMetricsF fm(l.factFont, &device);
    l.titleHeight = std::ceil(tm.height() * 1.2);
    l.factHeight = std::ceil(fm.height() * 1.3);
    l.headBlock = l.titleHeight + l.factHeight + fm.height();

    const double tableRoom = l.height - l.headBlock - l.rowHeight;
    // With a height of 1000, a head block of 100 and rows of 20, 880 pixels remain below the
    // header row, which is 44 rows.
    l.rowsPerPage = std::max(1, static_cast<int>(tableRoom / l.rowHeight));
    const int rows = static_cast<int>(p.rows.size());
    // Rounds up: 45 rows at 44 a page give (45 + 43) / 44 = 2 pages.
    l.tablePages = std::max(1, (rows + l.rowsPerPage - 1) / l.rowsPerPage);

    const QFontMetricsF sm(l.settingsTitleFont, &device);
    l.settingsLine = std::ceil(fm.height() * 1.35);
    // The settings stand in two columns, so 13 of them need 7 lines.
    const int settingsRows = static_cast<int>((p.settings.size() + 1) / 2);
    // The same sum as in paintSettings(): a gap of one text line, the heading at 1.5 times its
    // height, then the lines.
    l.settingsHeight = fm.height() + sm.height() * 1.5 + settingsRows * l.settingsLine;
    // Rows on the last table page: 45 rows at 44 a page leave 1. The settings go below them if
    // they fit, otherwise on an extra page without a table.
    const int lastRows = rows - (l.tablePages - 1) * l.rowsPerPage;
    const double used = l.headBlock + l.rowHeight * (1 + lastRows);
    l.settingsOnNewPage = used + l.settingsHeight > l.height;
    l.pages = l.tablePages + (l.settingsOnNewPage ? 1 : 0);
    return l;
}

void paintHead(QPainter& painter, const Layout& l, const ChannelListPrintout& p, int page) {
    painter.setPen(Qt::black);
    painter.setFont(l.titleFont);
    const QRectF titleRect(0, 0, l.width, l.titleHeight);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, p.title);
    painter.setFont(l.factFont);
    // Pages count from 0 in the code and from 1 on paper. The first arg() fills the
    // lowest-numbered marker, so the page number comes before the total.
    painter.drawText(titleRect, Qt::AlignRight | Qt::AlignVCenter,
                     p.pageText.arg(page + 1).arg(l.pages));

    // The facts side by side; the file name takes what the others leave.
    const QFontMetricsF fm(l.factFont, painter.device());
    const QString gap = QStringLiteral("    ");
    // Width of all facts but the first, with their gaps, measured before the line is put together.
    double others = 0;
    for (std::size_t i = 1; i < p.facts.size(); ++i)
        others += fm.horizontalAdvance(gap + p.facts[i].first + p.colon + p.facts[i].second);
    QString line;
    for (std::size_t i = 0; i < p.facts.size(); ++i) {
        QString value = p.facts[i].second;
        const QString label = p.facts[i].first + p.colon;
        // The cut is made in the middle, so the start of the name and its suffix stay readable.
        // With a width of 1000, 600 for the others and 50 for the label, the name gets 350; the
        // lower bound of 0 covers others that fill the line alone.
        if (i == 0)
            value = fm.elidedText(value, Qt::ElideMiddle,
                                  std::max(0.0, l.width - others - fm.horizontalAdvance(label)));
        line += (i == 0 ? QString() : gap) + label + value;
    }
    painter.drawText(QRectF(0, l.titleHeight, l.width, l.factHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, line);
    // A pen of width 0 is cosmetic: one pixel wide at any resolution.
    painter.setPen(QPen(kRule, 0));
    painter.drawLine(QPointF(0, l.titleHeight + l.factHeight),
                     QPointF(l.width, l.titleHeight + l.factHeight));
}

void paintRow(QPainter& painter, const Layout& l, const QStringList& cells, double top, bool header,
              bool stripe) {
    double x = 0;
    const QRectF band(0, top, l.width, l.rowHeight);
    if (header)
        painter.fillRect(band, kHeaderFill);
    else if (stripe)
        painter.fillRect(band, kStripeFill);
    painter.setFont(header ? l.headerFont : l.cellFont);
    for (std::size_t c = 0; c < l.columnWidths.size(); ++c) {
        const QRectF cell(x, top, l.columnWidths[c], l.rowHeight);
        // Set again for each cell, because the rule drawn below leaves the pen in the rule colour.
        painter.setPen(header ? kHeaderText : QColor(Qt::black));
        // A row with fewer cells than columns leaves the rest blank, but their rules are still
        // drawn.
        if (static_cast<int>(c) < cells.size())
            painter.drawText(cell, Qt::AlignCenter, cells[static_cast<int>(c)]);
        painter.setPen(QPen(kRule, 0));
        if (c > 0)
            painter.drawLine(cell.topLeft(), cell.bottomLeft());
        x += l.columnWidths[c];
    }
    painter.setPen(QPen(kRule, 0));
    painter.drawLine(band.bottomLeft(), band.bottomRight());
    // Other rows get their upper line from the row above; the header has none.
    if (header)
        painter.drawLine(band.topLeft(), band.topRight());
}

void paintSettings(QPainter& painter, const Layout& l, const ChannelListPrintout& p, double top) {
    const QFontMetricsF fm(l.factFont, painter.device());
    const QFontMetricsF sm(l.settingsTitleFont, painter.device());
    top += fm.height();
    painter.setPen(Qt::black);
    painter.setFont(l.settingsTitleFont);
    painter.drawText(QRectF(0, top, l.width, sm.height() * 1.5), Qt::AlignLeft | Qt::AlignVCenter,
                     p.settingsTitle);
    top += sm.height() * 1.5;
    painter.setFont(l.factFont);
    // The left column takes the odd entry. With 13 settings half is 7: entry 6 is the last line on
    // the left, entry 7 the first on the right. An empty list makes half 0, but then the loop with
    // the modulo does not run.
    const std::size_t half = (p.settings.size() + 1) / 2;
    // The widest label of both columns, so that the values line up on either side.
    double labelWidth = 0;
    for (const auto& [label, value] : p.settings)
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(label + p.colon));
    labelWidth += fm.height() * 0.5; // values in a column of their own
    for (std::size_t i = 0; i < p.settings.size(); ++i) {
        const double x = i < half ? 0 : l.width / 2;
        const double y = top + static_cast<double>(i % half) * l.settingsLine;
        const QRectF labelRect(x, y, labelWidth, l.settingsLine);
        painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter,
                         p.settings[i].first + p.colon);
        painter.drawText(QRectF(x + labelWidth, y, l.width / 2 - labelWidth, l.settingsLine),
                         Qt::AlignLeft | Qt::AlignVCenter, p.settings[i].second);
    }
}

} // namespace

ChannelListPrintout channelListPrintout(const AppState& state, const std::vector<int>& shownColumns,
                                        const QDate& date) {
    const int lang = state.languageIndex;
    auto fixed = [lang](FixedText t) { return qs(text(t, lang)); };
    ChannelListPrintout p;
    p.title = fixed(FixedText::ModelName) + QLatin1Char(' ') + fixed(FixedText::PrintTitle);
    // Empty when the stored name has no part after its last slash; the whole name is printed then.
    const QString name = QFileInfo(qs(state.fileName)).fileName();
    const int channels = state.channelCount();
    // The file has to stay first: paintHead() shortens entry 0 to fit and prints the others in
    // full.
    p.facts = {
        {fixed(FixedText::PrintFile), name.isEmpty() ? qs(state.fileName) : name},
        {fixed(FixedText::PrintBand),
         qs(shortestDecimal(state.bandLow) + " - " + shortestDecimal(state.bandHigh) + " MHz")},
        {fixed(FixedText::PrintChannels), QString::number(channels)},
        {fixed(FixedText::PrintDate), date.toString(Qt::ISODate)},
    };
    for (int c : shownColumns)
        p.columns << qs(gridHeaderText(c, lang));
    // Channels start at table row 1, so 3 channels are rows 1 to 3. The second test stops at the
    // end of the table should the count exceed it.
    for (int row = 1; row <= channels && row < state.channels.rows(); ++row) {
        QStringList cells;
        for (int c : shownColumns)
            cells << qs(state.channels.cell(row, c));
        p.rows.push_back(cells);
    }

    p.settingsTitle = fixed(FixedText::FrameFunctionSetup);
    const std::vector<std::string> bands = bandSelectorEntries(lang);
    // A number outside the list prints an empty value instead of reading past the end.
    const int band = state.panel.bandSelector;
    p.settings.push_back(
        {qs(resString(str::kFrequency, lang)), band >= 0 && band < static_cast<int>(bands.size())
                                                   ? qs(bands[static_cast<std::size_t>(band)])
                                                   : QString()});
    p.settings.push_back({qs(settingComboLabel(kChannelCountCombo, lang)),
                          qs(settingComboText(state, kChannelCountCombo))});
    for (const SettingComboInfo& combo : settingCombos())
        if (combo.index != 3)
            p.settings.push_back({qs(settingComboLabel(combo.index, lang)),
                                  qs(settingComboText(state, combo.index))});
    for (const SettingCheckInfo& check : settingChecks())
        p.settings.push_back({qs(settingCheckLabel(check.index, lang)),
                              state.panel.checks[static_cast<std::size_t>(check.index)]
                                  ? fixed(FixedText::PrintOn)
                                  : qs(resString(str::kOff, lang))});
    p.pageText = fixed(FixedText::PrintPage);
    p.colon = lang == 1 ? fixed(FixedText::FullWidthColon) : QStringLiteral(": ");
    return p;
}

int paintChannelList(QPagedPaintDevice& device, const ChannelListPrintout& p) {
    const Layout l = layOut(device, p);
    QPainter painter;
    // If the device cannot be opened for painting, nothing is drawn and the caller gets 0 pages.
    if (!painter.begin(&device))
        return 0;
    painter.setRenderHint(QPainter::TextAntialiasing);
    const int rows = static_cast<int>(p.rows.size());
    for (int page = 0; page < l.pages; ++page) {
        // The device already stands on its first page, so a break is needed only between pages.
        if (page > 0)
            device.newPage();
        paintHead(painter, l, p, page);
        double top = l.headBlock;
        if (page < l.tablePages) {
            paintRow(painter, l, p.columns, top, true, false);
            top += l.rowHeight;
            const int first = page * l.rowsPerPage;
            const int last = std::min(rows, first + l.rowsPerPage);
            for (int r = first; r < last; ++r) {
                // The stripe follows the row's place in the whole list, so the pattern runs on
                // across page breaks.
                paintRow(painter, l, p.rows[static_cast<std::size_t>(r)], top, false, r % 2 == 1);
                top += l.rowHeight;
            }
        }
        // Here top is just below the last table row, or just below the head if the settings have a
        // page to themselves.
        if (page == l.pages - 1)
            paintSettings(painter, l, p, top);
    }
    painter.end();
    return l.pages;
}

QByteArray channelListPdf(const ChannelListPrintout& printout) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the writer while the buffer is still open, so whatever it
        // writes at its end is in the bytes before they are returned.
        QPdfWriter writer(&buffer);
        // Resolution and page layout come before painting, because layOut() measures in the pixels
        // they define.
        writer.setResolution(kPdfResolution);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                        QMarginsF(kPdfMarginMm, kPdfMarginMm, kPdfMarginMm, kPdfMarginMm),
                        QPageLayout::Millimeter));
        writer.setTitle(printout.title);
        writer.setCreator(printout.title);
        paintChannelList(writer, printout);
    }
    buffer.close();
    return bytes;
}

} // namespace rv47
