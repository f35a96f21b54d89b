// The computer against itself, rack after rack, without a window:
//   selfplay --racks N --seed S --level 高级 [--level 中级 ...]
// prints one line of figures per level.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "computer/SelfPlay.h"

int main(int argc, char** argv) {
    using namespace pool::computer;
    int racks = 10;
    unsigned long long seed = 1;
    std::vector<Level> levels;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--racks" && hasValue) {
            racks = std::atoi(argv[++i]);
        } else if (arg == "--seed" && hasValue) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--level" && hasValue) {
            const auto level = LevelFromText(argv[++i]);
            if (!level) {
                std::fprintf(stderr, "selfplay: unknown level %s (初级, 中级 or 高级)\n", argv[i]);
                return 2;
            }
            levels.push_back(*level);
        } else {
            std::fprintf(stderr, "usage: selfplay --racks N --seed S --level 初级|中级|高级 [--level ...]\n");
            return 2;
        }
    }
    if (racks < 1 || racks > 100000) {
        std::fprintf(stderr, "selfplay: --racks takes 1 to 100000\n");
        return 2;
    }
    if (levels.empty())
        levels = {Level::Beginner, Level::Intermediate, Level::Expert};
    for (Level level : levels)
        std::printf("%s\n", FiguresLine(level, PlayRacks(level, racks, seed)).c_str());
    return 0;
}
