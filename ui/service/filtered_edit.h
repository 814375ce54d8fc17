#pragma once

// A text box whose every typed character goes through its owner's rule, so
// paste, drops and input methods are shut out; Enter, Escape and the focus
// coming and going are reported to the owner. The service windows use it for
// their boxes and, borderless, as the grids' in-place editors.

#include <QLineEdit>

#include <functional>
#include <optional>

namespace rv47 {

class FilteredEdit : public QLineEdit {
    Q_OBJECT
public:
    /// What a typed character becomes: the text to insert, or nullopt to discard it.
    using CharRule = std::function<std::optional<QString>(QChar typed, const QLineEdit& box)>;

    FilteredEdit(CharRule rule, QWidget* parent);

    /// Makes it an in-place editor: no border, hidden until opened.
    void makeInPlace();
    /// Opens the in-place editor over a cell: its text, all selected, shown and focused.
    void open(const QRect& place, const QString& text);

signals:
    void enterPressed();
    void escapePressed();
    void focusGained();
    /// The focus went to another widget of the window (not to a popup or another window).
    void focusLost();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CharRule rule_;
    bool focusByClick_ = false; ///< the focus came with a press not yet handled
};

/// Whether a box whose typing limit is maxChars takes one more character: the
/// limit holds for typing only, so a longer text set by the program stays whole
/// and a selection makes room for what replaces it.
inline bool roomForOneMore(const QLineEdit& box, int maxChars) {
    return box.text().size() - box.selectedText().size() < maxChars;
}

} // namespace rv47
