/*
 * Opens a context menu at a screen position. When the keyboard opened it, the default action or
 * else the first enabled non-separator action is made active.
 */
#include "common/MenuPopup.h"

#include <QMenu>

void PopupMenu(QMenu &menu, const QPoint &globalPosition, bool fromKeyboard) {
    QAction *ready = nullptr;
    if (fromKeyboard) {
        // A disabled default action is passed over in favour of the first enabled item.
        ready = menu.defaultAction() && menu.defaultAction()->isEnabled() ? menu.defaultAction()
                                                                          : nullptr;
        const QList<QAction *> actions = menu.actions();
        for (int k = 0; !ready && k < actions.size(); ++k) {
            if (actions.at(k)->isEnabled() && !actions.at(k)->isSeparator())
                ready = actions.at(k);
        }
    }
    menu.popup(globalPosition, ready);
    if (ready)
        menu.setActiveAction(ready);
}
