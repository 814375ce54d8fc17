#pragma once

// The port dialog: the serial ports present in a drop-down list under an
// editable box that reads "COM" + the current port. OK takes the number
// after the box's first three characters; a text without a port number
// (0..255) there keeps the port as it was.

#include <QDialog>

#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace rv47 {

struct AppState;
class PortList;

class PortDialog final : public QDialog {
    Q_OBJECT
public:
    /// setPortPanel rewrites status panel 2 of the main window.
    PortDialog(AppState& state, PortList& ports,
               std::function<void(const std::string&)> setPortPanel, QWidget* parent = nullptr);

    QLabel* portLabel = nullptr;
    QComboBox* portChooser = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QToolButton* checkButton = nullptr; ///< "?": what stands in the way of the ports

    /// What checkButton runs; the button shows only when there is something to run.
    void setPortCheck(std::function<void()> check);

    void startUp();
    void onOkClicked();
    void onCancelClicked();

private:
    AppState& state_;
    PortList& ports_;
    std::function<void(const std::string&)> setPortPanel_;
    std::function<void()> portCheck_;
};

/// Status panel 2's text: "COM" + number, or "通信端口" + number in Chinese.
std::string portPanelText(int portNumber, int languageIndex);

} // namespace rv47
