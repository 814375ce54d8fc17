/*
 * Turns a script file into steps and plays them on the window as synthetic key events and menu
 * triggers. The steps go two ways: a ScriptedAnswers takes the answer and file steps into queues
 * when it is built, and runFrom carries out the rest one at a time. Between steps control goes
 * back to the event loop, so nothing happens after runTestScript until that loop runs.
 */
#include "app/test_script.h"

#include "ui/main/main_window.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTableView>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace rv47 {

namespace {

void log(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    // Flushed line by line, so that a test reading a pipe sees a question as soon as it is asked.
    std::fflush(stdout);
}

std::optional<PromptAnswer> answerNamed(const std::string& name) {
    if (name == "Yes")
        return PromptAnswer::Yes;
    if (name == "No")
        return PromptAnswer::No;
    if (name == "Cancel")
        return PromptAnswer::Cancel;
    if (name == "Ok")
        return PromptAnswer::Ok;
    if (name == "Retry")
        return PromptAnswer::Retry;
    return std::nullopt;
}

std::optional<Qt::Key> keyNamed(const std::string& name) {
    if (name == "Return")
        return Qt::Key_Return;
    if (name == "Escape")
        return Qt::Key_Escape;
    if (name == "Up")
        return Qt::Key_Up;
    if (name == "Down")
        return Qt::Key_Down;
    if (name == "Left")
        return Qt::Key_Left;
    if (name == "Right")
        return Qt::Key_Right;
    if (name == "Tab")
        return Qt::Key_Tab;
    return std::nullopt;
}

// Where a person's keys would go now: the window's focus widget, active
// window or not.
QWidget* keyboardTarget(MainWindow& window) {
    // An open dialog comes first, as it blocks the window behind it; one without a focus widget
    // gets the key itself.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal->focusWidget() ? modal->focusWidget() : modal;
    if (QWidget* focus = window.focusWidget())
        return focus;
    return window.findChild<QTableView*>(QStringLiteral("ChannelGrid"));
}

void press(MainWindow& window, int key, const QString& text) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(keyboardTarget(window), &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    // The target is looked up again, because the press may have opened or closed a dialog or moved
    // the focus.
    QApplication::sendEvent(keyboardTarget(window), &up);
}

void typeText(MainWindow& window, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // At the last character compare() sees only what is left, so a lone backslash at the end
        // is typed as it is. The extra ++i steps over the "r".
        if (text.compare(i, 2, "\\r") == 0) {
            press(window, Qt::Key_Return, QStringLiteral("\r"));
            ++i;
            continue;
        }
        const char c = text[i];
        // Printable ASCII keys carry their upper-case code.
        const int key = (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
        press(window, key, QString(QChar(c)));
    }
}

// Carries out one step per call and queues the next call with the index already moved on. The
// timers belong to the window, so they die with it, and each lambda's shared pointer keeps the
// steps alive meanwhile. Answer and file steps match no branch here and just use up one turn of
// the event loop.
void runFrom(MainWindow* window, std::shared_ptr<const std::vector<ScriptStep>> steps,
             std::size_t next) {
    while (next < steps->size()) {
        const ScriptStep& step = (*steps)[next++];
        if (step.command == "type") {
            typeText(*window, step.argument);
        } else if (step.command == "key") {
            if (const auto key = keyNamed(step.argument))
                press(*window, *key, *key == Qt::Key_Return ? QStringLiteral("\r") : QString());
        } else if (step.command == "menu") {
            if (auto* action = window->findChild<QAction*>(QString::fromStdString(step.argument)))
                action->trigger();
            else
                log(QStringLiteral("script: no menu item ") +
                    QString::fromStdString(step.argument));
        } else if (step.command == "wait") {
            // Text that is no number gives 0, which waits for just one turn of the loop.
            const int ms = std::atoi(step.argument.c_str());
            QTimer::singleShot(ms, window, [window, steps, next] { runFrom(window, steps, next); });
            return;
        }
        // Each step sees the events of the one before handled.
        QTimer::singleShot(0, window, [window, steps, next] { runFrom(window, steps, next); });
        return;
    }
    log(QStringLiteral("script: done"));
}

} // namespace

// Appends to steps without clearing them. Blank lines and lines starting with # are skipped.
bool readTestScript(const QString& file, std::vector<ScriptStep>& steps) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!in.atEnd()) {
        const std::string line = in.readLine().trimmed().toStdString();
        if (line.empty() || line.front() == '#')
            continue;
        // Only the first blank splits: "type a b" becomes "type" and "a b". Without a blank the
        // whole line is the command and the argument stays empty.
        const std::size_t blank = line.find(' ');
        steps.push_back({line.substr(0, blank),
                         blank == std::string::npos ? std::string() : line.substr(blank + 1)});
    }
    return true;
}

ScriptedAnswers::ScriptedAnswers(const std::vector<ScriptStep>& steps) {
    for (const ScriptStep& step : steps) {
        if (step.command == "answer") {
            // An unknown name is dropped without a word, so the answers after it move up by one
            // question.
            if (const auto a = answerNamed(step.argument))
                answers_.push_back(*a);
        } else if (step.command == "file") {
            files_.push_back(step.argument == "-"
                                 ? std::optional<QString>()
                                 : std::optional<QString>(QString::fromStdString(step.argument)));
        }
    }
}

PromptAnswer ScriptedAnswers::ask(QWidget*, const PromptMessage& message) {
    log(QStringLiteral("question: ") + message.text);
    // With the answers used up, a question gets its own default button.
    if (answers_.empty())
        return message.defaultButton;
    const PromptAnswer a = answers_.front();
    answers_.pop_front();
    return a;
}

// Open and save dialogs draw on this one queue, so the script's file lines must follow the order
// of the dialogs, whatever their kind. An empty queue cancels, just as "-" does.
std::optional<QString> ScriptedAnswers::nextFile(const FileDialogRequest& request) {
    log(QStringLiteral("file dialog: ") + request.initialName);
    if (files_.empty())
        return std::nullopt;
    std::optional<QString> f;
    f.swap(files_.front());
    files_.pop_front();
    return f;
}

std::optional<QString> ScriptedAnswers::chooseOpenFile(QWidget*, const FileDialogRequest& r) {
    return nextFile(r);
}

std::optional<QString> ScriptedAnswers::chooseSaveFile(QWidget*, const FileDialogRequest& r) {
    return nextFile(r);
}

void runTestScript(MainWindow& window, const std::vector<ScriptStep>& steps) {
    // A copy of the steps, so the caller's vector need not outlive this call.
    auto shared = std::make_shared<const std::vector<ScriptStep>>(steps);
    window.activateWindow();
    QTimer::singleShot(0, &window, [w = &window, shared] { runFrom(w, shared, 0); });
}

} // namespace rv47
