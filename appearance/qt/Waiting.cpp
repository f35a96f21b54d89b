#include "appearance/qt/Waiting.h"

#include <QApplication>
#include <QLabel>

namespace pool {

Waiting::Waiting(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("Waiting"));
    // No title bar, not in the task bar, above other windows.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    auto* text = new QLabel(Text(), this);
    text->setObjectName(QStringLiteral("WaitingText"));
    text->setGeometry(rect());
    text->setAlignment(Qt::AlignCenter);
    text->setFrameStyle(QFrame::Panel | QFrame::Raised);
}

QString Waiting::Text() {
    return QStringLiteral("正在载入 SKIN 的相关信息，请稍侯……");
}

void Waiting::ShowNow() {
    if (parentWidget()) {
        const QRect owner = parentWidget()->window()->frameGeometry();
        move(owner.center() - rect().center());
    }
    show();
    raise();
    // Paint it now: the dialog's loading keeps the event loop away for a while.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    repaint();
}

} // namespace pool
