#include "network/qt/NetworkDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include "network/Invitation.h"
#include "platform/Screen.h"

namespace pool::net {

namespace {

void Complain(const char* text) {
    TheScreen().MessageBox(text, "网络游戏", MessageIcon::Exclamation, MessageButtons::Ok);
}

} // namespace

NetworkDialog::NetworkDialog(QWidget* parent, const Choice& last, bool canResume)
    : QDialog(parent), canResume_(canResume) {
    setWindowTitle(QStringLiteral("开始新连线游戏"));
    setObjectName(QStringLiteral("networkDialog"));
    auto* layout = new QVBoxLayout(this);

    hostButton_ = new QRadioButton(QStringLiteral("建立主机，等对手加入（您是球员一，先开球）"), this);
    joinButton_ = new QRadioButton(QStringLiteral("加入别人的主机（您是球员二）"), this);
    layout->addWidget(hostButton_);
    layout->addWidget(joinButton_);

    auto* form = new QFormLayout;
    name_ = new QLineEdit(QString::fromStdString(last.name), this);
    name_->setMaxLength(kNameMaxCharacters);
    form->addRow(QStringLiteral("您的名字："), name_);
    port_ = new QSpinBox(this);
    port_->setRange(1, 65535);
    port_->setValue(last.port);
    form->addRow(QStringLiteral("端口："), port_);
    resume_ = new QCheckBox(QStringLiteral("接着打中断了的比赛"), this);
    resume_->setChecked(canResume && last.resume);
    form->addRow(QString(), resume_);
    address_ = new QLineEdit(QString::fromStdString(last.address), this);
    address_->setPlaceholderText(QStringLiteral("例如 192.168.0.5、fe80::1 或计算机名"));
    addressLabel_ = new QLabel(QStringLiteral("主机地址："), this);
    form->addRow(addressLabel_, address_);
    code_ = new QLineEdit(QString::fromStdString(last.code), this);
    code_->setMaxLength(kJoinCodeDigits);
    code_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), code_));
    codeLabel_ = new QLabel(QStringLiteral("加入码："), this);
    form->addRow(codeLabel_, code_);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    (last.host ? hostButton_ : joinButton_)->setChecked(true);
    connect(hostButton_, &QRadioButton::toggled, this, [this] { FollowMode(); });
    FollowMode();
}

void NetworkDialog::FollowMode() {
    const bool host = hostButton_->isChecked();
    resume_->setEnabled(host && canResume_);
    address_->setEnabled(!host);
    code_->setEnabled(!host);
    addressLabel_->setEnabled(!host);
    codeLabel_->setEnabled(!host);
}

NetworkDialog::Choice NetworkDialog::Chosen() const {
    Choice c;
    c.host = hostButton_->isChecked();
    c.name = name_->text().trimmed().toStdString();
    c.port = static_cast<uint16_t>(port_->value());
    c.resume = c.host && canResume_ && resume_->isChecked();
    c.address = address_->text().trimmed().toStdString();
    c.code = code_->text().trimmed().toStdString();
    return c;
}

void NetworkDialog::accept() {
    const Choice c = Chosen();
    if (!IsPlayerName(c.name)) {
        Complain("请输入一到六个字的名字（不能含引号）。");
        return;
    }
    if (!c.host) {
        const std::optional<HostAndPort> target = ParseHostAndPort(c.address, c.port);
        if (c.address.empty() || !target) {
            Complain("请输入主机的地址：IPv4、IPv6 地址或计算机名。");
            return;
        }
        if (!IsJoinCode(c.code)) {
            Complain("请输入主机显示的六位数字加入码。");
            return;
        }
    }
    QDialog::accept();
}

} // namespace pool::net
