#pragma once

// The difference of two images by meaning (model/image_diff.h) in a dialog:
// one row per changed setting, one per channel with its changed fields below
// it, and the count of other bytes. Before a write it asks Write or Cancel
// and can be told not to appear again; as a comparison it only shows.

#include "model/image_diff.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;

namespace rv47 {

class Prompts;

class DiffDialog final : public QDialog {
    Q_OBJECT
public:
    enum class Mode {
        BeforeWrite, ///< the radio against what the write leaves: Write / Cancel
        Compare,     ///< two documents, read only: Close
    };

    /// beforeName and afterName head the two text columns.
    DiffDialog(const ImageDiff& diff, Mode mode, int languageIndex, const QString& beforeName,
               const QString& afterName, QWidget* parent = nullptr);

    QLabel* introLabel = nullptr;
    QTreeWidget* treeChanges = nullptr;
    QLabel* sameLabel = nullptr;             ///< "The radio already holds this." / the same
    QCheckBox* showBeforeWriteBox = nullptr; ///< BeforeWrite only
    QPushButton* writeButton = nullptr;      ///< BeforeWrite only
    QPushButton* cancelButton = nullptr;     ///< Cancel, or Close when comparing

    /// Every row of the list, children indented by two blanks, the columns
    /// joined by " | " (for a look at what the user sees).
    QStringList shownRows() const;

private:
    void addIntro(QVBoxLayout* layout, bool writing, int languageIndex, const QString& beforeName,
                  const QString& afterName);
    void addChangeTree(QVBoxLayout* layout, const ImageDiff& diff, int languageIndex,
                       const QString& beforeName, const QString& afterName);
    /// A row per band and settings change, one per channel with its fields below it.
    void fillChanges(const ImageDiff& diff, int languageIndex);
    void addSameLabel(QVBoxLayout* layout, bool writing, int languageIndex);
    /// Write and Cancel with the check box before a write, Close when comparing.
    void addButtons(QVBoxLayout* layout, bool writing, bool same, int languageIndex);
};

/// Before a write: shows what the write changes; true for Write. The check
/// box starts from showBeforeWrite and leaves its state there.
bool askWriteChanges(Prompts& prompts, QWidget* owner, const ImageDiff& diff, int languageIndex,
                     bool& showBeforeWrite);

/// The comparison of a file or backup (before) with the document (after).
void showComparison(Prompts& prompts, QWidget* owner, const ImageDiff& diff, int languageIndex,
                    const QString& beforeName, const QString& afterName);

} // namespace rv47
