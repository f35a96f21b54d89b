// Load on one game server: a mosquitto broker started on 127.0.0.1 with the
// shipped configuration, and many simulated players in this process (200
// clients at 100 tables by default), each table's host striking as soon as
// both sides agree on the last shot and a pause has passed, for a minute.
// Reports the messages the clients received per second, the time from a
// stroke leaving the host to the guest starting its shot (median and 99th
// percentile), and the memory of this process and of the broker at the start
// and at the end. Every table's hashes must agree to the end: a table that
// had to be corrected or fell apart fails the run.
//
//   pool_broker_load [--benchmark_counters_tabular=true]
//   POOL_LOAD_TABLES=100 POOL_LOAD_SECONDS=60 POOL_LOAD_PAUSE_MS=100 pool_broker_load
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "network/Session.h"
#include "network/qt/BrokerPeer.h"
#include "network/qt/MqttLink.h"
#include "tests/support/TestBroker.h"

namespace pool::net {
namespace {

int Setting(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

// Resident memory of a process in MiB, from /proc.
double ResidentMiB(qint64 pid) {
    QFile status(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// A match that only counts: the host is always at the table; each shot moves
// the cue ball a pixel on both tables.
class CountingTable final : public MatchTable {
  public:
    bool MatchToGoOn() override { return true; }
    bool ShotRunning() override { return false; }
    bool ShooterIsA() override { return true; }
    bool MayPlaceCueBall(float, float) override { return false; }
    ProgressRecord Record() override { return record; }
    void Restore(const ProgressRecord& r) override { record = r; }
    void Commit(const ProgressRecord& r) override { record = r; }
    void NewMatch(const std::string& a, const std::string& b) override {
        record.PlayerAName = a;
        record.PlayerBName = b;
        record.RoundNo = 1;
        record.Shooter = "A";
    }
    Aim LocalAim() override { return {}; }
    Stroke LocalStroke() override {
        return Stroke{0, 0, 0x1.999999999999ap-1, 194, 0x1.999999999999ap-1, 0.2, 360};
    }
    void ShowAim(const Aim&) override {}
    void PlaceCueBall(float, float) override {}
    void PlayStroke(const Stroke&) override {
        if (onStroke)
            onStroke();
        record.BallX[0] += 1;
        if (peer && peer->CurrentSession())
            peer->CurrentSession()->ShotEnded();
    }
    void ShowNetworkStatus(const std::string&) override {}
    RackDeck& Deck() override { return deck; }
    RackFrames DrawRackFrames() override { return {}; }

    ProgressRecord record;
    RackDeck deck;
    BrokerPeer* peer = nullptr;
    std::function<void()> onStroke;
};

struct Table {
    CountingTable hostTable, guestTable;
    std::unique_ptr<BrokerPeer> host, guest;
    qint64 struckAt = -1;  // ns on the run's clock
    qint64 nextStrike = 0; // ns
};

template <typename Done> bool Spin(Done done, int limitMs) {
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return done();
}

bool Agreed(const Table& t) {
    const Session* h = t.host->CurrentSession();
    const Session* g = t.guest->CurrentSession();
    return h && g && h->Agreed() && g->Agreed() && h->Shot() == g->Shot();
}

void BM_TablesOnOneBroker(benchmark::State& state) {
    const int tables = Setting("POOL_LOAD_TABLES", 100);
    const int seconds = Setting("POOL_LOAD_SECONDS", 60);
    const qint64 pauseNs = static_cast<qint64>(Setting("POOL_LOAD_PAUSE_MS", 100)) * 1000000;
    test::TestBroker broker;
    if (!broker.Available() || !broker.Start()) {
        state.SkipWithError("cannot start mosquitto on 127.0.0.1");
        return;
    }
    ServerSettings server;
    server.host = "127.0.0.1";
    server.port = broker.Port();

    QElapsedTimer clock;
    clock.start();
    long long received = 0;
    std::vector<double> latenciesMs;
    std::vector<std::unique_ptr<Table>> all;
    for (int i = 0; i < tables; ++i) {
        auto t = std::make_unique<Table>();
        t->host = std::make_unique<BrokerPeer>(t->hostTable);
        t->guest = std::make_unique<BrokerPeer>(t->guestTable);
        t->hostTable.peer = t->host.get();
        t->guestTable.peer = t->guest.get();
        Table* raw = t.get();
        t->guestTable.onStroke = [raw, &clock, &latenciesMs] {
            if (raw->struckAt >= 0)
                latenciesMs.push_back(static_cast<double>(clock.nsecsElapsed() - raw->struckAt) * 1e-6);
            raw->struckAt = -1;
        };
        for (BrokerPeer* p : {t->host.get(), t->guest.get()}) {
            p->SetNoticeSink([](const std::string&) {});
            p->Connect(server);
            QObject::connect(&p->Link(), &MqttLink::message, [&received] { ++received; });
        }
        all.push_back(std::move(t));
    }
    const auto allOnline = [&] {
        return std::all_of(all.begin(), all.end(),
                           [](const auto& t) { return t->host->Online() && t->guest->Online(); });
    };
    if (!Spin(allOnline, 60000)) {
        state.SkipWithError("not every client reached the broker");
        return;
    }
    for (auto& t : all)
        t->host->OpenTable("甲", false, false, nullptr);
    // A guest sits down at a table it has found in the lobby: the entry names the host's key.
    const auto sees = [](const Table& t) {
        for (const BrokerPeer::LobbyTable& entry : t.guest->Tables())
            if (entry.id == t.host->ClientId())
                return true;
        return false;
    };
    if (!Spin([&] { return std::all_of(all.begin(), all.end(), [&](const auto& t) { return sees(*t); }); },
              60000)) {
        state.SkipWithError("not every table reached the lobby");
        return;
    }
    for (auto& t : all)
        t->guest->JoinTable(t->host->ClientId(), t->host->JoinCode(), "乙", nullptr);
    if (!Spin([&] { return std::all_of(all.begin(), all.end(), [](const auto& t) { return Agreed(*t); }); },
              60000)) {
        state.SkipWithError("not every table sat down");
        return;
    }
    const double ownStart = ResidentMiB(0);
    const double brokerStart = ResidentMiB(broker.Pid());
    received = 0;
    latenciesMs.clear();

    for (auto _ : state) {
        const qint64 start = clock.nsecsElapsed();
        const qint64 end = start + static_cast<qint64>(seconds) * 1000000000;
        while (clock.nsecsElapsed() < end) {
            const qint64 now = clock.nsecsElapsed();
            for (auto& t : all) {
                if (t->struckAt >= 0 || now < t->nextStrike || !Agreed(*t))
                    continue;
                t->struckAt = clock.nsecsElapsed();
                t->host->CurrentSession()->LocalStrokeStarting();
                t->hostTable.record.BallX[0] += 1;
                t->host->CurrentSession()->ShotEnded();
                t->nextStrike = now + pauseNs;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        const double elapsed = static_cast<double>(clock.nsecsElapsed() - start) * 1e-9;
        state.SetIterationTime(elapsed);
        state.counters["messages_per_s"] = static_cast<double>(received) / elapsed;
        state.counters["strokes"] = static_cast<double>(latenciesMs.size());
    }
    // Every table still plays, and no table needed a correction.
    Spin([&] { return std::all_of(all.begin(), all.end(), [](const auto& t) { return Agreed(*t); }); },
         30000);
    int broken = 0;
    for (const auto& t : all)
        if (!Agreed(*t) || t->host->CurrentSession()->Resyncs() != 0 ||
            t->guest->CurrentSession()->Resyncs() != 0 || t->hostTable.record != t->guestTable.record)
            ++broken;
    if (broken > 0)
        state.SkipWithError(("tables that disagree or fell apart: " + std::to_string(broken)).c_str());
    std::sort(latenciesMs.begin(), latenciesMs.end());
    if (!latenciesMs.empty()) {
        state.counters["latency_median_ms"] = latenciesMs[latenciesMs.size() / 2];
        state.counters["latency_p99_ms"] =
            latenciesMs[std::min(latenciesMs.size() - 1, latenciesMs.size() * 99 / 100)];
    }
    state.counters["clients"] = 2.0 * tables;
    state.counters["own_rss_start_mib"] = ownStart;
    state.counters["own_rss_end_mib"] = ResidentMiB(0);
    state.counters["broker_rss_start_mib"] = brokerStart;
    state.counters["broker_rss_end_mib"] = ResidentMiB(broker.Pid());
    for (auto& t : all) {
        t->guest->Disconnect();
        t->host->Disconnect();
    }
    Spin([] { return false; }, 200);
}
BENCHMARK(BM_TablesOnOneBroker)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
} // namespace pool::net

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
