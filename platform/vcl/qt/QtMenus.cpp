// Menus on screen: the form's menu bar and the popup menus, built from the model's items each
// time they are shown or changed. Short cuts are shown, not registered: the model answers them
// (IsMenuKey), so a key never clicks an item twice.
#include "platform/vcl/qt/QtMenus.h"

#include "platform/vcl/Menus.h"
#include "platform/vcl/qt/QtViews.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include <map>

namespace vcl::qt {

namespace {

TMenuItem* ItemOf(const QAction* action) {
    return action ? static_cast<TMenuItem*>(action->data().value<void*>()) : nullptr;
}

// The items of parent into a menu or a bar. Radio items of one group among siblings share an
// exclusive group, as the model checks them.
template <class Target> void AddItems(Target* target, TMenuItem& parent) {
    std::map<int, QActionGroup*> groups;
    for (int i = 0; i < parent.Count(); ++i) {
        TMenuItem* item = parent.Items(i);
        if (!item->Visible()) continue;
        if (item->IsLine()) {
            target->addSeparator();
            continue;
        }
        QString text = ToQString(item->Caption());
        if (item->ShortCut() != 0) text += "\t" + ToQString(ShortCutToText(item->ShortCut()));
        QAction* action;
        if (item->Count() > 0) {
            QMenu* sub = target->addMenu(text);
            AddItems(sub, *item);
            action = sub->menuAction();
        } else {
            action = target->addAction(text);
        }
        action->setData(QVariant::fromValue(static_cast<void*>(item)));
        action->setEnabled(item->Enabled());
        if (item->Checked() || item->RadioItem() || item->AutoCheck()) {
            action->setCheckable(true);
            action->setChecked(item->Checked());
            if (item->RadioItem()) {
                QActionGroup*& group = groups[item->GroupIndex()];
                if (!group) group = new QActionGroup(target);
                group->addAction(action);
            }
        }
        if (item->Default()) {
            QFont f = action->font();
            f.setBold(true);
            action->setFont(f);
        }
    }
}

} // namespace

void FillMenuBar(QMenuBar& bar, TMenu& menu) {
    bar.clear();
    AddItems(&bar, *menu.Items());
}

TMenuItem* ChosenItem(const QAction* action) {
    return ItemOf(action);
}

void InstallQtPopupHandler() {
    SetPopupHandler([](TPopupMenu& menu, int x, int y) -> TMenuItem* {
        QMenu popup;
        AddItems(&popup, *menu.Items());
        if (popup.isEmpty()) return nullptr;
        return ItemOf(popup.exec(QPoint(x, y)));
    });
}

} // namespace vcl::qt
