/*
 * Runs a libmosquitto client inside the Qt event loop and keeps it connected. Open prepares the
 * client and lets a detached thread make the first connection; after that, socket notifiers drive
 * Service, whose reads and writes set off the library callbacks that become this object's signals.
 * A timer calls Housekeeping, and Lost and Reconnect bring a broken connection back with growing
 * waits. pending_ keeps everyone off the client while the thread has it, servicing_ stops Service
 * from entering itself, and closing_ ends the retries.
 */
#include "network/qt/MqttLink.h"

#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <algorithm>
#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <mutex>
#include <openssl/ssl.h>
#include <sys/ioctl.h>
#include <thread>

#include "network/BrokerTopics.h"

namespace pool::net {

namespace {

// The broker hears from a quiet client this often.
constexpr int kKeepAliveSeconds = 30;
// A session the broker keeps for a client that is away, with its queue.
constexpr uint32_t kSessionExpirySeconds = 3600;
// Housekeeping of the library (keepalive, retries).
constexpr int kMiscIntervalMs = 100;
// The wait doubles after each failed attempt and stops growing at the longest: 200, 400, 800,
// 1600, then 2000 ms.
constexpr int kFirstRetryMs = 200;
constexpr int kLongestRetryMs = 2000;
constexpr const char* kSystemCertificates = "/etc/ssl/certs";
// Packets read at most for one notification of the socket.
constexpr int kMostPacketsARead = 2000;

// The function-local static runs the library's global setup once per process, however many links
// are made, and C++ makes that initialization thread-safe.
void InitLibraryOnce() {
    static const int done = [] {
        mosquitto_lib_init();
        return 0;
    }();
    (void)done;
}

// Takes two families of codes: the library's own MOSQ_ERR_ values from the connecting thread, and
// the broker's MQTT 5 reason codes from the connect callback. They share one switch because the
// reason codes for failure start at 128, above the library's values used here.
QString ConnectProblem(int rc) {
    switch (rc) {
    case MOSQ_ERR_ERRNO:
    case MOSQ_ERR_NO_CONN:
    case MOSQ_ERR_CONN_LOST:
        return QStringLiteral("无法连接到服务器。");
    case MOSQ_ERR_EAI:
        return QStringLiteral("找不到这个服务器地址。");
    case MOSQ_ERR_TLS:
        return QStringLiteral("加密连接失败：服务器的证书无法验证。");
    case MOSQ_ERR_AUTH:
    case MQTT_RC_BAD_USERNAME_OR_PASSWORD:
        return QStringLiteral("服务器不接受这个账号或密码。");
    case MQTT_RC_NOT_AUTHORIZED:
        return QStringLiteral("服务器不允许这个账号登录。");
    default:
        return QStringLiteral("无法连接到服务器：%1").arg(QString::fromUtf8(mosquitto_strerror(rc)));
    }
}

} // namespace

// The first connect, which may wait for the network, on a thread of its own.
// Whoever finishes last of the thread and the link destroys the client.
struct MqttLink::Pending {
    // Guards `abandoned`, which the window's thread sets and the connecting thread reads.
    std::mutex mutex;
    bool abandoned = false;
};

MqttLink::MqttLink(QObject* parent) : QObject(parent) {
    InitLibraryOnce();
    misc_.setInterval(kMiscIntervalMs);
    connect(&misc_, &QTimer::timeout, this, &MqttLink::Housekeeping);
    // One shot only, because Lost picks a new wait for each attempt.
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &MqttLink::Reconnect);
}

MqttLink::~MqttLink() {
    Unwatch();
    if (pending_) {
        std::lock_guard<std::mutex> lock(pending_->mutex);
        pending_->abandoned = true; // the thread destroys the client
        return;
    }
    if (mosq_) {
        // This goodbye carries no session expiry of its own, unlike the one in Close, so the
        // broker still keeps the session for the time agreed at connect. After Close, connected_
        // is false and nothing is sent twice.
        if (connected_)
            mosquitto_disconnect(mosq_);
        mosquitto_destroy(mosq_);
    }
}

void MqttLink::Open(const ServerSettings& settings, const std::string& clientId, const Will& will) {
    // A link carries one client at a time, and Close leaves mosq_ set, so a second Open after a
    // successful one is refused. The refusal is queued, so `failed` arrives after Open has
    // returned, as a network failure would.
    if (mosq_ || pending_ || !IsClientId(clientId)) {
        QMetaObject::invokeMethod(
            this, [this] { emit failed(QStringLiteral("无法连接到服务器。")); }, Qt::QueuedConnection);
        return;
    }
    // filters_ is left alone here: subscriptions asked for before Open are sent once the
    // connection is up.
    clientId_ = clientId;
    oversize_ = 0;
    closing_ = false;
    everConnected_ = false;
    // A session the broker keeps when the connection breaks.
    mosq_ = mosquitto_new(clientId.c_str(), false, this);
    if (!mosq_) {
        QMetaObject::invokeMethod(
            this, [this] { emit failed(QStringLiteral("无法连接到服务器：内存不足。")); },
            Qt::QueuedConnection);
        return;
    }
    // Must be set before connecting, since the will delay, message expiry and session expiry below
    // exist only in MQTT 5.
    mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_max_inflight_messages_set(mosq_, 20);
    // The library wants plain C function pointers, so the lambdas capture nothing and find the
    // link through the user pointer given to mosquitto_new.
    mosquitto_connect_v5_callback_set(
        mosq_, [](mosquitto*, void* self, int rc, int, const mosquitto_property*) {
            auto* link = static_cast<MqttLink*>(self);
            // The broker answered but refused. On a first connection that is final: closing_ is
            // set and the retry that Lost has just started is stopped, as the same account would
            // be refused again. Once a connection has succeeded, a refusal only leads to another
            // attempt.
            if (rc != 0) {
                link->Lost();
                if (!link->everConnected_) {
                    link->closing_ = true;
                    link->retry_.stop();
                    emit link->failed(ConnectProblem(rc));
                }
                return;
            }
            link->connected_ = true;
            link->everConnected_ = true;
            link->reportedUp_ = true;
            // The next break starts again from the shortest wait.
            link->retryMs_ = 0;
            // Subscribing comes before `connected` is emitted, so whatever its receivers publish
            // goes out after the subscriptions. NO_LOCAL keeps the broker from echoing this
            // client's own messages, and SEND_RETAIN_NEW brings retained messages only when the
            // kept session did not already hold the subscription.
            for (const std::string& filter : link->filters_)
                mosquitto_subscribe_v5(link->mosq_, nullptr, filter.c_str(), 1,
                                       MQTT_SUB_OPT_NO_LOCAL | MQTT_SUB_OPT_SEND_RETAIN_NEW, nullptr);
            emit link->connected();
        });
    // Only the flag changes here. Service or Housekeeping notices the error or the closed socket
    // afterwards and calls Lost, which starts the retry.
    mosquitto_disconnect_v5_callback_set(mosq_, [](mosquitto*, void* self, int, const mosquitto_property*) {
        static_cast<MqttLink*>(self)->connected_ = false;
    });
    mosquitto_message_v5_callback_set(mosq_, [](mosquitto*, void* self, const mosquitto_message* m,
                                                const mosquitto_property*) {
        auto* link = static_cast<MqttLink*>(self);
        if (!m->topic || m->payloadlen < 0 || static_cast<size_t>(m->payloadlen) > kMaxBrokerMessageBytes) {
            ++link->oversize_;
            return;
        }
        // Both values are copied, because the library frees the message when the callback returns.
        emit link->message(QString::fromUtf8(m->topic),
                           QByteArray(static_cast<const char*>(m->payload), m->payloadlen));
    });
    if (settings.tls) {
        // A certificate file given in the settings replaces the system's directory; without one,
        // the directory is used.
        const char* caFile = settings.caFile.empty() ? nullptr : settings.caFile.c_str();
        mosquitto_tls_set(mosq_, caFile, caFile ? nullptr : kSystemCertificates, nullptr, nullptr, nullptr);
        mosquitto_tls_opts_set(mosq_, 1, nullptr, nullptr); // the server's certificate is checked
    }
    if (!settings.user.empty())
        mosquitto_username_pw_set(mosq_, settings.user.c_str(), settings.password.c_str());
    // The will travels in the connect packet, so it has to be set before the thread starts. With a
    // delay, the broker holds it back that many seconds and drops it if the client resumes its
    // session in time.
    if (!will.topic.empty()) {
        mosquitto_property* willProperties = nullptr;
        if (will.delaySeconds > 0)
            mosquitto_property_add_int32(&willProperties, MQTT_PROP_WILL_DELAY_INTERVAL,
                                         static_cast<uint32_t>(will.delaySeconds));
        // An accepted will takes its properties over, so they are not freed here, unlike the
        // connect properties below.
        mosquitto_will_set_v5(mosq_, will.topic.c_str(), static_cast<int>(will.payload.size()),
                              will.payload.constData(), 1, will.retain, willProperties);
    }

    // The thread gets copies of all it needs, since `settings` belongs to the caller and may be
    // gone before the name lookup ends.
    pending_ = std::make_shared<Pending>();
    std::shared_ptr<Pending> pending = pending_;
    mosquitto* mosq = mosq_;
    QPointer<MqttLink> self(this);
    const std::string host = settings.host;
    const int port = settings.port;
    std::thread([pending, mosq, self, host, port] {
        mosquitto_property* properties = nullptr;
        mosquitto_property_add_int32(&properties, MQTT_PROP_SESSION_EXPIRY_INTERVAL, kSessionExpirySeconds);
        const int rc =
            mosquitto_connect_bind_v5(mosq, host.c_str(), port, kKeepAliveSeconds, nullptr, properties);
        mosquitto_property_free_all(&properties);
        std::lock_guard<std::mutex> lock(pending->mutex);
        if (pending->abandoned) {
            mosquitto_destroy(mosq);
            return;
        }
        // The link is alive while the lock is held: its destructor takes it first.
        QMetaObject::invokeMethod(
            self.data(),
            [self, rc] {
                if (!self)
                    return;
                // Until this reset, Service, Publish, Reconnect and the others turn back at once
                // because the client is still the thread's.
                self->pending_.reset();
                if (rc != MOSQ_ERR_SUCCESS) {
                    // Clearing mosq_ as well makes a new Open possible after a failed first
                    // connection.
                    mosquitto_destroy(self->mosq_);
                    self->mosq_ = nullptr;
                    emit self->failed(ConnectProblem(rc));
                    return;
                }
                self->TakeClient();
            },
            Qt::QueuedConnection);
    }).detach();
}

// Success here means only that the socket is connected; `connected` follows when Service reads the
// broker's answer. If Close was called meanwhile, the client stays unwatched until the destructor
// destroys it.
void MqttLink::TakeClient() {
    if (closing_)
        return;
    Watch();
    misc_.start();
}

void MqttLink::Close() {
    // Set before anything is written, so that a Lost reached through the Service call below starts
    // no retry and reports no lost connection.
    closing_ = true;
    retry_.stop();
    misc_.stop();
    if (pending_ || !mosq_)
        return;
    if (connected_) {
        // A goodbye: the broker drops the will, and the session with its queue.
        mosquitto_property* properties = nullptr;
        // An expiry of 0 overrides the one given at connect and ends the session with the
        // connection.
        mosquitto_property_add_int32(&properties, MQTT_PROP_SESSION_EXPIRY_INTERVAL, 0);
        mosquitto_disconnect_v5(mosq_, MQTT_RC_NORMAL_DISCONNECTION, properties);
        mosquitto_property_free_all(&properties);
        // Pushes the goodbye out before the notifiers go. Called from inside a message's receiver,
        // it returns at once, and the running Service does the writing in its own write step.
        Service(false, true);
    }
    connected_ = false;
    Unwatch();
}

// Brings the notifiers in line with the library's current socket, which changes with each
// reconnect. Calling it again for the same watched socket does nothing; a socket below 0 leaves
// none.
void MqttLink::Watch() {
    const int socket = mosquitto_socket(mosq_);
    if (socket == socket_ && reader_)
        return;
    Unwatch();
    if (socket < 0)
        return;
    socket_ = socket;
    reader_ = new QSocketNotifier(socket, QSocketNotifier::Read, this);
    connect(reader_, &QSocketNotifier::activated, this, [this] { Service(true, false); });
    writer_ = new QSocketNotifier(socket, QSocketNotifier::Write, this);
    connect(writer_, &QSocketNotifier::activated, this, [this] { Service(false, true); });
    // An idle socket is nearly always writable, so a notifier left enabled with nothing to send
    // would fire without pause.
    writer_->setEnabled(mosquitto_want_write(mosq_));
}

void MqttLink::Unwatch() {
    delete reader_;
    delete writer_;
    reader_ = nullptr;
    writer_ = nullptr;
    // Housekeeping takes -1 to mean that there is no connection to look after.
    socket_ = -1;
}

// Does one round of reading and writing, then settles what the socket looks like afterwards.
// Receivers of `message` run inside the reads and may call Publish or Subscribe, whose own Service
// calls servicing_ turns away; what they queued is written further down.
void MqttLink::Service(bool readable, bool writable) {
    if (!mosq_ || pending_ || servicing_)
        return;
    servicing_ = true;
    QPointer<MqttLink> self(this);
    int rc = MOSQ_ERR_SUCCESS;
    if (readable) {
        rc = mosquitto_loop_read(mosq_, 1);
        // Everything that waits is read now, not one packet a notification: a
        // busy server's backlog would otherwise hold up the opponent's
        // messages behind it. A TLS record may hold more than the packet read,
        // which the socket would not say again. Bounded, so the window still
        // gets its turn.
        for (int more = 0; self && rc == MOSQ_ERR_SUCCESS && more < kMostPacketsARead; ++more) {
            const int socket = mosquitto_socket(mosq_);
            int waiting = 0;
            auto* ssl = static_cast<SSL*>(mosquitto_ssl_get(mosq_));
            const bool moreWaiting = (ssl && SSL_pending(ssl) > 0) ||
                                     (socket >= 0 && ::ioctl(socket, FIONREAD, &waiting) == 0 && waiting > 0);
            if (!moreWaiting)
                break;
            rc = mosquitto_loop_read(mosq_, 1);
        }
    }
    if (!self)
        return; // a message's receiver ended the link
    if (rc == MOSQ_ERR_SUCCESS && (writable || mosquitto_want_write(mosq_)))
        rc = mosquitto_loop_write(mosq_, 1);
    // Cleared before Lost, so receivers of `connectionLost` find the link out of its round.
    servicing_ = false;
    // The socket is checked too, as the library can close it while the last call still reports
    // success.
    if (rc != MOSQ_ERR_SUCCESS || mosquitto_socket(mosq_) < 0) {
        Lost();
        return;
    }
    Watch();
    if (writer_)
        writer_->setEnabled(mosquitto_want_write(mosq_));
}

void MqttLink::Housekeeping() {
    if (!mosq_ || pending_)
        return;
    if (socket_ < 0)
        return; // waiting to reconnect
    // Sends a ping when one is due and reports an error when the broker has left one unanswered,
    // which is how a silently dead connection is found.
    const int rc = mosquitto_loop_misc(mosq_);
    if (rc != MOSQ_ERR_SUCCESS || mosquitto_socket(mosq_) < 0) {
        Lost();
        return;
    }
    if (writer_)
        writer_->setEnabled(mosquitto_want_write(mosq_));
}

void MqttLink::Lost() {
    Unwatch();
    // The library may have marked the connection down already.
    const bool wasUp = reportedUp_;
    reportedUp_ = false;
    connected_ = false;
    if (closing_ || !mosq_)
        return;
    // One break can be reported more than once, by a callback and then by Service. A timer already
    // running is left alone, so the wait is not doubled twice for it.
    if (!retry_.isActive()) {
        retryMs_ = retryMs_ == 0 ? kFirstRetryMs : std::min(retryMs_ * 2, kLongestRetryMs);
        retry_.start(retryMs_);
    }
    // Emitted last, when the state is settled, and once for each `connected`; a failed retry in
    // between stays silent.
    if (wasUp)
        emit connectionLost();
}

void MqttLink::Reconnect() {
    if (closing_ || !mosq_ || pending_)
        return;
    // Without waiting: the TCP handshake goes on while the loop runs.
    const int rc = mosquitto_reconnect_async(mosq_);
    // The single-shot timer is no longer active when it fires, so Lost can start it again with the
    // next, longer wait.
    if (rc != MOSQ_ERR_SUCCESS) {
        Lost();
        return;
    }
    Watch();
    if (writer_)
        writer_->setEnabled(true); // the connect completes when the socket turns writable
    if (!reader_) {
        Lost();
        return;
    }
}

// True means the client has taken the message, not that the broker has received it. Wildcards in
// the topic are refused by the library's check.
bool MqttLink::Publish(const std::string& topic, const QByteArray& payload, bool retain,
                       uint32_t expirySeconds) {
    if (!mosq_ || pending_ || closing_ || topic.empty() ||
        mosquitto_pub_topic_check2(topic.data(), topic.size()) != MOSQ_ERR_SUCCESS)
        return false;
    if (static_cast<size_t>(payload.size()) > kMaxBrokerMessageBytes) {
        ++oversize_;
        return false;
    }
    mosquitto_property* properties = nullptr;
    if (expirySeconds > 0)
        mosquitto_property_add_int32(&properties, MQTT_PROP_MESSAGE_EXPIRY_INTERVAL, expirySeconds);
    const int rc = mosquitto_publish_v5(mosq_, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                                        payload.constData(), 1, retain, properties);
    // The library copies what it needs, so the list stays this method's to free.
    mosquitto_property_free_all(&properties);
    // At QoS 1 a message sent while the connection is down waits for the next.
    if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_NO_CONN)
        return false;
    if (writer_ && !servicing_)
        writer_->setEnabled(true);
    // Writes now instead of waiting for the notifier. Inside a running Service this is skipped,
    // because that round ends with a write.
    if (connected_ && !servicing_)
        Service(false, true);
    return true;
}

// Returns false only for a malformed filter. One already listed is not sent again, and one added
// while the connection is down waits in filters_ for the connect callback.
bool MqttLink::Subscribe(const std::string& filter) {
    if (mosquitto_sub_topic_check2(filter.data(), filter.size()) != MOSQ_ERR_SUCCESS)
        return false;
    if (std::find(filters_.begin(), filters_.end(), filter) != filters_.end())
        return true;
    filters_.push_back(filter);
    if (mosq_ && !pending_ && connected_) {
        mosquitto_subscribe_v5(mosq_, nullptr, filter.c_str(), 1,
                               MQTT_SUB_OPT_NO_LOCAL | MQTT_SUB_OPT_SEND_RETAIN_NEW, nullptr);
        if (!servicing_)
            Service(false, true);
    }
    return true;
}

void MqttLink::Unsubscribe(const std::string& filter) {
    // Removed from the list whatever the connection's state, so no later reconnect subscribes to
    // it again.
    std::erase(filters_, filter);
    if (mosq_ && !pending_ && connected_) {
        mosquitto_unsubscribe(mosq_, nullptr, filter.c_str());
        if (!servicing_)
            Service(false, true);
    }
}

} // namespace pool::net
