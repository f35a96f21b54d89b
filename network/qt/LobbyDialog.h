#pragma once
// 网上对局: the lobby of the game server. The player connects with a name,
// sees the open tables (host, table, game, how long it has waited,
// spectators), opens a table of their own (public, or private with an
// invitation to copy), or sits down at one with a click or by a private
// table's invitation. The
// server's address and account are kept in the settings file.

#include <QDialog>
#include <string>

#include "network/ServerSettings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace pool::net {

class BrokerPeer;

class LobbyDialog : public QDialog {
    Q_OBJECT

  public:
    // `settingsFile`: where the server's settings are read and kept.
    LobbyDialog(QWidget* parent, BrokerPeer& peer, std::string settingsFile, bool canResume);

    // What the player typed as the server's settings (name included).
    ServerSettings Typed() const;

    QLineEdit* HostEdit() const { return host_; }
    QSpinBox* PortBox() const { return port_; }
    QLineEdit* NameEdit() const { return name_; }
    QPushButton* ConnectButton() const { return connect_; }
    QTreeWidget* TableList() const { return tables_; }
    QCheckBox* PrivateBox() const { return private_; }
    QPushButton* OpenButton() const { return open_; }
    QPushButton* JoinButton() const { return join_; }
    QPushButton* WatchButton() const { return watch_; }
    QLineEdit* CodeEdit() const { return code_; }
    QPushButton* JoinByCodeButton() const { return joinByCode_; }
    QPushButton* WatchByCodeButton() const { return watchByCode_; }
    QPushButton* CopyInvitationButton() const { return copyInvitation_; }
    QLabel* StatusLabel() const { return status_; }

    // Whether a match on the table can be gone on with (接着打中断了的比赛), as it
    // is each time the lobby opens.
    void SetCanResume(bool canResume);
    QCheckBox* ResumeBox() const { return resume_; }

    // The table list afresh from the peer's lobby, while the lobby is shown.
    void ShowTables();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void ConnectOrDisconnect();
    void OpenTable();
    void JoinSelected();
    void WatchSelected();
    void JoinByCode();
    void WatchByCode();
    void FollowState();
    bool NameIsGood();

    BrokerPeer& peer_;
    std::string settingsFile_;
    bool canResume_ = false;
    QLineEdit* host_ = nullptr;
    QSpinBox* port_ = nullptr;
    QCheckBox* tls_ = nullptr;
    QLineEdit* caFile_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* name_ = nullptr;
    QPushButton* connect_ = nullptr;
    QLabel* status_ = nullptr;
    QTreeWidget* tables_ = nullptr;
    QCheckBox* private_ = nullptr;
    QCheckBox* resume_ = nullptr;
    QPushButton* open_ = nullptr;
    QPushButton* join_ = nullptr;
    QPushButton* watch_ = nullptr;
    QLineEdit* code_ = nullptr;
    QPushButton* joinByCode_ = nullptr;
    QPushButton* watchByCode_ = nullptr;
    QPushButton* copyInvitation_ = nullptr;
    bool connecting_ = false;
    bool keyLoaded_ = false;
    bool listStale_ = false;
    bool ownTableShown_ =
        false; // the status tells of this player's open table // the lobby changed while the list was hidden
};

// The lobby's words for a table and a game; an unknown one as it came.
std::string TableKindText(const std::string& table);
std::string GameKindText(const std::string& game);

} // namespace pool::net
