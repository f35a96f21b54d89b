#pragma once
// A Qt top-level window as the caption machinery sees it. While a painter
// frames it, the window is frameless and a band widget behind the client
// area shows the painted caption and frame; mouse input in that band becomes
// hit-test, button and cursor messages, activation becomes WM_NCACTIVATE.
// Without a painter the window has the desktop's caption and its QMenuBar.

#include <QMenuBar>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "appearance/NcWindow.h"

namespace pool {

class NcBandWidget;

class QtNcWindow final : public QObject, public NcWindow {
    Q_OBJECT

  public:
    // setClientMargins places the client area at the given margins inside
    // the window (and sizes the window around it).
    QtNcWindow(QWidget* window, QMenuBar* menuBar, std::function<void(int, int, int, int)> setClientMargins);
    ~QtNcWindow() override;

    QWidget* Widget() const { return window_; }
    bool OwnFrame() const { return ownFrame_; }
    // The picture of the whole window as last painted.
    const Surface& Picture() const { return dc_; }

    LResult DefaultProc(unsigned msg, WParam wParam, LParam lParam) override;
    uint32_t Style() const override;
    void SetStyle(uint32_t style) override;
    Rect WindowRect() const override;
    std::string Text() const override;
    MenuHandle Menu() const override { return menu_; }
    void SetMenu(MenuHandle menu) override;
    bool IsActive() const override;
    void SetForeground() override;
    void SetFocus() override;
    void MoveTo(int x, int y) override;
    Surface& WindowDC() override;
    void FlushNonClient() override;
    void RedrawFrame() override;
    void Refresh() override;
    void LockUpdate(bool locked) override;
    void PostMessage(unsigned msg, WParam wParam, LParam lParam) override;

  protected:
    void ApplyFrame(int left, int top, int right, int bottom, bool ownFrame) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class NcBandWidget;
    LResult Send(unsigned msg, WParam wParam, LParam lParam);
    void MouseButton(const QPointF& global, bool down, bool doubleClick);
    void MouseMove(const QPointF& global);
    void ShowSystemMenu();
    // Follows the pointer with the grabbed edges while the button is held,
    // where no window manager does it.
    void ResizeByHand(Qt::Edges edges, Point pressedAt);
    void SetShortcutsOnWindow(bool onWindow);

    QPointer<QWidget> window_;
    QPointer<QMenuBar> menuBar_;
    QPointer<NcBandWidget> band_;
    std::function<void(int, int, int, int)> setClientMargins_;
    MenuHandle menu_ = 0;
    uint32_t styleBits_ = 0;
    bool styleHidden_ = false;
    bool ownFrame_ = false;
    bool framed_ = false;
    int marginLeft_ = 0, marginTop_ = 0;
    Surface dc_;
    bool painting_ = false;
    bool dirty_ = true;
    QList<QAction*> shortcutActions_;
};

// The band behind the client area: shows the window's picture and takes the
// mouse in the caption and frame.
class NcBandWidget final : public QWidget {
    Q_OBJECT

  public:
    NcBandWidget(QtNcWindow& host, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    QtNcWindow& host_;
};

} // namespace pool
