/*
 * Lets assistive tools open the form's context menu. Qt calls the registered factory when it needs
 * an object's accessible interface, and for a TForm1 gets one that adds the show-menu action to
 * the actions of a plain widget.
 */
#include "window/accessibility.h"

#include "window/contextmenu.h"
#include "window/form1.h"

#include <QAccessibleWidget>
#include <QMenu>

namespace movrelta {

namespace {

class FormAccessible final : public QAccessibleWidget {
public:
    explicit FormAccessible(TForm1* form) : QAccessibleWidget(form) {}

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled()) {
            names << showMenuAction();
        }
        return names;
    }

    QStringList keyBindingsForAction(const QString& actionName) const override {
        if (actionName == showMenuAction()) {
            return {QStringLiteral("Shift+F10")};
        }
        return QAccessibleWidget::keyBindingsForAction(actionName);
    }

    void doAction(const QString& actionName) override {
        if (actionName != showMenuAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        // Tested again here, since a tool may hold a list of names from before the form was
        // disabled.
        if (!widget()->isEnabled()) {
            return;
        }
        TContextMenu& contextMenu = static_cast<TForm1*>(widget())->contextMenu();
        contextMenu.popupForKeyboard();
        QMenu* menu = contextMenu.menu();
        // setActiveAction needs an item, and constFirst must not be called on an empty list.
        if (!menu->actions().isEmpty()) {
            menu->setActiveAction(menu->actions().constFirst());
        }
    }
};

QAccessibleInterface* formAccessible(const QString& className, QObject* object) {
    // TForm1 has no meta-object of its own: Qt asks for it as a QWidget.
    if (className == u"QWidget") {
        if (auto* form = dynamic_cast<TForm1*>(object)) {
            // Qt takes over the interface and deletes it.
            return new FormAccessible(form);
        }
    }
    // Null sends Qt on to its other factories and its own interfaces.
    return nullptr;
}

} // namespace

void installAccessibleActions() {
    QAccessible::installFactory(formAccessible);
}

} // namespace movrelta
