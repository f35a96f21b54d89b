#include "window/qt/DeskWindow.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

#include "appearance/Appearance.h"
#include "appearance/NeoCaption.h"
#include "appearance/qt/QtNcWindow.h"
#include "appearance/qt/SkinDesigner.h"
#include "appearance/qt/SkinSet.h"
#include "assets/DeskPictures.h"
#include "computer/qt/ComputerPlayer.h"
#include "help/IP_Seek.h"
#include "help/qt/AboutWindow.h"
#include "history/History.h"
#include "history/Practice.h"
#include "history/qt/HistoryMenus.h"
#include "network/Seat.h"
#include "network/qt/NetworkPlay.h"
#include "platform/Desk.h"
#include "platform/Files.h"
#include "progress/PanelModel.h"
#include "progress/ProgressFile.h"
#include "progress/qt/Panel.h"
#include "rules/GameRules.h"
#include "rules/Placement.h"
#include "rules/RulesPlay.h"
#include "sound/qt/ShotSound.h"
#include "table/GameState.h"
#include "table/Precision.h"
#include "window/AimAidSetting.h"
#include "window/CueTipChoice.h"
#include "window/Keyboard.h"
#include "window/MatchSetup.h"
#include "window/MouseAim.h"
#include "window/qt/CueTipPicture.h"
#include "window/qt/Fonts.h"
#include "window/qt/KeyInput.h"
#include "window/qt/KeysBack.h"
#include "window/qt/QtScreen.h"

namespace pool {

namespace {

QImage View(const Surface& surface) {
    // Wraps the surface's pixels without a copy; valid while the surface lives.
    return QImage(reinterpret_cast<const uchar*>(surface.Data()), surface.Width(), surface.Height(),
                  surface.BytesPerLine(), QImage::Format_RGB32);
}

QColor FromColorRef(ColorRef c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// A label at its top-left place, as the window's labels are laid out.
void DrawLabel(QPainter& p, int x, int y, const QString& text, const QColor& colour) {
    p.setPen(colour);
    const QFontMetrics fm(p.font());
    p.drawText(QRect(x, y, fm.horizontalAdvance(text) + 4, fm.height() + 2), Qt::AlignLeft | Qt::AlignTop,
               text);
}

// A shadowed pair of labels: the white one a pixel right and down, the
// coloured one at its place over it, so the white reads as the shadow. Drawn
// without smoothing, so the one-pixel offset stays crisp instead of blurring.
void DrawShadowed(QPainter& p, int x, int y, const QString& text, const QString& shadowText,
                  const QColor& ink) {
    p.save();
    QFont crisp = p.font();
    crisp.setStyleStrategy(QFont::NoAntialias);
    p.setFont(crisp);
    DrawLabel(p, x + 1, y + 1, shadowText, Qt::white);
    DrawLabel(p, x, y, text, ink);
    p.restore();
}

// A thin sunken frame: grey top and left, white bottom and right.
void SunkenFrame(QPainter& p, const QRect& r) {
    p.setPen(QColor(128, 128, 128));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(Qt::white);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

constexpr int kScoreLefts[5][2] = {{263, 283}, {308, 328}, {354, 373}, {399, 418}, {443, 463}};
constexpr int kStatusLefts[7] = {7, 210, 300, 421, 531, 621, 707};
const QRect kPrecisionButtons[3] = {QRect(531, 426, 32, 19), QRect(531, 446, 32, 19),
                                    QRect(531, 466, 32, 19)};

void PaintMarker(QPainter& p, int top) {
    // A yellow arrow pointing right at the score row.
    QPainterPath arrow;
    arrow.moveTo(-2 + 6, top + 9);
    arrow.lineTo(-2 + 30, top + 9);
    arrow.lineTo(-2 + 30, top + 2);
    arrow.lineTo(-2 + 50, top + 15);
    arrow.lineTo(-2 + 30, top + 28);
    arrow.lineTo(-2 + 30, top + 21);
    arrow.lineTo(-2 + 6, top + 21);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(120, 90, 0), 1));
    p.setBrush(QColor(255, 220, 40));
    p.drawPath(arrow);
}

// The letters of a row label as outlines, taken once and kept. The outlines
// Qt gives for a text depend a little on what the shared font face drew last
// (the network's waiting notice in between shifts them by a fraction of a
// pixel), and the labels must look the same on a rejoin as on a fresh join.
const QPainterPath& RowLabelLetters(const QRect& r, const QFont& font, const QString& text) {
    static std::map<std::tuple<QString, QString, int, int>, QPainterPath> kept;
    const auto key = std::make_tuple(text, font.key(), r.x(), r.y());
    auto found = kept.find(key);
    if (found == kept.end()) {
        const QFontMetricsF fm(font);
        QPainterPath letters;
        letters.addText(r.x() + (r.width() - fm.horizontalAdvance(text)) / 2,
                        r.y() + (r.height() - fm.height()) / 2 + fm.ascent(), font, text);
        found = kept.emplace(key, std::move(letters)).first;
    }
    return found->second;
}

void PaintRowLabel(QPainter& p, int top, const QString& text, const QColor& tint) {
    const QRect r(60, top, 87, 30);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, tint.lighter(150));
    g.setColorAt(1, tint);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(g);
    p.drawRoundedRect(r.adjusted(0, 0, -1, -1), 4, 4);
    // Heavy white letters: the outlines of the window's own face, filled and
    // traced once more. A bold face of its own would cost the first picture
    // of the window the loading of another large font file.
    const QPainterPath& letters = RowLabelLetters(r, p.font(), text);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 0.8));
    p.setBrush(Qt::white);
    p.drawPath(letters);
    p.restore();
}

// The hint's strength on the meter: a red notch across the bar where the
// filling should stop, with small arrows pointing at it from above and below.
void PaintStrengthHint(QPainter& p, int x, int barTop) {
    const QColor red(220, 0, 0);
    p.save();
    p.setPen(red);
    p.drawLine(x, barTop - 1, x, barTop + 13);
    p.setBrush(red);
    p.drawPolygon(QPolygon({QPoint(x - 3, barTop - 4), QPoint(x + 3, barTop - 4), QPoint(x, barTop - 1)}));
    p.drawPolygon(QPolygon({QPoint(x - 3, barTop + 16), QPoint(x + 3, barTop + 16), QPoint(x, barTop + 13)}));
    p.restore();
}

void PaintEye(QPainter& p) {
    const QRect r(494, 427, 34, 59);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(QColor(230, 230, 230));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // An eye above a cross-hair.
    p.setBrush(Qt::white);
    p.drawEllipse(QRect(499, 433, 24, 14));
    p.setBrush(QColor(40, 80, 160));
    p.drawEllipse(QRect(506, 435, 10, 10));
    p.setPen(QPen(QColor(180, 0, 0), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRect(501, 455, 20, 20));
    p.drawLine(511, 452, 511, 478);
    p.drawLine(498, 465, 524, 465);
}

} // namespace

// ---------------------------------------------------------------- DeskClient

namespace {

// The room around the table when the window is larger than it: the window's
// colour, as the client's own margins have it.
class DeskSurround : public QWidget {
  public:
    explicit DeskSurround(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), FromColorRef(desk.windowBackground));
    }
};

} // namespace

DeskClient::DeskClient(QWidget* parent) : QWidget(parent) {
    // It paints every pixel of its own, so the frame painted beneath it
    // leaves its place out.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(kWidth, kHeight);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void DeskClient::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const DeskPictures& pics = desk.pictures;
    p.fillRect(rect(), FromColorRef(desk.windowBackground));
    p.drawImage(kTableOrigin, View(pics.background));

    // Score panel.
    SunkenFrame(p, QRect(0, 419, 490, 72));
    SunkenFrame(p, QRect(492, 419, 76, 72));
    SunkenFrame(p, QRect(571, 419, 205, 72));
    PaintMarker(p, desk.Image1Top);
    PaintRowLabel(p, 426, QStringLiteral("球员一"), QColor(30, 90, 170));
    PaintRowLabel(p, 458, QStringLiteral("球员二"), QColor(170, 60, 30));
    const QColor navy(0, 0, 128);
    DrawShadowed(p, 155, 434, QString::fromStdString(desk.manname01[0]),
                 QString::fromStdString(desk.manname01[1]), navy);
    DrawShadowed(p, 155, 467, QString::fromStdString(desk.manname01[2]),
                 QString::fromStdString(desk.manname01[3]), navy);
    if (desk.RulesPanel[0].empty() && desk.RulesPanel[1].empty()) {
        for (int k = 0; k < 5; ++k) {
            p.drawImage(kScoreLefts[k][0], 424, View(pics.Num[desk.ScoreA1[k]]));
            p.drawImage(kScoreLefts[k][1], 424, View(pics.Num[desk.ScoreA2[k]]));
            p.drawImage(kScoreLefts[k][0], 457, View(pics.Num[desk.ScoreB1[k]]));
            p.drawImage(kScoreLefts[k][1], 457, View(pics.Num[desk.ScoreB2[k]]));
        }
    } else {
        // Eight-ball and nine-ball: each player's racks, group, fouls and
        // ball in hand, in the digits' amber on their dark ground.
        for (int row = 0; row < 2; ++row) {
            const QRect band(kScoreLefts[0][0], row == 0 ? 424 : 457, 488 - kScoreLefts[0][0], 30);
            p.fillRect(band, QColor(24, 20, 16));
            p.setPen(QColor(255, 176, 32));
            p.drawText(band.adjusted(6, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::fromStdString(desk.RulesPanel[static_cast<size_t>(row)]));
        }
    }
    PaintEye(p);
    p.drawImage(kPrecisionButtons[0].topLeft(), View(pics.H[desk.Image25]));
    p.drawImage(kPrecisionButtons[1].topLeft(), View(pics.M[desk.Image26]));
    p.drawImage(kPrecisionButtons[2].topLeft(), View(pics.L[desk.Image27]));
    const QColor darkGrey(64, 64, 64);
    DrawShadowed(p, 576, 423, QStringLiteral("力度均衡显示："), QStringLiteral("力度均衡显示："), darkGrey);
    DrawShadowed(p, 664, 422, QString::fromStdString(desk.StrengthValue[0]),
                 QString::fromStdString(desk.StrengthValue[1]), darkGrey);
    p.drawImage(576, 444, View(pics.Picture2));
    if (desk.StrengthHint >= 0)
        PaintStrengthHint(p, 576 + desk.StrengthHint, 444);
    DrawShadowed(p, 576, 472, QStringLiteral("自定义线长："), QStringLiteral("自定义线长："), darkGrey);

    // Status bar.
    const std::array<int, 8> edges = StatusFieldEdges(p.fontMetrics(), desk.BottomBar);
    for (int i = 0; i < 7; ++i) {
        const int left = edges[static_cast<size_t>(i)];
        const int right = edges[static_cast<size_t>(i) + 1] - 3;
        SunkenFrame(p, QRect(left - 3, 495, right - left + 2, 20));
        // Only a text longer than the whole bar can give ends in "…".
        const QString text = p.fontMetrics().elidedText(QString::fromStdString(desk.BottomBar[i]),
                                                        Qt::ElideRight, right - left - 1);
        DrawLabel(p, left, 497, text, Qt::black);
    }
}

std::array<int, 8> DeskClient::StatusFieldEdges(const QFontMetrics& metrics,
                                                const std::array<std::string, 7>& texts) {
    // Each field's text needs its width and a few pixels; a field whose text
    // needs more than its usual room takes it from fields with room to spare
    // (down to what their own texts need), so every text shows whole.
    constexpr int kPadding = 8;
    std::array<int, 7> width{}, need{};
    int spare = 0, missing = 0;
    for (size_t i = 0; i < 7; ++i) {
        width[i] = (i + 1 < 7 ? kStatusLefts[i + 1] : kWidth) - kStatusLefts[i];
        need[i] = metrics.horizontalAdvance(QString::fromStdString(texts[i])) + kPadding;
        if (need[i] > width[i])
            missing += need[i] - width[i];
        else
            spare += width[i] - need[i];
    }
    if (missing > 0) {
        // The spare room is shared out in proportion to each field's spare.
        const int taken = std::min(missing, spare);
        int given = 0;
        for (size_t i = 0; i < 7; ++i) {
            if (need[i] > width[i]) {
                const int more = need[i] - width[i];
                const int share = static_cast<int>(static_cast<long long>(more) * taken / missing);
                width[i] += share;
                given += share;
            }
        }
        int toTake = given;
        for (size_t i = 0; i < 7 && toTake > 0; ++i) {
            if (need[i] < width[i] && spare > 0) {
                const int room = width[i] - need[i];
                const int share = std::min(
                    toTake, static_cast<int>((static_cast<long long>(room) * given + spare - 1) / spare));
                width[i] -= share;
                toTake -= share;
            }
        }
        // What rounding left over goes back to the last field.
        width[6] += toTake;
    }
    std::array<int, 8> edges{};
    edges[0] = kStatusLefts[0];
    for (size_t i = 0; i < 7; ++i)
        edges[i + 1] = edges[i] + width[i];
    return edges;
}

void DeskClient::mousePressEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    const QRectF table(kTableOrigin, QSizeF(kTableWidth, kTableHeight));
    if (table.contains(pos)) {
        emit tablePressed(pos.x() - kTableOrigin.x(), pos.y() - kTableOrigin.y());
        return;
    }
    const Precision choices[3] = {Precision::High, Precision::Middle, Precision::Low};
    for (int i = 0; i < 3; ++i)
        if (kPrecisionButtons[i].contains(pos.toPoint())) {
            SetPrecision(choices[i]);
            return;
        }
}

void DeskClient::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    const QRectF table(kTableOrigin, QSizeF(kTableWidth, kTableHeight));
    if (event->buttons() != Qt::NoButton || table.contains(pos))
        emit tablePointerMoved(pos.x() - kTableOrigin.x(), pos.y() - kTableOrigin.y());
    QWidget::mouseMoveEvent(event);
}

void DeskClient::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    emit tableReleased(pos.x() - kTableOrigin.x(), pos.y() - kTableOrigin.y(),
                       event->button() == Qt::LeftButton);
}

void DeskClient::wheelEvent(QWheelEvent* event) {
    const QRectF table(kTableOrigin, QSizeF(kTableWidth, kTableHeight));
    if (!table.contains(event->position())) {
        event->ignore();
        return;
    }
    // A notch is 120 eighths of a degree; finer wheels add up to one.
    wheelEighths_ += event->angleDelta().y();
    const int notches = wheelEighths_ / 120;
    wheelEighths_ -= notches * 120;
    if (notches != 0)
        emit tableWheel(notches);
    event->accept();
}

// ---------------------------------------------------------------- DeskWindow

DeskWindow::DeskWindow(QWidget* parent) : QWidget(parent), screen_(std::make_unique<QtScreen>(this)) {
    setWindowTitle(Caption());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose, false);

    surround_ = new DeskSurround(this);
    client_ = new DeskClient(this);
    combo1_ = new QComboBox(client_);
    combo1_->setGeometry(654, 468, 80, 20);
    // Light grey, set in the palette: a style sheet would cost the start a
    // style of its own.
    QPalette grey = combo1_->palette();
    for (QPalette::ColorRole role : {QPalette::Button, QPalette::Base, QPalette::Window})
        grey.setColor(role, QColor(0xE0, 0xE0, 0xE0));
    combo1_->setPalette(grey);
    for (const char* entry : kRouteLengthEntries)
        combo1_->addItem(QString::fromUtf8(entry));
    combo1_->setCurrentIndex(0);
    connect(combo1_, &QComboBox::activated, this, [this](int position) {
        ChooseRouteLength(position);
        client_->setFocus();
    });
    // A click on the table places the cue ball while it is in hand: not while
    // the computer is at the table, and in a network match only on the
    // machine of the player at the table.
    // Otherwise a press on the table begins a stroke pulled back with the mouse.
    connect(client_, &DeskClient::tablePressed, this, [this](double x, double y) {
        if (ComputerPlayer::HoldsTable())
            return;
        // Before the break a press behind the head string takes up the cue
        // ball; the release puts it down there (a click where it was pressed).
        if (QApplication::mouseButtons() == Qt::LeftButton && BreakerMayMoveCueBall() && x <= kHeadStringX) {
            placingBeforeBreak_ = true;
            return;
        }
        if (MayAimWithMouse() && QApplication::mouseButtons() == Qt::LeftButton) {
            pulling_ = PullMeter(0);
            pullFromX_ = x;
            pullFromY_ = y;
            return;
        }
        PressTableHere(x, y);
    });
    connect(client_, &DeskClient::tablePointerMoved, this, &DeskWindow::OnTablePointer);
    connect(client_, &DeskClient::tableReleased, this, &DeskWindow::OnTableReleased);
    connect(client_, &DeskClient::tableWheel, this, &DeskWindow::OnTableWheel);
    new CueTipPicture(client_);

    BuildMenus();
    // The table and game of a new match, and who answers the rules' questions.
    InstallMatchSetup();
    // Take-back, replay and the practice table, with their menu items.
    ShotHistoryMenus::Places history;
    history.window = this;
    history.menuBar = menuBar_;
    history.gameMenu = Action("rtvfr")->menu();
    history.after = Action("newgame");
    history.controlMenu = Action("contrltool")->menu();
    history.table = client_;
    history.tableOrigin = DeskClient::kTableOrigin;
    history.remember = [this](const QString& name, QAction* action) { actions_.insert(name, action); };
    history.beforeReplay = [this] { screen_->RestartPace(); };
    new ShotHistoryMenus(history);
    SetClientMargins(0, menuBar_->sizeHint().height(), 0, 0);

    // Key preview: the window sees every key before the focused control.
    qApp->installEventFilter(this);
    // And the keys come back to it when a dialog or message box closes.
    HandKeysBackAfterDialogs(this);

    SetScreen(screen_.get());
    LoadDeskPictures(desk);

    // The caption painter frames the window with the caption and border pictures.
    ncWindow_ =
        std::make_unique<QtNcWindow>(this, menuBar_, [this](int left, int top, int right, int bottom) {
            SetClientMargins(left, top, right, bottom);
        });
    CaptionPainter = std::make_unique<cNeoCaption>();
    // The settings file's colours, fonts, window colour and skin. Whatever
    // fails, the window comes up; the set-up's messages wait until it is on
    // screen with its caption painted and has come to the front (one more
    // turn of the event loop than the showing takes).
    SetUpAppearance(*ncWindow_, *CaptionPainter);
    QTimer::singleShot(0, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                repaint();
            ShowWaitingAppearanceMessages();
        });
    });
    // The sound of the shots, switched by its item at the end of the control menu.
    shotSound_ = std::make_unique<ShotSound>(Action(QStringLiteral("contrltool"))->menu());
    actions_.insert(QStringLiteral("sound"), shotSound_->MenuItem());
    // How much the aiming aids show, as the settings file keeps it.
    BuildAimAidMenu();
    // The folders of stored matches and skins; a folder that cannot be made
    // does not stop the game. A store killed on the way may have left its
    // temporary file behind.
    CreateGameFolders();
    RemoveStaleStoreFiles(ScoreFolder());
    // Network play: a stroke from the other machine plays as the Enter key's.
    InstallNetworkPlay(this, [this] {
        screen_->RestartPace();
        PlayStroke();
    });
    client_->setFocus();

    // The computer plays player two through the same keys and clicks.
    ComputerPlayer::Hands hands;
    hands.turnAim = [this](bool coarse, bool anticlockwise) {
        PlayerKeyDown(coarse ? (anticlockwise ? kKeyDown : kKeyUp) : (anticlockwise ? kKeyRight : kKeyLeft));
    };
    hands.pressEnter = [this] { PlayerKeyDown(kKeyEnter); };
    hands.releaseEnter = [] { KeyUp(kKeyEnter); };
    hands.resetStrength = [this] { PlayerKeyDown(kKeyEscape); };
    hands.pressTable = [](double x, double y) { PressTableLogged(x, y); };
    hands.setTip = [](CueTip tip) { ChooseTip(tip); };
    hands.declarePushOut = [] { DeclarePushOut(); };
    hands.chooseAfterPushOut = [](bool shoot) { AnswerAfterPushOut(shoot); };
    hands.mayAct = [this] { return TableFree(); };
    computer_ = new ComputerPlayer(std::move(hands), this);
}

DeskWindow::~DeskWindow() {
    hide();
    CaptionPainter.reset();
    qApp->removeEventFilter(this);
    SetScreen(nullptr);
}

QString DeskWindow::Caption() {
    return QStringLiteral(" 蓝鲸碧波—桌面台球");
}

QAction* DeskWindow::Action(const QString& name) const {
    return actions_.value(name, nullptr);
}

void DeskWindow::SetClientMargins(int left, int top, int right, int bottom) {
    frame_ = QMargins(left, top, right, bottom);
    const QSize fitted(left + DeskClient::kWidth + right, top + DeskClient::kHeight + bottom);
    // A window the player has not enlarged keeps fitting the table as the
    // frame changes; a larger one keeps its size.
    const bool wasFitted = !fittedSize_.isValid() || (size() == fittedSize_ && !isMaximized());
    fittedSize_ = fitted;
    setMinimumSize(fitted);
    if (wasFitted || width() < fitted.width() || height() < fitted.height())
        resize(wasFitted ? fitted : size().expandedTo(fitted));
    LayOutClient();
}

void DeskWindow::LayOutClient() {
    const QRect room = rect().marginsRemoved(frame_);
    surround_->setGeometry(room);
    client_->move(room.left() + std::max(0, (room.width() - DeskClient::kWidth) / 2),
                  room.top() + std::max(0, (room.height() - DeskClient::kHeight) / 2));
    if (menuBar_)
        menuBar_->setGeometry(0, 0, width(), frame_.top());
}

void DeskWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOutClient();
}

void DeskWindow::BuildMenus() {
    menuBar_ = new QMenuBar(this);
    struct Item {
        const char* name;
        const char* caption;
        const char* shortcut;
        bool enabled;
        bool checkable;
        bool separatorAfter;
    };
    struct Menu {
        const char* name;
        const char* caption;
        std::vector<Item> items;
        std::vector<int> separatorsBefore;
    };
    const std::vector<Menu> menus = {
        {"rtvfr",
         "单机游戏(&B)",
         {{"newgame", "新游戏(&N)", "Ctrl+N", true, false, true},
          {"openoldgame", "载入以前游戏进度(&O)", "Ctrl+O", true, false, true},
          {"savegame", "存储当前游戏进度(&S)", "Ctrl+S", true, false, true},
          {"quit", "退出(&Q)", "Ctrl+Q", false, false, false}},
         {}},
        {"netselelc",
         "网络游戏(&N)",
         {{"lineopen", "开始新连线游戏(&L)", "Ctrl+F2", true, false, false},
          {"onlineplay", "网上对局(&W)", "", true, false, false},
          {"closelink", "断开网络连接(&C)", "", true, false, true},
          {"ipseek", "查看本机IP地址(&I)", "", true, false, false}},
         {}},
        {"contrltool",
         "控制器(&C)",
         {{"closeline", "禁止设置路线器(&L)", "", false, false, false},
          {"scoreadd", "关闭计分器(&C)", "", false, false, true},
          {"highaim", "瞄准精确度 [高]", "Ctrl+H", true, true, false},
          // Ctrl+Z takes a stroke back; M as on the middle precision button.
          {"middleaim", "瞄准精确度 [中]", "Ctrl+M", true, true, false},
          {"lowaim", "瞄准精确度 [低]", "Ctrl+L", true, true, true},
          {"hint", "提示(&T)", "Ctrl+T", true, false, false}},
         {}},
        {"setupface",
         "外观设置(&S)",
         {{"skinsetup", "选择外观 (Skin Setup)", "", true, false, true},
          {"desinge", "我的 SKIN 设计器", "", true, false, false},
          {"downskin", "下载更多的 SKIN", "", true, false, false}},
         {}},
        {"help", "帮助(&H)", {{"aboutgame", "联机帮助(&G)", "", true, false, false}}, {}},
    };
    for (const Menu& m : menus) {
        QMenu* menu = menuBar_->addMenu(QString::fromUtf8(m.caption));
        menu->setObjectName(QString::fromUtf8(m.name));
        actions_.insert(QString::fromUtf8(m.name), menu->menuAction());
        topMenus_.append(menu);
        for (const Item& it : m.items) {
            QAction* a = menu->addAction(QString::fromUtf8(it.caption));
            a->setObjectName(QString::fromUtf8(it.name));
            if (*it.shortcut)
                a->setShortcut(QKeySequence(QString::fromUtf8(it.shortcut)));
            a->setShortcutContext(Qt::WindowShortcut);
            a->setEnabled(it.enabled);
            a->setCheckable(it.checkable);
            actions_.insert(QString::fromUtf8(it.name), a);
            if (it.separatorAfter)
                menu->addSeparator();
        }
    }
    Action("lowaim")->setChecked(desk.lowaimTicked);
    // Ticks follow the model; a click must not toggle them by itself.
    for (const char* name : {"highaim", "middleaim", "lowaim"}) {
        QAction* a = Action(QString::fromUtf8(name));
        connect(a, &QAction::triggered, this, [this, name]() {
            const std::string n = name;
            SetPrecision(n == "highaim"     ? Precision::High
                         : n == "middleaim" ? Precision::Middle
                                            : Precision::Low);
        });
    }
    connect(Action("newgame"), &QAction::triggered, this, &DeskWindow::OnNewGame);
    connect(Action("openoldgame"), &QAction::triggered, this, &DeskWindow::OnOpenOldGame);
    connect(Action("savegame"), &QAction::triggered, this, &DeskWindow::OnSaveGame);
    connect(Action("quit"), &QAction::triggered, this, &DeskWindow::OnQuit);
    connect(Action("lineopen"), &QAction::triggered, this, &DeskWindow::OnLineOpen);
    connect(Action("onlineplay"), &QAction::triggered, this, &DeskWindow::OnOnlinePlay);
    connect(Action("closelink"), &QAction::triggered, this, &DeskWindow::OnCloseLink);
    connect(Action("ipseek"), &QAction::triggered, this, &DeskWindow::OnIpSeek);
    connect(Action("skinsetup"), &QAction::triggered, this, &DeskWindow::OnSkinSetup);
    connect(Action("desinge"), &QAction::triggered, this, [this] { OpenSkinDesigner(this); });
    connect(Action("downskin"), &QAction::triggered, this, &DeskWindow::OnDownSkin);
    connect(Action("aboutgame"), &QAction::triggered, this, &DeskWindow::OnAboutGame);
    connect(Action("hint"), &QAction::triggered, this, &DeskWindow::OnHint);
    // The hint is there only for a person at a table at rest.
    connect(Action("contrltool")->menu(), &QMenu::aboutToShow, this,
            [this] { Action("hint")->setEnabled(ComputerPlayer::HintAvailable()); });
}

void DeskWindow::BuildAimAidMenu() {
    // 辅助线: how much the aiming aids show, one choice of four, before 提示.
    auto* menu = new QMenu(QStringLiteral("辅助线(&A)"), this);
    menu->setObjectName(QStringLiteral("aimaids"));
    Action("contrltool")->menu()->insertMenu(Action("hint"), menu);
    actions_.insert(QStringLiteral("aimaids"), menu->menuAction());
    auto* group = new QActionGroup(menu);
    const struct {
        const char* name;
        const char* caption;
        AimAidChoice choice;
    } items[] = {
        {"aimaidsauto", "默认（经典球台积分赛：关；其余：标准）", AimAidChoice::Auto},
        {"aimaidsfull", "完整", AimAidChoice::Full},
        {"aimaidsstandard", "标准", AimAidChoice::Standard},
        {"aimaidsoff", "关", AimAidChoice::Off},
    };
    const AimAidChoice current = LoadAimAidChoice();
    for (const auto& item : items) {
        QAction* a = menu->addAction(QString::fromUtf8(item.caption));
        a->setObjectName(QString::fromUtf8(item.name));
        a->setCheckable(true);
        a->setChecked(item.choice == current);
        group->addAction(a);
        actions_.insert(QString::fromUtf8(item.name), a);
        const AimAidChoice choice = item.choice;
        connect(a, &QAction::triggered, this, [choice] { ChooseAimAids(choice); });
    }
}

void DeskWindow::ShowRouteLengthInEffect() {
    if (!game.GameActive)
        return;
    const double length = game.AimLineLength;
    const int entries = static_cast<int>(std::size(kRouteLengths));
    int position = -1;
    for (int i = 0; i < entries; ++i)
        if (kRouteLengths[i] == length)
            position = i;
    if (position < 0) {
        // A length no entry names (a rack's or a loaded match's): shown in an
        // entry of its own after the others, which chooses nothing new.
        const QString text = QString::number(length);
        if (combo1_->count() == entries)
            combo1_->addItem(text);
        else
            combo1_->setItemText(entries, text);
        position = entries;
    }
    if (combo1_->currentIndex() != position)
        combo1_->setCurrentIndex(position);
    if (position < entries && combo1_->count() > entries)
        combo1_->removeItem(entries);
}

void DeskWindow::RepaintArea(pool::RepaintArea area) {
    if (area == pool::RepaintArea::Panel || area == pool::RepaintArea::Everything) {
        Action("highaim")->setChecked(desk.highaimTicked);
        Action("middleaim")->setChecked(desk.middleaimTicked);
        Action("lowaim")->setChecked(desk.lowaimTicked);
    }
    ShowRouteLengthInEffect();
    // The whole client is cheap to paint; repaint() shows it before the
    // running routine goes on, as a picture refresh does.
    client_->repaint();
}

void DeskWindow::SetTableCursor(bool placementCursor) {
    desk.tableCursorPlacing = placementCursor;
    if (placementCursor) {
        const DeskPictures& pics = desk.pictures;
        QImage image = View(pics.CUR).convertToFormat(QImage::Format_ARGB32);
        // White is the cursor's transparent ground.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                    image.setPixel(x, y, 0);
        // On a scaled desktop the cursor is enlarged like the table under it,
        // pixel for pixel. Its hot spot stays the middle; the X11 platform
        // takes the hot spot in the pixmap's own pixels.
        const int scale = std::max(1, qRound(client_->devicePixelRatio()));
        QPixmap pixmap = QPixmap::fromImage(
            image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        pixmap.setDevicePixelRatio(scale);
        client_->setCursor(QCursor(pixmap, 16 * scale, 16 * scale));
    } else {
        client_->unsetCursor();
    }
}

bool DeskWindow::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        watched->isWidgetType()) {
        QWidget* w = static_cast<QWidget*>(watched);
        if (w->window() == this) {
            auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Escape:
                // An open drop-down list keeps its own arrow keys, the menu
                // bar its Esc.
                if (combo1_->view() && combo1_->view()->isVisible())
                    break;
                if (key->key() == Qt::Key_Escape && menuBar_->activeAction())
                    break;
                OnKey(key, event->type() == QEvent::KeyPress);
                return true;
            case Qt::Key_I:
            case Qt::Key_J:
            case Qt::Key_K:
            case Qt::Key_L:
            case Qt::Key_C:
                // The cue tip's letters, alone: with Ctrl or Alt they stay the menus'.
                if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || watched == menuBar_ ||
                    (combo1_->view() && combo1_->view()->isVisible()))
                    break;
                if (event->type() == QEvent::KeyPress)
                    OnTipKey(key->key());
                return true;
            default:
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DeskWindow::OnKey(QKeyEvent* event, bool down) {
    int code = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        code = kKeyLeft;
        break;
    case Qt::Key_Up:
        code = kKeyUp;
        break;
    case Qt::Key_Right:
        code = kKeyRight;
        break;
    case Qt::Key_Down:
        code = kKeyDown;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        code = kKeyEnter;
        break;
    case Qt::Key_Escape:
        code = kKeyEscape;
        break;
    default:
        return;
    }
    // The computer's turn: the person's keys wait.
    if (ComputerPlayer::HoldsTable())
        return;
    if (down && code != kKeyEnter && code != kKeyEscape)
        aimHeldForHint_ = false;
    // X11 repeats a held key as release-and-press pairs: the presses are
    // key-downs, the releases are not the player letting go.
    auto* input = findChild<KeyInput*>(QString(), Qt::FindDirectChildrenOnly);
    if (!input) {
        input = new KeyInput(
            this, [this](int keyCode, bool repeat) { PlayerKeyDown(keyCode, repeat); },
            [](int keyCode) { KeyUp(keyCode); });
    }
    input->Handle(*event, code, down);
}

void DeskWindow::OnTipKey(int qtKey) {
    if (ComputerPlayer::HoldsTable())
        return;
    // The letters' codes are the game's key codes; every press (and repeat) moves the tip.
    KeyDown(qtKey);
}

void DeskWindow::PlayerKeyDown(int keyCode, bool repeat) {
    // A stroke plays its whole shot in here; it starts on a fresh pace.
    if (!game.ShotRunning)
        screen_->RestartPace();
    KeyDown(keyCode, repeat);
    if (closeAfterShot_ && !game.ShotRunning) {
        // The window was closed while the balls rolled: close it now.
        closeAfterShot_ = false;
        close();
    }
}

void DeskWindow::OnTablePointer(double x, double y) {
    if (ComputerPlayer::HoldsTable() || !TableFree())
        return;
    if (pulling_) {
        if (!PullMeter(PullBehind(pullFromX_, pullFromY_, x, y)))
            pulling_ = false;
        return;
    }
    // Held until a stroke has moved the cue ball (or a key or the wheel aims).
    if (aimHeldForHint_ && game.GameActive && game.BallX[0] == heldCueX_ && game.BallY[0] == heldCueY_)
        return;
    aimHeldForHint_ = false;
    // On the practice table the pointer over a ball is reaching for it.
    if (QApplication::mouseButtons() == Qt::NoButton && !(PracticeTable() && PointOnBall(x, y)))
        AimAtPoint(x, y);
}

bool DeskWindow::BreakerMayMoveCueBall() const {
    return !PracticeTable() && LocalPlayerAtTable() && CueBallMovableBeforeBreak();
}

void DeskWindow::OnTableReleased(double x, double y, bool leftButton) {
    if (placingBeforeBreak_) {
        placingBeforeBreak_ = false;
        if (leftButton && !ComputerPlayer::HoldsTable() && TableFree() && BreakerMayMoveCueBall())
            PressTableHere(x, y);
        return;
    }
    if (!pulling_)
        return;
    pulling_ = false;
    if (!leftButton) {
        // Another button while pulling: the stroke is called off.
        PullMeter(0);
        return;
    }
    if (ComputerPlayer::HoldsTable() || !TableFree())
        return;
    // The stroke plays its whole shot in here, on a fresh pace.
    screen_->RestartPace();
    if (ReleasePull())
        aimHeldForHint_ = false;
    if (closeAfterShot_ && !game.ShotRunning) {
        closeAfterShot_ = false;
        close();
    }
}

void DeskWindow::OnTableWheel(int notches) {
    if (ComputerPlayer::HoldsTable() || pulling_ || !MayAimWithMouse())
        return;
    aimHeldForHint_ = false;
    // Each notch is one press of the fine keys: away anticlockwise, toward clockwise.
    for (int i = 0; i < std::abs(notches); ++i)
        PlayerKeyDown(notches > 0 ? kKeyRight : kKeyLeft);
}

bool DeskWindow::TableFree() const {
    return isVisible() && !QApplication::activeModalWidget() && !OpenedPanel();
}

void DeskWindow::closeEvent(QCloseEvent* event) {
    if (game.ShotRunning) {
        // Let the running shot finish its loop first; the window closes after it.
        closeAfterShot_ = true;
        event->ignore();
        return;
    }
    event->accept();
    NetworkWindowClosing();
    // The painter lets go of the window; hidden first, the standard caption does not flash.
    hide();
    if (CaptionPainter)
        CaptionPainter->Detach();
    qApp->quit();
}

void DeskWindow::OnNewGame() {
    OpenPanel(this, kPanelNewMatch);
}
void DeskWindow::OnOpenOldGame() {
    OpenPanel(this, kPanelLoad);
}
void DeskWindow::OnSaveGame() {
    OpenPanel(this, kPanelStore);
}
void DeskWindow::OnQuit() {
    close();
}
void DeskWindow::OnLineOpen() {
    OpenNetworkDialog();
}
void DeskWindow::OnOnlinePlay() {
    OpenOnlineLobby();
}
void DeskWindow::OnCloseLink() {
    EndNetworkMatch();
}
void DeskWindow::OnIpSeek() {
    IpSeek();
}
void DeskWindow::OnSkinSetup() {
    OpenSkinSetup(ncWindow_.get(), client_);
}
void DeskWindow::OnDownSkin() {
    OpenWebAddress();
}
void DeskWindow::OnAboutGame() {
    ShowAboutWindow(this);
}
void DeskWindow::OnHint() {
    // The pointer does not take the aim away from the hint: a pull-back
    // stroke strikes along it. An arrow key or the wheel aims again.
    aimHeldForHint_ = true;
    heldCueX_ = game.BallX[0];
    heldCueY_ = game.BallY[0];
    computer_->Hint();
}

} // namespace pool
