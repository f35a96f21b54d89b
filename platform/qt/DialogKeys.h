#pragma once
// The keys every dialog of the game answers: Enter presses its default button
// and Esc its cancel button, from whichever control has the focus, unless that
// control uses the key itself (an open drop-down list takes Esc, for one). A
// button with the focus is pressed by Enter itself.

class QAbstractButton;
class QWidget;

namespace pool {

// `cancel` may be nullptr: Esc then closes the dialog.
void GiveDialogKeys(QWidget* dialog, QAbstractButton* defaultButton, QAbstractButton* cancel);

} // namespace pool
