/*
 * Keeps the document's history as a row of whole states and names the steps between them for the
 * menu. A position marks the current state: states before it can be undone to, states after it
 * redone to. Each state carries the label of the step that led to it, so moving the position is
 * all an undo or redo does. The names are built from a label only when asked for, in the language
 * given then.
 */
#include "model/undo_stack.h"

#include "model/channel_table.h"
#include "model/settings.h"
#include "model/strings.h"
#include "model/text_format.h"

#include <algorithm>

namespace rv47 {

namespace {

std::string channelsText(const StepLabel& label, int lang) {
    // A count below 1 is taken as one channel. Channel 3 with count 5 ends at 3 + 5 - 1 = 7, and a
    // range of one uses the single-channel text.
    const int last = label.channel + std::max(label.count, 1) - 1;
    if (last <= label.channel)
        return fillIn(text(FixedText::StepChannel, lang), {std::to_string(label.channel)});
    return fillIn(text(FixedText::StepChannels, lang),
                  {std::to_string(label.channel), std::to_string(last)});
}

std::string rowStep(FixedText pattern, const StepLabel& label, int lang) {
    return fillIn(text(pattern, lang), {channelsText(label, lang)});
}

std::string menuText(FixedText entry, const StepLabel* label, int lang) {
    std::string t = text(entry, lang);
    if (label)
        t += text(FixedText::EditStepSeparator, lang) + stepName(*label, lang);
    return t;
}

} // namespace

std::string stepName(const StepLabel& label, int lang) {
    switch (label.kind) {
    case StepKind::CellEdit:
        return fillIn(text(FixedText::StepChannel, lang), {std::to_string(label.channel)}) + " " +
               gridHeaderText(label.column, lang);
    case StepKind::Setting:
        return label.check ? settingCheckLabel(label.column, lang)
                           : settingComboLabel(label.column, lang);
    case StepKind::Band:
        return text(FixedText::StepBand, lang);
    case StepKind::CustomRange:
        return text(FixedText::StepCustomRange, lang);
    case StepKind::ChannelCount:
        return text(FixedText::StepChannelCount, lang);
    case StepKind::Tuning:
        return text(FixedText::StepTuning, lang);
    case StepKind::BandLimits:
        return text(FixedText::StepBandLimits, lang);
    case StepKind::MemoryMap:
        return text(FixedText::StepMemoryMap, lang);
    case StepKind::ReadFromRadio:
        return text(FixedText::StepRead, lang);
    case StepKind::ImportCsv:
        return text(FixedText::StepImportCsv, lang);
    case StepKind::Cut:
        return rowStep(FixedText::StepCut, label, lang);
    case StepKind::Paste:
        return rowStep(FixedText::StepPaste, label, lang);
    case StepKind::PasteCells: {
        std::string cells = channelsText(label, lang);
        // With a column the text names it after the channels; column 0 leaves the channels alone.
        // Both then fill the same pattern as a row paste.
        if (label.column > 0)
            cells += " " + gridHeaderText(label.column, lang);
        return fillIn(text(FixedText::StepPaste, lang), {cells});
    }
    case StepKind::Insert:
        return rowStep(FixedText::StepInsert, label, lang);
    case StepKind::Delete:
        return rowStep(FixedText::StepDelete, label, lang);
    case StepKind::Clear:
        return rowStep(FixedText::StepClear, label, lang);
    case StepKind::MoveUp:
        return rowStep(FixedText::StepMoveUp, label, lang);
    case StepKind::MoveDown:
        return rowStep(FixedText::StepMoveDown, label, lang);
    case StepKind::Sort:
        return rowStep(FixedText::StepSort, label, lang);
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new kind lacks a name.
    return {};
}

std::string undoMenuText(const StepLabel* label, int lang) {
    return menuText(FixedText::MenuEditUndo, label, lang);
}

std::string redoMenuText(const StepLabel* label, int lang) {
    return menuText(FixedText::MenuEditRedo, label, lang);
}

// A limit of 0 is raised to 1. The first state goes in at once because current() and amend() index
// states_ without a check, so it must never be empty.
UndoStack::UndoStack(std::size_t limit) : limit_(std::max<std::size_t>(limit, 1)) {
    states_.push_back({});
}

void UndoStack::reset(const RadioImage& image, BandInForce band) {
    states_.clear();
    states_.push_back({image, {}, band});
    position_ = 0;
}

bool UndoStack::record(const RadioImage& image, const StepLabel& label, BandInForce band) {
    // The band is compared as well, so a band change that leaves the image bytes alike is still a
    // step.
    if (image == current() && band == currentBand())
        return false;
    // The redo states must go before the new one is added, so that it lands right after the
    // current state and the position is again the last index.
    states_.erase(states_.begin() + static_cast<std::ptrdiff_t>(position_) + 1, states_.end());
    states_.push_back({image, label, band});
    ++position_;
    // The position equals the number of steps that can be undone, so the deque holds at most
    // limit_ + 1 states. With a limit of 1000, step 1001 drops the oldest state, and the position
    // moves back to 1000 to stay on the new one.
    if (position_ > limit_) {
        states_.pop_front();
        --position_;
    }
    return true;
}

// The label and any redo states stay as they are; an undo followed by a redo brings back the
// amended image.
void UndoStack::amend(const RadioImage& image, BandInForce band) {
    states_[position_].image = image;
    states_[position_].band = band;
}

const StepLabel* UndoStack::undoLabel() const {
    return canUndo() ? &states_[position_].label : nullptr;
}

// The step to redo led to the next state, so its label is one past the position, while undoLabel
// reads the current one.
const StepLabel* UndoStack::redoLabel() const {
    return canRedo() ? &states_[position_ + 1].label : nullptr;
}

const RadioImage* UndoStack::undo() {
    if (!canUndo())
        return nullptr;
    // The state left behind stays in the deque for redo. The returned pointer refers into the
    // deque, so it holds only until that state is dropped by record or reset; currentBand() now
    // gives the band that goes with it.
    --position_;
    return &states_[position_].image;
}

const RadioImage* UndoStack::redo() {
    if (!canRedo())
        return nullptr;
    ++position_;
    return &states_[position_].image;
}

} // namespace rv47
