#include "network/qt/NetworkPlay.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "appearance/Ini.h"
#include "help/IP_Seek.h"
#include "history/History.h"
#include "network/GameTable.h"
#include "network/Seat.h"
#include "network/qt/BrokerPeer.h"
#include "network/qt/LobbyDialog.h"
#include "network/qt/NetworkDialog.h"
#include "network/qt/NetworkPeer.h"
#include "network/qt/PortForward.h"
#include "platform/Screen.h"
#include "progress/MatchWatch.h"
#include "progress/PanelModel.h"
#include "table/GameState.h"

namespace pool {

namespace {

using net::NetworkDialog;
using net::NetworkPeer;

// The small window that waits for the opponent (or for the host) until the
// match starts or the player cancels.
class WaitingNotice : public QDialog {
  public:
    WaitingNotice(QWidget* parent, const QString& text) : QDialog(parent) {
        setWindowTitle(QStringLiteral("网络游戏"));
        setObjectName(QStringLiteral("networkWaiting"));
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(text, this);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
        router_ = new QLabel(this);
        router_->setObjectName(QStringLiteral("networkWaitingRouter"));
        router_->setWordWrap(true);
        router_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(router_);
        note_ = new QLabel(this);
        note_->setObjectName(QStringLiteral("networkWaitingNote"));
        layout->addWidget(note_);
        auto* cancel = new QPushButton(QStringLiteral("取消"), this);
        layout->addWidget(cancel, 0, Qt::AlignRight);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        setWindowModality(Qt::WindowModal);
        setAttribute(Qt::WA_DeleteOnClose);
    }
    void SetNote(const QString& note) { note_->setText(note); }
    // What the home router said about forwarding the port.
    void SetRouterNote(const QString& note) { router_->setText(note); }

  private:
    QLabel* router_ = nullptr;
    QLabel* note_ = nullptr;
};

// The window's seat goes to whichever side has a match: the direct
// connection or the game server. Only one of them ever has one.
class EitherSeat final : public SeatWatcher {
  public:
    EitherSeat(SeatWatcher& direct, SeatWatcher& server) : direct_(direct), server_(server) {}
    bool NetworkMatchRunning() override {
        return direct_.NetworkMatchRunning() || server_.NetworkMatchRunning();
    }
    bool LocalPlayerAtTable() override {
        return direct_.LocalPlayerAtTable() && server_.LocalPlayerAtTable();
    }
    bool OnlyWatching() override { return server_.OnlyWatching(); }
    void AimChanged(bool turned) override {
        direct_.AimChanged(turned);
        server_.AimChanged(turned);
    }
    void StrokeStarting() override {
        direct_.StrokeStarting();
        server_.StrokeStarting();
    }
    void StrokeEnded() override {
        direct_.StrokeEnded();
        server_.StrokeEnded();
    }
    void CueBallPlaced(float x, float y) override {
        direct_.CueBallPlaced(x, y);
        server_.CueBallPlaced(x, y);
    }

  private:
    SeatWatcher& direct_;
    SeatWatcher& server_;
};

class NetworkPlay : public QObject {
  public:
    NetworkPlay(QWidget* window, std::function<void()> playStroke)
        : QObject(window), window_(window), table_(std::move(playStroke)), peer_(table_, this),
          broker_(table_, this), seat_(peer_, broker_) {
        peer_.SetDealing([this] { table_.DealRacks(); }, [this] { table_.StopDealing(); });
        broker_.SetDealing([this] { table_.DealRacks(); }, [this] { table_.StopDealing(); });
        SetSeatWatcher(&seat_);
        // Take-back, replay and the practice table would part the two tables.
        SetTakeBackRules({[] { return !NetworkMatchRunning(); }, {}});
        // The guest's new match and load are the host's: the menu items say so
        // when chosen.
        SetMatchWatch(MatchWatch{[this] {
                                     if (broker_.Watching())
                                         return std::string(
                                             "正在观看网上对局，要自己比赛，请先断开网络连接。");
                                     const net::Session* s = CurrentSession();
                                     return s ? s->MatchReplacementRefusal() : std::string();
                                 },
                                 [this] {
                                     if (net::Session* s = CurrentSession())
                                         s->LocalMatchReplaced();
                                 }});
        connect(&peer_, &NetworkPeer::started, this, [this] {
            CloseWaiting();
            HistoryChanged();
        });
        connect(&peer_, &NetworkPeer::ended, this, [this] {
            forward_.Close();
            HistoryChanged();
            // The match stays on the table; the host may go on with it later.
            last_.resume = table_.MatchToGoOn();
        });
        connect(&peer_, &NetworkPeer::waitingOver, this, [this] {
            CloseWaiting();
            forward_.Close(); // hosting is over
        });
        connect(&forward_, &net::PortForward::opened, this, [this](const QString& outside, int port) {
            if (waiting_)
                waiting_->SetRouterNote(
                    QStringLiteral("路由器已把端口 %1 转发到本机。从外面连接的地址：%2")
                        .arg(port)
                        .arg(outside.isEmpty() ? QStringLiteral("（路由器没有告知）") : outside));
        });
        connect(&forward_, &net::PortForward::failed, this, [this](const QString& why) {
            if (waiting_)
                waiting_->SetRouterNote(why + QString::fromUtf8(net::kNoForwardingAdvice));
        });
        connect(&peer_, &NetworkPeer::hostingNote, this, [this](const QString& note) {
            if (waiting_)
                waiting_->SetNote(note);
        });
        connect(&broker_, &net::BrokerPeer::started, this, [this] {
            if (lobby_)
                lobby_->hide();
            HistoryChanged();
        });
        connect(&broker_, &net::BrokerPeer::ended, this, [this] { HistoryChanged(); });
        last_.name = kDefaultPlayerOne;
    }

    // The session of the match that runs, through either side.
    net::Session* CurrentSession() const {
        net::Session* direct = peer_.CurrentSession();
        if (direct && !direct->Ended())
            return direct;
        net::Session* server = broker_.CurrentSession();
        return server && !server->Ended() ? server : direct;
    }

    // 网上对局: the game server's lobby.
    void OpenLobby() {
        if (peer_.NetworkMatchRunning() || peer_.Hosting() || peer_.Joining()) {
            TheScreen().MessageBox("网络游戏正在进行。要到网上对局，请先断开网络连接。", "网络游戏",
                                   MessageIcon::Exclamation, MessageButtons::Ok);
            return;
        }
        if (broker_.NetworkMatchRunning()) {
            TheScreen().MessageBox("网上对局正在进行。", "网上对局", MessageIcon::None, MessageButtons::Ok);
            return;
        }
        if (HistoryBusy())
            return;
        if (!lobby_) {
            lobby_ = new net::LobbyDialog(window_, broker_, game.IniPath, table_.MatchToGoOn());
            lobby_->setWindowModality(Qt::WindowModal);
        }
        lobby_->SetCanResume(table_.MatchToGoOn());
        lobby_->show();
        lobby_->raise();
    }

    ~NetworkPlay() override {
        SetSeatWatcher(nullptr);
        SetMatchWatch({});
        SetTakeBackRules({});
    }

    NetworkPeer& Peer() { return peer_; }

    void OpenDialog() {
        if (NetworkMatchRunning() || broker_.TableOpen()) {
            TheScreen().MessageBox("网络游戏正在进行。要开始新的连线，请先断开网络连接。", "网络游戏",
                                   MessageIcon::Exclamation, MessageButtons::Ok);
            return;
        }
        // Not while a shot, a replay or a drag is under way.
        if (HistoryBusy())
            return;
        NetworkDialog dialog(window_, last_, table_.MatchToGoOn());
        if (dialog.exec() != QDialog::Accepted)
            return;
        last_ = dialog.Chosen();
        // Both a new hosted match and the host's match replace this one.
        if (game.RoundNo > 0 && !last_.resume &&
            TheScreen().MessageBox(kAbandonMatchQuestion, kAbandonMatchTitle, MessageIcon::Question,
                                   MessageButtons::YesNo) != MessageAnswer::Yes)
            return;
        if (last_.host) {
            Host(last_.port, std::string(), last_.name, last_.resume, true);
        } else {
            const std::optional<net::HostAndPort> target = net::ParseHostAndPort(last_.address, last_.port);
            if (target)
                Join(target->host, target->port, last_.code, last_.name);
        }
    }

    // `askRouter`: ask the home router to forward the port (the command line,
    // for scripts on a known network, does not).
    void Host(uint16_t port, const std::string& code, const std::string& name, bool resume, bool askRouter) {
        NetworkPeer::HostOptions options;
        options.port = port;
        options.code = code;
        options.name = name;
        options.resume = resume;
        QString error;
        if (!peer_.Host(options, &error)) {
            TheScreen().MessageBox(error.toStdString(), "网络游戏", MessageIcon::Exclamation,
                                   MessageButtons::Ok);
            return;
        }
        QString addresses;
        for (const Ipv4Address& address : LocalAddresses()) {
            if (!addresses.isEmpty())
                addresses += QStringLiteral("、");
            addresses += QString::fromStdString(DottedAddress(address));
        }
        if (addresses.isEmpty())
            addresses = QStringLiteral("（没有查到）");
        ShowWaiting(QStringLiteral("正在等待对手加入……\n\n本机地址：%1\n端口：%2\n加入码：%3\n\n"
                                   "请把地址、端口和加入码告诉对手。")
                        .arg(addresses)
                        .arg(peer_.ListeningPort())
                        .arg(QString::fromStdString(peer_.JoinCode())),
                    [this] {
                        peer_.StopHosting();
                        forward_.Close();
                    });
        // Players behind a home router: ask it to forward the port.
        if (!askRouter)
            return;
        if (waiting_)
            waiting_->SetRouterNote(QStringLiteral("正在请路由器转发端口……"));
        forward_.Open(peer_.ListeningPort());
    }

    void Join(const std::string& host, uint16_t port, const std::string& code, const std::string& name) {
        ShowWaiting(
            QStringLiteral("正在连接主机 %1（端口 %2）……").arg(QString::fromStdString(host)).arg(port),
            [this] { peer_.CancelJoin(); });
        NetworkPeer::JoinOptions options;
        options.host = QString::fromStdString(host);
        options.port = port;
        options.code = code;
        options.name = name;
        peer_.Join(options);
    }

    void End() {
        if (!NetworkMatchRunning()) {
            TheScreen().MessageBox(kNoNetworkMatchMessage, "网络游戏", MessageIcon::None, MessageButtons::Ok);
            return;
        }
        peer_.Leave(net::ByeReason::Disconnect);
        broker_.Leave(net::ByeReason::Disconnect);
    }

    void WindowClosing() {
        peer_.Leave(net::ByeReason::WindowClosed);
        broker_.Leave(net::ByeReason::WindowClosed);
        broker_.Disconnect();
    }

  private:
    void ShowWaiting(const QString& text, std::function<void()> onCancel) {
        CloseWaiting();
        waiting_ = new WaitingNotice(window_, text);
        connect(waiting_, &QDialog::rejected, this, [onCancel = std::move(onCancel)] { onCancel(); });
        waiting_->open();
    }

    void CloseWaiting() {
        if (!waiting_)
            return;
        WaitingNotice* notice = waiting_;
        waiting_ = nullptr;
        notice->disconnect(this);
        notice->close();
    }

    QWidget* window_;
    net::GameTable table_;
    NetworkPeer peer_;
    net::BrokerPeer broker_;
    EitherSeat seat_;
    net::PortForward forward_;
    QPointer<net::LobbyDialog> lobby_;
    QPointer<WaitingNotice> waiting_;
    NetworkDialog::Choice last_;
};

QPointer<NetworkPlay> networkPlay;

} // namespace

void InstallNetworkPlay(QWidget* window, std::function<void()> playStroke) {
    networkPlay = new NetworkPlay(window, std::move(playStroke));
}

void OpenNetworkDialog() {
    if (networkPlay)
        networkPlay->OpenDialog();
}

void OpenOnlineLobby() {
    if (networkPlay)
        networkPlay->OpenLobby();
}

void EndNetworkMatch() {
    if (networkPlay)
        networkPlay->End();
}

void NetworkWindowClosing() {
    if (networkPlay)
        networkPlay->WindowClosing();
}

void StartNetworkFromCommandLine(const net::CommandLine& line) {
    if (!networkPlay)
        return;
    switch (line.mode) {
    case net::CommandLine::Mode::Host:
        networkPlay->Host(line.port, line.code, line.name, false, false);
        break;
    case net::CommandLine::Mode::Join:
        networkPlay->Join(line.host, line.port, line.code, line.name);
        break;
    case net::CommandLine::Mode::Alone:
        break;
    }
}

net::NetworkPeer* WindowPeer() {
    return networkPlay ? &networkPlay->Peer() : nullptr;
}

} // namespace pool
