/*
 * Keeps a copy of the image as the saved state; the document counts as modified while the two
 * differ.
 */
#include "persistence/document.h"
#include "model/app_state.h"
namespace rv47 {
void TakeSnapshot(AppState& s) {
    s.SavedImage = s.Image;
}
bool IsModified(const AppState& s) {
    return !(s.Image == s.SavedImage);
}
std::string BuildCaption(AppState&) {
    return {};
}
void RefreshFromImage(AppState&) {}
void startupState(AppState&, const AppSettings&) {}
} // namespace rv47
