/*
 * Defines the shared fire-mode array, which starts as 0, single shot, for every weapon.
 */
#include "common/frame_state.h"

namespace trevik {

std::array<std::uint32_t, weaponCount> rememberedFireMode{};

}  // namespace trevik
