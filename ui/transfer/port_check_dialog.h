#pragma once

// The port doctor's table in a window: every serial port with its device,
// the adapter's chip and driver, its USB id and its state, then what stands
// in the way of each, with the command that mends it (selectable, to copy).

#include "link/port_doctor.h"

#include <QDialog>
#include <QString>

#include <vector>

class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace rv47 {

class Prompts;

/// One port as the doctor saw it.
struct PortCheckRow {
    int number = 0;
    QString device;
    doctor::PortCheck check;
};

/// The ports present and the current port (also when its device is gone),
/// checked on the live system.
std::vector<PortCheckRow> checkComputerPorts(int currentPort);

class PortCheckDialog final : public QDialog {
    Q_OBJECT
public:
    PortCheckDialog(const std::vector<PortCheckRow>& rows,
                    const std::vector<doctor::Finding>& general, int languageIndex,
                    QWidget* parent = nullptr);

    QTableWidget* portTable = nullptr;
    QPlainTextEdit* findingsText = nullptr;
    QPushButton* closeButton = nullptr;
};

/// Checks the ports and shows the result through the prompt seam.
void showPortCheck(Prompts& prompts, QWidget* owner, int currentPort, int languageIndex);

} // namespace rv47
