/*
 * Builds the window in which the player enters the server's settings, connects, and opens, joins
 * or watches a table. The buttons' handlers check the input and pass the request to peer_; a
 * request that is accepted has only begun, and its outcome comes later through the peer's signals.
 * FollowState derives the controls' state and part of the status line from the peer and
 * connecting_, so handlers call it after a change instead of switching controls themselves.
 * ShowTables rebuilds the list from the peer's lobby and ends in FollowState too. While the window
 * is hidden the list is only marked stale, and showEvent catches up.
 */
#include "network/qt/LobbyDialog.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QFileDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>

#include "network/BrokerTopics.h"
#include "network/PlayerKey.h"
#include "network/PrivateTable.h"
#include "network/Protocol.h"
#include "network/qt/BrokerPeer.h"
#include "platform/Screen.h"
#include "table/TableDescription.h"

namespace pool::net {

namespace {

void Complain(const std::string& text) {
    TheScreen().MessageBox(text, "网上对局", MessageIcon::Exclamation, MessageButtons::Ok);
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// How often the waiting times in the list move on.
constexpr int kListRefreshMs = 10000;

} // namespace

// An identifier that is not known here comes back unchanged, so a table announced with another
// kind still gets a text in its row.
std::string TableKindText(const std::string& table) {
    if (table == "classic")
        return kClassicTable.name;
    if (table == "real")
        return kRealTable.name;
    return table;
}

// Falls back to the identifier itself, as TableKindText does.
std::string GameKindText(const std::string& game) {
    if (game == "points")
        return "积分赛";
    if (game == "eight-ball")
        return "八球";
    if (game == "nine-ball")
        return "九球";
    return game;
}

// FollowState touches nearly all the widgets, so it must not run before they exist. The list's
// selection signal is connected earlier than that, which works because an empty list has no
// selection to change.
LobbyDialog::LobbyDialog(QWidget* parent, BrokerPeer& peer, std::string settingsFile, bool canResume)
    : QDialog(parent), peer_(peer), settingsFile_(std::move(settingsFile)), canResume_(canResume) {
    setWindowTitle(QStringLiteral("网上对局"));
    setObjectName(QStringLiteral("lobbyDialog"));
    // The saved settings only fill the fields. From here on the fields hold the current values,
    // and they are written back when the player connects.
    const ServerSettings saved = ReadServerSettings(settingsFile_);
    auto* layout = new QVBoxLayout(this);

    auto* form = new QFormLayout;
    host_ = new QLineEdit(Q(saved.host), this);
    host_->setPlaceholderText(QStringLiteral("例如 pool.example.org 或 192.168.0.5"));
    form->addRow(QStringLiteral("服务器："), host_);
    port_ = new QSpinBox(this);
    port_->setRange(1, 65535);
    port_->setValue(saved.port);
    tls_ = new QCheckBox(QStringLiteral("加密连接（TLS）"), this);
    tls_->setChecked(saved.tls);
    // Moves the port along with the encryption box only if it still holds the other mode's
    // default; a port typed by hand, say 9000, stays. Connected after the saved values are set, so
    // loading them cannot alter a saved port.
    connect(tls_, &QCheckBox::toggled, this, [this](bool on) {
        if (on && port_->value() == kDefaultBrokerPort)
            port_->setValue(kDefaultBrokerTlsPort);
        else if (!on && port_->value() == kDefaultBrokerTlsPort)
            port_->setValue(kDefaultBrokerPort);
    });
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(port_);
    portRow->addWidget(tls_);
    form->addRow(QStringLiteral("端口："), portRow);
    caFile_ = new QLineEdit(Q(saved.caFile), this);
    caFile_->setPlaceholderText(QStringLiteral("空：用系统的证书"));
    auto* browse = new QPushButton(QStringLiteral("浏览…"), this);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("服务器的证书"), QString(),
                                                          QStringLiteral("证书 (*.pem *.crt);;所有文件 (*)"));
        // A cancelled file dialog returns an empty string, which must not wipe the path already
        // entered.
        if (!file.isEmpty())
            caFile_->setText(file);
    });
    auto* caRow = new QHBoxLayout;
    caRow->addWidget(caFile_);
    caRow->addWidget(browse);
    form->addRow(QStringLiteral("证书文件："), caRow);
    user_ = new QLineEdit(Q(saved.user), this);
    user_->setPlaceholderText(QStringLiteral("服务器要求账号时才填"));
    form->addRow(QStringLiteral("账号："), user_);
    password_ = new QLineEdit(Q(saved.password), this);
    password_->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("密码："), password_);
    name_ = new QLineEdit(Q(saved.name.empty() ? std::string("球员一") : saved.name), this);
    name_->setMaxLength(kNameMaxCharacters);
    form->addRow(QStringLiteral("您的名字："), name_);
    layout->addLayout(form);

    connect_ = new QPushButton(this);
    connect(connect_, &QPushButton::clicked, this, &LobbyDialog::ConnectOrDisconnect);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lobbyStatus"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* connectRow = new QHBoxLayout;
    connectRow->addWidget(connect_);
    connectRow->addWidget(status_, 1);
    layout->addLayout(connectRow);

    tables_ = new QTreeWidget(this);
    tables_->setObjectName(QStringLiteral("lobbyTables"));
    tables_->setRootIsDecorated(false);
    tables_->setHeaderLabels({QStringLiteral("主机"), QStringLiteral("球台"), QStringLiteral("玩法"),
                              QStringLiteral("已等待"), QStringLiteral("观众"), QStringLiteral("状态")});
    tables_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tables_->setMinimumSize(520, 180);
    // The clicked item need not be passed on: the click has already made it the current one, which
    // JoinSelected reads.
    connect(tables_, &QTreeWidget::itemDoubleClicked, this, [this] { JoinSelected(); });
    // join_ and watch_ depend on there being a current item, so a change of selection has to
    // refresh them.
    connect(tables_, &QTreeWidget::itemSelectionChanged, this, &LobbyDialog::FollowState);
    layout->addWidget(tables_);

    auto* actions = new QHBoxLayout;
    join_ = new QPushButton(QStringLiteral("加入所选球台"), this);
    connect(join_, &QPushButton::clicked, this, &LobbyDialog::JoinSelected);
    actions->addWidget(join_);
    watch_ = new QPushButton(QStringLiteral("观看所选球台"), this);
    connect(watch_, &QPushButton::clicked, this, &LobbyDialog::WatchSelected);
    actions->addWidget(watch_);
    actions->addStretch(1);
    private_ = new QCheckBox(QStringLiteral("私人球台"), this);
    actions->addWidget(private_);
    resume_ = new QCheckBox(QStringLiteral("接着打中断了的比赛"), this);
    resume_->setVisible(canResume_);
    actions->addWidget(resume_);
    open_ = new QPushButton(QStringLiteral("开新球台"), this);
    connect(open_, &QPushButton::clicked, this, &LobbyDialog::OpenTable);
    actions->addWidget(open_);
    layout->addLayout(actions);

    copyInvitation_ = new QPushButton(QStringLiteral("复制邀请"), this);
    copyInvitation_->setVisible(false);
    connect(copyInvitation_, &QPushButton::clicked, this, [this] {
        // The invitation is asked for at the click, so it is the one of the table open now.
        QGuiApplication::clipboard()->setText(Q(peer_.InvitationToShow()));
        copyInvitation_->setText(QStringLiteral("已复制"));
    });
    connectRow->addWidget(copyInvitation_);

    auto* byCode = new QHBoxLayout;
    byCode->addWidget(new QLabel(QStringLiteral("私人球台的邀请："), this));
    code_ = new QLineEdit(this);
    // A longer paste is cut to this length. What remains goes to the peer as it stands, without
    // trimming.
    code_->setMaxLength(4 * kInvitationChars);
    code_->setPlaceholderText(QStringLiteral("粘贴主机给您的邀请"));
    byCode->addWidget(code_, 1);
    joinByCode_ = new QPushButton(QStringLiteral("凭邀请加入"), this);
    connect(joinByCode_, &QPushButton::clicked, this, &LobbyDialog::JoinByCode);
    byCode->addWidget(joinByCode_);
    watchByCode_ = new QPushButton(QStringLiteral("凭邀请观看"), this);
    connect(watchByCode_, &QPushButton::clicked, this, &LobbyDialog::WatchByCode);
    byCode->addWidget(watchByCode_);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    byCode->addStretch(1);
    byCode->addWidget(close);
    layout->addLayout(byCode);

    // connecting_ must fall before FollowState runs, or the connecting text would not give way to
    // the connected one.
    connect(&peer_, &BrokerPeer::online, this, [this] {
        connecting_ = false;
        FollowState();
    });
    // The reason is set before FollowState, which leaves it standing unless it has news of the
    // player's own table to put there.
    connect(&peer_, &BrokerPeer::offline, this, [this](const QString& why) {
        connecting_ = false;
        status_->setText(why);
        FollowState();
    });
    connect(&peer_, &BrokerPeer::tablesChanged, this, &LobbyDialog::ShowTables);
    connect(&peer_, &BrokerPeer::watchersChanged, this, [this] { FollowState(); });
    // FollowState is deliberately not called: with the table open it would overwrite the note at
    // once. The note therefore stands until the next refresh, about ten seconds at most.
    connect(&peer_, &BrokerPeer::hostingNote, this, [this](const QString& note) { status_->setText(note); });
    connect(&peer_, &BrokerPeer::waitingOver, this, [this] { FollowState(); });
    auto* refresh = new QTimer(this);
    connect(refresh, &QTimer::timeout, this, &LobbyDialog::ShowTables);
    refresh->start(kListRefreshMs);
    // The dialog is not visible yet, so this only marks the list stale; the first showing fills
    // it.
    ShowTables();
    FollowState();
}

// Text fields are trimmed because pasted values often carry spaces. The password is taken exactly
// as typed, since a space can belong to it. The port fits 16 bits because the spin box allows 1 to
// 65535.
ServerSettings LobbyDialog::Typed() const {
    ServerSettings s;
    s.host = host_->text().trimmed().toStdString();
    s.port = static_cast<uint16_t>(port_->value());
    s.tls = tls_->isChecked();
    s.caFile = caFile_->text().trimmed().toStdString();
    s.user = user_->text().trimmed().toStdString();
    s.password = password_->text().toStdString();
    s.name = name_->text().trimmed().toStdString();
    return s;
}

// Tests the trimmed name, the same form the callers hand to the peer. It tells the player of the
// problem itself, so callers just return.
bool LobbyDialog::NameIsGood() {
    if (IsPlayerName(name_->text().trimmed().toStdString()))
        return true;
    Complain("请输入一到六个字的名字（不能含引号）。");
    return false;
}

// One button serves both directions. An attempt still under way counts as connected, so a second
// press cancels it instead of starting another.
void LobbyDialog::ConnectOrDisconnect() {
    if (peer_.Online() || connecting_) {
        connecting_ = false;
        peer_.Disconnect();
        // Written after Disconnect, so it replaces a reason that an offline signal may have put
        // there during the call.
        status_->setText(QStringLiteral("已断开与服务器的连接。"));
        FollowState();
        return;
    }
    const ServerSettings s = Typed();
    const std::string problem = ServerSettingsProblem(s);
    if (!problem.empty()) {
        Complain(problem);
        return;
    }
    if (!NameIsGood())
        return;
    // A failed save is reported but does not stop the connection; the typed values are still used
    // for this run.
    if (!WriteServerSettings(settingsFile_, s))
        Complain("无法把服务器设置存入设置文件。");
    // Done once per dialog, and before Connect because the client id comes from the key. If no key
    // could be loaded, the peer makes one for this run, and later connects do not try the file
    // again.
    if (!keyLoaded_) {
        // The player's key lives beside the settings, readable by its owner alone.
        const LoadedKey loaded =
            LoadOrCreateKeyFile(std::filesystem::path(settingsFile_).parent_path() / kKeyFileName);
        if (!loaded.note.empty())
            Complain(loaded.note);
        if (!loaded.error.empty())
            Complain(loaded.error);
        if (loaded.key)
            peer_.SetKey(*loaded.key);
        keyLoaded_ = true;
    }
    // Set before Connect, so that an answer arriving during the call can clear it; set afterwards,
    // the flag would stay up with nothing left to lower it.
    connecting_ = true;
    // FollowState recognises this text by its first words and replaces it once online, so the two
    // must be changed together.
    status_->setText(QStringLiteral("正在连接服务器 %1（端口 %2）……").arg(Q(s.host)).arg(s.port));
    peer_.Connect(s);
    FollowState();
}

// The same button closes the table when one is open. Closing needs no valid name, so that case
// comes first.
void LobbyDialog::OpenTable() {
    if (peer_.TableOpen()) {
        peer_.CloseTable();
        FollowState();
        return;
    }
    if (!NameIsGood())
        return;
    QString error;
    // The resume box counts only while there is a match to resume.
    if (!peer_.OpenTable(name_->text().trimmed().toStdString(), private_->isChecked(),
                         canResume_ && resume_->isChecked(), &error)) {
        Complain(error.toStdString());
        return;
    }
    FollowState();
}

// Looks the table up again by id, because the lobby may have changed since the list was drawn. A
// table that has gone matches nothing, and no join is attempted.
void LobbyDialog::JoinSelected() {
    QTreeWidgetItem* item = tables_->currentItem();
    if (!item || !NameIsGood())
        return;
    const std::string id = item->data(0, Qt::UserRole).toString().toStdString();
    for (const BrokerPeer::LobbyTable& t : peer_.Tables()) {
        if (t.id != id)
            continue;
        if (t.announcement.isPrivate) {
            Complain("这是私人球台，请粘贴主机给您的邀请。");
            return;
        }
        if (t.announcement.playing) {
            Complain("这张球台已经有两位球员了。");
            return;
        }
        QString error;
        // A public table's join code comes from its own lobby entry, so the player does not have
        // to type it.
        if (!peer_.JoinTable(t.id, t.announcement.code, name_->text().trimmed().toStdString(), &error))
            Complain(error.toStdString());
        else
            status_->setText(QStringLiteral("正在加入 %1 的球台……").arg(Q(t.announcement.host)));
        return;
    }
}

// Needs no name, since a spectator is not asked for one. On success the dialog hides to leave the
// view to the match.
void LobbyDialog::WatchSelected() {
    QTreeWidgetItem* item = tables_->currentItem();
    if (!item)
        return;
    QString error;
    if (!peer_.Watch(item->data(0, Qt::UserRole).toString().toStdString(), &error))
        Complain(error.toStdString());
    else
        hide();
}

// Success means only that the search has begun. FollowState then locks the controls, because
// SearchingDoor counts as busy, and waitingOver releases them if the table is not found.
void LobbyDialog::JoinByCode() {
    if (!NameIsGood())
        return;
    QString error;
    if (!peer_.JoinByInvitation(code_->text().toStdString(), name_->text().trimmed().toStdString(), &error))
        Complain(error.toStdString());
    else
        status_->setText(QStringLiteral("正在寻找并加入私人球台……"));
    FollowState();
}

// Unlike WatchSelected, this leaves the dialog open, since the table has yet to be found.
void LobbyDialog::WatchByCode() {
    QString error;
    if (!peer_.WatchByInvitation(code_->text().toStdString(), &error))
        Complain(error.toStdString());
    else
        status_->setText(QStringLiteral("正在寻找私人球台……"));
    FollowState();
}

void LobbyDialog::SetCanResume(bool canResume) {
    canResume_ = canResume;
    resume_->setVisible(canResume);
    // A hidden box must not keep its tick, or it would reappear already chosen when another match
    // can be resumed.
    if (!canResume)
        resume_->setChecked(false);
}

void LobbyDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt already reports the widget as visible when the show event arrives, so ShowTables rebuilds
    // here instead of marking the list stale again.
    if (listStale_)
        ShowTables();
}

void LobbyDialog::ShowTables() {
    // A hidden lobby (the player is at the table) is rebuilt when it shows again, not on every entry.
    if (!isVisible()) {
        listStale_ = true;
        FollowState();
        return;
    }
    listStale_ = false;
    // The id is copied out first because clear deletes the items. The selection is then restored
    // by id, not by row, as rows move when newer tables arrive.
    const QString selected =
        tables_->currentItem() ? tables_->currentItem()->data(0, Qt::UserRole).toString() : QString();
    tables_->clear();
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    for (const BrokerPeer::LobbyTable& t : peer_.Tables()) {
        const Announcement& a = t.announcement;
        // Playing is tested first, so a private table with a match under way reads as playing.
        const QString state = a.playing     ? QStringLiteral("对局中")
                              : a.isPrivate ? QStringLiteral("私人，等待对手")
                                            : QStringLiteral("等待对手");
        auto* item =
            new QTreeWidgetItem(tables_, {Q(a.host), Q(TableKindText(a.table)), Q(GameKindText(a.game)),
                                          Q(WaitedText(a.since, now)), QString::number(a.watchers), state});
        // The row carries its table's id out of sight; joining and watching find the table by it,
        // since host names may repeat.
        item->setData(0, Qt::UserRole, Q(t.id));
        if (Q(t.id) == selected)
            tables_->setCurrentItem(item);
    }
    FollowState();
}

// Can be called at any time and repeatedly, as it works from the current state and not from what
// changed.
void LobbyDialog::FollowState() {
    const bool online = peer_.Online();
    // An ended session can still be held by the peer, so its presence alone does not make the
    // player busy.
    const bool busy = peer_.TableOpen() || peer_.Watching() || peer_.SearchingDoor() ||
                      (peer_.CurrentSession() && !peer_.CurrentSession()->Ended());
    connect_->setText(online || connecting_ ? QStringLiteral("断开") : QStringLiteral("连接服务器"));
    // These fields are read only when connecting, so they are locked while a change would have no
    // effect.
    for (QWidget* w : std::initializer_list<QWidget*>{host_, port_, tls_, caFile_, user_, password_})
        w->setEnabled(!online && !connecting_);
    // The name is read anew for each table, so it stays editable while online and locks only when
    // busy.
    name_->setEnabled(!busy);
    // An open table makes the player busy, yet this button must stay usable to close it. Online
    // with an own table it is enabled; online while watching another's, it is not.
    open_->setEnabled(online && (peer_.TableOpen() || !busy));
    open_->setText(peer_.TableOpen() ? QStringLiteral("关闭我的球台") : QStringLiteral("开新球台"));
    private_->setEnabled(online && !busy);
    resume_->setEnabled(online && !busy);
    join_->setEnabled(online && !busy && tables_->currentItem());
    watch_->setEnabled(online && !busy && tables_->currentItem());
    joinByCode_->setEnabled(online && !busy);
    watchByCode_->setEnabled(online && !busy);
    code_->setEnabled(online && !busy);
    copyInvitation_->setVisible(peer_.HostingPrivate());
    if (!peer_.HostingPrivate())
        copyInvitation_->setText(QStringLiteral("复制邀请"));
    if (peer_.TableOpen()) {
        // Remembers that the waiting text was shown, so the first call after the table closes
        // reports it once and later calls leave the line alone.
        ownTableShown_ = true;
        status_->setText(
            QStringLiteral("您的球台已开放，正在等待对手……%1　观众：%2")
                .arg(peer_.HostingPrivate()
                         ? QStringLiteral("邀请：%1（请复制给对手）").arg(Q(peer_.InvitationToShow()))
                         : QString())
                .arg(peer_.Watchers()));
    } else if (ownTableShown_) {
        // The table closed (a match began and ended, the player closed it, the link went).
        ownTableShown_ = false;
        status_->setText(online ? QStringLiteral("您的球台已关闭。")
                                : QStringLiteral("您的球台已关闭，与服务器的连接已断开。"));
    } else if (online && !busy && !connecting_ && status_->text().startsWith(QStringLiteral("正在连接"))) {
        // Replaces only the connecting text, so an error or other message already in the line is
        // kept.
        status_->setText(QStringLiteral("已连接。双击一张球台加入，或开一张自己的球台。"));
    }
}

} // namespace pool::net
