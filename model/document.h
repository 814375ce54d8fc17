#pragma once

// The document: the image against its snapshot, the file name, the main
// window's caption, and the sequences that (re)load the main window's state.

#include "model/app_settings.h"
#include "model/radio_image.h"

#include <string>
#include <string_view>

namespace rv47 {

struct AppState;

/// The file name of a document never saved.
inline constexpr std::string_view kUntitled = "Untitled";

/// savedImage := a copy of the image.
void takeSnapshot(AppState& state);
/// True when any byte of the image differs from savedImage.
bool isModified(const AppState& state);
/// The image as the next commit would leave it: the grid's texts and the
/// panel's selections encoded into a copy (state itself is not touched).
RadioImage committedImage(const AppState& state);
/// True when the document differs from its snapshot, counting what the grid
/// and the panel hold but the image does not have yet. Takes no snapshot.
bool hasUnsavedChanges(const AppState& state);
/// Title "RV47 Programming Software [400 - 480 MHz]  [FileName:Untitled]" (after
/// a read "[FileName:Untitled (read from the radio)]"); also
/// sets statusBandText (" [400 - 480 MHz]") and caption; drops a trailing "\"
/// from fileName.
std::string buildCaption(AppState& state);

/// A completed read makes a new document: untitled, its title saying that it
/// came from the radio, and the folder of the file open before proposed for
/// its first Save. The caption is rebuilt.
void becomeReadDocument(AppState& state);

/// The document has a file of its own again (opened, saved, a backup opened
/// as untitled, New): it no longer counts as read from the radio.
void leaveReadDocument(AppState& state);

/// After a file was opened or a read completed: band limits from the image,
/// grid shape from the channel-count byte, channels, settings and caption.
/// Band bytes the program cannot use (low >= high, or outside 130..490 MHz)
/// keep the band in force, and a channel-count byte of 0 or above 99 becomes
/// the count the grid shows; both are written back into the image first, so
/// the image holds what the window shows. The snapshot is the caller's business.
void loadImage(AppState& state);

/// The core of the main window's start: preferences into the state, tone list,
/// grid shape, "Untitled", channel-count byte := gridRows - 1, the band in
/// force into the band bytes, new-image values (and the first snapshot).
void startupState(AppState& state, const AppSettings& settings);

} // namespace rv47
