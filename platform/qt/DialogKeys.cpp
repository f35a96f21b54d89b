/*
 * Filters the key presses that reach a dialog and turns plain Enter and Esc into button clicks.
 * Returning true from the filter ends the event there, before the dialog's own key handling.
 */
#include "platform/qt/DialogKeys.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace pool {

namespace {

// Sits on the dialog and sees the keys its controls leave alone: Qt hands a
// key that a control ignores on to the control's parents, up to the dialog.
class DialogKeys final : public QObject {
  public:
    DialogKeys(QWidget* dialog, QAbstractButton* defaultButton, QAbstractButton* cancel)
        : QObject(dialog), dialog_(dialog), default_(defaultButton), cancel_(cancel) {
        dialog->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != dialog_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter arrives with KeypadModifier set, so that flag is dropped before keys
        // with Ctrl, Shift or Alt are passed on.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers != Qt::NoModifier)
            return false;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            auto* focused = qobject_cast<QAbstractButton*>(dialog_->focusWidget());
            QAbstractButton* button = focused && focused->window() == dialog_ ? focused : default_.data();
            if (button && button->isEnabled() && button->isVisible())
                button->click();
            // Enter is consumed even when no button could be pressed.
            return true;
        }
        case Qt::Key_Escape:
            // A disabled cancel button swallows Esc and the dialog stays open; close() is for a
            // dialog without one.
            if (cancel_ && cancel_->isEnabled())
                cancel_->click();
            else if (!cancel_)
                dialog_->close();
            return true;
        default:
            return false;
        }
    }

  private:
    QPointer<QWidget> dialog_;
    QPointer<QAbstractButton> default_;
    QPointer<QAbstractButton> cancel_;
};

} // namespace

void GiveDialogKeys(QWidget* dialog, QAbstractButton* defaultButton, QAbstractButton* cancel) {
    // The dialog owns the filter as its QObject parent and deletes it.
    new DialogKeys(dialog, defaultButton, cancel);
}

} // namespace pool
