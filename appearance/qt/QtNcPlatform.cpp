#include "appearance/qt/QtNcPlatform.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include "appearance/Hooks.h"
#include "appearance/TextRuns.h"
#include "appearance/qt/QtNcWindow.h"

namespace pool {

namespace {

const char* const kOwnerDrawnProp = "poolOwnerDrawn";
const char* const kSavedTextProp = "poolSavedText";
const QChar kOwnerDrawMark(0x0001);

QImage Wrap(Surface& surface) {
    return QImage(reinterpret_cast<uchar*>(surface.Data()), surface.Width(), surface.Height(),
                  surface.BytesPerLine(), QImage::Format_RGB32);
}

QColor ToQColor(ColorRef c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

LResult SafeSend(Handle hwnd, unsigned msg, WParam wParam, LParam lParam) {
    try {
        return SendMessage(hwnd, msg, wParam, lParam);
    } catch (...) {
        // No failure of the caption machinery reaches the event loop.
        return 0;
    }
}

int VirtualKeyOf(int key) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return VK_DELETE;
    default:
        return 0;
    }
}

Qt::Alignment AlignmentOf(unsigned format) {
    return Qt::AlignLeft | ((format & DT_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop);
}

int TextFlagsOf(unsigned format) {
    return Qt::TextSingleLine | ((format & DT_NOPREFIX) ? 0 : Qt::TextShowMnemonic);
}

QList<QMenu*> MenuTree(QMenu* top) {
    QList<QMenu*> menus{top};
    for (int i = 0; i < menus.size(); ++i)
        for (QAction* a : menus[i]->actions())
            if (a->menu() && !menus.contains(a->menu()))
                menus.append(a->menu());
    return menus;
}

void CloseAllPopups() {
    for (int guard = 0; guard < 16; ++guard) {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup == nullptr)
            return;
        popup->close();
    }
}

} // namespace

std::intptr_t OwnerDrawData(const QString& text) {
    if (text.isEmpty() || text[0] != kOwnerDrawMark)
        return 0;
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    return text.mid(1, tab < 0 ? -1 : tab - 1).toLongLong();
}

// ---------------------------------------------------------------- platform

QtNcPlatform& QtNcPlatform::Install() {
    static QPointer<QtNcPlatform> instance;
    if (instance.isNull()) {
        instance = new QtNcPlatform(qApp);
        SetNcPlatform(instance);
        SetTimerBackend(instance);
    }
    return *instance;
}

QtNcPlatform::QtNcPlatform(QObject* parent) : QObject(parent) {}

QtNcPlatform::~QtNcPlatform() {
    if (&Platform() == this)
        SetNcPlatform(nullptr);
    if (CurrentTimerBackend() == this)
        SetTimerBackend(nullptr);
}

Point QtNcPlatform::CursorPos() {
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

void QtNcPlatform::MoveCursorBy(int dx, int dy) {
    QCursor::setPos(QCursor::pos() + QPoint(dx, dy));
}

bool QtNcPlatform::LeftButtonDown() {
    return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
}

bool QtNcPlatform::ControlDown() {
    return (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0;
}

bool QtNcPlatform::StartSystemMove(Handle hwnd) {
    auto* window = dynamic_cast<QtNcWindow*>(FindNcWindow(hwnd));
    if (window == nullptr || window->Widget()->windowHandle() == nullptr)
        return false;
    return window->Widget()->windowHandle()->startSystemMove();
}

void QtNcPlatform::PassEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtNcPlatform::Sleep(int milliseconds) {
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

int QtNcPlatform::PixelsPerInchY() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

int QtNcPlatform::CaptionHeightMetric() {
    return qRound(19.0 * PixelsPerInchY() / 96.0);
}

int QtNcPlatform::ScreenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 1024;
}

ColorRef QtNcPlatform::SysColor(int index) {
    return ClassicSysColor(index);
}

QFont QtNcPlatform::ToQFont(const LogFont& font) {
    QFont f(QString::fromStdString(font.faceName));
    if (font.faceName.empty())
        f = QApplication::font();
    if (font.height != 0)
        f.setPixelSize(std::abs(font.height));
    f.setWeight(font.weight >= 700 ? QFont::Bold : QFont::Normal);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    return f;
}

TextSize QtNcPlatform::MeasureText(const LogFont& font, std::string_view text, unsigned format) {
    const QFontMetrics metrics(ToQFont(font));
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QSize size = metrics.size(TextFlagsOf(format), s);
    return {size.width(), std::max(size.height(), metrics.height())};
}

void QtNcPlatform::DrawText(Surface& target, const LogFont& font, std::string_view text, const Rect& rect,
                            ColorRef colour, unsigned format) {
    if (target.Width() <= 0 || target.Height() <= 0 || rect.Width() <= 0 || rect.Height() <= 0)
        return;
    if (qApp->devicePixelRatio() > 1.0) {
        // A scaled desktop shows the picture enlarged: the text stays text
        // and is drawn sharp over it (DrawTextRuns).
        AddTextRun(target, TextRun{font, std::string(text), rect, rect, colour, format});
        return;
    }
    QImage image = Wrap(target);
    QPainter painter(&image);
    PaintText(painter, font, text, rect, rect, colour, format);
}

void QtNcPlatform::PaintText(QPainter& painter, const LogFont& font, std::string_view text, const Rect& rect,
                             const Rect& clip, ColorRef colour, unsigned format) {
    painter.save();
    const QFont qfont = ToQFont(font);
    painter.setFont(qfont);
    painter.setPen(ToQColor(colour));
    const QRect box(rect.left, rect.top, rect.Width(), rect.Height());
    painter.setClipRect(QRect(clip.left, clip.top, clip.Width(), clip.Height()), Qt::IntersectClip);
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const int flags = TextFlagsOf(format);
    if (format & DT_END_ELLIPSIS)
        s = QFontMetrics(qfont).elidedText(s, Qt::ElideRight, box.width(), flags);
    painter.drawText(box, flags | AlignmentOf(format), s);
    painter.restore();
}

void QtNcPlatform::DrawTextRuns(QPainter& painter, const Surface& picture, QPoint at) {
    painter.save();
    painter.translate(at);
    for (const TextRun& run : TextRunsOf(picture))
        PaintText(painter, run.font, run.text, run.rect, run.clip, run.colour, run.format);
    painter.restore();
}

// ---------------------------------------------------------------- menus

MenuHandle QtNcPlatform::HandleOf(QWidget* menu) {
    if (menu == nullptr)
        return 0;
    const auto it = handles_.constFind(menu);
    if (it != handles_.constEnd())
        return it.value();
    const MenuHandle handle = (nextHandle_ += 4);
    handles_.insert(menu, handle);
    widgets_.insert(handle, menu);
    connect(menu, &QObject::destroyed, this, [this, menu, handle]() {
        handles_.remove(menu);
        widgets_.remove(handle);
    });
    return handle;
}

QWidget* QtNcPlatform::MenuWidget(MenuHandle handle) const {
    return widgets_.value(handle).data();
}

Handle QtNcPlatform::OwnerOf(const QWidget* menu) const {
    for (auto it = tracking_.rbegin(); it != tracking_.rend(); ++it)
        if (it->menu &&
            MenuTree(it->menu.data()).contains(const_cast<QMenu*>(qobject_cast<const QMenu*>(menu))))
            return it->owner;
    return 0;
}

bool QtNcPlatform::IsMenu(MenuHandle menu) {
    return MenuWidget(menu) != nullptr;
}

int QtNcPlatform::MenuItemCount(MenuHandle menu) {
    const QWidget* w = MenuWidget(menu);
    return w ? static_cast<int>(w->actions().size()) : -1;
}

bool QtNcPlatform::GetMenuItem(MenuHandle menu, int position, MenuItemInfo& info) {
    const QWidget* w = MenuWidget(menu);
    if (w == nullptr || position < 0 || position >= w->actions().size())
        return false;
    QAction* a = w->actions().at(position);
    const bool ownerDrawn = a->property(kOwnerDrawnProp).toBool();
    info = MenuItemInfo{};
    info.type = a->isSeparator() ? MFT_SEPARATOR : MFT_STRING;
    if (ownerDrawn)
        info.type |= MFT_OWNERDRAW;
    if (a->actionGroup() && a->actionGroup()->isExclusive())
        info.type |= MFT_RADIOCHECK;
    if (!a->isEnabled())
        info.state |= MFS_DISABLED;
    if (a->isChecked())
        info.state |= MFS_CHECKED;
    info.subMenu = a->menu() ? HandleOf(a->menu()) : 0;
    info.itemData = ownerDrawn ? OwnerDrawData(a->text()) : 0;
    QString text = ownerDrawn ? a->property(kSavedTextProp).toString() : a->text();
    if (!a->isSeparator() && !text.contains(QLatin1Char('\t')) && !a->shortcut().isEmpty())
        text += QLatin1Char('\t') + a->shortcut().toString(QKeySequence::NativeText);
    info.text = text.toStdString();
    return true;
}

bool QtNcPlatform::SetMenuItem(MenuHandle menu, int position, const MenuItemInfo& info) {
    QWidget* w = MenuWidget(menu);
    if (w == nullptr || position < 0 || position >= w->actions().size())
        return false;
    QAction* a = w->actions().at(position);
    const bool ownerDrawn = a->property(kOwnerDrawnProp).toBool();
    if (info.type & MFT_OWNERDRAW) {
        if (!ownerDrawn) {
            a->setProperty(kSavedTextProp, a->text());
            a->setProperty(kOwnerDrawnProp, true);
        }
        // While the menu bar draws the entry, its text carries the item data;
        // the empty text after the tab keeps Qt from adding a shortcut column.
        a->setText(kOwnerDrawMark + QString::number(static_cast<qlonglong>(info.itemData)) +
                   QLatin1Char('\t'));
    } else {
        QString text = QString::fromStdString(info.text);
        if (!a->shortcut().isEmpty()) {
            const QString shortcut = QLatin1Char('\t') + a->shortcut().toString(QKeySequence::NativeText);
            if (text.endsWith(shortcut))
                text.chop(shortcut.size());
        }
        if (ownerDrawn) {
            a->setProperty(kOwnerDrawnProp, QVariant());
            a->setProperty(kSavedTextProp, QVariant());
        }
        if (!a->isSeparator() && a->text() != text)
            a->setText(text);
    }
    const bool enabled = (info.state & MFS_DISABLED) == 0;
    if (a->isEnabled() != enabled)
        a->setEnabled(enabled);
    const bool checked = (info.state & MFS_CHECKED) != 0;
    if (a->isCheckable() && a->isChecked() != checked)
        a->setChecked(checked);
    return true;
}

MenuHandle QtNcPlatform::SubMenu(MenuHandle menu, int position) {
    const QWidget* w = MenuWidget(menu);
    if (w == nullptr || position < 0 || position >= w->actions().size())
        return 0;
    QMenu* sub = w->actions().at(position)->menu();
    return sub ? HandleOf(sub) : 0;
}

void QtNcPlatform::TrackPopupMenu(MenuHandle menu, unsigned, int x, int y, Handle owner,
                                  const Rect& keepClear) {
    QMenu* popup = qobject_cast<QMenu*>(MenuWidget(menu));
    if (popup == nullptr)
        return;
    // A popup opened from the keyboard (Alt+letter, or Left/Right from the
    // next popup) starts with its first entry highlighted, so Enter runs it at
    // once; one opened by the mouse on the bar starts with none.
    const QPoint cursor = QCursor::pos();
    const bool overBarItem = keepClear.Contains({cursor.x(), cursor.y()});
    if (QGuiApplication::mouseButtons() == Qt::NoButton && !overBarItem) {
        QTimer::singleShot(0, popup, [popup]() {
            if (popup->activeAction() != nullptr)
                return;
            for (QAction* a : popup->actions())
                if (!a->isSeparator() && a->isVisible()) {
                    popup->setActiveAction(a);
                    break;
                }
        });
    }
    const QList<QMenu*> tree = MenuTree(popup);
    tracking_.push_back({popup, owner});
    UpdateFilter();
    QList<QMetaObject::Connection> connections;
    for (QMenu* m : tree) {
        m->setStyle(OwnerDrawMenuStyle::Instance());
        int index = 0;
        for (QMenu* parent : tree)
            if (const qsizetype at = parent->actions().indexOf(m->menuAction()); at >= 0)
                index = static_cast<int>(at);
        connections << connect(m, &QMenu::aboutToShow, this, [this, m, owner, index]() {
            SafeSend(owner, WM_INITMENUPOPUP, HandleOf(m), MakeLParam(index, 0));
        });
        connections << connect(m, &QMenu::hovered, this, [this, m, owner](QAction* a) {
            const int position = static_cast<int>(m->actions().indexOf(a));
            unsigned flags = MFS_HILITE;
            if (a->menu())
                flags |= MF_POPUP;
            if (!a->isEnabled())
                flags |= MFS_DISABLED;
            SafeSend(owner, WM_MENUSELECT, MakeLParam(position, static_cast<int>(flags)), HandleOf(m));
        });
    }
    SafeSend(owner, WM_ENTERMENULOOP, 1, 0);
    SafeSend(owner, WM_INITMENU, menu, 0);
    popup->exec(QPoint(x, y));
    for (const QMetaObject::Connection& c : connections)
        disconnect(c);
    for (QMenu* m : tree)
        m->setStyle(nullptr);
    SafeSend(owner, WM_MENUSELECT, MakeLParam(0, 0xFFFF), 0);
    SafeSend(owner, WM_EXITMENULOOP, 1, 0);
    tracking_.pop_back();
    UpdateFilter();
}

// ---------------------------------------------------------------- hooks

void QtNcPlatform::SetKeyboardHook(bool installed) {
    keyboardHook_ = installed;
    UpdateFilter();
}

void QtNcPlatform::SetMenuFilter(bool installed) {
    menuFilter_ = installed;
    UpdateFilter();
}

void QtNcPlatform::UpdateFilter() {
    const bool wanted = keyboardHook_ || menuFilter_ || !tracking_.empty();
    if (wanted && !filterInstalled_)
        qApp->installEventFilter(this);
    else if (!wanted && filterInstalled_)
        qApp->removeEventFilter(this);
    filterInstalled_ = wanted;
}

bool QtNcPlatform::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (keyboardHook_ && (type == QEvent::KeyPress || type == QEvent::KeyRelease) && KeyboardHookEvent(event))
        return true;
    if (!tracking_.empty())
        if (auto* menu = qobject_cast<QMenu*>(watched); menu && OwnerOf(menu) != 0)
            return PopupEvent(menu, event);
    return false;
}

bool QtNcPlatform::KeyboardHookEvent(QEvent* event) {
    auto* key = static_cast<QKeyEvent*>(event);
    // A key that travels up to the parents passes this filter once per
    // widget; the hook sees it once.
    if (event == lastKeyEvent_ && key->timestamp() == lastKeyTimestamp_)
        return false;
    lastKeyEvent_ = event;
    lastKeyTimestamp_ = key->timestamp();
    uint32_t flags = 0;
    if (key->modifiers() & Qt::AltModifier)
        flags |= kKeyFlagAlt;
    if (event->type() == QEvent::KeyRelease)
        flags |= kKeyFlagUp;
    return KeyboardHookProc(0, VirtualKeyOf(key->key()), flags) == 1;
}

bool QtNcPlatform::PopupEvent(QMenu* menu, QEvent* event) {
    const Handle owner = OwnerOf(menu);
    HookMessage msg;
    msg.hwnd = owner;
    msg.pt = CursorPos();
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        msg.message = WM_KEYDOWN;
        msg.wParam = VirtualKeyOf(key->key());
        if (menuFilter_ && MenuFilterProc(MSGF_MENU, msg) == 1)
            return true;
        const QString text = key->text();
        if (text.isEmpty() || !text[0].isPrint() || text[0].isSpace() ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        // A typed character goes to the owner, which names the entry to run.
        const LResult answer =
            SafeSend(owner, WM_MENUCHAR, MakeLParam(text[0].unicode(), MF_POPUP), HandleOf(menu));
        if (HighWord(answer) == MNC_EXECUTE) {
            const int position = LowWord(answer);
            if (position >= 0 && position < menu->actions().size()) {
                QAction* action = menu->actions().at(position);
                if (action->menu()) {
                    menu->setActiveAction(action);
                } else if (action->isEnabled() && !action->isSeparator()) {
                    CloseAllPopups();
                    QTimer::singleShot(0, action, [action]() { action->trigger(); });
                }
            }
        }
        return true;
    }
    case QEvent::MouseMove: {
        msg.message = WM_MOUSEMOVE;
        const QPointF global = static_cast<QMouseEvent*>(event)->globalPosition();
        msg.pt = {qRound(global.x()), qRound(global.y())};
        return menuFilter_ && MenuFilterProc(MSGF_MENU, msg) == 1;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        msg.message = WM_LBUTTONDOWN;
        const QPointF global = mouse->globalPosition();
        msg.pt = {qRound(global.x()), qRound(global.y())};
        return menuFilter_ && MenuFilterProc(MSGF_MENU, msg) == 1;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------- timers

unsigned QtNcPlatform::SetTimer(int intervalMs) {
    if (++nextTimerId_ == 0)
        ++nextTimerId_;
    const unsigned id = nextTimerId_;
    auto* timer = new QTimer(this);
    timer->setInterval(intervalMs);
    connect(timer, &QTimer::timeout, this, [id]() {
        try {
            TimerTick(id);
        } catch (...) {
            // A tick never breaks the event loop.
        }
    });
    timer->start();
    timers_.insert(id, timer);
    return id;
}

void QtNcPlatform::KillTimer(unsigned id) {
    if (QTimer* timer = timers_.take(id)) {
        timer->stop();
        timer->deleteLater();
    }
}

// ---------------------------------------------------------------- owner-drawn popups

OwnerDrawMenuStyle::OwnerDrawMenuStyle() = default;

OwnerDrawMenuStyle* OwnerDrawMenuStyle::Instance() {
    static QPointer<OwnerDrawMenuStyle> style;
    if (style.isNull()) {
        style = new OwnerDrawMenuStyle();
        style->setParent(qApp);
    }
    return style;
}

void OwnerDrawMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    const std::intptr_t data = item ? OwnerDrawData(item->text) : 0;
    const Handle owner = data ? QtNcPlatform::Install().OwnerOf(widget) : 0;
    if (element != CE_MenuItem || owner == 0 || option->rect.isEmpty()) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    Surface surface(option->rect.width(), option->rect.height());
    DrawItemStruct dis;
    dis.ctlType = ODT_MENU;
    if (option->state & State_Selected)
        dis.itemState |= ODS_SELECTED;
    if (!(option->state & State_Enabled))
        dis.itemState |= ODS_GRAYED | ODS_DISABLED;
    if (item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked)
        dis.itemState |= ODS_CHECKED;
    dis.hwndItem = QtNcPlatform::Install().HandleOf(const_cast<QWidget*>(widget));
    dis.hDC = &surface;
    dis.rcItem = {0, 0, surface.Width(), surface.Height()};
    dis.itemData = data;
    SafeSend(owner, WM_DRAWITEM, 0, reinterpret_cast<LParam>(&dis));
    painter->drawImage(option->rect.topLeft(), Wrap(surface));
    QtNcPlatform::DrawTextRuns(*painter, surface, option->rect.topLeft());
    ForgetTextRuns(surface);
}

void OwnerDrawMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                       QPainter* painter, const QWidget* widget) const {
    if (element == PE_PanelMenu) {
        painter->fillRect(option->rect, ToQColor(ClassicSysColor(COLOR_BTNFACE)));
        return;
    }
    if (element == PE_FrameMenu) {
        // The raised frame of a classic popup: light and white outside, shadows inside.
        const QRect r = option->rect;
        const auto frame = [painter](const QRect& box, ColorRef topLeft, ColorRef bottomRight) {
            painter->setPen(ToQColor(topLeft));
            painter->drawLine(box.topLeft(), box.topRight());
            painter->drawLine(box.topLeft(), box.bottomLeft());
            painter->setPen(ToQColor(bottomRight));
            painter->drawLine(box.bottomLeft(), box.bottomRight());
            painter->drawLine(box.topRight(), box.bottomRight());
        };
        frame(r, ClassicSysColor(COLOR_3DLIGHT), ClassicSysColor(COLOR_3DDKSHADOW));
        frame(r.adjusted(1, 1, -1, -1), ClassicSysColor(COLOR_3DHILIGHT), ClassicSysColor(COLOR_BTNSHADOW));
        frame(r.adjusted(2, 2, -2, -2), ClassicSysColor(COLOR_BTNFACE), ClassicSysColor(COLOR_BTNFACE));
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QSize OwnerDrawMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                           const QWidget* widget) const {
    if (type == CT_MenuItem) {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const std::intptr_t data = item ? OwnerDrawData(item->text) : 0;
        const Handle owner = data ? QtNcPlatform::Install().OwnerOf(widget) : 0;
        if (owner != 0) {
            MeasureItemStruct mis;
            mis.ctlType = ODT_MENU;
            mis.itemData = data;
            SafeSend(owner, WM_MEASUREITEM, 0, reinterpret_cast<LParam>(&mis));
            return QSize(mis.itemWidth, mis.itemHeight);
        }
    }
    if (type == CT_Menu)
        return size;
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int OwnerDrawMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                    const QWidget* widget) const {
    switch (metric) {
    case PM_MenuPanelWidth:
        return 3;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
    case PM_MenuTearoffHeight:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int OwnerDrawMenuStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                  QStyleHintReturn* returnData) const {
    switch (hint) {
    case SH_Menu_SupportsSections:
    case SH_Menu_KeyboardSearch:
    case SH_Menu_FadeOutOnHide:
        return 0;
    case SH_Menu_AllowActiveAndDisabled:
        return 1;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

} // namespace pool
