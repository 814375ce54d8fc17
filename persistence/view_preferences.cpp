/*
 * Keeps the column choice and the window size as short texts in the store. To read a size, the
 * maximised suffix is taken off, the text is split at its first x and both sides are checked.
 */
#include "persistence/view_preferences.h"

#include "model/text_format.h"

#include <string>
#include <string_view>

namespace rv47 {

namespace {
constexpr const char* kShowAllColumns = "ShowAllColumns";
constexpr const char* kWindowSize = "WindowSize";
constexpr const char* kMaximized = " max";
constexpr int kLargestSide = 100000; // anything larger is no size a screen had

// A whole number of pixels, 1..kLargestSide; 0 for anything else.
int sideFrom(std::string_view text) {
    // Six digits are enough for kLargestSide and hold value to 999999, so the sum below cannot
    // overflow an int.
    if (text.empty() || text.size() > 6)
        return 0;
    int value = 0;
    for (char c : text) {
        if (!isDigit(c))
            return 0;
        value = value * 10 + (c - '0');
    }
    return value <= kLargestSide ? value : 0;
}
} // namespace

bool readShowAllColumns(const KeyValueStore& store) {
    return store.readValue(kPreferencesKeyPath, kShowAllColumns) == "1";
}

void writeShowAllColumns(KeyValueStore& store, bool on) {
    store.writeValue(kPreferencesKeyPath, kShowAllColumns, on ? "1" : "0");
}

WindowSize readWindowSize(const KeyValueStore& store) {
    std::string text = store.readValue(kPreferencesKeyPath, kWindowSize);
    WindowSize size;
    if (text.ends_with(kMaximized)) {
        size.maximized = true;
        // Without this cut the height of "1280x800 max" would be "800 max", which sideFrom
        // refuses.
        text.resize(text.size() - std::string_view(kMaximized).size());
    }
    const std::size_t x = text.find('x');
    if (x == std::string::npos)
        return {};
    size.width = sideFrom(std::string_view(text).substr(0, x));
    size.height = sideFrom(std::string_view(text).substr(x + 1));
    // One bad side discards the other too, along with a maximised flag set above.
    if (size.width == 0 || size.height == 0)
        return {};
    return size;
}

void writeWindowSize(KeyValueStore& store, const WindowSize& size) {
    // Returning here leaves an earlier stored size in place.
    if (size.width <= 0 || size.height <= 0)
        return;
    store.writeValue(kPreferencesKeyPath, kWindowSize,
                     std::to_string(size.width) + "x" + std::to_string(size.height) +
                         (size.maximized ? kMaximized : ""));
}

} // namespace rv47
