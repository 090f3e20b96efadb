/*
 * Turns the text of a session script into a list of checked steps and an end time. Each line is
 * cut into words, its command is looked up in a table, and a per-command check converts the
 * arguments into the step's number, weapon and switch fields, so later code can use them without
 * parsing again. The first mistake stops the parse with an exception that carries its line number,
 * so a caller gets a complete script or none. Key names have their own lookup, which reports an
 * unknown name by its return value and leaves the throwing to the argument check.
 */
#include "script.h"

#include <charconv>
#include <map>
#include <sstream>

#include "weapons/weapon_catalogue.h"

namespace trevik::simtool {
namespace {

// Succeeds only if the whole word is a decimal number that fits a long: "12" passes, while an
// empty word, "12ms", "+5" and "0x10" all fail, as from_chars takes no plus sign or prefix and
// must stop exactly at the end.
bool readNumber(const std::string& word, long& value) {
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, value);
    return error == std::errc{} && stop == end;
}

// Both bounds are inclusive. The index is not checked here, so expectArguments must have confirmed
// the word count first.
long number(const Step& step, std::size_t index, long low, long high, const char* what) {
    long value = 0;
    if (!readNumber(step.words[index], value) || value < low || value > high)
        throw ScriptError(step.line, std::string(what) + " must be a number from " + std::to_string(low) + " to " +
                                         std::to_string(high) + ", not \"" + step.words[index] + "\"");
    return value;
}

// The count must match exactly. The argument checks call this before they touch step.words, which
// is what makes their fixed indexes valid.
void expectArguments(const Step& step, std::size_t count, const char* usage) {
    if (step.words.size() != count) throw ScriptError(step.line, std::string("usage: at MS ") + usage);
}

// Looks at the first remaining word only, so a command with an earlier argument has to remove that
// one before calling.
bool choice(const Step& step, const char* yes, const char* no) {
    const std::string& word = step.words[0];
    if (word == yes) return true;
    if (word == no) return false;
    throw ScriptError(step.line, "expected " + std::string(yes) + " or " + no + ", not \"" + word + "\"");
}

// The result is the position in weaponKeys, matched exactly and with case. It never returns -1,
// which leaves that value free to mean empty hands for `hold none`.
int weaponNamed(const Step& step, const std::string& name) {
    for (std::size_t i = 0; i < weaponKeys.size(); ++i)
        if (weaponKeys[i] == name) return static_cast<int>(i);
    throw ScriptError(step.line, "unknown weapon \"" + name + "\"");
}

const std::map<std::string, Command>& commandNames() {
    // Built once, on the first call. parseScript compares iterators from two separate calls, which
    // is valid only because both refer to this same map.
    static const std::map<std::string, Command> names = {
        {"give", Command::give},         {"hold", Command::hold},       {"key", Command::key},
        {"fire", Command::fire},         {"jump", Command::jump},       {"aim", Command::aim},
        {"sprint", Command::sprint},     {"stick", Command::stick},     {"health", Command::health},
        {"armour", Command::armour},     {"money", Command::money},     {"volume", Command::volume},
        {"menu", Command::menu},         {"focus", Command::focus},     {"vehicle", Command::vehicle},
        {"camera-mode", Command::cameraMode}, {"new-ped", Command::newPed}, {"reset", Command::reset},
        {"driver-reset", Command::driverReset},
        {"device", Command::device},     {"d3d-fail", Command::d3dFail}, {"snapshot", Command::snapshot},
    };
    return names;
}

// Checks the arguments of a step and reads them.
void readArguments(Step& step) {
    // Each case checks the word count first, then fills only the fields its command uses; the
    // others keep their defaults from Step.
    switch (step.command) {
        case Command::give:
            expectArguments(step, 3, "give WEAPON CLIP TOTAL");
            step.weapon = weaponNamed(step, step.words[0]);
            step.numbers = {number(step, 1, 0, 99999, "CLIP"), number(step, 2, 0, 99999, "TOTAL")};
            // TOTAL includes the rounds in the clip: 30 120 is accepted, 120 30 is refused.
            if (step.numbers[0] > step.numbers[1]) throw ScriptError(step.line, "CLIP cannot exceed TOTAL");
            break;
        case Command::hold:
            expectArguments(step, 1, "hold WEAPON|none");
            // "none" has to be tested before the catalogue lookup, which would throw on it.
            step.weapon = step.words[0] == "none" ? -1 : weaponNamed(step, step.words[0]);
            break;
        case Command::key:
            expectArguments(step, 2, "key NAME down|up");
            step.numbers = {virtualKeyNamed(step.words[0])};
            if (step.numbers[0] < 0) throw ScriptError(step.line, "unknown key \"" + step.words[0] + "\"");
            // The key is now held as a code in numbers, so its name is dropped to bring down|up to
            // the front, where choice reads it.
            step.words.erase(step.words.begin());
            step.on = choice(step, "down", "up");
            break;
        case Command::fire:
        case Command::jump:
        case Command::aim:
        case Command::sprint:
            expectArguments(step, 1, "CONTROL down|up");
            step.on = choice(step, "down", "up");
            break;
        case Command::stick:
            expectArguments(step, 2, "stick X Y");
            step.numbers = {number(step, 0, -128, 127, "X"), number(step, 1, -128, 127, "Y")};
            break;
        case Command::health:
        case Command::armour:
            expectArguments(step, 1, "health|armour VALUE");
            step.numbers = {number(step, 0, 0, 1000, "the value")};
            break;
        case Command::money:
            expectArguments(step, 1, "money M");
            step.numbers = {number(step, 0, -999999999, 999999999, "M")};
            break;
        case Command::volume:
            expectArguments(step, 1, "volume G");
            step.numbers = {number(step, 0, 0, 255, "G")};
            break;
        case Command::menu:
        case Command::focus:
        case Command::vehicle:
            expectArguments(step, 1, "menu|focus|vehicle on|off");
            step.on = choice(step, "on", "off");
            break;
        case Command::cameraMode:
            expectArguments(step, 1, "camera-mode N");
            step.numbers = {number(step, 0, 0, 65535, "N")};
            break;
        case Command::newPed:
        case Command::reset:
        case Command::driverReset:
            expectArguments(step, 0, "new-ped|reset|driver-reset");
            break;
        case Command::device:
            expectArguments(step, 1, "device lost|restored|new");
            if (step.words[0] != "lost" && step.words[0] != "restored" && step.words[0] != "new")
                throw ScriptError(step.line, "expected lost, restored or new, not \"" + step.words[0] + "\"");
            break;
        case Command::d3dFail:
            expectArguments(step, 2, "d3d-fail METHOD N");
            // The method name stays in words[0] and is not checked here. N starts at 1 because the
            // session treats a remaining count of 0 as a failure already used up.
            step.numbers = {number(step, 1, 1, 1000000, "N")};
            break;
        case Command::snapshot:
            expectArguments(step, 1, "snapshot NAME");
            // The session appends ".png" to the name and joins it to the frames folder, so a
            // separator would point to another folder.
            if (step.words[0].find_first_of("/\\") != std::string::npos || step.words[0] == ".." ||
                step.words[0] == ".")
                throw ScriptError(step.line, "a snapshot NAME is a file name, not a path");
            break;
    }
}

}  // namespace

int virtualKeyNamed(const std::string& name) {
    static const std::map<std::string, int> names = {
        {"VK_LBUTTON", 0x01}, {"VK_RBUTTON", 0x02}, {"VK_MBUTTON", 0x04}, {"VK_BACK", 0x08},
        {"VK_TAB", 0x09},     {"VK_RETURN", 0x0D},  {"VK_SHIFT", 0x10},   {"VK_CONTROL", 0x11},
        {"VK_MENU", 0x12},    {"VK_PAUSE", 0x13},   {"VK_CAPITAL", 0x14}, {"VK_ESCAPE", 0x1B},
        {"VK_SPACE", 0x20},   {"VK_PRIOR", 0x21},   {"VK_NEXT", 0x22},    {"VK_END", 0x23},
        {"VK_HOME", 0x24},    {"VK_LEFT", 0x25},    {"VK_UP", 0x26},      {"VK_RIGHT", 0x27},
        {"VK_DOWN", 0x28},    {"VK_INSERT", 0x2D},  {"VK_DELETE", 0x2E},  {"VK_NUMPAD0", 0x60},
        {"VK_MULTIPLY", 0x6A}, {"VK_ADD", 0x6B},    {"VK_SUBTRACT", 0x6D}, {"VK_DECIMAL", 0x6E},
        {"VK_DIVIDE", 0x6F},  {"VK_LSHIFT", 0xA0},  {"VK_RSHIFT", 0xA1},  {"VK_LCONTROL", 0xA2},
        {"VK_RCONTROL", 0xA3}, {"VK_LMENU", 0xA4},  {"VK_RMENU", 0xA5},
    };
    // The table holds full names only, so "VK_SPACE" is found but "SPACE" is not.
    if (const auto found = names.find(name); found != names.end()) return found->second;
    std::string bare = name.rfind("VK_", 0) == 0 ? name.substr(3) : name;
    // Windows gives letters and digits their ASCII codes. This comes before the decimal reading at
    // the end, so "7" is the digit key, code 55, and not code 7. Lower-case letters are not
    // matched.
    if (bare.size() == 1 && ((bare[0] >= 'A' && bare[0] <= 'Z') || (bare[0] >= '0' && bare[0] <= '9'))) return bare[0];
    if (bare.size() >= 2 && bare[0] == 'F') {
        long f = 0;
        // F1 is 0x70, so F10 gives 0x70 + 10 - 1 = 0x79. A number outside 1 to 24 falls through
        // and ends as -1.
        if (readNumber(bare.substr(1), f) && f >= 1 && f <= 24) return 0x70 + static_cast<int>(f) - 1;
    }
    if (bare.rfind("NUMPAD", 0) == 0 && bare.size() == 7 && bare[6] >= '0' && bare[6] <= '9') return 0x60 + (bare[6] - '0');
    long code = 0;
    // Reads the name as given, not the stripped one, so "65" is a code but "VK_65" is unknown.
    if (readNumber(name, code) && code >= 1 && code <= 255) return static_cast<int>(code);
    return -1;
}

Script parseScript(const std::string& text) {
    Script script;
    bool ended = false;
    int lineNumber = 0;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        ++lineNumber;
        // Cut before the line is split, so no argument can contain '#'. The line has already been
        // counted, which keeps error numbers in step with the file.
        if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream tokens(line);
        std::vector<std::string> words;
        for (std::string word; tokens >> word;) words.push_back(word);
        // Skipped before the check for text after `end`, so blank lines and comments may still
        // follow it.
        if (words.empty()) continue;
        if (ended) throw ScriptError(lineNumber, "nothing may follow `end MS`");
        long ms = 0;
        if (words[0] == "end") {
            // The limit is 24 hours in milliseconds, which fits the 32-bit time. The word count is
            // tested first, as words[1] may not exist.
            if (words.size() != 2 || !readNumber(words[1], ms) || ms < 0 || ms > 86400000)
                throw ScriptError(lineNumber, "usage: end MS");
            // An equal time is allowed: a last command at 500 may be followed by `end 500`.
            if (!script.steps.empty() && static_cast<std::uint32_t>(ms) < script.steps.back().atMs)
                throw ScriptError(lineNumber, "`end` comes before the last command's time");
            script.endMs = static_cast<std::uint32_t>(ms);
            ended = true;
            continue;
        }
        if (words[0] != "at" || words.size() < 3) throw ScriptError(lineNumber, "expected `at MS COMMAND ARGS` or `end MS`");
        if (!readNumber(words[1], ms) || ms < 0 || ms > 86400000)
            throw ScriptError(lineNumber, "MS must be a time in milliseconds, not \"" + words[1] + "\"");
        const auto command = commandNames().find(words[2]);
        if (command == commandNames().end()) throw ScriptError(lineNumber, "unknown command \"" + words[2] + "\"");
        Step step;
        step.atMs = static_cast<std::uint32_t>(ms);
        step.command = command->second;
        step.line = lineNumber;
        // Only the arguments are kept, so index 0 in readArguments is the word after the command.
        step.words.assign(words.begin() + 3, words.end());
        readArguments(step);
        script.steps.push_back(std::move(step));
    }
    if (!ended) throw ScriptError(lineNumber + 1, "the script must end with `end MS`");
    return script;
}

}  // namespace trevik::simtool
