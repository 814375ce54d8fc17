#pragma once

// A real main window on the offscreen platform, with scripted answers to its
// questions and preferences in memory, plus the few gestures the tests use.

#include "model/app_state.h"
#include "model/channel_table.h"
#include "persistence/preferences.h"
#include "persistence/recovery.h"
#include "scripted_prompts.h"
#include "ui/main/channel_grid_editor.h"
#include "ui/main/main_window.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace rv47::test {

/// A control of a window found by its object name ("Combo1_3", "mnuFile_Open"
/// is an action: MainWindow::action); a test fails when there is none.
template <class T> T* named(QObject& window, std::string_view name) {
    T* found =
        window.findChild<T*>(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    if (!found)
        ADD_FAILURE() << "no " << name << " in the window";
    return found;
}

/// The user's choice of a list entry (as the list or the arrow keys make it).
inline void choose(QComboBox& combo, int position) {
    combo.setCurrentIndex(position);
    emit combo.activated(position);
}

class MainWindowTest : public ::testing::Test {
protected:
    void TearDown() override { window.reset(); }

    /// Stores a preference before the window starts.
    void prefer(const char* name, const char* value) {
        store.writeValue(kPreferencesKeyPath, name, value);
    }

    void start() {
        window = std::make_unique<MainWindow>(state, prompts, store, recovery.get());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void startEnglish() {
        prefer("Language", "0");
        start();
    }

    QTableView& grid() { return *named<QTableView>(*window, "ChannelGrid"); }
    QLineEdit& txt() { return *named<QLineEdit>(*window, "TxtChannel"); }
    QComboBox& tone() { return *named<QComboBox>(*window, "CboChannel_0"); }
    QComboBox& option() { return *named<QComboBox>(*window, "CboChannel_1"); }

    /// What the grid shows in a cell (grid row 1.., column 0..10).
    std::string shown(int row, int column) {
        return grid().model()->index(row - 1, column).data().toString().toStdString();
    }
    int shownChannels() { return grid().model()->rowCount(); }
    int currentRow() { return window->gridEditor().currentRow(); }
    int currentColumn() { return window->gridEditor().currentColumn(); }

    void click(int row, int column, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = {}) {
        const QModelIndex index = grid().model()->index(row - 1, column);
        grid().scrollTo(index);
        QTest::mouseClick(grid().viewport(), button, modifiers, grid().visualRect(index).center());
    }

    /// A new channel in an empty row: receive frequency typed, then Enter.
    void typeChannel(int row, const char* frequency) {
        click(row, col::kRxFreq);
        QTest::keyClicks(&txt(), frequency);
        QTest::keyClick(&txt(), Qt::Key_Return);
    }

    /// Runs action while a modal dialog of type D is open; answer drives it.
    template <typename D>
    void withDialog(const std::function<void()>& action, const std::function<void(D&)>& answer) {
        auto seen = std::make_shared<bool>(false);
        QTimer::singleShot(0, [seen, answer] {
            auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            *seen = true;
            answer(*dialog);
        });
        action();
        EXPECT_TRUE(*seen) << "the dialog did not open";
    }

    AppState state;
    ScriptedPrompts prompts;
    MemoryKeyValueStore store;
    std::unique_ptr<RecoveryStore> recovery; // none unless a test sets one before start()
    std::unique_ptr<MainWindow> window;
};

} // namespace rv47::test
