// velmar-check --hud: the atlas HUD's quads for a viewport and a HUD record. Most cases use a
// 1250 x 1080 viewport at scale 1, where the layout's scale factor is exactly 1 and every figure
// below can be read off the layout rules directly.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "tools/tool_runner.h"

namespace trevik {
namespace {

using Lines = std::vector<std::string>;

// Runs velmar-check --hud and compares the quads it prints with figures worked out from the
// layout. A printed quad holds a source rectangle in the atlas, a target rectangle in the viewport
// and two colours; the last line counts the quads. Arguments pass through hud(), mostly by way of
// unitHud(), which fixes the viewport. The output is then compared whole, or searched with
// containsRun() and countPrefix() where a case concerns one part of the layout.
test::ToolResult hud(const std::vector<std::string>& arguments) {
    std::vector<std::string> all{"--hud"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return test::runTool("velmar-check", all);
}

// At 1250 x 1080, scale 1, with or without the stats, and the given fields.
test::ToolResult unitHud(bool showStats, const std::vector<std::string>& fields) {
    // The first four arguments go by position (width, height, scale, stats switch), so the
    // name=value fields have to follow them.
    std::vector<std::string> arguments{"1250", "1080", "1", showStats ? "1" : "0"};
    arguments.insert(arguments.end(), fields.begin(), fields.end());
    return hud(arguments);
}

// Whether `part` appears in `lines` as one consecutive run.
bool containsRun(const Lines& lines, const Lines& part) {
    // std::search finds an empty part at the start, so a case may leave its run empty; the check
    // then asks only that the tool printed something.
    return std::search(lines.begin(), lines.end(), part.begin(), part.end()) != lines.end();
}

// A prefix that ends after the source rectangle finds an icon or glyph wherever it is drawn; one
// that goes on into the target rectangle pins the position too.
std::size_t countPrefix(const Lines& lines, const std::string& prefix) {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(prefix); }));
}

const std::string red = " 0xFFD80B0B 0xFFD80B0B";
const std::string white = " 0xFFFFFFFF 0xFFFFFFFF";
// A 2 x 2 texel patch stretched into plain rectangles: the crosshair ticks, the bar's track and
// fills, and the sign of a money change.
const std::string tick = "quad 374 164 2 2 ";

// The spread is limited to 0..1 and widens the gaps. The aim offset is multiplied by the spread,
// so a closed crosshair stays put whatever the offset. The left and right ticks move only with the
// X offset, the upper and lower ones only with Y, and they move against its sign: aimOffsetX=-5
// shifts 571 to 573.2.
TEST(HudTool, CrosshairOpensWithSpreadAndMovesWithTheAimOffset) {
    // The centre is 625, 540, and without spread the gaps are 14 to the sides and 12 up and down.
    // The left tick is 8 long, so it starts at 625 - 14 - 8 = 603; a thickness of 1 centred on 540
    // gives 539.5.
    const Lines closed{tick + "603 539.5 8 1" + red, tick + "639 539.5 8 1" + red, tick + "624.5 520 1 8" + red,
                       tick + "624.5 552 1 8" + red, "quads 4"};
    // Full spread adds 30 to the side gaps, 25 to the vertical ones and 2 to the length: 625 - 44
    // - 10 = 571 and 540 - 37 - 10 = 493.
    const Lines open{tick + "571 539.5 10 1" + red, tick + "669 539.5 10 1" + red, tick + "624.5 493 1 10" + red,
                     tick + "624.5 577 1 10" + red, "quads 4"};
    struct Case {
        std::vector<std::string> arguments;
        Lines lines;
    } const cases[] = {
        {{"1250", "1080", "1", "0"}, closed},
        {{"1250", "1080", "1", "0", "spread=nan", "aimOffsetX=1"}, closed},
        {{"1250", "1080", "1", "0", "spread=-inf"}, closed},
        {{"1250", "1080", "1", "0", "spread=-0.5", "aimOffsetY=1"}, closed},
        {{"1250", "1080", "1", "0", "spread=inf"}, closed},  // not finite: closed, like NaN
        {{"1250", "1080", "1", "0", "spread=7", "aimOffsetX=nan", "aimOffsetY=-inf"}, open},
        // An offset beyond the range saturates at 2.2: dx = -2.2, dy = 0.5 x 2.2 = 1.1.
        {{"1250", "1080", "1", "0", "spread=1", "aimOffsetX=-5", "aimOffsetY=0.5"},
         {tick + "573.200012 539.5 10 1" + red, tick + "671.200012 539.5 10 1" + red,
          tick + "624.5 491.899994 1 10" + red, tick + "624.5 575.900024 1 10" + red, "quads 4"}},
        // 1920 x 1080 at 1.1: the height gives the smaller factor, s = 1.1; ticks 9 x 1.1 long.
        {{"1920", "1080", "1.1", "0", "spread=0.5", "aimOffsetX=nan", "aimOffsetY=-0.25"},
         {tick + "918.199951 539.450012 9.90000057 1.10000002" + red,
          tick + "991.900024 539.450012 9.90000057 1.10000002" + red,
          tick + "959.450012 503.452484 1.10000002 9.90000057" + red,
          tick + "959.450012 567.252502 1.10000002 9.90000057" + red, "quads 4"}},
        // A small viewport: the ticks stay one pixel thick.
        {{"625", "540", "1", "0"},
         {tick + "301.5 269.5 4 1" + red, tick + "319.5 269.5 4 1" + red, tick + "312 260 1 4" + red,
          tick + "312 276 1 4" + red, "quads 4"}},
        {{"1250", "1080", "1", "0", "scopeView=1"}, {"quads 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const test::ToolResult result = hud(c.arguments);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.lines, c.lines);
    }
}

// Compares the full list in order, because quads that overlap cover one another in the order they
// are drawn: a panel or track has to come before what lies on it.
TEST(HudTool, WholeLayoutInListOrder) {
    // Half health and half armour show how the bar adds up. Each value takes up to 84 of the
    // track's 168 pixels, so 50 of 100 gives 42, and armour starts where health ends, at 517 + 42
    // = 559. The number is the sum of both percentages, 50 + 50 = 100, not the health alone.
    const test::ToolResult result =
        unitHud(true, {"weaponIndex=4", "cartridges=2", "reserve=45", "health=50", "maxHealth=100", "armour=25",
                       "maxArmour=50", "hours=7", "minutes=30", "money=-12", "moneyChange=250", "headingDegrees=90"});
    const std::string green = " 0xFF34DC47 0xFF34DC47";
    // Digits of the small font are 9 texels apart in the atlas, starting with 0 at x 63, so 5 is
    // at 63 + 5 x 9 = 108. In the reserve of 45 that 5 is 7 wide and ends at 90, so it starts at
    // 83.
    const Lines all{
        // Crosshair.
        tick + "603 539.5 8 1" + red,
        tick + "639 539.5 8 1" + red,
        tick + "624.5 520 1 8" + red,
        tick + "624.5 552 1 8" + red,
        // Weapon panel of the M9: panel, pistol icon stretched to 40 x 15, label centred on x 55.
        "quad 2 2 96 89 7 979 96 89" + white,
        "quad 285 164 21 8 35 995 40 15" + white,
        "quad 2 164 59 12 25.5 1013 59 12" + white,
        // Two cartridge icons up from 1080 - 141, the count in the large font, the reserve right-aligned at 90.
        "quad 285 164 21 8 26 939 21 8" + white,
        "quad 285 164 21 8 26 931 21 8" + white,
        "quad 448 123 13 15 24 1047 13 15" + white,
        "quad 99 147 7 13 76 1048 7 13" + white,
        "quad 108 147 7 13 83 1048 7 13" + white,
        // Bar: frame, track, half health, half armour after it, "100" ending at 511.
        "quad 2 93 205 28 483 1045 205 28" + white,
        tick + "517 1049 168 21 0xFF270800 0xFF270800",
        tick + "517 1049 42 21 0xFF00F909 0xFF00F909",
        tick + "559 1049 42 21 0xFF74C9F0 0xFF74C9F0",
        "quad 72 147 7 13 490 1052 7 13" + white,
        "quad 63 147 7 13 497 1052 7 13" + white,
        "quad 63 147 7 13 504 1052 7 13" + white,
        // Clock "7:30" ending at 629.
        "quad 209 93 101 27 545 5 101 27" + white,
        "quad 126 147 7 13 604 10 7 13" + white,
        "quad 153 147 4 13 611 10 4 13" + white,
        "quad 90 147 7 13 615 10 7 13" + white,
        "quad 63 147 7 13 622 10 7 13" + white,
        // Money panel, "$", "-12" ending at 1211.
        "quad 284 2 101 43 1118 1009 101 43" + white,
        "quad 166 147 6 13 1130 1014 6 13" + white,
        "quad 159 147 5 13 1192 1014 5 13" + white,
        "quad 72 147 7 13 1197 1014 7 13" + white,
        "quad 81 147 7 13 1204 1014 7 13" + white,
        // A green plus and "250".
        tick + "1130 1038.25 6 1.5" + green,
        tick + "1132.25 1036 1.5 6" + green,
        "quad 81 147 7 13 1190 1032 7 13" + green,
        "quad 108 147 7 13 1197 1032 7 13" + green,
        "quad 63 147 7 13 1204 1032 7 13" + green,
        // Single shot.
        "quad 180 123 36 18 1172 1056 36 18" + white,
        // Compass: heading 90 is strip texel 88; the window starts 44 before it, in the north half.
        "quad 100 2 182 46 1026 4 182 46" + white,
        "quad 356 93 132 22 1029 7 132 22" + white,
        "quad 2 123 44 22 1161 7 44 22" + white,
        "quads 38",
    };
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.lines, all);
}

// Icons and labels in the panel are centred on x 55 whatever their width: the 64 wide sniper icon
// starts at 55 - 32 = 23. The cartridge column grows upwards from a common base at 947, so an 8
// high bullet starts at 939 and a 16 high shell at 931.
TEST(HudTool, WeaponPanelPerWeapon) {
    const std::string bullet = "quad 239 164 44 8 26 ";
    const std::string shell = "quad 2 184 45 16 26 ";
    struct Case {
        const char* what;
        std::vector<std::string> fields;
        // Ends with the column's x of 26, which keeps the panel's own weapon icon out of the
        // count: for the PSG1 both use the same source rectangle, but the panel draws it at 23.
        std::string icon;        // the column icon's line start
        // For the M240G two cartridges share an icon and an odd one still gets its own: 99 gives
        // 50, and the top one is at 939 - 49 x 8 = 547.
        std::size_t icons;       // how many of them
        Lines run;               // lines that must appear together
        Lines absent;            // line starts that must not appear
    } const cases[] = {
        {"M240G with 99 cartridges: 50 icons, one per two, and 99",
         {"weaponIndex=3", "cartridges=99"},
         bullet,
         50,
         {bullet + "547 44 8" + white, "quad 48 147 13 15 24 1047 13 15" + white,
          "quad 48 147 13 15 37 1047 13 15" + white},
         {}},
        {"M4A1 with 45 cartridges stops at 31",
         {"weaponIndex=0", "cartridges=45", "reserve=-3"},
         bullet,
         31,
         {"quad 373 123 47 15 26 995 58 15" + white, "quad 174 147 71 12 19.5 1013 71 12" + white},
         {}},
        {"M870 with 9 shells shows its magazine plus the chamber, 7",
         {"weaponIndex=15", "cartridges=9"},
         shell,
         7,
         {"quad 2 184 45 16 32.5 995 45 16" + white, "quad 49 184 33 12 38.5 1013 33 12" + white,
          shell + "931 45 16" + white, shell + "915 45 16" + white},
         {}},
        {"LAW with 5 cartridges shows 1",
         {"weaponIndex=9", "cartridges=5"},
         bullet,
         1,
         {"quad 438 123 8 15 24 1047 8 15" + white},
         {}},
        {"PSG1: sniper icon and column",
         {"weaponIndex=12", "cartridges=2"},
         "quad 308 164 64 8 26 ",
         2,
         {"quad 308 164 64 8 23 999 64 8" + white, "quad 391 147 71 12 19.5 1013 71 12" + white},
         {}},
        {"grenade: icon and the whole count, no fire mode",
         {"weaponIndex=16", "cartridges=2147483647", "reserve=2"},
         bullet,
         0,
         {"quad 2 2 96 89 7 979 96 89" + white, "quad 84 184 64 64 27 983 56 56" + white},
         {"quad 180 123 ", "quad 218 123 "}},
        {"knife: no panel, no fire mode",
         {"weaponIndex=17", "cartridges=3"},
         bullet,
         0,
         {},
         {"quad 2 2 96 89 ", "quad 180 123 ", "quad 218 123 "}},
        {"PSG1 through the scope: no panel, no crosshair",
         {"weaponIndex=12", "scopeView=1", "fireMode=1"},
         bullet,
         0,
         {"quad 218 123 153 18 1055 1056 153 18" + white},
         {"quad 2 2 96 89 ", tick + "603 "}},
        {"AW50 through the scope keeps its panel",
         {"weaponIndex=11", "scopeView=1"},
         bullet,
         0,
         {"quad 2 2 96 89 7 979 96 89" + white, "quad 308 164 64 8 23 999 64 8" + white},
         {tick + "603 "}},
        {"an index outside the catalogue: no panel, nothing read out of range",
         {"weaponIndex=4294967295", "cartridges=30"},
         bullet,
         0,
         {"quad 180 123 36 18 1172 1056 36 18" + white},
         {"quad 2 2 96 89 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::ToolResult result = unitHud(true, c.fields);
        // An index past the catalogue is still a valid argument, so it too ends with status 0; the
        // fire mode label is drawn although the panel is not.
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(countPrefix(result.lines, c.icon), c.icons);
        EXPECT_TRUE(containsRun(result.lines, c.run)) << testing::PrintToString(result.lines);
        for (const std::string& prefix : c.absent) EXPECT_EQ(countPrefix(result.lines, prefix), 0u) << prefix;
    }
    // The grenade count is summed without overflow: "2147483649" in the large font.
    const test::ToolResult grenade = unitHud(true, {"weaponIndex=16", "cartridges=2147483647", "reserve=2"});
    EXPECT_EQ(countPrefix(grenade.lines, "quad 438 123 8 15 "), 1u);   // one "1"
    EXPECT_EQ(countPrefix(grenade.lines, "quad 478 123 12 15 "), 3u);  // three "4"
}

// Feeds values at and past the edges of their ranges. They are limited or replaced, not refused:
// 25 hours become 23, a maximum of zero or less counts as 100, NaN armour counts as none. Health
// at 1500 of 0 and armour at 50 of -5 therefore give 100 + 50, and the bar shows 150.
TEST(HudTool, BarClockMoneyAndCompassFromTheirValues) {
    // The left edge of the bar. A full health fill ends at 517 + 84 = 601, where an armour fill
    // would start, so the case without armour lists that start as absent.
    const std::string fill = tick + "517 1049 ";
    struct Case {
        const char* what;
        std::vector<std::string> fields;
        // For the compass, 360 degrees map to a strip of 352 texels stored as two halves of 176.
        // The window is 176 wide and starts 44 before the heading: heading 3 gives 3 x 352 / 360 =
        // 2.9, cut to 2, and 2 - 44 wraps to 310. That is 134 into the south half, which leaves 42
        // texels there and takes 134 from the north half.
        Lines run;
        Lines absent;
    } const cases[] = {
        {"health above its maximum fills the bar; NaN armour is none",
         {"health=150", "maxHealth=100", "armour=nan", "maxArmour=100"},
         {fill + "84 21 0xFF00F909 0xFF00F909", "quad 72 147 7 13 490 1052 7 13" + white},
         {tick + "601 1049 "}},
        {"health beyond 999 and a maximum of 0 (counted as 100), armour against a negative maximum",
         {"health=1500", "maxHealth=0", "armour=50", "maxArmour=-5"},
         {fill + "84 21 0xFF00F909 0xFF00F909", tick + "601 1049 42 21 0xFF74C9F0 0xFF74C9F0",
          "quad 72 147 7 13 490 1052 7 13" + white, "quad 108 147 7 13 497 1052 7 13" + white,
          "quad 63 147 7 13 504 1052 7 13" + white},
         {}},
        {"no health, no armour: the track alone and 0",
         {"health=-inf", "maxHealth=inf"},
         {tick + "517 1049 168 21 0xFF270800 0xFF270800", "quad 63 147 7 13 504 1052 7 13" + white},
         {}},
        {"clock clamped: 23:00",
         {"hours=25", "minutes=-3"},
         {"quad 81 147 7 13 597 10 7 13" + white, "quad 90 147 7 13 604 10 7 13" + white,
          "quad 153 147 4 13 611 10 4 13" + white, "quad 63 147 7 13 615 10 7 13" + white,
          "quad 63 147 7 13 622 10 7 13" + white},
         {}},
        {"clock 9:05",
         {"hours=9", "minutes=5"},
         {"quad 144 147 7 13 604 10 7 13" + white, "quad 153 147 4 13 611 10 4 13" + white,
          "quad 63 147 7 13 615 10 7 13" + white, "quad 108 147 7 13 622 10 7 13" + white},
         {}},
        {"a loss: red minus without the upright bar",
         {"moneyChange=-250"},
         {tick + "1130 1038.25 6 1.5 0xFFFF5555 0xFFFF5555", "quad 81 147 7 13 1190 1032 7 13 0xFFFF5555 0xFFFF5555"},
         {tick + "1132.25 "}},
        // 19 digits of 7 texels are squeezed into 68: k = 68 / 133, ending at 1211.
        {"the most negative change, shrunk to the panel",
         {"moneyChange=-9223372036854775808"},
         {"quad 144 147 7 13 1143 1032 3.57894754 6.64661694 0xFFFF5555 0xFFFF5555",
          "quad 81 147 7 13 1146.57898 1032 3.57894754 6.64661694 0xFFFF5555 0xFFFF5555"},
         {}},
        {"no change: nothing below the money",
         {"money=5"},
         {"quad 108 147 7 13 1204 1014 7 13" + white, "quad 180 123 36 18 1172 1056 36 18" + white},
         {tick + "1130 "}},
        // Heading 0 starts the window at strip texel 308: the end of the south half, then north.
        {"heading 0", {}, {"quad 134 123 44 22 1029 7 44 22" + white, "quad 312 93 132 22 1073 7 132 22" + white}, {}},
        {"heading NaN as heading 0",
         {"headingDegrees=nan"},
         {"quad 134 123 44 22 1029 7 44 22" + white, "quad 312 93 132 22 1073 7 132 22" + white},
         {}},
        {"heading 720.5 truncates to strip texel 0",
         {"headingDegrees=720.5"},
         {"quad 134 123 44 22 1029 7 44 22" + white, "quad 312 93 132 22 1073 7 132 22" + white},
         {}},
        {"heading 3 is strip texel 2", {"headingDegrees=3"},
         {"quad 136 123 42 22 1029 7 42 22" + white, "quad 312 93 134 22 1071 7 134 22" + white}, {}},
        {"heading -90 wraps from the south half into the north",
         {"headingDegrees=-90"},
         {"quad 46 123 132 22 1029 7 132 22" + white, "quad 312 93 44 22 1161 7 44 22" + white},
         {}},
        {"automatic label", {"fireMode=1"}, {"quad 218 123 153 18 1055 1056 153 18" + white}, {"quad 180 123 "}},
        {"fire mode 2 is single shot", {"fireMode=2"}, {"quad 180 123 36 18 1172 1056 36 18" + white}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::ToolResult result = unitHud(true, c.fields);
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(containsRun(result.lines, c.run)) << testing::PrintToString(result.lines);
        for (const std::string& prefix : c.absent) EXPECT_EQ(countPrefix(result.lines, prefix), 0u) << prefix;
    }
}

// Covers a missing position, an overflow or text where a number is wanted, a switch other than 0
// or 1, an unknown or wrongly cased name, and integers outside their range, such as 256 for
// scopeView, which accepts 255. NaN is refused for the width, though fields such as spread accept
// it.
TEST(HudTool, RefusesBadArgumentsWithUsage) {
    const std::vector<std::vector<std::string>> bad{
        {"1250", "1080", "1"},
        {"wide", "1080", "1", "1"},
        {"nan", "1080", "1", "1"},
        {"1250", "1e40", "1", "1"},
        {"1250", "1080", "1", "2"},
        {"1250", "1080", "1", "yes"},
        {"1250", "1080", "1", "1", "ammo=3"},
        {"1250", "1080", "1", "1", "cartridges"},
        {"1250", "1080", "1", "1", "cartridges=1.5"},
        {"1250", "1080", "1", "1", "cartridges=2147483648"},
        {"1250", "1080", "1", "1", "fireMode=-1"},
        {"1250", "1080", "1", "1", "scopeView=256"},
        {"1250", "1080", "1", "1", "moneyChange=9223372036854775808"},
        {"1250", "1080", "1", "1", "spread="},
        {"1250", "1080", "1", "1", "spread=1e50"},
        {"1250", "1080", "1", "1", "Spread=1"},
    };
    for (const std::vector<std::string>& arguments : bad) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const test::ToolResult result = hud(arguments);
        EXPECT_EQ(result.status, 2);
        // No quad line may come out before the bad argument is found, so the fields have to be
        // parsed before any output.
        EXPECT_TRUE(result.lines.empty());
    }
    // The extremes of the integer fields are accepted.
    EXPECT_EQ(unitHud(true, {"moneyChange=-9223372036854775808", "fireMode=4294967295", "scopeView=255",
                             "money=-2147483648", "beltCount=7", "hideViewmodel=1", "spread=-0"})
                  .status,
              0);
}

}  // namespace
}  // namespace trevik
