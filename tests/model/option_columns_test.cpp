#include "model/option_columns.h"

#include "model/channel_table.h"

#include <gtest/gtest.h>

namespace rv47 {
namespace {

// Every text a column offers stores its own value and decodes back to
// itself, in both languages; bit 7, which no column owns, stays.
TEST(OptionColumns, EachOfferedTextStoresAndShowsItsValue) {
    for (int lang : {0, 1}) {
        for (const OptionColumn& c : optionColumns()) {
            const std::vector<std::string> entries = optionColumnEntries(c.column, lang);
            ASSERT_EQ(entries.size(), c.choices.size());
            for (std::size_t i = 0; i < entries.size(); ++i) {
                RadioImage image;
                image.fill(0xFF);
                ChannelTable table(2);
                table.setCell(1, c.column, entries[i]);
                Channel channel = decodeChannel(image.channel(0));
                EXPECT_EQ(encodeOptionColumns(table, 1, channel, lang), c.mirroredInScanSkip);
                EXPECT_EQ(c.value(channel), c.choices[i].value) << entries[i];
                encodeChannel(channel, image.channel(0));
                EXPECT_EQ(image.at(0, 12) & 0x80, 0x80) << entries[i];
                ChannelTable shown(2);
                decodeOptionColumns(shown, 1, decodeChannel(image.channel(0)), lang);
                EXPECT_EQ(shown.cell(1, c.column), entries[i]);
            }
        }
    }
}

TEST(OptionColumns, AnUnknownTextKeepsOrClearsAsTheColumnSays) {
    RadioImage image;
    image.fill(0xFF); // every field at its highest value, scan-skip bit set
    ChannelTable table(2);
    for (int c = col::kPower; c <= col::kScramblerNo; ++c)
        table.setCell(1, c, "?");
    Channel channel = decodeChannel(image.channel(0));
    EXPECT_FALSE(encodeOptionColumns(table, 1, channel, 0)); // the scan-skip bit stays
    encodeChannel(channel, image.channel(0));
    // Power, width and scan add keep their bits; lockout and signalling store 0.
    EXPECT_EQ(image.at(0, 12), 0xF0);
    EXPECT_EQ(image.at(0, 13), 0xFF);
    // Stored 3 has no text: both show "Off".
    ChannelTable shown(2);
    image.at(0, 12) = 0x0F;
    decodeOptionColumns(shown, 1, decodeChannel(image.channel(0)), 0);
    EXPECT_EQ(shown.cell(1, col::kBcl), "Off");
    EXPECT_EQ(shown.cell(1, col::kOption), "Off");
    EXPECT_EQ(shown.cell(1, col::kScramblerNo), "0"); // 15 shows as 0
    // That 0 committed unchanged keeps the 15.
    Channel stored = decodeChannel(image.channel(0));
    encodeOptionColumns(shown, 1, stored, 0);
    EXPECT_EQ(stored.scrambler, 15);
}

} // namespace
} // namespace rv47
