#pragma once
// The dialog behind 开始新连线游戏: host a network match or join one. The
// host gives its name and the port; the guest its name, the host's address,
// the port and the join code the host shows. The dialog only gathers and
// checks what the player typed; the caller hosts or joins.

#include <QDialog>
#include <string>

#include "network/Protocol.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QLabel;

namespace pool::net {

class NetworkDialog : public QDialog {
    Q_OBJECT

  public:
    struct Choice {
        bool host = true;
        std::string name;
        uint16_t port = kDefaultPort;
        bool resume = false;
        std::string address; // guest
        std::string code;    // guest
    };

    // `canResume`: a match is on the table that a network match left; the host
    // may go on with it.
    NetworkDialog(QWidget* parent, const Choice& last, bool canResume);

    Choice Chosen() const;

    QRadioButton* HostButton() const { return hostButton_; }
    QRadioButton* JoinButton() const { return joinButton_; }
    QLineEdit* NameEdit() const { return name_; }
    QSpinBox* PortBox() const { return port_; }
    QCheckBox* ResumeBox() const { return resume_; }
    QLineEdit* AddressEdit() const { return address_; }
    QLineEdit* CodeEdit() const { return code_; }

    void accept() override;

  private:
    void FollowMode();

    QRadioButton* hostButton_ = nullptr;
    QRadioButton* joinButton_ = nullptr;
    QLineEdit* name_ = nullptr;
    QSpinBox* port_ = nullptr;
    QCheckBox* resume_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* code_ = nullptr;
    QLabel* addressLabel_ = nullptr;
    QLabel* codeLabel_ = nullptr;
    bool canResume_ = false;
};

} // namespace pool::net
