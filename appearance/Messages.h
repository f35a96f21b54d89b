/*
 * Gives the Win32 message and flag numbers as typed constants, so code can use them without the
 * system headers. The values must stay equal to the Win32 ones wherever real messages are
 * exchanged. The system headers define the same names as macros, which would break these
 * declarations if included before them.
 */
#pragma once
// Message numbers, hit codes, commands and flags of the window messages that
// the caption machinery handles, with their traditional values.

#include <cstdint>

namespace pool {

// Window messages.
inline constexpr unsigned WM_DESTROY = 2;
inline constexpr unsigned WM_SIZE = 5;
inline constexpr unsigned WM_SETTEXT = 12;
inline constexpr unsigned WM_CANCELMODE = 31;
inline constexpr unsigned WM_SETCURSOR = 32;
inline constexpr unsigned WM_DRAWITEM = 43;
inline constexpr unsigned WM_MEASUREITEM = 44;
inline constexpr unsigned WM_STYLECHANGED = 125;
inline constexpr unsigned WM_NCCALCSIZE = 131;
inline constexpr unsigned WM_NCHITTEST = 132;
inline constexpr unsigned WM_NCPAINT = 133;
inline constexpr unsigned WM_NCACTIVATE = 134;
// The WM_NC mouse messages carry screen coordinates in lParam, while WM_MOUSEMOVE and the plain
// button messages carry client coordinates.
inline constexpr unsigned WM_NCMOUSEMOVE = 160;
inline constexpr unsigned WM_NCLBUTTONDOWN = 161;
inline constexpr unsigned WM_NCLBUTTONUP = 162;
inline constexpr unsigned WM_NCLBUTTONDBLCLK = 163;
inline constexpr unsigned WM_KEYDOWN = 256;
inline constexpr unsigned WM_KEYUP = 257;
inline constexpr unsigned WM_CHAR = 258;
inline constexpr unsigned WM_SYSKEYDOWN = 260;
inline constexpr unsigned WM_SYSCOMMAND = 274;
inline constexpr unsigned WM_INITMENU = 278;
inline constexpr unsigned WM_INITMENUPOPUP = 279;
inline constexpr unsigned WM_MENUSELECT = 287;
inline constexpr unsigned WM_MENUCHAR = 288;
inline constexpr unsigned WM_MOUSEMOVE = 512;
inline constexpr unsigned WM_LBUTTONDOWN = 513;
inline constexpr unsigned WM_LBUTTONUP = 514;
inline constexpr unsigned WM_LBUTTONDBLCLK = 515;
inline constexpr unsigned WM_ENTERMENULOOP = 529;
inline constexpr unsigned WM_EXITMENULOOP = 530;

// Window style bits.
inline constexpr uint32_t WS_CHILD = 0x40000000;
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_MAXIMIZE = 0x01000000;
inline constexpr uint32_t WS_SYSMENU = 0x00080000;
inline constexpr uint32_t WS_THICKFRAME = 0x00040000;
// On child windows this bit and the next also serve as WS_GROUP and WS_TABSTOP, so they mean
// caption buttons only on windows with a caption.
inline constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;

// Hit-test codes.
inline constexpr int HTCLIENT = 1;
inline constexpr int HTCAPTION = 2;
inline constexpr int HTSYSMENU = 3;
inline constexpr int HTMENU = 5;
// The eight sizing codes run without a gap from 10 to 17, so a range test finds a resize border.
inline constexpr int HTLEFT = 10;
inline constexpr int HTRIGHT = 11;
inline constexpr int HTTOP = 12;
inline constexpr int HTTOPLEFT = 13;
inline constexpr int HTTOPRIGHT = 14;
inline constexpr int HTBOTTOM = 15;
inline constexpr int HTBOTTOMLEFT = 16;
inline constexpr int HTBOTTOMRIGHT = 17;

// System commands.
inline constexpr int SC_MINIMIZE = 0xF020;
inline constexpr int SC_MAXIMIZE = 0xF030;
inline constexpr int SC_CLOSE = 0xF060;
inline constexpr int SC_RESTORE = 0xF120;

// WM_NCCALCSIZE answer.
inline constexpr int WVR_VALIDRECTS = 0x0400;

// Virtual keys.
inline constexpr int VK_ESCAPE = 27;
inline constexpr int VK_MENU = 18; // the Alt key
inline constexpr int VK_LEFT = 37;
inline constexpr int VK_RIGHT = 39;
inline constexpr int VK_DELETE = 46;
// Function keys are consecutive: F5 is 112 + 4 = 116.
inline constexpr int VK_F1 = 112;
inline constexpr int VK_F12 = 123;

// Menu item types and states.
inline constexpr unsigned MFT_STRING = 0x0000;
// These are bits added to a type, whereas MFT_STRING is 0 and cannot be found with a bit test.
inline constexpr unsigned MFT_OWNERDRAW = 0x0100;
inline constexpr unsigned MFT_RADIOCHECK = 0x0200;
inline constexpr unsigned MFT_SEPARATOR = 0x0800;
// Two bits together, so a test for "not zero" is also met by either bit alone.
inline constexpr unsigned MFS_DISABLED = 0x0003;
inline constexpr unsigned MFS_CHECKED = 0x0008;
inline constexpr unsigned MFS_HILITE = 0x0080;

// WM_MENUSELECT flags (high word of wParam).
inline constexpr unsigned MF_POPUP = 0x0010;
// The menu bar tests this bit in the high word of WM_MENUCHAR as well.
inline constexpr unsigned MF_SYSMENU = 0x2000;

// WM_MENUCHAR answers (high word).
inline constexpr int MNC_IGNORE = 0;
// Goes in the high word with the entry's position in the low word.
inline constexpr int MNC_EXECUTE = 2;

// Owner-drawn items.
inline constexpr unsigned ODT_MENU = 1;
inline constexpr unsigned ODS_SELECTED = 0x0001;
// Grayed and disabled are separate bits here; the menu bar draws an entry as disabled when either
// is set.
inline constexpr unsigned ODS_GRAYED = 0x0002;
inline constexpr unsigned ODS_DISABLED = 0x0004;
inline constexpr unsigned ODS_CHECKED = 0x0008;

// TrackPopupMenuEx flags.
inline constexpr unsigned TPM_VERTICAL = 0x0040;

// Message filter code of a menu.
inline constexpr int MSGF_MENU = 2;

} // namespace pool
