#pragma once

// The document: the image against its snapshot, the file name, the main
// window's caption, and the sequences that (re)load the main window's state.

#include "model/app_settings.h"

#include <string>
#include <string_view>

namespace rv47 {

struct AppState;

/// The file name of a document never saved.
inline constexpr std::string_view kUntitled = "Untitled";

/// SavedImage := a copy of the image.
void TakeSnapshot(AppState& state);
/// True when any byte of the image differs from SavedImage.
bool IsModified(const AppState& state);
/// Title "RV47 Programming Software [400 - 480 MHz]  [FileName:Untitled]"; also
/// sets StatusFreqText (" [400 - 480 MHz]") and Caption; drops a trailing "\"
/// from CurrentFileName.
std::string BuildCaption(AppState& state);

/// After a file was opened or a read completed: band limits from the image,
/// grid shape from the channel-count byte, channels, settings and caption.
/// The snapshot is the caller's business.
void RefreshFromImage(AppState& state);

/// The core of the main window's start: preferences into the state, tone list,
/// grid shape, "Untitled", channel-count byte := GridRows - 1, new-image values.
void startupState(AppState& state, const AppSettings& settings);

} // namespace rv47
