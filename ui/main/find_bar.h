#pragma once

// The find bar: a small strip at the right end of the toolbar row, shown by
// Ctrl+F. Enter and F3 look for the next channel; Esc puts it away.

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace rv47 {

class FindBar final : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(QWidget* parent = nullptr);

    void applyLanguage(int languageIndex);
    /// Shows the bar with the whole query selected and the focus in it.
    void open();
    /// The query as typed.
    QString query() const;
    /// "Not found" beside the query, or nothing.
    void showNotFound(bool notFound);

    QLabel* label = nullptr;
    QLineEdit* field = nullptr;
    QPushButton* nextButton = nullptr;
    QLabel* status = nullptr;
    QToolButton* closeButton = nullptr;

signals:
    void findNextRequested();
    /// The bar went away (Esc or its close button).
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dismiss();
    int language_ = 0;
};

} // namespace rv47
