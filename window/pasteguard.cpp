#include "window/pasteguard.h"

#include "window/form1.h"
#include "window/frame.h"

#include <QAbstractSpinBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleHints>
#include <optional>

namespace movrelta {

namespace {

bool editable(const QObject* receiver) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(receiver)) {
        return !edit->isReadOnly();
    }
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(receiver)) {
        return !spin->isReadOnly();
    }
    return false;
}

// Whether a right click on EDIT opens Qt's menu for it: its own, or, inside
// a spin box, the spin box's, which is built from it.
bool showsOwnMenu(const QLineEdit& edit) {
    if (edit.contextMenuPolicy() == Qt::DefaultContextMenu) {
        return true;
    }
    const auto* spin = qobject_cast<const QAbstractSpinBox*>(edit.parentWidget());
    return edit.contextMenuPolicy() == Qt::NoContextMenu && spin != nullptr &&
           spin->contextMenuPolicy() == Qt::DefaultContextMenu;
}

} // namespace

bool pasteWouldWait(QClipboard::Mode mode) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const bool own =
        mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
    return !own && probeClipboard(mode) != ClipboardProbe::ready;
}

bool guardPaste(QObject* receiver, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* widget = qobject_cast<QWidget*>(receiver);
        return widget != nullptr && dynamic_cast<TForm1*>(widget->window()) == nullptr &&
               editable(receiver) && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) &&
               pasteWouldWait(QClipboard::Clipboard);
    }
    case QEvent::MouseButtonRelease:
        return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
               qobject_cast<QLineEdit*>(receiver) != nullptr && editable(receiver) &&
               QGuiApplication::clipboard()->supportsSelection() &&
               pasteWouldWait(QClipboard::Selection);
    case QEvent::ContextMenu: {
        // Only an owner that is there but silent holds the menu; an empty
        // clipboard is answered at once.
        auto* edit = qobject_cast<QLineEdit*>(receiver);
        if (edit == nullptr || !editable(edit) || !showsOwnMenu(*edit) ||
            QGuiApplication::clipboard()->ownsClipboard() ||
            probeClipboard() != ClipboardProbe::silent) {
            return false;
        }
        // A spin box's own menu is its line edit's with the steps added;
        // here it is the line edit's alone.
        QMenu* menu = editMenuWithoutPaste(*edit);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    default:
        return false;
    }
}

QMenu* editMenuWithoutPaste(QLineEdit& field) {
    // As QLineEdit::createStandardContextMenu builds it, save for the
    // clipboard: the same texts (Qt's own translations), the same
    // conditions, the same commands.
    const bool showKeys =
        !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) &&
        QGuiApplication::styleHints()->showShortcutsInContextMenus();
    auto* menu = new QMenu(&field);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    const auto add = [&](const char* text, std::optional<QKeySequence::StandardKey> key,
                         bool enabled, const char* icon, auto command) {
        QString caption = QLineEdit::tr(text);
        if (key && showKeys) {
            caption += u'\t' + QKeySequence(*key).toString(QKeySequence::NativeText);
        }
        QAction* action = menu->addAction(caption);
        action->setEnabled(enabled);
        if (const QIcon themed = QIcon::fromTheme(QLatin1String(icon)); !themed.isNull()) {
            action->setIcon(themed);
        }
        QObject::connect(action, &QAction::triggered, &field, command);
    };
    const bool editable = !field.isReadOnly();
    const bool selected = field.hasSelectedText();
    const bool plain = field.echoMode() == QLineEdit::Normal;
    if (editable) {
        add("&Undo", QKeySequence::Undo, field.isUndoAvailable(), "edit-undo", &QLineEdit::undo);
        add("&Redo", QKeySequence::Redo, field.isRedoAvailable(), "edit-redo", &QLineEdit::redo);
        menu->addSeparator();
        add("Cu&t", QKeySequence::Cut, selected && plain, "edit-cut", &QLineEdit::cut);
    }
    add("&Copy", QKeySequence::Copy, selected && plain, "edit-copy", &QLineEdit::copy);
    if (editable) {
        add("&Paste", QKeySequence::Paste, false, "edit-paste", &QLineEdit::paste);
        // With text selected (the only time it is on), del() deletes it.
        add("Delete", std::nullopt, !field.text().isEmpty() && selected, "edit-delete",
            &QLineEdit::del);
    }
    menu->addSeparator();
    add("Select All", QKeySequence::SelectAll,
        !field.text().isEmpty() && field.selectedText().size() != field.text().size(),
        "edit-select-all", &QLineEdit::selectAll);
    return menu;
}

} // namespace movrelta
