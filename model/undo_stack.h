#pragma once

// The document's history: every change is a whole image, so an undo gives
// back the very bytes the document had, whatever the change touched. The
// image is 1792 bytes; a thousand steps are under 2 MB.
//
// A step carries a label, not a text, so the Edit menu names it in the
// language in force when the menu is shown.

#include "model/radio_image.h"

#include <cstddef>
#include <deque>
#include <string>

namespace rv47 {

/// What a step did.
enum class StepKind {
    CellEdit,      ///< a committed cell: channel, column
    Setting,       ///< a choice in the settings panel: column = combos/checks index
    Band,          ///< a band chosen (its channel clearing included)
    CustomRange,   ///< the custom range dialog
    ChannelCount,  ///< the channel count
    Tuning,        ///< the tuning window's OK
    BandLimits,    ///< the band limits' Apply
    MemoryMap,     ///< the memory map's OK
    ReadFromRadio, ///< a completed read
    ImportCsv,     ///< a channel list imported into the grid
    Cut,
    Paste,
    PasteCells, ///< a paste on cells: channel..channel+count-1, column 0 for several
    Insert,
    Delete,
    Clear,
    MoveUp,
    MoveDown,
    Sort,
};

struct StepLabel {
    StepKind kind = StepKind::CellEdit;
    int channel = 0;    ///< first channel (1-based) of a cell edit or a row operation
    int count = 0;      ///< channels a row operation spans (first..first+count-1)
    int column = 0;     ///< grid column of a cell edit; control index of a setting
    bool check = false; ///< a setting that is a check box (checks) rather than a combo

    bool operator==(const StepLabel&) const = default;
};

/// The step in words: "channel 5 Rx Freq", "Delete channels 3-7", "Squelch Level".
std::string stepName(const StepLabel& label, int languageIndex);

/// The Edit menu's entries: "&Undo" alone without a step, else "&Undo: " + the name.
std::string undoMenuText(const StepLabel* label, int languageIndex);
std::string redoMenuText(const StepLabel* label, int languageIndex);

/// The band in force beside an image: the band bytes hold zeros until a band
/// is first chosen, and then the band is the one the program started with.
struct BandInForce {
    double low = 0.0;
    double high = 0.0;

    bool operator==(const BandInForce&) const = default;
};

class UndoStack {
public:
    static constexpr std::size_t kDefaultLimit = 1000;

    UndoStack() : UndoStack(kDefaultLimit) {}
    /// limit: the steps kept; the oldest goes when a new one would pass it.
    explicit UndoStack(std::size_t limit);

    /// A new document: no steps, image is where the history starts.
    void reset(const RadioImage& image, BandInForce band = {});

    /// The document now holds image after the labelled change. Nothing is
    /// recorded when image equals the current state; otherwise the steps
    /// that could be redone are dropped. True when a step was recorded.
    bool record(const RadioImage& image, const StepLabel& label, BandInForce band = {});

    /// The current state becomes image without a step of its own: changes
    /// the program makes by itself (a commit's working-channel repair, the
    /// bytes marked for a write) belong to the step before them.
    void amend(const RadioImage& image, BandInForce band = {});

    bool canUndo() const { return position_ > 0; }
    bool canRedo() const { return position_ + 1 < states_.size(); }
    /// Label of the step an undo would take back, or nullptr.
    const StepLabel* undoLabel() const;
    /// Label of the step a redo would make again, or nullptr.
    const StepLabel* redoLabel() const;

    /// One step back; the image to restore, or nullptr when there is none.
    const RadioImage* undo();
    /// One step forward; the image to restore, or nullptr when there is none.
    const RadioImage* redo();

    /// The image the history says the document holds.
    const RadioImage& current() const { return states_[position_].image; }
    /// The band in force when the current state was recorded.
    const BandInForce& currentBand() const { return states_[position_].band; }
    std::size_t undoCount() const { return position_; }
    std::size_t redoCount() const { return states_.size() - position_ - 1; }
    std::size_t limit() const { return limit_; }

private:
    struct State {
        RadioImage image;
        StepLabel label; // the step that led here; unused for the first state
        BandInForce band;
    };
    std::deque<State> states_;
    std::size_t position_ = 0;
    std::size_t limit_;
};

} // namespace rv47
