// Photographs every message box the program shows, and its two file dialogs,
// in one language, for a look by hand (scripts/screenshots-messages runs it
// on a virtual X server):
//   rv47-message-box-preview OUTPUT_FOLDER [language 0|1] [radio link]
// The boxes are the program's own: the real main window and its windows run
// each command, and every question is shown as QtPrompts shows it, then
// photographed from the screen and answered. With the path of a radio
// simulator's link, the completed read and write are shown as well.

#include "link/port_list.h"
#include "link/port_list_qt.h"
#include "link/serial_line_qt.h"
#include "model/app_state.h"
#include "model/channel_table.h"
#include "model/radio_image.h"
#include "persistence/preferences.h"
#include "ui/main/channel_grid_editor.h"
#include "ui/main/main_window.h"
#include "ui/prompts.h"
#include "ui/service/band_limits_dialog.h"
#include "ui/service/filtered_edit.h"
#include "ui/service/service_grid.h"
#include "ui/service/tuning_window.h"
#include "ui/transfer/transfer_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

namespace rv47 {
namespace {

// Lets the window system draw what was just shown.
void settle() {
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
}

class Camera {
public:
    explicit Camera(QString folder) : folder_(std::move(folder)) {}

    void shoot(QWidget& window, const QString& name) {
        // Mapped, framed by the window manager if there is one, and drawn.
        for (int i = 0; i < 100 && !(window.windowHandle() && window.windowHandle()->isExposed());
             ++i)
            settle();
        settle();
        const QRect frame = window.frameGeometry();
        const QPixmap shot =
            window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        const QString path = QStringLiteral("%1/%2-%3.png")
                                 .arg(folder_)
                                 .arg(++count_, 2, 10, QLatin1Char('0'))
                                 .arg(name);
        shot.save(path);
        std::printf("%s  %s\n", qPrintable(path), qPrintable(window.windowTitle()));
    }

private:
    QString folder_;
    int count_ = 0;
};

// The program's prompts, photographed and answered from a script.
class PhotoPrompts : public Prompts {
public:
    struct Answer {
        QString name;
        PromptAnswer answer = PromptAnswer::Ok;
    };
    explicit PhotoPrompts(Camera& camera) : camera_(camera) {}

    std::deque<Answer> answers;
    std::deque<std::pair<QString, QString>> files; // photo name, the file chosen

    PromptAnswer ask(QWidget* parent, const PromptMessage& message) override {
        Answer next{QStringLiteral("unexpected"), message.defaultButton};
        if (!answers.empty()) {
            next = answers.front();
            answers.pop_front();
        }
        const std::unique_ptr<QMessageBox> box = buildMessageBox(parent, message);
        QMessageBox* shown = box.get();
        QTimer::singleShot(300, shown, [this, shown, next] {
            camera_.shoot(*shown, next.name);
            for (QAbstractButton* button : shown->buttons()) {
                if (answerOfButton(shown->standardButton(button)) == next.answer) {
                    button->click();
                    return;
                }
            }
            shown->reject();
        });
        return answerOfButton(box->exec());
    }

    std::optional<QString> chooseOpenFile(QWidget* parent,
                                          const FileDialogRequest& request) override {
        answerFileDialog();
        return real_.chooseOpenFile(parent, request);
    }
    std::optional<QString> chooseSaveFile(QWidget* parent,
                                          const FileDialogRequest& request) override {
        answerFileDialog();
        return real_.chooseSaveFile(parent, request);
    }

    void showPrintPreview(QWidget* parent, const QString& title,
                          const PrintDocument& document) override {
        QTimer::singleShot(600, [this] {
            if (QWidget* preview = QApplication::activeModalWidget()) {
                camera_.shoot(*preview, QStringLiteral("print-preview"));
                preview->close();
            }
        });
        real_.showPrintPreview(parent, title, document);
    }

private:
    void answerFileDialog() {
        std::pair<QString, QString> next{QStringLiteral("unexpected-file"), QString()};
        if (!files.empty()) {
            next = files.front();
            files.pop_front();
        }
        QTimer::singleShot(300, [this, next] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            camera_.shoot(*dialog, next.first);
            if (next.second.isEmpty()) {
                dialog->reject();
                return;
            }
            // The file name box takes the whole path, whatever folder the
            // dialog is still reading.
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(next.second);
            else
                dialog->selectFile(next.second);
            QMetaObject::invokeMethod(dialog, "accept");
            // A dialog that would not take the name must not hold up the rest.
            QPointer<QFileDialog> open(dialog);
            QTimer::singleShot(2000, [open] {
                if (open && open->isVisible())
                    open->reject();
            });
        });
    }

    Camera& camera_;
    QtPrompts real_;
};

// Runs action while the modal dialog it opens is driven by inside.
template <typename D>
void withDialog(const std::function<void()>& action, std::function<void(D&)> inside) {
    QTimer::singleShot(300, [inside] {
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget()))
            inside(*dialog);
    });
    action();
}

class NoPorts : public PortList {
public:
    std::vector<std::string> listPorts() override { return {"COM200"}; }
};

void typeFrequency(MainWindow& window, int row, const char* text) {
    window.gridEditor().setCurrentCell(row, col::kRxFreq);
    window.gridEditor().openCellEditor();
    window.findChild<QLineEdit*>(QStringLiteral("TxtChannel"))->setText(QString::fromLatin1(text));
    window.commitFrequencyEditor();
}

} // namespace
} // namespace rv47

int main(int argc, char** argv) {
    using namespace rv47;
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: rv47-message-box-preview OUTPUT_FOLDER [0|1] [LINK]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    const char* language = argc > 2 ? argv[2] : "1";
    const QString link = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    constexpr int kRadioPort = 9;

    QTemporaryDir scratch;
    const QString notADataFile = scratch.filePath(QStringLiteral("notes.tw"));
    {
        QFile f(notADataFile);
        f.open(QIODevice::WriteOnly);
        f.write("not a data file\n");
    }
    auto writeFile = [](const QString& path, const QByteArray& content) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
    };
    const QString notAChannelList = scratch.filePath(QStringLiteral("notes.csv"));
    writeFile(notAChannelList, "Name,Comment\nshop,nothing here\n");
    // More channels than the channel count, and a row that is refused.
    QByteArray list = "Location,Name,Frequency,Duplex,Offset,Tone,Mode\n";
    for (int k = 1; k <= 20; ++k)
        list += QByteArray::number(k) + ",ch" + QByteArray::number(k) + "," +
                QByteArray::number(440.0 + 0.0125 * k, 'f', 6) + ",,0.000000,,FM\n";
    list += "21,bad,abc,,0.000000,,FM\n";
    const QString channelList = scratch.filePath(QStringLiteral("shop.csv"));
    writeFile(channelList, list);
    // A list as people publish it: watts, 2.5 kHz channels of another band,
    // a frequency off the raster, a power nobody knows, gaps in Location.
    const QString publishedList = scratch.filePath(QStringLiteral("interop.csv"));
    writeFile(publishedList, "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,Power\n"
                             "1,Club,439.125000,-,7.600000,Tone,\"88,5\",5.0W\n"
                             "2,VCALL,155.752500,,0.000000,,88.5,50W\n"
                             "3,VTAC11,151.137500,,0.000000,,88.5,25W\n"
                             "5,UCALL,453.212500,+,5.000000,,88.5,4.0W\n"
                             "6,Hunt,446.003100,,0.000000,,88.5,Turbo\n"
                             "9,Low,446.093750,,0.000000,,88.5,1.0W\n");
    const QString exported = scratch.filePath(QStringLiteral("export.csv"));
    // A save into a folder that is not there fails with the system's text.
    const QString inMissingFolder = scratch.filePath(QStringLiteral("missing/shop.tw"));

    Camera camera(folder);
    PhotoPrompts prompts(camera);
    MemoryKeyValueStore preferences;
    preferences.writeValue(kPreferencesKeyPath, "Language", language);
    auto state = std::make_unique<AppState>();
    MainWindow window(*state, prompts, preferences);
    window.show();
    settle();
    using A = PromptAnswer;

    // Main window: a frequency outside the band, a band change, New.
    prompts.answers = {{"frequency-out-of-range", A::Ok}};
    typeFrequency(window, 1, "100");
    prompts.answers = {{"band-change", A::Cancel}};
    auto* band = window.findChild<QComboBox*>(QStringLiteral("CobFreq"));
    band->setCurrentIndex(0);
    emit band->activated(0);
    prompts.answers = {{"new-document", A::Cancel}};
    window.newFile();

    // Files: Open with edits, a file that is not a data file, a save that fails.
    typeFrequency(window, 2, "433");
    SettingsRow settings = state->image.settings(); // differs from the snapshot:
    settings.set(Setting::Volume, static_cast<std::uint8_t>(settings.get(Setting::Volume) ^ 1));
    prompts.answers = {{"open-modified", A::No}, {"open-incorrect-file", A::Ok}};
    prompts.files = {{"file-dialog-open", notADataFile}};
    window.openFile();
    prompts.answers = {{"save-failed", A::Ok}};
    prompts.files = {{"file-dialog-save", inMissingFolder}};
    window.saveFileAs();

    // Channel lists: a file that is not one, one with more channels than the
    // count and a refused row, the export, the print preview.
    prompts.answers = {{"csv-not-a-channel-list", A::Ok}};
    prompts.files = {{"file-dialog-import-csv", notAChannelList}};
    window.importCsv();
    prompts.answers = {{"csv-raise-count", A::No}, {"csv-imported", A::Ok}};
    prompts.files = {{"file-dialog-import-csv-2", channelList}};
    window.importCsv();
    prompts.answers = {{"csv-outside-band", A::No}, {"csv-import-summary", A::Ok}};
    prompts.files = {{"file-dialog-import-csv-3", publishedList}};
    window.importCsv();
    prompts.answers = {{"csv-exported", A::Ok}};
    prompts.files = {{"file-dialog-export-csv", exported}};
    window.exportCsv();
    window.previewChannelList();

    // Tuning window: limits out of order.
    withDialog<TuningWindow>([&] { window.showAdvanced(); },
                             [&](TuningWindow& adv) {
                                 prompts.answers = {{"tuning-limits-wrong", A::Ok}};
                                 adv.bandLimitGrid->setCellText(1, 1, QStringLiteral("480"));
                                 adv.bandLimitGrid->setCellText(1, 2, QStringLiteral("400"));
                                 adv.applyButton->click();
                                 adv.cancelButton->click();
                             });

    // Custom range: a span too wide, then one that would clear the channels.
    withDialog<BandLimitsDialog>([&] { window.showCustomRange(); },
                                 [&](BandLimitsDialog& range) {
                                     prompts.answers = {{"custom-range-refused", A::Ok}};
                                     range.limitEditors[0]->setText(QStringLiteral("136"));
                                     range.limitEditors[1]->setText(QStringLiteral("480"));
                                     range.okButton->click();
                                     prompts.answers = {{"custom-range-clears", A::Cancel}};
                                     range.limitEditors[1]->setText(QStringLiteral("174"));
                                     range.okButton->click();
                                     range.cancelButton->click();
                                 });

    // Transfer: the questions, a port that is not there and the retry question.
    prompts.answers = {{"read-question", A::Cancel}};
    window.readFromRadio();
    prompts.answers = {{"write-question", A::Cancel}};
    window.writeToRadio();
    {
        state->portNumber = 200;
        QtSerialLine line;
        line.setLanguageIndex(state->languageIndex);
        NoPorts ports;
        prompts.answers = {{"port-missing", A::Ok},
                           {"port-missing-in-scan", A::Ok},
                           {"retry-question", A::Cancel}};
        TransferWindow dialog(*state, clone::Direction::Read, prompts, line, ports, {}, &window);
        dialog.exec();
        state->portNumber = 1;
    }

    // With a radio: the completed read and write.
    if (!link.isEmpty()) {
        mapPort(kRadioPort, link, false);
        state->portNumber = kRadioPort;
        prompts.answers = {{"read-question-ok", A::Ok}, {"read-completed", A::Ok}};
        window.readFromRadio();
        prompts.answers = {{"write-question-ok", A::Ok}, {"write-completed", A::Ok}};
        window.writeToRadio();
    }

    // Whatever the window asks on closing.
    prompts.answers = {{"closing", A::No}};
    window.close();
    if (!prompts.answers.empty())
        std::printf("not asked: %s\n", qPrintable(prompts.answers.front().name));
    return 0;
}
