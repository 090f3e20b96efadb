/*
 * Watches a pack folder by polling and renders again whenever its files change, keeping an open
 * browser page up to date. Each pass compares two snapshots of the folder, waits until it holds
 * still, works out whether a single weapon is affected, and runs one round. A round runs
 * velmar-check as a child process, calls the render callback, and last of all writes watch.js,
 * whose higher generation number makes the page reload. After a failed round the next one renders
 * everything, whatever changed.
 */
#include "preview_watch.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>

#include "html_text.h"
#include "render/image_files.h"
#include "weapons/weapon_catalogue.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// The spawned checker is given this process's environment through it.
extern char** environ;
#endif

namespace trevik::preview {
namespace {

namespace fs = std::filesystem;

std::string lowered(std::string text) {
    // The cast to unsigned char is required: tolower is undefined for negative values other than
    // EOF, which a plain char above 127 can be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string narrow(std::wstring_view text) {
    std::string result;
    // Keeps one char per wide character, which is exact for ASCII names.
    for (const wchar_t c : text) result.push_back(static_cast<char>(c));
    return result;
}

// A JavaScript string literal of `text`; '<' as an escape, so that no text can end a script.
std::string jsString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || c == '<') {
            // Six characters and the terminator fit: '<' becomes a backslash followed by u003c.
            // Bytes from 0x80 up pass through unchanged, so UTF-8 text stays as it is.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

#ifdef _WIN32

// One argument as CommandLineToArgvW reads it back: quoted, a quote escaped, and the backslashes
// before a quote (or before the closing quote) doubled.
std::wstring quotedArgument(const std::wstring& argument) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // One backslash before a quote becomes three: two that read back as the one, and one that
        // escapes the quote. Backslashes before any other character are written as they are.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// velmar-check's standard output, or nothing when it cannot be started.
std::optional<std::string> runCheck(const fs::path& pack) {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    // A length equal to the buffer size means that the path was cut short.
    if (length == 0 || length >= MAX_PATH) return std::nullopt;
    const fs::path program = fs::path(self).parent_path() / L"velmar-check.exe";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return std::nullopt;
    // The child inherits all inheritable handles, and the pipe was created with both ends
    // inheritable; only the write end is meant for it.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it has to be a modifiable buffer.
    std::wstring command = quotedArgument(program.wstring()) + L" " + quotedArgument(pack.wstring());
    const BOOL started = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                        nullptr, nullptr, &startup, &process);
    // This process's own copy of the write end must be closed before reading, or ReadFile would
    // never see the end of the output.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return std::nullopt;
    }
    std::string output;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) output.append(buffer, got);
    CloseHandle(readEnd);
    // Waiting comes after the pipe is drained: a child with more output than the pipe holds would
    // block on writing while this side blocked on waiting.
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return output;
}

#else

// Finds the checker beside this executable and collects what it prints, standard output and
// standard error together. Gives nothing when the path cannot be read, the pipe cannot be made or
// the child cannot be started; the child's exit status is not looked at.
std::optional<std::string> runCheck(const fs::path& pack) {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    std::string program = (self.parent_path() / "velmar-check").string(), argument = pack.string();
    int ends[2];
    if (pipe(ends) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in this order in the child: both output streams are pointed at the pipe
    // first, and then the original ends are closed.
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    char* arguments[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    // As long as the parent keeps a write end open, read() below would not return 0 after the
    // child has ended.
    close(ends[1]);
    std::string output;
    if (spawned == 0) {
        char buffer[4096];
        for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;)
            output.append(buffer, static_cast<std::size_t>(got));
    }
    close(ends[0]);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    // Collects the ended child; in a process that runs round after round, each one left out would
    // stay as a zombie.
    waitpid(child, &status, 0);
    return output;
}

#endif

// The Windows toolchain's runtime has no std::this_thread: the system's own sleep on both.
void sleepFor(std::chrono::milliseconds interval) {
#ifdef _WIN32
    Sleep(static_cast<DWORD>(interval.count()));
#else
    usleep(static_cast<useconds_t>(interval.count() * 1000));
#endif
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

}  // namespace

PackSnapshot snapshotOf(const fs::path& pack) {
    PackSnapshot snapshot;
    std::error_code error;
    // A folder that cannot be opened gives an empty snapshot, and an error on the way ends the
    // walk with what was found so far.
    for (fs::recursive_directory_iterator it(pack, error), end; !error && it != end; it.increment(error)) {
        std::error_code entryError;
        if (!it->is_regular_file(entryError)) continue;
        const std::uintmax_t size = it->file_size(entryError);
        const fs::file_time_type time = it->last_write_time(entryError);
        // Keys are relative to the pack with forward slashes, the form that the weapon tables'
        // paths are compared in.
        snapshot.files[fs::relative(it->path(), pack, entryError).generic_string()] = {size, time};
    }
    return snapshot;
}

// Lists files that are new, differ in size or write time, or are gone. The set puts them in sorted
// order, each path once.
std::vector<std::string> changedFiles(const PackSnapshot& before, const PackSnapshot& after) {
    std::set<std::string> changed;
    for (const auto& [path, state] : after.files) {
        const auto old = before.files.find(path);
        if (old == before.files.end() || old->second != state) changed.insert(path);
    }
    for (const auto& [path, state] : before.files)
        if (!after.files.contains(path)) changed.insert(path);
    return {changed.begin(), changed.end()};
}

// Gives a weapon only when every changed file is that weapon's own model, texture or flash file.
// One file that belongs to no weapon, or files of two weapons, give nothing, which stands for
// rendering all; so does an empty list.
std::optional<WeaponIndex> onlyWeaponChanged(const std::vector<std::string>& changed) {
    std::optional<WeaponIndex> only;
    for (const std::string& path : changed) {
        const std::string file = lowered(path);
        std::optional<WeaponIndex> owner;
        for (WeaponIndex w = 0; w < weaponCount && !owner; ++w)
            for (const std::string& own :
                 {lowered(std::string(viewmodelPaths[w])), lowered(narrow(weaponTextureFiles[w])),
                  lowered(narrow(weaponFlashFiles[w]))})
                if (!own.empty() && lowered(fs::path(own).generic_string()) == file) owner = w;
        if (!owner || (only && *only != *owner)) return std::nullopt;
        only = owner;
    }
    return only;
}

std::vector<std::string> packCheckErrors(const fs::path& pack) {
    const std::optional<std::string> output = runCheck(pack);
    // Returned as an error line, so the page shows the problem instead of seeming to have passed
    // the check.
    if (!output) return {"velmar-check could not be run: it is not beside velmar-preview"};
    std::vector<std::string> errors;
    std::size_t start = 0;
    while (start < output->size()) {
        std::size_t end = output->find('\n', start);
        // The last line may lack a newline; it then runs to the end of the output.
        if (end == std::string::npos) end = output->size();
        std::string line = output->substr(start, end - start);
        // Output written in text mode on Windows ends its lines with a carriage return as well.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("error ")) errors.push_back(line);
        start = end + 1;
    }
    return errors;
}

// The page polls by adding a script element each second, with the time in the address so that no
// cached copy is used. The first generation it sees is only remembered; a different one later
// reloads the page. The banner is set as HTML, so its text has to be escaped beforehand.
std::string watchPageHead() {
    return "<div id=\"velmar-watch\"></div>\n"
           "<script>\n"
           "// Watch mode: the tool rewrites watch.js after every round; a new round reloads the page.\n"
           "let velmarGeneration = null;\n"
           "function velmarWatch(generation, errors) {\n"
           "  if (velmarGeneration !== null && generation !== velmarGeneration) { location.reload(); return; }\n"
           "  velmarGeneration = generation;\n"
           "  document.getElementById('velmar-watch').innerHTML = errors;\n"
           "}\n"
           "function velmarPoll() {\n"
           "  const script = document.createElement('script');\n"
           "  script.src = 'watch.js?' + Date.now();\n"
           "  script.onload = script.onerror = () => script.remove();\n"
           "  document.head.appendChild(script);\n"
           "}\n"
           "velmarPoll();\n"
           "setInterval(velmarPoll, 1000);\n"
           "</script>\n";
}

// Runs until something fails: 2 when the pack folder is not there, 1 when the output folder cannot
// be made. A failed render does not end it, since the next save may put the pack right.
int watchPack(const fs::path& pack, const fs::path& out, const RenderRound& render,
              std::chrono::milliseconds interval) {
    std::uint32_t generation = 0;
    bool lastFailed = true;  // the first round renders everything
    const auto round = [&](std::optional<WeaponIndex> only) {
        // After a failure the frames of other weapons may be out of date or absent, so a change to
        // one weapon is not enough to go by.
        if (lastFailed) only.reset();
        const std::vector<std::string> errors = packCheckErrors(pack);
        const int status = render(only, watchPageHead());
        lastFailed = status != 0;
        std::error_code error;
        fs::create_directories(out, error);
        if (error) return false;
        // With no page from an earlier round, a bare one is written so that the browser has
        // something that polls and shows the banner. An existing page is kept, with its last good
        // frames.
        if (status != 0 && !fs::exists(out / "index.html", error))
            writeText(out / "index.html",
                      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                      "<title>Velmar preview</title>\n</head>\n<body>\n" +
                          watchPageHead() + "</body>\n</html>\n");
        std::string banner;
        if (status != 0 || !errors.empty()) {
            banner = "<div style=\"background:#5a1010;color:#fff;padding:8px 12px;margin-bottom:16px\"><b>";
            banner += status != 0 ? "The pack could not be rendered; the frames below are from the last good round."
                                  : "velmar-check finds errors in the pack.";
            banner += "</b>";
            for (const std::string& line : errors) banner += "<pre>" + htmlEscaped(line) + "</pre>";
            if (errors.empty()) banner += "<pre>velmar-preview exit status " + std::to_string(status) + "</pre>";
            banner += "</div>";
        }
        // Written after the frames and the page, because the new number sets off the reload. The
        // number rises on failed rounds too, so their banner appears as well.
        writeText(out / "watch.js", "velmarWatch(" + std::to_string(++generation) + ", " + jsString(banner) + ");\n");
        std::printf("round %u: %s\n", generation, status == 0 ? "rendered" : "failed");
        for (const std::string& line : errors) std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        return true;
    };

    // A folder that is not there is a wrong argument, not a broken pack to wait for.
    std::error_code error;
    if (!fs::is_directory(pack, error)) {
        std::fprintf(stderr, "velmar-preview: no such folder: %s\n", pack.string().c_str());
        return 2;
    }
    // Taken before the round, so that a file saved while it renders shows up as a change at the
    // next poll.
    PackSnapshot last = snapshotOf(pack);
    if (!round(std::nullopt)) return 1;
    std::printf("watching %s\n", pack.string().c_str());
    std::fflush(stdout);
    for (;;) {
        sleepFor(interval);
        PackSnapshot now = snapshotOf(pack);
        std::vector<std::string> changed = changedFiles(last, now);
        if (changed.empty()) continue;
        // A file being saved may still be written: wait until the folder holds still.
        for (PackSnapshot settled;; now = std::move(settled)) {
            sleepFor(interval);
            settled = snapshotOf(pack);
            // Two snapshots one interval apart must agree. Until they do, the newer one becomes
            // the base for the next comparison.
            if (changedFiles(now, settled).empty()) break;
        }
        // Compared again with the state before the first change, so that files saved during the
        // wait are included. A file both created and deleted in that time leaves the list empty,
        // and the round then renders everything.
        changed = changedFiles(last, now);
        last = std::move(now);
        for (const std::string& path : changed) std::printf("changed %s\n", path.c_str());
        if (!round(onlyWeaponChanged(changed))) return 1;
    }
}

}  // namespace trevik::preview
