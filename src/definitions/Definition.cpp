#include "definitions/Definition.h"

namespace quelmo {

const LevelsStr* CurrentLevelOf(const TSADataFileStr& def, std::int32_t currentLevel) {
    if (!LevelsInUse(def) || currentLevel < 0 || currentLevel >= def.NumberOfLevels ||
        std::size_t(currentLevel) >= def.Levels.size())
        return nullptr;
    return &def.Levels[std::size_t(currentLevel)];
}

std::int32_t CurrentBlockCount(const TSADataFileStr& def, std::int32_t currentLevel) {
    if (def.NumberOfLevels < 0)
        return 0;
    if (def.NumberOfLevels == 0)
        return def.NumberOfBlocksToLoad;
    const LevelsStr* level = CurrentLevelOf(def, currentLevel);
    return level ? level->NumberOfBlocksToLoad : 0;
}

} // namespace quelmo
