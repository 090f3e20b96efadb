/*
 * Reads a manifest line by line into a flat list of entries in file order. Each key line is split
 * at its first =, its value is cut into words, and the section last opened decides which keys are
 * allowed and how the path inside the pack is found. Checks run as the lines are read, so the
 * first bad line ends the reading with an exception and no partial list is returned. Whether a
 * source file exists is not looked at here.
 */
#include "manifest.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <stdexcept>

#include "audio/sound_bank.h"
#include "render/image_files.h"
#include "weapon_needs.h"
#include "weapons/weapon_catalogue.h"

namespace trevik::pack {
namespace {

// Also strips \r, so a manifest with Windows line ends reads the same where the stream leaves it
// in. For "  a b ", first is 2 and the last kept character is at 4, so 3 characters are copied.
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Cuts each character to one byte, which keeps ASCII paths as they are; a character beyond one
// byte would be changed.
std::string narrow(std::wstring_view text) {
    std::string out;
    for (const wchar_t c : text) out.push_back(static_cast<char>(c));
    return out;
}

// Words of a value; "..." keeps spaces.
std::vector<std::string> words(const std::string& value, std::size_t line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < value.size()) {
        if (value[i] == ' ' || value[i] == '\t') {
            ++i;
            continue;
        }
        std::string word;
        // A quote counts only at the start of a word. After the closing quote the next word starts
        // at once, even with no space between, and "" gives an empty word.
        if (value[i] == '"') {
            const std::size_t close = value.find('"', i + 1);
            if (close == std::string::npos) throw std::runtime_error("line " + std::to_string(line) + ": a quote is not closed");
            word = value.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            while (i < value.size() && value[i] != ' ' && value[i] != '\t') word.push_back(value[i++]);
        }
        out.push_back(word);
    }
    return out;
}

}  // namespace

std::vector<ManifestEntry> readManifest(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("Cannot read the manifest");
    const std::filesystem::path base = path.parent_path();
    std::vector<ManifestEntry> entries;
    std::string section;
    std::string text;
    std::size_t number = 0;
    const auto problem = [&](const std::string& message) {
        return std::runtime_error("line " + std::to_string(number) + ": " + message);
    };
    while (std::getline(in, text)) {
        ++number;
        std::string line = trim(text);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            // This also turns away a lone [, so size() - 2 below cannot wrap round.
            if (line.back() != ']') throw problem("a section name needs its closing ]");
            section = trim(line.substr(1, line.size() - 2));
            if (section != "hands" && section != "files" && section != "sounds" && !weaponByKey(section))
                throw problem("unknown section [" + section + "]: use a weapon's name, [hands], [files] or [sounds]");
            continue;
        }
        // Only the first = splits, so the one in a value such as --anim Idle=idle0 stays with the
        // value.
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) throw problem("expected KEY = VALUE");
        const std::string key = trim(line.substr(0, equals));
        std::vector<std::string> value = words(trim(line.substr(equals + 1)), number);
        if (section.empty()) throw problem("a key before the first [section]");
        if (value.empty()) throw problem("\"" + key + "\" has no source file");
        ManifestEntry entry;
        entry.line = number;
        // An absolute source path replaces base, as operator/ of std::filesystem::path does.
        entry.source = base / value[0];
        entry.options.assign(value.begin() + 1, value.end());
        if (section == "hands") {
            if (key != "texture") throw problem("[hands] holds only texture =");
            entry.kind = EntryKind::texture;
            entry.packPath = narrow(handsTextureFile);
        } else if (section == "sounds") {
            if (std::find(soundNames.begin(), soundNames.end(), key) == soundNames.end())
                throw problem("\"" + key + "\" is not one of the plug-in's sound names (see docs/authoring.md)");
            entry.kind = EntryKind::sound;
            entry.packPath = "sounds/" + std::string(soundFolder(key)) + "/" + key;
        } else if (section == "files") {
            const auto file = std::find_if(std::begin(imageFiles), std::end(imageFiles),
                                           [&](const ImageFile& f) { return narrow(f.path) == key; });
            if (file == std::end(imageFiles))
                throw problem("\"" + key + "\" is not a texture or effect model of the pack (see docs/authoring.md)");
            entry.packPath = key;
            if (file->kind == ImageFileKind::texture) {
                entry.kind = EntryKind::texture;
            } else {
                entry.kind = EntryKind::rigid;
                // Three models are told apart by path; any other effect model in the table counts
                // as flash.
                entry.detail = key == narrow(image_file::grenadeModel.path)        ? "grenade"
                               : key == narrow(image_file::shotgunShellModel.path) ? "shell"
                               : key == narrow(image_file::flashSpikesModel.path)  ? "flash5"
                                                                                   : "flash";
            }
        } else {
            // The dereference holds because the section's name was checked when its header was
            // read, and the three fixed names are handled above.
            const WeaponIndex weapon = *weaponByKey(section);
            entry.detail = std::string(weaponKeys[weapon]);
            if (key == "model") {
                entry.kind = EntryKind::model;
                entry.packPath = std::string(viewmodelPaths[weapon]);
            } else if (key == "texture") {
                entry.kind = EntryKind::texture;
                entry.packPath = narrow(weaponTextureFiles[weapon]);
            } else {
                throw problem("a weapon section holds model = and texture =, not \"" + key + "\"");
            }
        }
        // Compares the resulting paths rather than the keys, so two sections that lead to the same
        // file clash, as does a repeated section with the same key.
        if (std::any_of(entries.begin(), entries.end(), [&](const ManifestEntry& e) { return e.packPath == entry.packPath; }))
            throw problem(entry.packPath + " is named twice");
        entries.push_back(std::move(entry));
    }
    if (entries.empty()) throw std::runtime_error("The manifest names no file");
    return entries;
}

}  // namespace trevik::pack
