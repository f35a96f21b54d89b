#pragma once
// The game's connection to the game server, an MQTT 5 broker, through
// libmosquitto.
//
// The library runs inside the window's event loop: its socket is watched by
// socket notifiers (read always, write while it has bytes waiting) and a timer
// calls its housekeeping (keepalive, retries). Every callback therefore
// arrives on the window's thread, in order, like the direct connection's
// readyRead, so the session and the match are never touched from another
// thread and nothing needs a lock. The only call that can wait is the first
// connect (a name lookup and the TCP handshake); it runs on a thread of its
// own, which hands the connected client back before anything else uses it.
//
// The session lives across broken connections: the client asks for a session
// that the broker keeps (and its queued messages) and reconnects by itself, so
// a broker that restarts with persistence on loses nothing sent at QoS 1.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "network/ServerSettings.h"

class QSocketNotifier;
struct mosquitto;
struct mosquitto_message;

namespace pool::net {

class MqttLink final : public QObject {
    Q_OBJECT

  public:
    struct Will {
        std::string topic; // empty: none
        QByteArray payload;
        bool retain = false;
        int delaySeconds = 0;
    };

    explicit MqttLink(QObject* parent = nullptr);
    ~MqttLink() override;
    MqttLink(const MqttLink&) = delete;
    MqttLink& operator=(const MqttLink&) = delete;

    // Starts connecting; `connected` or `failed` follows. The client id must
    // pass IsClientId.
    void Open(const ServerSettings& settings, const std::string& clientId, const Will& will);
    // Says goodbye (no will, and the server forgets the session) and closes.
    void Close();

    // QoS 1. False for a topic or payload the game would never send (an
    // oversize payload included) or when the client cannot take it; a message
    // sent while the connection is down waits for the next one.
    // A message with an expiry leaves the server's queues and its retained
    // store after that many seconds.
    bool Publish(const std::string& topic, const QByteArray& payload, bool retain = false,
                 uint32_t expirySeconds = 0);
    // Subscriptions are made again after every reconnect.
    bool Subscribe(const std::string& filter);
    void Unsubscribe(const std::string& filter);

    bool Connected() const { return connected_; }
    const std::string& ClientId() const { return clientId_; }
    // Messages refused for their size since Open.
    int Oversize() const { return oversize_; }

  signals:
    // The receivers of these signals never destroy the link while they run
    // (deleteLater does): the library is still inside its read.
    void connected();
    // The first connection could not be made (why, for the player).
    void failed(const QString& why);
    // A connection that was up broke; the link tries again by itself.
    void connectionLost();
    void message(const QString& topic, const QByteArray& payload);

  private:
    struct Pending;

    void TakeClient();
    void Watch();
    void Unwatch();
    void Service(bool readable, bool writable);
    void Housekeeping();
    void Lost();
    void Reconnect();

    mosquitto* mosq_ = nullptr;
    std::shared_ptr<Pending> pending_; // the first connect, while its thread runs
    std::string clientId_;
    std::vector<std::string> filters_;
    QSocketNotifier* reader_ = nullptr;
    QSocketNotifier* writer_ = nullptr;
    int socket_ = -1;
    QTimer misc_;
    QTimer retry_;
    int retryMs_ = 0;
    bool connected_ = false;
    bool everConnected_ = false;
    bool reportedUp_ = false; // `connected` was said and `connectionLost` not yet
    bool closing_ = false;
    int oversize_ = 0;
    bool servicing_ = false;
};

} // namespace pool::net
