/*
 * Builds the About window and opens its two links. The constructor places the children at fixed
 * pixel positions and makes the window the event filter of the panel and of the panel's children,
 * so hovering and clicking on the links, which are plain labels, are decided in eventFilter.
 * ShowHover switches a link between its resting and its hovered look. ShowAboutWindow keeps one
 * window at a time through a guarded pointer, which becomes null when closing deletes the window.
 * The link texts, the addresses opened and the last line of the help text share the constants of
 * Links.h.
 */
#include "help/qt/AboutWindow.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

#include "help/Links.h"
#include "platform/qt/DialogKeys.h"

namespace pool {

namespace {

// Navy is a link at rest; dark red is a link under the pointer, and its underline.
const QColor kNavy(0, 0, 128);
const QColor kDarkRed(128, 0, 0);

QLabel* PlaceLabel(QWidget* parent, const char* name, int x, int y, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromUtf8(name));
    label->move(x, y);
    // No layout manages the labels, so each must be sized to its text here. A later change of font
    // needs another adjustSize.
    label->adjustSize();
    return label;
}

void SetTextColour(QLabel* label, const QColor& colour) {
    // The palette is a copy: the new colour takes effect only when it is set back on the label.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// A one-pixel horizontal line from (x1, y) to (x2, y), both ends included.
QFrame* PlaceLine(QWidget* parent, const char* name, int x1, int x2, int y, const QColor& colour) {
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromUtf8(name));
    // Both ends count, hence the + 1: from 86 to 210 the line is 125 pixels wide.
    line->setGeometry(x1, y, x2 - x1 + 1, 1);
    // A child widget does not paint its background by default; without this the colour set below
    // would not show.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    // The underline can lie over its link. If it took the mouse moves itself, the filter would
    // count them as outside the link and hide the line again, making it flicker.
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    return line;
}

// The logo: a blue whale in green-blue waves under the game's name.
QPixmap DrawLogo(int width, int height) {
    // The image starts with undefined pixels; the sky fill below covers them all.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(225, 242, 255));
    sky.setColorAt(0.55, QColor(150, 205, 240));
    sky.setColorAt(1, QColor(20, 120, 140));
    p.fillRect(image.rect(), sky);

    // The whale: a long body, a fluke raised behind it and a spout.
    QPainterPath body;
    // The whale has fixed coordinates, chosen within the 179 x 73 picture the constructor asks
    // for, while the sky, the waves and the border follow width and height. The outline runs along
    // the back to the fluke at the right, then returns along the belly to (18, 46).
    body.moveTo(18, 46);
    body.cubicTo(22, 26, 62, 20, 92, 34);
    body.cubicTo(104, 40, 112, 40, 122, 34);
    body.lineTo(134, 22);
    body.lineTo(130, 38);
    body.lineTo(142, 44);
    body.lineTo(126, 44);
    body.cubicTo(104, 54, 60, 60, 18, 46);
    body.closeSubpath();
    p.setPen(QPen(QColor(10, 40, 110), 1.2));
    p.setBrush(QColor(40, 90, 190));
    p.drawPath(body);
    p.setBrush(QColor(205, 225, 250));
    // The belly and the eye are filled without the body's dark outline.
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(30, 44, 40, 7));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(31, 35, 4, 4));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(44, 26), QPointF(40, 12));
    p.drawLine(QPointF(44, 26), QPointF(48, 12));
    p.drawLine(QPointF(44, 26), QPointF(44, 9));

    // Waves along the bottom.
    p.setPen(QPen(QColor(235, 250, 250), 1.5));
    p.setBrush(Qt::NoBrush);
    for (int row = 0; row < 3; ++row) {
        QPainterPath wave;
        // The three rows lie at heights 54, 60 and 66, again suited to a picture 73 high.
        const double y = 54 + row * 6;
        wave.moveTo(0, y);
        // Each pass adds one wave of 16 pixels, a crest and then a trough. At width 179 the last
        // pass starts at 176 and ends at 192; the painter clips what runs over the edge.
        for (double x = 0; x < width; x += 16) {
            // The middle row has its control point 2 pixels above the line instead of 4, so its
            // crests are flatter.
            wave.quadTo(x + 4, y - 4 + (row % 2) * 2, x + 8, y);
            wave.quadTo(x + 12, y + 4, x + 16, y);
        }
        p.drawPath(wave);
    }

    QFont font = p.font();
    font.setPointSize(13);
    font.setBold(true);
    p.setFont(font);
    // At width 179 the box runs from 100 for 75 pixels, which leaves 4 pixels free at the right.
    const QRect nameBox(100, 4, width - 104, 24);
    p.setPen(QColor(10, 40, 110));
    // The dark copy, one pixel to the right and down, is drawn first so that the white name lies
    // over its own shadow.
    p.drawText(nameBox.translated(1, 1), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("蓝鲸碧波"));
    p.setPen(Qt::white);
    p.drawText(nameBox, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("蓝鲸碧波"));

    // The border comes last, over the finished picture, and without antialiasing so that its
    // one-pixel lines stay sharp. Grey at the top and left with white at the bottom and right
    // makes the logo look sunken.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(128, 128, 128));
    p.drawLine(0, 0, width - 1, 0);
    p.drawLine(0, 0, 0, height - 1);
    p.setPen(Qt::white);
    p.drawLine(0, height - 1, width - 1, height - 1);
    p.drawLine(width - 1, 0, width - 1, height - 1);
    return QPixmap::fromImage(image);
}

// The window deletes itself on closing; a QPointer turns null then, where a plain pointer would
// dangle.
QPointer<HelpMe> theAboutWindow;

} // namespace

HelpMe::HelpMe(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("helpme"));
    setWindowTitle(Caption());
    // Fixed single border without minimise or maximise; above other windows
    // while it is open.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kWidth, kHeight);

    frame1_ = new QFrame(this);
    frame1_->setObjectName(QStringLiteral("Frame1"));
    frame1_->setGeometry(5, 3, 278, 323);
    frame1_->setFrameStyle(QFrame::Box | QFrame::Sunken);
    // Without tracking, Qt reports mouse moves only while a button is held, and hovering would go
    // unnoticed.
    frame1_->setMouseTracking(true);
    frame1_->installEventFilter(this);

    QLabel* title = PlaceLabel(frame1_, "Label1", 11, 22, QStringLiteral("蓝鲸碧波 - 桌面台球游戏"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    // PlaceLabel sized the label for the normal weight; the bold text is wider and would be cut
    // off.
    title->adjustSize();
    PlaceLabel(frame1_, "Label2", 11, 46, QStringLiteral("出品：Marvolt 游戏工作室"));
    PlaceLabel(frame1_, "Label3", 12, 96, QStringLiteral("版本号：V2.5 简体中文版"));
    PlaceLabel(frame1_, "Label6", 11, 122, QStringLiteral("日期：2001-10-21"));
    PlaceLabel(frame1_, "Label4", 12, 161, QStringLiteral("欢迎光临："));
    label7_ = PlaceLabel(frame1_, "Label7", 86, 161, QString::fromUtf8(kWebAddress));
    PlaceLabel(frame1_, "Label5", 12, 194, QStringLiteral("电子信箱："));
    label8_ = PlaceLabel(frame1_, "Label8", 86, 194, QString::fromUtf8(kMailAddress));
    // Only these two get the hand cursor. They are kept as members because eventFilter recognises
    // them by their pointers.
    for (QLabel* link : {label7_, label8_}) {
        SetTextColour(link, kNavy);
        link->setCursor(Qt::PointingHandCursor);
        link->setMouseTracking(true);
        link->installEventFilter(this);
    }
    line1_ = PlaceLine(frame1_, "Line1", 86, 210, 174, kDarkRed);
    line2_ = PlaceLine(frame1_, "Line2", 85, 209, 207, kDarkRed);
    // Hidden explicitly, or showing the window would show the underlines along with the other
    // children.
    line1_->hide();
    line2_->hide();

    auto* logo = new QLabel(frame1_);
    logo->setObjectName(QStringLiteral("Picture1"));
    logo->setGeometry(9, 241, 179, 73);
    logo->setPixmap(DrawLogo(179, 73));

    command1_ = new QPushButton(QStringLiteral("关闭"), frame1_);
    command1_->setObjectName(QStringLiteral("Command1"));
    command1_->setGeometry(202, 288, 68, 25);
    // Closing also deletes the window, because of WA_DeleteOnClose.
    connect(command1_, &QPushButton::clicked, this, &QWidget::close);
    GiveDialogKeys(this, command1_, command1_);

    // The whole panel outside the two links, the labels, the logo and the
    // button included, puts the links back to rest.
    for (QWidget* child : frame1_->findChildren<QWidget*>()) {
        if (child == label7_ || child == label8_)
            continue;
        child->setMouseTracking(true);
        child->installEventFilter(this);
    }

    // The text box is a child of the window, not of the panel, so its mouse events do not pass
    // through eventFilter.
    text1_ = new QPlainTextEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setGeometry(292, 9, 313, 317);
    text1_->setReadOnly(true);
    text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // QPlainTextEdit wraps long lines at its width by default, so sideways scrolling is not
    // needed.
    text1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Base and Text are set together: setting one alone could make the text unreadable under a
    // dark desktop theme.
    QPalette palette = text1_->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    text1_->setPalette(palette);
    text1_->setPlainText(HelpText());
}

QString HelpMe::Caption() {
    return QStringLiteral(" 关于 蓝鲸碧波-桌面台球");
}

// The adjacent literals join into one string, so a line break appears only where \n is written; a
// paragraph may be split anywhere in the source. The text repeats rules that live in code, such as
// the five rounds of a points match that LoggedStroke::Play also tests, and has to be changed
// along with them.
QString HelpMe::HelpText() {
    return QStringLiteral(
               "蓝鲸碧波 - 桌面台球游戏 V2.5 简体中文版\n"
               "\n"
               "1.游戏简介：\n"
               "    蓝鲸碧波是一款桌面台球游戏：两个人在同一台电脑前轮流击球，或者与四个级别的电脑对打，"
               "也可以在两台电脑上通过网络对局。球台上有一颗白色的母球和十五颗五种颜色的目标球，您可以细细"
               "瞄准、掂量力度，看着球在台面上滚动、碰撞、落袋。希望它能在工作和学习之余，给您和朋友带来一段"
               "轻松愉快的时光。\n"
               "\n"
               "2.功能介绍：\n"
               "    a. 网络对战：“网络游戏”菜单中的“开始新连线游戏”让两台电脑直接连线对局（一方当主机，"
               "另一方凭加入码加入），“网上对局”通过服务器找对手或观看别人的比赛（私人球台不在列表中，凭主机"
               "复制给您的邀请加入或观看）。网络对局中九球的推杆由轮到击球的一方在自己的电脑上选择，新游戏和"
               "载入进度由主机一方决定。比赛进度可以存储任意多个，以后随时载入接着比。\n"
               "    b. 可以用 SKIN 文件更换窗口的外观。更多的 SKIN 文件可以从我们的网站下载，解压到本程序所在"
               "目录下的 \"skin\" 文件夹中即可选用（文件夹名区分大小写，写作 \"Skin\"；安装版的程序目录不"
               "可写，用用户数据目录 ~/.local/share/deskpool 下的 \"Skin\"），这个文件夹在程序启动时自动建立"
               "。\n"
               "    c. 游戏规则：新游戏对话框（Ctrl+N）中“比赛”一行选择球台、玩法和局数。球台有经典球台（"
               "默认）和真实球台（球会滑动、滚动和旋转，可以选择击球点，见 f）；玩法有积分赛（默认）、八球"
               "和九球，八球和九球还要选抢几局（抢1局到抢15局，先赢满这么多局的一方胜出比赛）。新游戏先给"
               "出上一次的选择，状态栏上显示当前的球台和玩法。\n"
               "       积分赛：除母球外，每打进一颗球得一分；母球落袋扣一分。每局得分高的一方胜出该局，一"
               "场比赛共 5 局。\n"
               "       八球和九球：用带号码的球，不用指定袋口。开球前可以用鼠标把母球点到或拖到开球线（球台"
               "左边四分之一处的那条淡线，八球和九球只画这一条）后的任意位置，再从那里"
               "击出。母球落袋、没有碰到球、先碰到的不是该打的球，或者碰球后既没有球碰到台边也没有球落袋，"
               "都是犯规（已经贴着台边不动的球不算碰到台边），对方获得自由球，用鼠标点击摆放主球，整颗球要"
               "在台呢上，不能压在台边或袋口。八球：开球犯规时主球放在开球线后，其余犯规可任意放置；开球后"
               "第一次合法进球定下该方打全色球（1-7）还是花色球（9-15），打完本组球后合法打进 8 号球胜出该"
               "局，提前打进或犯规打进则输掉该局；开球打进 8 号球时放回置球点，开球方没有犯规就继续击球；八"
               "球不计连续犯规。九球：任何犯规（包括开球犯规）后都可任意放置主球；每杆要先碰到台面上号码最"
               "小的球，合法打进 9 号球胜出该局，连续三次犯规输掉该局；开球后下一位球员可以选择推杆。第一局"
               "由球员一开球，之后双方轮流开球。\n"
               "    d. 操作方法：左、右方向键以高精度按顺时针、逆时针方向转动瞄准方向，上、下方向键以低精度"
               "转动（低精度用于快速转到大致方向，高精度用于精细调整）。按住回车键不放选择击球力度，松开后再"
               "按"
               "一次回车键击球；松开回车键以后按 Esc 键，力度回到 00，可以重新选择。路线器模拟显示母球的行进"
               "路线和它在台边的反弹，路线的长度可以在“自定义线长”中选择。\n"
               "    辅助线：八球、九球和真实球台上，白色路线画到母球第一次碰到球的位置为止，那里画一个白色"
               "圆圈（假想球，碰球时母球所在的位置）；从被碰的球引出一条浅蓝色的线，指向它被撞后的方向（含"
               "偏差），一直画到台边，可以看出它朝哪个袋口去；从假想球引出黄色的线，是母球碰球以后按所选击"
               "球点和力度（力度条为空时按中等力度）走的路线，带旋转时会拐弯。这些线都由游戏的物理计算得出，"
               "只用于显示，不影响击球。“控制器”菜单的“辅助线”选择显示多少：标准（黄色线画到下一颗球或台"
               "边）、完整（黄色线经过台边反弹，长度按“自定义线长”）、关（只有路线器的白线）；默认在经典球"
               "台的积分赛中为关，其余为标准。选择记在设置文件中。\n"
               "    e. 鼠标：在球台上移动鼠标，瞄准方向随之转向指针；滚轮以高精度转动。在球台上按下左键并向"
               "瞄准方向的反方向拖动，拖得越远力度越大，松开即击球；拖回原处或按右键则不击球。\n"
               "    f. 击球点（真实球台）：力度条右下方白球图上的红点是击球点，最远可到半个球半径。I、K 键"
               "上下移动（高杆、低杆），J、L 键左右移动（加塞），C 键回到中心；也可用鼠标在图上点击或拖动，"
               "双击回到中心。经典球台没有击球点，图为灰色。\n"
               "    g. 快捷键：Ctrl+N 新游戏，Ctrl+O 载入以前游戏进度，Ctrl+S 存储当前游戏进度，Ctrl+P 练习"
               "模式（按上一场比赛的球台和玩法摆球，不计分、不判犯规，母球落袋后可摆在台面任意位置；练习中"
               "按 A 键再练一次），Ctrl+Z 撤销上一杆，Ctrl+Y 重做一杆，Ctrl+R 回放上一杆，"
               "Ctrl+Shift+R 半速回放上一杆，Ctrl+E 回放整场比赛（回放中空格键暂停或继续，N 键看下一杆，F 键"
               "快进，Esc 键结束回放），Ctrl+T "
               "提示（力度条上的标记是建议的力度，真实球台上击球点移到建议的位置），Ctrl+H、Ctrl+M、Ctrl+L "
               "瞄准精确度高、中、低，Ctrl+F2 开始新连线游戏。“控制器”菜单中的“声音”打开或关闭击球的声音。\n"
               "\n"
               "3.注意事项：\n"
               "    a. 游戏运行是否流畅与您电脑的性能有关。\n"
               "    b. 请等台面上所有的球都停下来以后再进行下一次击球。\n"
               "    c. 球在滚动中偶尔会从台面上短暂消失，这属于正常现象。\n"
               "    d. 本游戏按 800 x 600 的屏幕分辨率设计。\n"
               "    e. 当前版本为 V2.5 简体中文版。\n"
               "    f. 如果您有任何意见和建议，欢迎来信：") +
           QString::fromUtf8(kMailAddress) + QStringLiteral("\n");
}

// Colour and underline change together so that they cannot disagree. Calling it again with the
// same state changes nothing, which matters because it runs on each mouse move.
void HelpMe::ShowHover(QLabel* link, QFrame* underline, bool over) {
    SetTextColour(link, over ? kDarkRed : kNavy);
    underline->setVisible(over);
}

// Returning true ends the event's journey, which happens for moves, presses and releases on the
// links. Other events go on to their widgets, so the close button still works while its moves
// reset the links. A click is a left press and a left release on the same link, with the pointer
// still inside it at the end.
bool HelpMe::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
        if (watched == label7_) {
            ShowHover(label7_, line1_, true);
            return true; // the panel beneath must not take it back
        } else if (watched == label8_) {
            ShowHover(label8_, line2_, true);
            return true;
        } else if (watched == frame1_ || frame1_->isAncestorOf(static_cast<QWidget*>(watched))) {
            // The event is not consumed here. The cast in the condition holds because the filter
            // is installed on widgets only.
            ShowHover(label7_, line1_, false);
            ShowHover(label8_, line2_, false);
        }
        break;
    case QEvent::MouseButtonPress:
        if (watched == label7_ || watched == label8_) {
            // Another button is swallowed as well but does not mark the link as pressed.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                pressedLink_ = watched;
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (watched == label7_ || watched == label8_) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Qt sends the release to the widget that received the press, even when the pointer
            // has left it. The rect test therefore lets the user drag off a link to cancel;
            // position() is relative to the link, as rect() is.
            const bool click = mouse->button() == Qt::LeftButton && pressedLink_ == watched &&
                               static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint());
            // Cleared whether or not it was a click, so that an old press cannot pair with a later
            // release.
            pressedLink_ = nullptr;
            if (click)
                watched == label7_ ? OpenWebAddress() : OpenMailAddress();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

HelpMe* ShowAboutWindow(QWidget* owner) {
    // The owner matters only when a window is created; while one is open, the argument is ignored.
    if (!theAboutWindow)
        theAboutWindow = new HelpMe(owner);
    theAboutWindow->show();
    // show() alone would leave an already open window behind others and without the focus.
    theAboutWindow->raise();
    theAboutWindow->activateWindow();
    return theAboutWindow;
}

void OpenWebAddress() {
    QDesktopServices::openUrl(QUrl(QString::fromUtf8(kWebAddress)));
}

void OpenMailAddress() {
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + QString::fromUtf8(kMailAddress)));
}

} // namespace pool
