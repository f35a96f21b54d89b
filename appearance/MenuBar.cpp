/*
 * Draws the submenus of a window's menu as a row of caption items, follows the mouse over them and
 * paints the entries of open popups. Render rebuilds items_, and hit testing, accelerators and
 * opening work on that list, so they see the bar as it was last drawn. Mouse messages set hot_ and
 * pressed_ and redraw the frame when either changes. For a popup, PreparePopup saves the entries
 * in store_ and makes them owner-drawn; measuring, drawing and typed letters look them up there
 * until RestorePopups puts the entries back and empties the store.
 */
#include "appearance/MenuBar.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "appearance/NcDraw.h"
#include "appearance/NeoCaption.h"
#include "appearance/TextRuns.h"
#include "appearance/ToolbarMenu.h"

namespace pool {

namespace {

// Attach and Detach both walk this list, and WindowProc needs a case for each entry: one without a
// case would be answered 0 and not reach CallOldWindowProc.
constexpr unsigned kBarMessages[] = {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_DRAWITEM, WM_MEASUREITEM, WM_MENUCHAR};

} // namespace

// font.bold is not looked at here; the callers in this class turn it into a weight of 700 or 400.
LogFont MakeLogFont(const FontSpec& font, int weight) {
    return LogFont{font.name,     FontHeightForPoints(font.size), weight, font.italic, font.underline,
                   font.strikeout};
}

// Only the byte after the first "&" counts: "Save &as" gives 'A' (65), and "Save&" gives 0. The
// unsigned cast keeps bytes from 128 up positive, and they are returned unchanged.
int AcceleratorOf(const std::string& text) {
    const std::size_t amp = text.find('&');
    if (amp == std::string::npos || amp + 1 >= text.size())
        return 0;
    const auto c = static_cast<unsigned char>(text[amp + 1]);
    return c < 128 ? std::toupper(c) : c;
}

cMenuBar::cMenuBar() {
    // The glyph font is sized from the menu font the bar starts with, and
    // keeps that size.
    const FontSpec initial;
    menuFont_ = MakeLogFont(initial, initial.bold ? 700 : 400);
    // The height may be negative, hence abs: a height of -12 gives lround(14.4) = 14.
    glyphSize_ = static_cast<int>(std::lround(1.2 * std::abs(menuFont_.height)));
    m_cTmr.ThatTime = [this] { TrackHover(); };
}

cMenuBar::~cMenuBar() {
    Detach();
}

// glyphSize_ stays as it was, and a popup already prepared keeps the widths measured with the old
// font until PreparePopup runs for it again.
void cMenuBar::SetMenuFont(const FontSpec& font) {
    menuFont_ = MakeLogFont(font, font.bold ? 700 : 400);
}

// An earlier window is let go first, so when the new handle is unknown the throw leaves the bar
// attached to nothing.
void cMenuBar::Attach(Handle lhWnd) {
    Detach();
    NcWindow* window = FindNcWindow(lhWnd);
    if (window == nullptr)
        throw AppearanceError(kErrInvalidWindow);
    hwnd_ = lhWnd;
    hMenu_ = window->Menu();
    // Set before the steps that can throw: Detach returns at once while this is false, so the
    // catch block would otherwise undo nothing.
    attached_ = true;
    try {
        toolbarMenu_ = std::make_unique<cToolbarMenu>(*this);
        toolbarMenu_->Attach(hwnd_);
        for (unsigned msg : kBarMessages)
            AttachMessage(this, hwnd_, msg);
    } catch (...) {
        Detach();
        throw;
    }
}

void cMenuBar::Detach() {
    if (!attached_)
        return;
    attached_ = false;
    m_cTmr.SetInterval(0);
    // The entries stop being owner-drawn before the measure and draw messages are given up; in the
    // other order they would still ask to be drawn after this class had stopped answering.
    RestorePopups();
    for (unsigned msg : kBarMessages)
        DetachMessage(this, hwnd_, msg);
    if (toolbarMenu_)
        toolbarMenu_->Detach();
    hot_ = pressed_ = 0;
}

void cMenuBar::RepaintFrame() {
    if (NcWindow* window = FindNcWindow(hwnd_))
        window->RedrawFrame();
}

void cMenuBar::Render(const LogFont& hFnt, Surface& lhDC, int lLeft, int lTop, int lWidth, int lHeight,
                      int lYoffset) {
    // Cleared ahead of the early returns, so a bar that draws nothing also has no items to hit or
    // open.
    items_.clear();
    NcPlatform& platform = Platform();
    if (hMenu_ == 0 || lWidth <= 0 || lHeight <= 0)
        return;
    const int count = platform.MenuItemCount(hMenu_);
    if (count <= 0)
        return;
    bar_.SetWidth(lWidth);
    bar_.SetHeight(lHeight);
    Surface& s = bar_.hdc();
    // The background is fetched first because the items are drawn straight over it; the finished
    // strip then goes back in one copy.
    CopyWithText(s, 0, 0, lWidth, lHeight, lhDC, lLeft, lTop + 2);
    int x = 8;
    for (int position = 0; position < count; ++position) {
        const MenuHandle sub = platform.SubMenu(hMenu_, position);
        if (sub == 0)
            continue;
        MenuItemInfo info;
        platform.GetMenuItem(hMenu_, position, info);
        // Entries without a submenu are skipped, so item numbers count the drawn items and can
        // differ from menu positions.
        const int number = static_cast<int>(items_.size()) + 1;
        const TextSize size = platform.MeasureText(hFnt, info.text, DT_SINGLELINE);
        // A first text 30 wide and 12 high gets the text rectangle {8, 2, 38, 14} and the item
        // rectangle {6, 0, 40, 16}; the next text starts at x = 8 + 30 + 11 = 49.
        const Rect textRect{x, 2, x + size.cx, 2 + size.cy};
        const Rect itemRect{textRect.left - 2, textRect.top - 2, textRect.right + 2, textRect.bottom + 2};
        const bool hot = number == hot_, pressed = number == pressed_;
        Rect drawAt = textRect;
        // An item that is both hot and pressed looks pushed in, with its text moved by one pixel;
        // one that is only hot or only pressed looks raised.
        if (hot && pressed)
            drawAt = {textRect.left + 1, textRect.top + 1, textRect.right + 1, textRect.bottom + 1};
        platform.DrawText(s, hFnt, info.text, drawAt, hot || pressed ? ActiveMenuColorOver : ActiveMenuColor,
                          DT_SINGLELINE);
        if (hot && pressed)
            DrawEdge(s, itemRect, Edge::SunkenOuter);
        else if (hot || pressed)
            DrawEdge(s, itemRect, Edge::RaisedInner);
        // Stored relative to the window's left edge and to the line CaptionHeight below its top,
        // as ItemAtScreen expects. With lLeft 20 and lYoffset 3, {6, 0, 40, 16} becomes {26, 3,
        // 60, 19}.
        items_.push_back({Rect{itemRect.left + lLeft, itemRect.top + lYoffset, itemRect.right + lLeft,
                               itemRect.bottom + lYoffset},
                          sub, info.text});
        x += size.cx + 11;
    }
    CopyWithText(lhDC, lLeft, lTop + 2, lWidth, lHeight, s, 0, 0);
}

// Items count from 1, so the 0 that ItemAtScreen gives for "no item" yields an empty rectangle
// here and menu 0 in ItemMenu.
Rect cMenuBar::ItemRect(int item) const {
    return item >= 1 && item <= ItemCount() ? items_[item - 1].rect : Rect{};
}

MenuHandle cMenuBar::ItemMenu(int item) const {
    return item >= 1 && item <= ItemCount() ? items_[item - 1].subMenu : 0;
}

int cMenuBar::ItemAtScreen(Point screen) const {
    const NcWindow* window = FindNcWindow(hwnd_);
    if (window == nullptr)
        return 0;
    const Rect wr = window->WindowRect();
    // For a window at (100, 50) with CaptionHeight 24, the screen point (130, 80) becomes (30, 6),
    // which lies in an item stored as {26, 3, 60, 19}.
    const Point p{screen.x - wr.left, screen.y - wr.top - CaptionHeight};
    for (int i = 0; i < ItemCount(); ++i)
        if (items_[i].rect.Contains(p))
            return i + 1;
    return 0;
}

// Reverses the shift of ItemAtScreen; when the window is not found, the rectangle comes back
// unshifted.
Rect cMenuBar::ItemScreenRect(int item) const {
    const NcWindow* window = FindNcWindow(hwnd_);
    const Rect r = ItemRect(item);
    if (window == nullptr)
        return r;
    const Rect wr = window->WindowRect();
    const int dy = CaptionHeight + wr.top;
    return {r.left + wr.left, r.top + dy, r.right + wr.left, r.bottom + dy};
}

void cMenuBar::SetPressed(int item) {
    if (item == pressed_)
        return;
    pressed_ = item;
    RepaintFrame();
}

// Runs on mouse moves, on timer ticks and after popups close. The timer is needed because a mouse
// that has left the window sends it no more moves, so only polling the cursor can clear the hot
// item.
void cMenuBar::TrackHover() {
    NcPlatform& platform = Platform();
    const int item = ItemAtScreen(platform.CursorPos());
    if (item != hot_) {
        hot_ = item;
        RepaintFrame();
    }
    try {
        if (hot_ > 0 || pressed_ > 0) {
            m_cTmr.SetInterval(50);
            // Releasing the button is noticed here, by polling. If nothing is hot either, the
            // timer runs once more and the next tick stops it.
            if (pressed_ > 0 && !platform.LeftButtonDown()) {
                pressed_ = 0;
                RepaintFrame();
            }
        } else {
            m_cTmr.SetInterval(0);
        }
    } catch (const AppearanceError&) {
        // Without a timer the hot item is cleared by the next mouse move.
    }
}

void cMenuBar::OpenItem(int item) {
    // Hover tracking pauses while the popups run, and the TrackHover at the end starts it again if
    // needed. That call also clears pressed_ when the left button is up, which is how an item
    // opened from the keyboard is released.
    m_cTmr.SetInterval(0);
    if (toolbarMenu_)
        toolbarMenu_->TrackPopups(item);
    RestorePopups();
    // The mouse went to the popups meanwhile: look again, so a hot item the
    // mouse has left does not stay lit.
    TrackHover();
}

// vKey must be upper case, as AcceleratorOf gives it. The first matching item wins, and false
// tells the caller that no item took the key.
bool cMenuBar::OpenByAccelerator(int vKey) {
    for (int i = 0; i < ItemCount(); ++i) {
        if (AcceleratorOf(items_[i].text) == vKey) {
            SetPressed(i + 1);
            OpenItem(i + 1);
            return true;
        }
    }
    return false;
}

// The pointer goes into popups_ and is good only until PreparePopup or RestorePopups changes that
// vector.
const cMenuBar::PopupMetrics* cMenuBar::MetricsOf(MenuHandle popup) const {
    for (const PopupMetrics& m : popups_)
        if (m.popup == popup)
            return &m;
    return nullptr;
}

void cMenuBar::PreparePopup(MenuHandle popup) {
    NcPlatform& platform = Platform();
    if (!platform.IsMenu(popup))
        return;
    const int count = platform.MenuItemCount(popup);
    for (int position = 0; position < count; ++position) {
        MenuItemInfo info;
        if (!platform.GetMenuItem(popup, position, info))
            continue;
        auto stored = std::find_if(store_.begin(), store_.end(), [&](const StoredItem& s) {
            return s.popup == popup && s.position == position;
        });
        // An entry that is stored and still owner-drawn is one prepared earlier; saving it again
        // would overwrite its original kind and data with the ones set below.
        if (stored == store_.end() || (info.type & MFT_OWNERDRAW) == 0) {
            // First sight of the entry, or it changed since: keep what it is now.
            StoredItem item{popup, position, info, info.text, {}, 0};
            // "&Open\tCtrl+O" splits into the text "&Open" and the shortcut "Ctrl+O", with the
            // accelerator 'O' (79).
            const std::size_t tab = info.text.find('\t');
            if (tab != std::string::npos) {
                item.text = info.text.substr(0, tab);
                item.shortcut = info.text.substr(tab + 1);
            }
            item.accelerator = AcceleratorOf(item.text);
            if (stored == store_.end()) {
                store_.push_back(item);
                // push_back may move the vector's storage, so the iterator is taken anew.
                stored = store_.end() - 1;
            } else {
                *stored = item;
            }
        }
        MenuItemInfo ownerDrawn = stored->before;
        ownerDrawn.state = info.state;
        ownerDrawn.type |= MFT_OWNERDRAW;
        // The place in store_ plus 1, so 0 never refers to a stored entry. Entries must not be
        // removed or reordered while popups are prepared, or these numbers would point to the
        // wrong ones.
        ownerDrawn.itemData = (stored - store_.begin()) + 1;
        platform.SetMenuItem(popup, position, ownerDrawn);
    }
    PopupMetrics metrics{popup};
    for (const StoredItem& item : store_) {
        if (item.popup != popup || (item.before.type & MFT_SEPARATOR) != 0)
            continue;
        const TextSize text = platform.MeasureText(menuFont_, item.text, DT_SINGLELINE);
        metrics.textWidth = std::max(metrics.textWidth, text.cx);
        metrics.textHeight = std::max(metrics.textHeight, text.cy);
        if (!item.shortcut.empty()) {
            // DT_NOPREFIX measures an "&" in a shortcut as a plain character, matching how
            // DrawItem draws it.
            const TextSize shortcut =
                platform.MeasureText(menuFont_, item.shortcut, DT_SINGLELINE | DT_NOPREFIX);
            metrics.shortcutWidth = std::max(metrics.shortcutWidth, shortcut.cx);
            metrics.textHeight = std::max(metrics.textHeight, shortcut.cy);
            metrics.hasShortcuts = true;
        }
    }
    std::erase_if(popups_, [&](const PopupMetrics& m) { return m.popup == popup; });
    popups_.push_back(metrics);
}

void cMenuBar::RestorePopups() {
    NcPlatform& platform = Platform();
    for (const StoredItem& item : store_) {
        MenuItemInfo current;
        // An entry that can no longer be read, such as one deleted by a command, is skipped.
        if (!platform.GetMenuItem(item.popup, item.position, current))
            continue;
        // The entry gets its kind, text and data back; its tick and its
        // enabled state stay as the commands left them.
        MenuItemInfo restored = item.before;
        restored.state = current.state;
        platform.SetMenuItem(item.popup, item.position, restored);
    }
    store_.clear();
    popups_.clear();
}

// WindowProc has already checked that itemData lies in 1..store_.size(); DrawItem relies on the
// same check.
LResult cMenuBar::MeasureItem(MeasureItemStruct& mis) {
    const StoredItem& item = store_[mis.itemData - 1];
    const PopupMetrics* metrics = MetricsOf(item.popup);
    const PopupMetrics none{};
    const PopupMetrics& m = metrics ? *metrics : none;
    mis.itemHeight = (item.before.type & MFT_SEPARATOR) ? 6 : m.textHeight + 8;
    // Text starts at 24 and shortcuts 8 after the widest text, which leaves 6 pixels at the right.
    // Widths of 60 and 40 give 138, and a popup without shortcuts gives 90.
    mis.itemWidth = m.hasShortcuts ? m.textWidth + m.shortcutWidth + 38 : m.textWidth + 30;
    return 1;
}

LResult cMenuBar::DrawItem(const DrawItemStruct& dis) {
    const StoredItem& item = store_[dis.itemData - 1];
    const PopupMetrics* metrics = MetricsOf(item.popup);
    const int textWidth = metrics ? metrics->textWidth : 0;
    const int w = dis.rcItem.Width(), h = dis.rcItem.Height();
    if (w <= 0 || h <= 0 || dis.hDC == nullptr)
        return 1;
    NcPlatform& platform = Platform();
    item_.SetWidth(w);
    item_.SetHeight(h);
    Surface& s = item_.hdc();
    FillRect(s, {0, 0, w, h}, MenuBackgroundColor);
    // item_ is reused for each entry, and text kept beside the picture from the previous one would
    // otherwise be copied out with this one.
    ForgetTextRuns(s);
    if (item.before.type & MFT_SEPARATOR) {
        const int middle = h / 2;
        DrawEdge(s, {8, middle - 1, w - 8, middle + 1}, Edge::SunkenOuter, BF_TOP | BF_BOTTOM);
    } else {
        const bool selected = (dis.itemState & ODS_SELECTED) != 0;
        const bool disabled = (dis.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
        const bool checked = (dis.itemState & ODS_CHECKED) != 0;
        const bool radio = (item.before.type & MFT_RADIOCHECK) != 0;
        // The box follows the row height: at h = 21 it is {6, 4, 20, 17}, ending before the text
        // at 24.
        const Rect box{6, 4, h - 1, h - 4};
        if (checked)
            DrawEdge(s, box, Edge::SunkenOuter);
        const auto paint = [&](int dx, ColorRef colour) {
            if (checked)
                DrawMenuGlyph(s, {box.left + dx, box.top + dx, box.right + dx, box.bottom + dx}, colour,
                              radio, glyphSize_);
            platform.DrawText(s, menuFont_, item.text, {24 + dx, dx, w + dx, h + dx}, colour,
                              DT_SINGLELINE | DT_VCENTER);
            if (!item.shortcut.empty())
                platform.DrawText(s, menuFont_, item.shortcut, {24 + textWidth + 8 + dx, dx, w + dx, h + dx},
                                  colour, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        };
        if (disabled) {
            // The order gives the engraved look: the light copy, one pixel right and down, must
            // lie under the dark one.
            paint(1, platform.SysColor(COLOR_3DHILIGHT));
            paint(0, platform.SysColor(COLOR_BTNSHADOW));
        } else {
            paint(0, selected ? ActiveMenuColorOver : ActiveMenuColor);
            if (selected)
                DrawEdge(s, {2, 0, w - 2, h}, Edge::RaisedInner);
        }
    }
    CopyWithText(*dis.hDC, dis.rcItem.left, dis.rcItem.top, w, h, s, 0, 0);
    return 1;
}

LResult cMenuBar::MenuChar(WParam wParam, LParam lParam) {
    const MenuHandle popup = static_cast<MenuHandle>(lParam);
    const int typed = LowWord(wParam) & 0xFFFF;
    const int upper = typed < 128 ? std::toupper(typed) : typed;
    // Only entries of prepared popups are known here. The test against 0 keeps entries without an
    // accelerator from matching; a match at position 3 answers 0x00020003, and anything else goes
    // to the old procedure.
    for (const StoredItem& item : store_)
        if (item.popup == popup && item.accelerator != 0 && item.accelerator == upper)
            return MakeLParam(item.position, MNC_EXECUTE);
    return CallOldWindowProc(hwnd_, WM_MENUCHAR, wParam, lParam);
}

LResult cMenuBar::WindowProc(Handle hwnd, unsigned iMsg, WParam wParam, LParam lParam) {
    switch (iMsg) {
    case WM_MOUSEMOVE: {
        const LResult result = CallOldWindowProc(hwnd, iMsg, wParam, lParam);
        TrackHover();
        return result;
    }
    case WM_LBUTTONDOWN: {
        // The old procedure runs before the popups open, and its answer is returned once OpenItem
        // is done.
        const LResult result = CallOldWindowProc(hwnd, iMsg, wParam, lParam);
        const int item = ItemAtScreen(Platform().CursorPos());
        // Set before OpenItem so the item is drawn as pressed while its popup is open; a click
        // beside the items passes 0 and releases any pressed one.
        SetPressed(item);
        if (item > 0)
            OpenItem(item);
        return result;
    }
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<MeasureItemStruct*>(lParam);
        // Owner-drawn entries of other menus arrive here too; a number outside the store goes to
        // the old procedure instead of indexing past the end.
        if (mis != nullptr && mis->ctlType == ODT_MENU && mis->itemData >= 1 &&
            mis->itemData <= static_cast<std::intptr_t>(store_.size()))
            return MeasureItem(*mis);
        return CallOldWindowProc(hwnd, iMsg, wParam, lParam);
    }
    case WM_DRAWITEM: {
        const auto* dis = reinterpret_cast<const DrawItemStruct*>(lParam);
        if (dis != nullptr && dis->ctlType == ODT_MENU && dis->itemData >= 1 &&
            dis->itemData <= static_cast<std::intptr_t>(store_.size()))
            return DrawItem(*dis);
        return CallOldWindowProc(hwnd, iMsg, wParam, lParam);
    }
    case WM_MENUCHAR:
        // Letters typed in the system menu are left to the old procedure.
        if ((static_cast<unsigned>(HighWord(wParam)) & MF_SYSMENU) != 0)
            return CallOldWindowProc(hwnd, iMsg, wParam, lParam);
        return MenuChar(wParam, lParam);
    default:
        return 0;
    }
}

} // namespace pool
