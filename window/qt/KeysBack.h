#pragma once
// The keyboard comes back when a dialog, a message box or the About window
// closes: to the window of ours shown most recently that is still open, or to
// the table window. A window manager does this by itself; without one the
// keys would go nowhere until a click, and Alt+letter and the arrows would do
// nothing.

class QWidget;

namespace pool {

void HandKeysBackAfterDialogs(QWidget* table);

} // namespace pool
