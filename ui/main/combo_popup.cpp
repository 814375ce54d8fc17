#include "ui/main/combo_popup.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QProxyStyle>

namespace rv47 {

namespace {

// The application's style in every respect but the list's form.
class ListPopupStyle final : public QProxyStyle {
public:
    explicit ListPopupStyle(const QString& base) : QProxyStyle(base) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

// One style for all combos, owned by the application (a widget does not own
// the style it is given).
QStyle* listPopupStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        style = new ListPopupStyle(QApplication::style()->name());
        style->setParent(QApplication::instance());
    }
    return style;
}

} // namespace

void limitPopup(QComboBox& combo) {
    combo.setStyle(listPopupStyle());
    combo.setMaxVisibleItems(kPopupEntries);
    // The list may have been made in the menu form, without a scroll bar.
    combo.view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

} // namespace rv47
