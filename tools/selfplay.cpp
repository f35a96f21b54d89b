// The computer at the table without a window, rack after rack:
//   selfplay --racks N --seed S --level 高级 [--level 中级 ...] [--fouls]
//            [--table 经典|真实] [--game 积分赛|八球|九球]
// plays each level against itself and prints one line of figures per level
// (--fouls: every shot after the break from hand, to time those decisions);
//   selfplay --level A --against B --racks N --seed S [--fouls]
// plays level A against level B under the game's rules and prints the match
// and then each side's figures. --race N plays eight-ball and nine-ball racks
// on in matches of that race. --check-files stores and loads, keeps and sends
// every state between strokes (see network/MatchRoundTrip.h) and prints a
// line of how many states came back and the first faults; it fails when one
// did not.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "computer/SelfPlay.h"
#include "network/MatchRoundTrip.h"
#include "rules/RulesPlay.h"
#include "table/Rack.h"

int main(int argc, char** argv) {
    using namespace pool::computer;
    int racks = 10;
    unsigned long long seed = 1;
    std::vector<Level> levels;
    std::vector<Level> against;
    SelfPlayOptions options;
    bool checkFiles = false;
    const char* usage = "usage: selfplay --racks N --seed S --level 初级|中级|高级|大师 [--level ...] "
                        "[--against LEVEL] [--fouls] [--table 经典|真实] [--game 积分赛|八球|九球] "
                        "[--race N] [--check-files]\n";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--racks" && hasValue) {
            racks = std::atoi(argv[++i]);
        } else if (arg == "--seed" && hasValue) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if ((arg == "--level" || arg == "--against") && hasValue) {
            const auto level = LevelFromText(argv[++i]);
            if (!level) {
                std::fprintf(stderr, "selfplay: unknown level %s (初级, 中级, 高级 or 大师)\n", argv[i]);
                return 2;
            }
            (arg == "--level" ? levels : against).push_back(*level);
        } else if (arg == "--table" && hasValue) {
            const std::string table = argv[++i];
            if (table == "经典" || table == "经典球台") {
                options.table = pool::TableKind::Classic;
            } else if (table == "真实" || table == "真实球台") {
                options.table = pool::TableKind::Real;
            } else {
                std::fprintf(stderr, "selfplay: unknown table %s (经典 or 真实)\n", table.c_str());
                return 2;
            }
        } else if (arg == "--game" && hasValue) {
            const std::string game = argv[++i];
            bool known = false;
            for (int g = 0; g < 3; ++g)
                if (game == pool::kGameNames[g]) {
                    options.game = static_cast<pool::GameKind>(g);
                    known = true;
                }
            if (!known) {
                std::fprintf(stderr, "selfplay: unknown game %s (积分赛, 八球 or 九球)\n", game.c_str());
                return 2;
            }
        } else if (arg == "--fouls") {
            options.fouls = true;
        } else if (arg == "--check-files") {
            checkFiles = true;
        } else if (arg == "--race" && hasValue) {
            options.raceTo = std::atoi(argv[++i]);
            if (options.raceTo < 1 || options.raceTo > pool::kMaxRaceTo) {
                std::fprintf(stderr, "selfplay: --race takes 1 to %d\n", pool::kMaxRaceTo);
                return 2;
            }
        } else {
            std::fprintf(stderr, "%s", usage);
            return 2;
        }
    }
    if (racks < 1 || racks > 100000) {
        std::fprintf(stderr, "selfplay: --racks takes 1 to 100000\n");
        return 2;
    }
    pool::net::RoundTripChecker checker;
    if (checkFiles)
        options.onState = [&checker, &options](const SelfPlayState& s) {
            const pool::RackRules& r = s.turn.rules;
            const bool matchStart =
                s.turn.game == pool::GameKind::Points
                    ? s.table.x == pool::RackedTable().x && s.table.y == pool::RackedTable().y
                    : r.RackNo == 1 && r.BreakShot;
            checker.Check({options.table, s.turn, s.table, s.cueInHand, s.points}, matchStart);
        };
    const auto checked = [&]() {
        if (!checkFiles)
            return 0;
        std::printf("check_files states=%d faults=%d\n", checker.States(), checker.FaultCount());
        for (const std::string& fault : checker.Faults())
            std::printf("  %s\n", fault.c_str());
        return checker.FaultCount() == 0 ? 0 : 1;
    };
    if (!against.empty()) {
        if (levels.size() != 1 || against.size() != 1) {
            std::fprintf(stderr, "selfplay: --against plays one --level against one other\n%s", usage);
            return 2;
        }
        const HeadToHeadFigures f = PlayHeadToHead(levels[0], against[0], racks, seed, options);
        std::printf("%s\n%s\n%s\n", HeadToHeadLine(levels[0], against[0], f, options).c_str(),
                    FiguresLine(levels[0], f.level, options).c_str(),
                    FiguresLine(against[0], f.against, options).c_str());
        return checked();
    }
    if (levels.empty())
        levels = {Level::Beginner, Level::Intermediate, Level::Advanced, Level::Master};
    for (Level level : levels) {
        std::printf("%s\n", FiguresLine(level, PlayRacks(level, racks, seed, {}, options), options).c_str());
        std::fflush(stdout);
    }
    return checked();
}
