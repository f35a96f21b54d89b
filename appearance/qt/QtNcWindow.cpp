/*
 * Makes a Qt top-level window answer like the message-driven window the caption code works on. Qt
 * events and mouse input turn into window messages through Send, DefaultProc holds the built-in
 * handling, and requests from the caption code turn back into calls on the QWidget. Mouse input
 * enters through a band widget stacked behind the window's other children, where a hit test
 * decides between client and non-client messages. Painting goes the other way: WM_NCPAINT has the
 * caption drawn into dc_, and the band copies that surface to the screen. The dirty_ flag joins
 * the two sides, so a repaint redraws the caption just when something has marked it stale.
 */
#include "appearance/qt/QtNcWindow.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "appearance/TextRuns.h"
#include "appearance/qt/QtNcPlatform.h"

namespace pool {

namespace {

// The image borrows the surface's pixels without copying them, so it must not outlive the surface
// or a Resize of it. RGB32 ignores the fourth byte of each pixel.
QImage View(const Surface& surface) {
    return QImage(reinterpret_cast<const uchar*>(surface.Data()), surface.Width(), surface.Height(),
                  surface.BytesPerLine(), QImage::Format_RGB32);
}

// The window's edges a border's hit-test code grabs; none for other codes.
Qt::Edges EdgesOfHit(int hit) {
    switch (hit) {
    case HTLEFT:
        return Qt::LeftEdge;
    case HTRIGHT:
        return Qt::RightEdge;
    case HTTOP:
        return Qt::TopEdge;
    case HTBOTTOM:
        return Qt::BottomEdge;
    case HTTOPLEFT:
        return Qt::TopEdge | Qt::LeftEdge;
    case HTTOPRIGHT:
        return Qt::TopEdge | Qt::RightEdge;
    case HTBOTTOMLEFT:
        return Qt::BottomEdge | Qt::LeftEdge;
    case HTBOTTOMRIGHT:
        return Qt::BottomEdge | Qt::RightEdge;
    default:
        // Empty edges test false, which is how DefaultProc tells a border press from a press
        // elsewhere.
        return {};
    }
}

// Opposite corners share one diagonal shape, and whatever is not a border gets the arrow.
Qt::CursorShape CursorOfHit(int hit) {
    switch (hit) {
    case HTLEFT:
    case HTRIGHT:
        return Qt::SizeHorCursor;
    case HTTOP:
    case HTBOTTOM:
        return Qt::SizeVerCursor;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return Qt::SizeFDiagCursor;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// The constructor takes this once as the starting style; later changes come through SetStyle.
// Sizability is read from the limits: minimum and maximum both 400x300 give no WS_THICKFRAME,
// while a window fixed in width alone still gets it.
uint32_t StyleOfFlags(Qt::WindowFlags flags, const QWidget* window) {
    uint32_t style = 0;
    if (flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint))
        style |= WS_SYSMENU;
    if (flags & Qt::WindowMinimizeButtonHint)
        style |= WS_MINIMIZEBOX;
    if (flags & Qt::WindowMaximizeButtonHint)
        style |= WS_MAXIMIZEBOX;
    if (window->minimumSize() != window->maximumSize())
        style |= WS_THICKFRAME;
    return style;
}

} // namespace

// The menu bar may be null, and menu handle 0 then stands for no menu. The band stays hidden until
// ApplyFrame shows it for a frame of the caption's own.
QtNcWindow::QtNcWindow(QWidget* window, QMenuBar* menuBar,
                       std::function<void(int, int, int, int)> setClientMargins)
    : window_(window), menuBar_(menuBar), setClientMargins_(std::move(setClientMargins)) {
    QtNcPlatform& platform = QtNcPlatform::Install();
    styleBits_ = StyleOfFlags(window->windowFlags(), window);
    menu_ = menuBar ? platform.HandleOf(menuBar) : 0;
    band_ = new NcBandWidget(*this, window);
    band_->hide();
    window->installEventFilter(this);
}

// WM_DESTROY goes first, while all members are still alive for its handlers. The text runs
// recorded for dc_ are dropped before the surface itself goes.
QtNcWindow::~QtNcWindow() {
    Send(WM_DESTROY, 0, 0);
    ForgetTextRuns(dc_);
    if (window_)
        window_->removeEventFilter(this);
}

// The message is handled before this returns. A caller cannot tell a failure from a genuine answer
// of 0.
LResult QtNcWindow::Send(unsigned msg, WParam wParam, LParam lParam) {
    try {
        return SendMessage(hwnd(), msg, wParam, lParam);
    } catch (...) {
        // No failure of the caption machinery reaches the event loop.
        return 0;
    }
}

// ---------------------------------------------------------------- the window's own handling

LResult QtNcWindow::DefaultProc(unsigned msg, WParam wParam, LParam lParam) {
    switch (msg) {
    case WM_NCCALCSIZE:
        // A nonzero wParam says that lParam points to the parameters. The client top moves below
        // the menu bar: top 100 with a bar 22 high becomes 122.
        if (wParam != 0) {
            auto* params = reinterpret_cast<NcCalcSizeParams*>(lParam);
            if (menu_ != 0 && menuBar_)
                params->rects[0].top += menuBar_->sizeHint().height();
            params->ownFrame = false;
        }
        return 0;
    case WM_NCACTIVATE:
        return 1;
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTSYSMENU) {
            ShowSystemMenu();
        } else if (window_ && window_->windowHandle()) {
            // A maximised window stays where it is.
            const Qt::Edges edges = EdgesOfHit(static_cast<int>(wParam));
            // The drag is handed to the window system. Where it refuses a resize,
            // startSystemResize returns false and ResizeByHand does the work in a loop of its own.
            if (wParam == HTCAPTION && !window_->isMaximized())
                window_->windowHandle()->startSystemMove();
            else if (edges && !window_->isMaximized() && !window_->windowHandle()->startSystemResize(edges))
                ResizeByHand(edges, PointFromLParam(lParam));
        }
        return 0;
    case WM_NCLBUTTONDBLCLK:
        // Commands are posted, not sent, so the mouse handling has unwound before the window
        // closes or changes state.
        if (wParam == HTSYSMENU)
            PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        else if (wParam == HTCAPTION && (styleBits_ & WS_MAXIMIZEBOX) != 0 && window_)
            PostMessage(WM_SYSCOMMAND, window_->isMaximized() ? SC_RESTORE : SC_MAXIMIZE, 0);
        return 0;
    case WM_SYSCOMMAND:
        if (!window_)
            return 0;
        // The low four bits of a system command are reserved for the system and may be set, so
        // 0xF063 must still match 0xF060.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            window_->close();
            break;
        case SC_MINIMIZE:
            window_->showMinimized();
            break;
        case SC_MAXIMIZE:
            window_->showMaximized();
            break;
        case SC_RESTORE:
            window_->showNormal();
            break;
        default:
            break;
        }
        return 0;
    case WM_SETCURSOR:
        // The low word is the hit code as MouseMove packs it. A maximised window shows the arrow
        // everywhere, since its borders do not resize.
        if (band_)
            band_->setCursor(window_ && window_->isMaximized() ? Qt::ArrowCursor
                                                               : CursorOfHit(LowWord(lParam)));
        return 1;
    case WM_CANCELMODE:
        // Closing a popup can uncover the one that opened it, so the loop goes on until none is
        // active. The limit of 16 ends it if a popup refuses to close.
        for (int guard = 0; guard < 16; ++guard) {
            QWidget* popup = QApplication::activePopupWidget();
            if (popup == nullptr)
                break;
            popup->close();
        }
        return 0;
    default:
        return 0;
    }
}

void QtNcWindow::ResizeByHand(Qt::Edges edges, Point pressedAt) {
    // Blocks until the button is released. Each step is computed from the starting geometry and
    // the total cursor travel, so clamping at the minimum size leaves no drift when the cursor
    // comes back.
    NcPlatform& platform = Platform();
    // From where the button went down (the caption nudges the cursor by a
    // pixel as it is pressed).
    const Point start = pressedAt;
    const QRect from = window_->geometry();
    const QSize least = window_->minimumSize();
    // PassEvents can destroy the window, so the loop tests this guarded pointer and works on
    // locals.
    const QPointer<QWidget> window = window_;
    while (window && platform.LeftButtonDown()) {
        const Point now = platform.CursorPos();
        const int dx = now.x - start.x, dy = now.y - start.y;
        QRect to = from;
        // QRect::right() is left + width - 1, hence the +1 and -1 here. With left 100, width 400
        // and least width 300, right is 499 and the left edge stops at 200: a dx of 150 gives
        // min(250, 200), leaving exactly 300 pixels.
        if (edges & Qt::LeftEdge)
            to.setLeft(std::min(from.left() + dx, from.right() + 1 - least.width()));
        if (edges & Qt::RightEdge)
            to.setRight(std::max(from.right() + dx, from.left() + least.width() - 1));
        if (edges & Qt::TopEdge)
            to.setTop(std::min(from.top() + dy, from.bottom() + 1 - least.height()));
        if (edges & Qt::BottomEdge)
            to.setBottom(std::max(from.bottom() + dy, from.top() + least.height() - 1));
        if (to != window->geometry())
            window->setGeometry(to);
        // Lets repaints and the button release through; the short sleep keeps the loop from taking
        // a whole processor.
        platform.PassEvents();
        platform.Sleep(1);
    }
}

void QtNcWindow::ShowSystemMenu() {
    if (!window_)
        return;
    QMenu menu(window_);
    // Restore and maximize exist just for a window with a maximize box. Otherwise their pointers
    // stay null, which cannot match below because a null choice has already returned.
    const bool sizable = (styleBits_ & WS_MAXIMIZEBOX) != 0;
    QAction* restore = nullptr;
    if (sizable) {
        restore = menu.addAction(QStringLiteral("还原(&R)"));
        restore->setEnabled(window_->isMaximized());
    }
    QAction* minimize = menu.addAction(QStringLiteral("最小化(&N)"));
    minimize->setEnabled((styleBits_ & WS_MINIMIZEBOX) != 0);
    QAction* maximize = nullptr;
    if (sizable) {
        maximize = menu.addAction(QStringLiteral("最大化(&X)"));
        maximize->setEnabled(!window_->isMaximized());
    }
    menu.addSeparator();
    QAction* close = menu.addAction(QStringLiteral("关闭(&C)\tAlt+F4"));
    // Opens at the left margin, halfway down the top margin: margins of 4 and 30 give the point
    // (4, 15) in the window.
    const QPoint at = window_->mapToGlobal(QPoint(marginLeft_, marginTop_ / 2));
    QAction* chosen = menu.exec(at);
    if (chosen == nullptr)
        return;
    if (chosen == minimize)
        PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    else if (chosen == maximize)
        PostMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    else if (chosen == restore)
        PostMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    else if (chosen == close)
        PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
}

// ---------------------------------------------------------------- state

uint32_t QtNcWindow::Style() const {
    // Visibility and maximising are read from the widget at each call and not stored, so they
    // follow changes made through Qt.
    uint32_t style = styleBits_;
    if (window_ && window_->isVisible() && !styleHidden_)
        style |= WS_VISIBLE;
    if (window_ && window_->isMaximized())
        style |= WS_MAXIMIZE;
    return style;
}

void QtNcWindow::SetStyle(uint32_t style) {
    // Only a flag: the window itself stays on the screen.
    styleHidden_ = (style & WS_VISIBLE) == 0;
    // Other bits are dropped, so passing a value from Style() back does not freeze WS_MAXIMIZE.
    styleBits_ = style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME);
}

Rect QtNcWindow::WindowRect() const {
    if (!window_)
        return {};
    // Right and bottom are exclusive: x 100 and width 400 give 500, where QRect::right() would say
    // 499.
    const QRect g = window_->geometry();
    return {g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

std::string QtNcWindow::Text() const {
    return window_ ? window_->windowTitle().toStdString() : std::string();
}

void QtNcWindow::SetMenu(MenuHandle menu) {
    menu_ = menu;
    // With a frame of its own the bar stays hidden, whatever the handle.
    if (!ownFrame_ && menuBar_)
        menuBar_->setVisible(menu_ != 0);
}

bool QtNcWindow::IsActive() const {
    return window_ && window_->isActiveWindow();
}

void QtNcWindow::SetForeground() {
    if (!window_)
        return;
    window_->raise();
    window_->activateWindow();
}

void QtNcWindow::SetFocus() {
    // A child that already holds the focus keeps it.
    if (window_ && window_->focusWidget() == nullptr)
        window_->setFocus();
}

void QtNcWindow::MoveTo(int x, int y) {
    if (window_)
        window_->move(x, y);
}

Surface& QtNcWindow::WindowDC() {
    // The surface follows the window's size. A resize makes the old picture useless, so the
    // caption is marked for redrawing.
    if (window_ && (dc_.Width() != window_->width() || dc_.Height() != window_->height())) {
        dc_.Resize(window_->width(), window_->height());
        dirty_ = true;
    }
    return dc_;
}

void QtNcWindow::FlushNonClient() {
    // While the band is painting, the drawing already reaches the screen in that same paint; an
    // update here would schedule another one without end.
    if (band_ && !painting_)
        band_->update();
}

void QtNcWindow::RedrawFrame() {
    // Returning early leaves dirty_ set, so the redraw still happens once the window can show it.
    if (!ownFrame_ || !window_ || !window_->isVisible())
        return;
    // Cleared before the message, so a mark set during the drawing survives for the next paint.
    dirty_ = false;
    Send(WM_NCPAINT, 1, 0);
}

void QtNcWindow::Refresh() {
    if (window_)
        window_->update();
}

void QtNcWindow::LockUpdate(bool locked) {
    if (window_)
        window_->setUpdatesEnabled(!locked);
}

void QtNcWindow::PostMessage(unsigned msg, WParam wParam, LParam lParam) {
    // Runs from the event loop after the current handler returns, and is dropped if this object is
    // destroyed first. Any pointer inside the parameters must stay valid until then.
    QTimer::singleShot(0, this, [this, msg, wParam, lParam]() { Send(msg, wParam, lParam); });
}

// ---------------------------------------------------------------- frame

void QtNcWindow::SetShortcutsOnWindow(bool onWindow) {
    // The hidden menu bar no longer carries the shortcuts of its entries;
    // the window itself does meanwhile.
    if (!window_)
        return;
    // The previous set is removed first, so repeated calls neither pile up actions nor keep stale
    // ones.
    for (QAction* a : shortcutActions_)
        window_->removeAction(a);
    shortcutActions_.clear();
    if (!onWindow || !menuBar_)
        return;
    QList<QMenu*> menus;
    for (QAction* top : menuBar_->actions())
        if (top->menu())
            menus.append(top->menu());
    // The list grows while it is walked, which is why it goes by index: a submenu found in the
    // first menu is appended and visited later, down to any depth.
    for (int i = 0; i < menus.size(); ++i)
        for (QAction* a : menus[i]->actions()) {
            if (a->menu())
                menus.append(a->menu());
            else if (!a->shortcut().isEmpty())
                shortcutActions_.append(a);
        }
    window_->addActions(shortcutActions_);
}

void QtNcWindow::ApplyFrame(int left, int top, int right, int bottom, bool ownFrame) {
    if (!window_)
        return;
    // Before the first call framed_ is false, so that call counts as a change even when ownFrame
    // equals the stored value.
    const bool changed = ownFrame != ownFrame_ || !framed_;
    // Set before show() below, because eventFilter reads it when the Show event arrives.
    ownFrame_ = ownFrame;
    framed_ = true;
    marginLeft_ = left;
    marginTop_ = top;
    if (menuBar_)
        menuBar_->setVisible(!ownFrame && menu_ != 0);
    SetShortcutsOnWindow(ownFrame);
    setClientMargins_(left, top, right, bottom);
    if (changed) {
        // New window flags hide the window; it comes back at its place.
        const bool visible = window_->isVisible();
        const QPoint place = window_->pos();
        Qt::WindowFlags flags = window_->windowFlags();
        flags.setFlag(Qt::FramelessWindowHint, ownFrame);
        if (flags != window_->windowFlags()) {
            window_->setWindowFlags(flags);
            if (visible) {
                window_->move(place);
                window_->show();
            }
        }
    }
    band_->setGeometry(0, 0, window_->width(), window_->height());
    band_->setVisible(ownFrame);
    // Behind its siblings, the band gets the mouse and shows its picture just where no other child
    // covers it.
    band_->lower();
    dirty_ = true;
    band_->update();
}

bool QtNcWindow::eventFilter(QObject* watched, QEvent* event) {
    // Watches without consuming: false lets the window handle each event as usual.
    if (watched != window_)
        return false;
    switch (event->type()) {
    case QEvent::Resize:
        if (band_)
            band_->setGeometry(0, 0, window_->width(), window_->height());
        dirty_ = true;
        break;
    case QEvent::Show:
        dirty_ = true;
        // A window without the desktop's caption asks for the focus itself
        // when it comes up (as after its flags changed).
        if (ownFrame_)
            QTimer::singleShot(0, this, [this]() {
                if (window_ && window_->isVisible() && !window_->isActiveWindow())
                    SetForeground();
            });
        break;
    case QEvent::WindowActivate:
        Send(WM_NCACTIVATE, 1, 0);
        break;
    case QEvent::WindowDeactivate:
        Send(WM_NCACTIVATE, 0, 0);
        break;
    case QEvent::WindowTitleChange:
        // The message carries no text; Text() supplies the new title.
        Send(WM_SETTEXT, 0, 0);
        break;
    default:
        break;
    }
    return false;
}

// ---------------------------------------------------------------- mouse in the band

void QtNcWindow::MouseButton(const QPointF& global, bool down, bool doubleClick) {
    const int x = qRound(global.x()), y = qRound(global.y());
    const LParam screen = MakeLParam(x, y);
    const auto hit = static_cast<int>(Send(WM_NCHITTEST, 0, screen));
    if (hit == HTCLIENT) {
        const Rect wr = WindowRect();
        // Client messages count from the client corner: screen x 250 with the window at 100 and a
        // left margin of 4 gives 146. Non-client messages below keep screen coordinates and carry
        // the hit code in wParam.
        const LParam client = MakeLParam(x - wr.left - marginLeft_, y - wr.top - marginTop_);
        Send(down ? (doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP, down ? 1 : 0, client);
    } else {
        Send(down ? (doubleClick ? WM_NCLBUTTONDBLCLK : WM_NCLBUTTONDOWN) : WM_NCLBUTTONUP, hit, screen);
    }
}

void QtNcWindow::MouseMove(const QPointF& global) {
    const int x = qRound(global.x()), y = qRound(global.y());
    const LParam screen = MakeLParam(x, y);
    const auto hit = static_cast<int>(Send(WM_NCHITTEST, 0, screen));
    // The cursor is settled before the move is reported. DefaultProc reads the hit code back from
    // the low word.
    Send(WM_SETCURSOR, hwnd(), MakeLParam(hit, static_cast<int>(WM_MOUSEMOVE)));
    if (hit == HTCLIENT) {
        const Rect wr = WindowRect();
        Send(WM_MOUSEMOVE, 0, MakeLParam(x - wr.left - marginLeft_, y - wr.top - marginTop_));
    } else {
        Send(WM_NCMOUSEMOVE, hit, screen);
    }
}

NcBandWidget::NcBandWidget(QtNcWindow& host, QWidget* parent) : QWidget(parent), host_(host) {
    // Without tracking, moves would arrive only while a button is held, and hovering over the
    // caption would go unnoticed.
    setMouseTracking(true);
    // Qt then skips erasing the background, so paintEvent has to cover the whole band.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void NcBandWidget::paintEvent(QPaintEvent*) {
    // Must come before the test of dirty_, since fetching the surface may resize it and set the
    // flag.
    Surface& dc = host_.WindowDC();
    if (host_.dirty_) {
        // Holds back FlushNonClient during the drawing. Send swallows exceptions, so a failing
        // handler does not leave the flag set.
        host_.painting_ = true;
        host_.RedrawFrame();
        host_.painting_ = false;
    }
    QPainter painter(this);
    // Pixel art enlarged on a scaled desktop stays sharp: no smoothing.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(0, 0, View(dc));
    // Text is kept apart from the pixels and drawn last, on top of the picture.
    QtNcPlatform::DrawTextRuns(painter, dc, QPoint(0, 0));
}

void NcBandWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        host_.MouseButton(event->globalPosition(), true, false);
}

void NcBandWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        host_.MouseButton(event->globalPosition(), false, false);
}

void NcBandWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt delivers this in place of the second press, so it counts as a button going down, and the
    // release that follows pairs with it.
    if (event->button() == Qt::LeftButton)
        host_.MouseButton(event->globalPosition(), true, true);
}

void NcBandWidget::mouseMoveEvent(QMouseEvent* event) {
    host_.MouseMove(event->globalPosition());
}

} // namespace pool
