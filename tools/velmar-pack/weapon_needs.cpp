/*
 * Lists what a weapon's model has to contain, put together from a bone table, rules on the
 * weapon's index and the catalogue's clip timings. weaponNeeds gathers the items in their printing
 * order, and neededLine turns one item into text. Weapons are addressed by catalogue index
 * throughout, so the bone table and the numbers in the conditions depend on the catalogue's order.
 */
#include "weapon_needs.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "weapons/weapon_catalogue.h"

namespace trevik::pack {
namespace {

// The bone the loader takes for the weapon's root and the fire-selector bone it turns, per weapon
// (the loader's own name rules, in weapon order); no selector on the grenade and the knife.
struct WeaponBones {
    std::string_view weapon;
    std::string_view selector;
};
// weaponNeeds indexes this by weapon, so a row must stand at its weapon's place. A missing row
// would still compile and leave empty names at the end.
constexpr std::array<WeaponBones, weaponCount> weaponBones{{
    {"j_M4", "j_safety"},          {"ak47_b", "j_safety"},   {"J_P90", "joint2"},     {"m240_b", "j_safety"},
    {"beretta_b", "safety_b"},     {"j_paraord", "j_safety"}, {"DesertEagle_b", "j_safety"},
    {"mp5pdw", "j_safety"},        {"j_UMP", "j_safety"},     {"LAW_b", "j_safety"},   {"hk69a1_b", "j_safety"},
    {"j_AW", "j_safety"},          {"psg1", "j_safety"},      {"j_Spas", "j_Safety"},  {"j_USAS", "j_safety"},
    {"remington_b", "safe_b"},     {"fragg_b", ""},           {"knifebone", ""},
}};

// The pieces the renderer shows or hides by name, for the weapons that have them.
void addPieces(WeaponIndex w, std::vector<NeededItem>& items) {
    // Leaves out 9, 10 and everything from 15 up.
    const bool magazine = w <= 8 || (w >= 11 && w <= 14);
    const auto piece = [&](const char* role, std::string name) { items.push_back({"piece", role, std::move(name)}); };
    if (magazine) {
        piece("magazine", "clip0");
        piece("spare-magazine", "clip1");
        piece("top-bullet", "topbullet");
    }
    if (w == 7) piece("second-magazine", "clip2");
    if (w == 3)
        for (int i = 1; i <= 10; ++i) piece("belt", "bull" + std::to_string(i));
    if (w == 5) piece("silencer", "silencer");
    if (w == 11) piece("scope", "scope0");
    if (magazine && w != 8) piece("tactical-light", "taclight");
}

}  // namespace

std::optional<WeaponIndex> weaponByKey(std::string_view key) {
    for (WeaponIndex w = 0; w < weaponCount; ++w) {
        const std::string_view k = weaponKeys[w];
        // The sizes are compared first because std::equal takes its length from the first range
        // and would read past a shorter key.
        if (k.size() == key.size() &&
            std::equal(k.begin(), k.end(), key.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
            return w;
    }
    return std::nullopt;
}

std::vector<RequiredAnimation> requiredAnimations(WeaponIndex weapon) {
    std::vector<RequiredAnimation> out;
    for (const ActionClip* clip : clipTimingList[weapon]) {
        const std::string name(clip->animation);
        // Several clips may play the same animation; the first one in the list sets the position
        // and the length. The search is linear, which keeps the list's order.
        if (std::none_of(out.begin(), out.end(), [&](const RequiredAnimation& a) { return a.name == name; }))
            out.push_back({name, clip->durationMs});
    }
    return out;
}

std::vector<std::string> muzzleSocketNames(WeaponIndex weapon) {
    if (weapon == 5) return {"barrel_tip", "barrel_tip2"};
    return {"barrel_tip"};
}

// The last two indices, 16 and 17, are the grenade and the knife.
bool weaponHasSockets(WeaponIndex weapon) { return weapon < 16; }

std::vector<NeededItem> weaponNeeds(WeaponIndex w) {
    std::vector<NeededItem> items;
    items.push_back({"bone", "weapon", std::string(weaponBones[w].weapon)});
    // An empty selector means that the weapon has none, so no item is made for it.
    if (!weaponBones[w].selector.empty()) items.push_back({"bone", "selector", std::string(weaponBones[w].selector)});
    if (weaponHasSockets(w)) {
        items.push_back({"socket", "muzzle", "muzzle"});
        items.push_back({"socket", "ejection", "ejection"});
    }
    addPieces(w, items);
    if (w == 0) {
        items.push_back({"handfit", "left", "l_wrist"});
        items.push_back({"handfit", "right", "r_wrist"});
    }
    items.push_back({"material", "hands", ""});
    // Here the role carries the animation's name and the name its length, so neededLine can print
    // it like the other kinds: "animation", the name, then the milliseconds.
    for (const RequiredAnimation& animation : requiredAnimations(w))
        items.push_back({"animation", animation.name, std::to_string(animation.durationMs)});
    return items;
}

std::string neededLine(const NeededItem& item) {
    std::string line = item.kind;
    line.push_back(' ');
    line.append(item.role);
    if (!item.name.empty()) {
        line.push_back(' ');
        line.append(item.name);
    }
    return line;
}

}  // namespace trevik::pack
