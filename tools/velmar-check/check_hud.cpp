// velmar-check --hud: the atlas HUD's quads for one viewport and one HUD record, so that a HUD artist
// can see where every piece of the atlas lands, and the layout can be compared line by line.

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "hud/orsa_hud.h"

namespace trevik::check {
namespace {

constexpr const char* synopsis = "--hud WIDTH HEIGHT SCALE SHOWSTATS [FIELD=VALUE ...]";

// A whole decimal integer that fits T; no sign for the unsigned fields.
template <class T>
bool parseValue(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, out);
    return error == std::errc{} && stop == end;
}

// A whole float; "nan", "inf" and "-inf" are taken as they are, but a decimal beyond the float
// range is refused rather than silently becoming infinite.
bool parseValue(std::string_view text, float& out) {
    if (text.empty() || text.front() == ' ' || text.front() == '\t') return false;
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(copy.c_str(), &end);
    if (*end != '\0' || (errno == ERANGE && std::isinf(value))) return false;
    out = value;
    return true;
}

std::optional<float> finiteFloat(std::string_view text) {
    float value = 0.0f;
    if (!parseValue(text, value) || !std::isfinite(value)) return std::nullopt;
    return value;
}

struct Field {
    std::string_view name;
    bool (*set)(HudValues&, std::string_view);
};

template <auto member>
bool setMember(HudValues& values, std::string_view text) {
    return parseValue(text, values.*member);
}

// Every field of the record, by the name it has in the code.
constexpr Field fields[] = {
    {"cartridges", setMember<&HudValues::cartridges>},
    {"reserve", setMember<&HudValues::reserve>},
    {"health", setMember<&HudValues::health>},
    {"armour", setMember<&HudValues::armour>},
    {"fireMode", setMember<&HudValues::fireMode>},
    {"maxHealth", setMember<&HudValues::maxHealth>},
    {"hours", setMember<&HudValues::hours>},
    {"minutes", setMember<&HudValues::minutes>},
    {"money", setMember<&HudValues::money>},
    {"headingDegrees", setMember<&HudValues::headingDegrees>},
    {"weaponIndex", setMember<&HudValues::weaponIndex>},
    {"beltCount", setMember<&HudValues::beltCount>},
    {"scopeView", setMember<&HudValues::scopeView>},
    {"hideViewmodel", setMember<&HudValues::hideViewmodel>},
    {"maxArmour", setMember<&HudValues::maxArmour>},
    {"spread", setMember<&HudValues::spread>},
    {"aimOffsetX", setMember<&HudValues::aimOffsetX>},
    {"aimOffsetY", setMember<&HudValues::aimOffsetY>},
    {"moneyChange", setMember<&HudValues::moneyChange>},
};

int badArgument(const std::string& message) {
    std::fprintf(stderr, "velmar-check --hud: %s\n", message.c_str());
    return usage(synopsis);
}

// FIELD=VALUE into the record; the message for a bad one, or nothing.
std::optional<std::string> assign(HudValues& values, std::string_view argument) {
    const std::size_t equals = argument.find('=');
    if (equals == std::string_view::npos) return "expected FIELD=VALUE, got \"" + std::string(argument) + "\"";
    const std::string_view name = argument.substr(0, equals);
    const std::string_view value = argument.substr(equals + 1);
    for (const Field& field : fields) {
        if (field.name != name) continue;
        if (field.set(values, value)) return std::nullopt;
        return "bad value for " + std::string(name) + ": \"" + std::string(value) + "\"";
    }
    std::string known;
    for (const Field& field : fields) known += (known.empty() ? "" : ", ") + std::string(field.name);
    return "unknown HUD field \"" + std::string(name) + "\"; the fields are " + known;
}

// Screen values with nine significant digits, enough to tell any two floats apart; NaN and
// infinity spelled the same by both builds' C runtimes.
std::string screenValue(float value) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0.0f ? "-inf" : "inf";
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

void printQuad(const OrsaHudQuad& q) {
    std::printf("quad %d %d %d %d %s %s %s %s 0x%08X 0x%08X\n", static_cast<int>(q.srcX), static_cast<int>(q.srcY),
                static_cast<int>(q.srcW), static_cast<int>(q.srcH), screenValue(q.x).c_str(),
                screenValue(q.y).c_str(), screenValue(q.width).c_str(), screenValue(q.height).c_str(),
                static_cast<unsigned>(q.leftColor), static_cast<unsigned>(q.rightColor));
}

}  // namespace

int runHud(const Arguments& arguments) {
    if (arguments.size() < 4) return usage(synopsis);
    const std::optional<float> width = finiteFloat(arguments[0]);
    const std::optional<float> height = finiteFloat(arguments[1]);
    const std::optional<float> scale = finiteFloat(arguments[2]);
    if (!width || !height || !scale) return badArgument("WIDTH, HEIGHT and SCALE must be finite numbers");
    if (arguments[3] != "0" && arguments[3] != "1") return badArgument("SHOWSTATS must be 0 or 1");
    HudValues values;
    for (std::size_t i = 4; i < arguments.size(); ++i)
        if (const std::optional<std::string> message = assign(values, arguments[i])) return badArgument(*message);
    const std::vector<OrsaHudQuad> quads = buildOrsaHud(*width, *height, *scale, arguments[3] == "1", values);
    for (const OrsaHudQuad& quad : quads) printQuad(quad);
    std::printf("quads %zu\n", quads.size());
    return 0;
}

}  // namespace trevik::check
