#pragma once

// Menus and their actions from one table per window. A row names the action
// (its object name, which tests and the test script find it by), its text in
// the string table, its keys, the command it runs and when it is enabled;
// the same rows build the actions, put them into their menus in row order
// and give them the texts of a language. A new menu entry is one new row.

#include "model/strings.h"
#include "ui/qt_text.h"

#include <QAction>
#include <QKeyCombination>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QString>
#include <QWidget>

#include <array>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace rv47 {

/// A menu of the bar: its object name and its title.
struct MenuRow {
    const char* name;
    FixedText title;
};

enum ActionFlag : unsigned {
    kCheckable = 1u << 0,  ///< a switch: its command gets the new state
    kGridKeys = 1u << 1,   ///< its keys work only while the grid has the focus,
                           ///< so that an open editor keeps its own
    kInGridMenu = 1u << 2, ///< also in the grid's context menu
};

/// One entry of a menu. A row without a name is a separator.
template <class Owner> struct ActionRow {
    const char* menu; ///< object name of the menu it sits in
    const char* name = nullptr;
    FixedText text{};
    std::array<QKeyCombination, 2> keys{}; ///< the first is the one the menu shows
    void (Owner::*run)() = nullptr;
    void (Owner::*toggle)(bool) = nullptr;     ///< for a switch
    bool (Owner::*enabled)() const = nullptr;  ///< always enabled when null
    QString (Owner::*label)() const = nullptr; ///< a text that names the document's
                                               ///< state, in place of text
    unsigned flags = 0;
};

template <class Owner> class ActionTable {
public:
    ActionTable(Owner& owner, std::span<const MenuRow> menus,
                std::span<const ActionRow<Owner>> rows)
        : owner_(owner), menuRows_(menus), rows_(rows) {}

    /// The menus (children of parent, not yet in a bar) and their actions;
    /// keys of kGridKeys rows go to grid.
    void build(QWidget& parent, QWidget* grid = nullptr) {
        for (const MenuRow& row : menuRows_) {
            auto* menu = new QMenu(&parent);
            menu->setObjectName(QLatin1String(row.name));
            menus_.push_back(menu);
        }
        for (const ActionRow<Owner>& row : rows_) {
            QMenu* into = menu(row.menu);
            if (!row.name) {
                into->addSeparator();
                actions_.push_back(nullptr);
                continue;
            }
            QAction* a = into->addAction(QString());
            a->setObjectName(QLatin1String(row.name));
            QList<QKeySequence> keys;
            for (const QKeyCombination key : row.keys) // unused places hold Key_unknown
                if (key.key() != Qt::Key_unknown && key.key() != Qt::Key(0))
                    keys.push_back(QKeySequence(key));
            if (!keys.isEmpty())
                a->setShortcuts(keys);
            if (row.flags & kCheckable) {
                a->setCheckable(true);
                QObject::connect(a, &QAction::triggered, &parent,
                                 [this, toggle = row.toggle](bool on) { (owner_.*toggle)(on); });
            } else {
                QObject::connect(a, &QAction::triggered, &parent,
                                 [this, run = row.run] { (owner_.*run)(); });
            }
            if ((row.flags & kGridKeys) && grid) {
                a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
                grid->addAction(a);
            }
            actions_.push_back(a);
        }
    }

    /// The rows marked kInGridMenu, with a separator wherever their menu has
    /// one between them.
    void fillGridMenu(QMenu& gridMenu) const {
        bool separate = false;
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (!rows_[i].name) {
                separate = !gridMenu.actions().isEmpty();
            } else if (rows_[i].flags & kInGridMenu) {
                if (separate)
                    gridMenu.addSeparator();
                separate = false;
                gridMenu.addAction(actions_[i]);
            }
        }
    }

    /// Titles and texts of the language, then refresh().
    void retranslate(int lang) {
        for (std::size_t i = 0; i < menuRows_.size(); ++i)
            menus_[i]->setTitle(qs(text(menuRows_[i].title, lang)));
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].name && !rows_[i].label)
                actions_[i]->setText(qs(text(rows_[i].text, lang)));
        refresh();
    }

    /// The texts that name the document's state and what is enabled now.
    void refresh() {
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (!rows_[i].name)
                continue;
            if (rows_[i].label)
                actions_[i]->setText((owner_.*rows_[i].label)());
            if (rows_[i].enabled)
                actions_[i]->setEnabled((owner_.*rows_[i].enabled)());
        }
    }

    /// The menu or action of this object name, or nullptr.
    QMenu* menu(std::string_view name) const {
        for (std::size_t i = 0; i < menuRows_.size(); ++i)
            if (name == menuRows_[i].name)
                return menus_[i];
        return nullptr;
    }
    QAction* action(std::string_view name) const {
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].name && name == rows_[i].name)
                return actions_[i];
        if (QMenu* m = menu(name))
            return m->menuAction();
        return nullptr;
    }
    const std::vector<QMenu*>& menus() const { return menus_; }

private:
    Owner& owner_;
    std::span<const MenuRow> menuRows_;
    std::span<const ActionRow<Owner>> rows_;
    std::vector<QMenu*> menus_;
    std::vector<QAction*> actions_; // one per row, nullptr for a separator
};

} // namespace rv47
