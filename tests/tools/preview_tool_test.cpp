// velmar-preview: every named frame of a pack as a PNG that decodes to the frame size, an index
// that shows them, the fallbacks of missing optional assets, a pack that cannot load, bad arguments.

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/sample_pack.h"
#include "support/temp_dir.h"
#include "tools/tool_runner.h"
#include "weapons/action_clips.h"
#include "weapons/weapon_catalogue.h"

namespace trevik {
namespace {

namespace fs = std::filesystem;

// The frames a complete pack gives, by name.
std::set<std::string> expectedFrames() {
    std::set<std::string> names{"AW50-scope", "PSG1-scope", "casings", "shotgun-shells", "effects", "plain-hud"};
    for (WeaponIndex w = 0; w < weaponCount; ++w) {
        const std::string key(weaponKeys[w]);
        names.insert(key + "-idle");
        if (w != 5 && w != 16 && w != 17) names.insert(key + "-flash");  // P14, grenade, knife: no flash
    }
    return names;
}

// Decodes a PNG with libpng; the pixels as 0xAARRGGBB, empty when it does not decode.
std::vector<std::uint32_t> decodePng(const fs::path& path, std::uint32_t& width, std::uint32_t& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<std::uint32_t> pixels;
    if (png_image_begin_read_from_file(&image, path.string().c_str()) == 0) return pixels;
    image.format = PNG_FORMAT_BGRA;
    pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) pixels.clear();
    width = image.width;
    height = image.height;
    return pixels;
}

// Each channel within 4: the sky's gradient is sampled at pixel centres.
bool near(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int x = static_cast<int>((a >> shift) & 0xFF), y = static_cast<int>((b >> shift) & 0xFF);
        if (x - y > 4 || y - x > 4) return false;
    }
    return true;
}

class PreviewTool : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir;
        test::writeSamplePack(dir_->path() / "Velmar");
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static fs::path pack() { return dir_->path() / "Velmar"; }
    static fs::path out(const std::string& name) { return dir_->path() / name; }

private:
    static test::TempDir* dir_;
};

test::TempDir* PreviewTool::dir_ = nullptr;

TEST_F(PreviewTool, EveryFrameIsWrittenDecodableAndShownByTheIndex) {
    const test::ToolResult result =
        test::runTool("velmar-preview", {pack().string(), out("frames").string(), "--width", "96", "--height", "64"});
    ASSERT_EQ(result.status, 0);
    std::set<std::string> written;
    for (const fs::directory_entry& entry : fs::directory_iterator(out("frames")))
        if (entry.path().extension() == ".png") written.insert(entry.path().stem().string());
    EXPECT_EQ(written, expectedFrames());
    EXPECT_EQ(result.lines.size(), written.size());  // one line per file written

    const std::string index = test::readTextFile(out("frames") / "index.html");
    for (const std::string& name : written) {
        SCOPED_TRACE(name);
        EXPECT_NE(index.find("<img src=\"" + name + ".png\""), std::string::npos);
        std::uint32_t width = 0, height = 0;
        const std::vector<std::uint32_t> pixels = decodePng(out("frames") / (name + ".png"), width, height);
        ASSERT_EQ(pixels.size(), 96u * 64u);
        EXPECT_EQ(width, 96u);
        // The top-left corner is the synthetic game's sky; the lower right holds the viewmodel.
        EXPECT_TRUE(near(pixels[0], name.ends_with("-scope") ? 0xFF000000u : 0xFF3E6FA8u)) << std::hex << pixels[0];
    }
    // The same pack and size give the same bytes again.
    ASSERT_EQ(
        test::runTool("velmar-preview", {pack().string(), out("again").string(), "--width", "96", "--height", "64"})
            .status,
        0);
    EXPECT_EQ(test::readTextFile(out("again") / "M4A1-idle.png"), test::readTextFile(out("frames") / "M4A1-idle.png"));
}

TEST_F(PreviewTool, MissingOptionalAssetsShowTheirFallbacks) {
    // No HUD atlas: the plain HUD everywhere. No scope texture: the scoped frames are refused by
    // the renderer, as in the game, and still written. No other weapon models than the M4A1's and
    // the AW50's: frames of those two only.
    const fs::path partial = out("partial");
    fs::copy(pack(), partial, fs::copy_options::recursive);
    fs::remove(partial / "hud/OrsaHud.DTX");
    fs::remove(partial / "hud/SCOPE01.DTX");
    for (WeaponIndex w = 1; w < weaponCount; ++w)
        if (w != 11) fs::remove(partial / viewmodelPaths[w]);
    const test::ToolResult result = test::runTool(
        "velmar-preview", {partial.string(), out("partial-frames").string(), "--width", "64", "--height", "64"});
    ASSERT_EQ(result.status, 0);
    std::set<std::string> written;
    for (const fs::directory_entry& entry : fs::directory_iterator(out("partial-frames")))
        if (entry.path().extension() == ".png") written.insert(entry.path().stem().string());
    EXPECT_EQ(written, (std::set<std::string>{"M4A1-idle", "M4A1-flash", "AW50-idle", "AW50-flash", "AW50-scope",
                                              "casings", "plain-hud"}));
    const std::string index = test::readTextFile(out("partial-frames") / "index.html");
    EXPECT_NE(index.find("<b>AW50-scope</b> &mdash; AW50 fully zoomed (refused by the renderer"), std::string::npos);
}

TEST_F(PreviewTool, APackThatCannotLoadAndBadArgumentsAreRefused) {
    const fs::path broken = out("broken");
    fs::copy(pack(), broken, fs::copy_options::recursive);
    fs::remove(broken / viewmodelPaths[0]);  // the M4A1 is required
    EXPECT_EQ(test::runTool("velmar-preview", {broken.string(), out("none").string()}).status, 1);
    EXPECT_FALSE(fs::exists(out("none") / "index.html"));

    const std::vector<std::vector<std::string>> bad{
        {},
        {pack().string()},
        {pack().string(), out("x").string(), "extra"},
        {pack().string(), out("x").string(), "--width"},
        {pack().string(), out("x").string(), "--width", "63"},
        {pack().string(), out("x").string(), "--height", "4097"},
        {pack().string(), out("x").string(), "--height", "12a"},
        {pack().string(), out("x").string(), "--depth", "2"},
        {pack().string(), out("x").string(), "--ini", (out("x") / "missing.ini").string()},
    };
    for (const std::vector<std::string>& arguments : bad) {
        std::string shown;
        for (const std::string& a : arguments) shown += a + " ";
        EXPECT_EQ(test::runTool("velmar-preview", arguments).status, 2) << shown;
    }
    EXPECT_FALSE(fs::exists(out("x")));
}

// An animated PNG as its parts: the frame count it announces, each frame's delay and its image
// data (IDAT, then each fdAT less its sequence number), and the header, from which each frame can
// be decoded as a PNG of its own.
struct Apng {
    std::uint32_t announced = 0;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> delays;
    std::vector<std::string> frames;
    std::string header;
};

std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

Apng readApng(const fs::path& path) {
    const std::string file = test::readTextFile(path);
    Apng apng;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t size = bigEndian(file, at);
        const std::string type = file.substr(at + 4, 4), data = file.substr(at + 8, size);
        if (type == "IHDR") apng.header = data;
        if (type == "acTL") apng.announced = bigEndian(data, 0);
        if (type == "fcTL")
            apng.delays.emplace_back(static_cast<std::uint16_t>(bigEndian(data, 20) >> 16),
                                     static_cast<std::uint16_t>(bigEndian(data, 20) & 0xFFFF));
        if (type == "IDAT") apng.frames.push_back(data);
        if (type == "fdAT") apng.frames.push_back(data.substr(4));
        at += 12 + size;
    }
    return apng;
}

// Frame `k` decoded with libpng, as 0xAARRGGBB; empty when it does not decode.
std::vector<std::uint32_t> apngFrame(const Apng& apng, std::size_t k) {
    const auto chunk = [](const std::string& type, const std::string& data) {
        std::string out;
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(data.size() >> shift);
        out += type + data;
        const std::string crcOf = type + data;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(crcOf.data()), static_cast<uInt>(crcOf.size()));
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(crc >> shift);
        return out;
    };
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", apng.header) +
                            chunk("IDAT", apng.frames.at(k)) + chunk("IEND", "");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<std::uint32_t> pixels;
    if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) return pixels;
    image.format = PNG_FORMAT_BGRA;
    pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) pixels.clear();
    return pixels;
}

TEST_F(PreviewTool, ClipsAreAnimatedAtThirtyFramesASecondWithTheirEventsOnTheirFrames) {
    const test::ToolResult result = test::runTool("velmar-preview", {pack().string(), out("clips").string(), "--clips",
                                                                     "p90", "--width", "64", "--height", "64"});
    ASSERT_EQ(result.status, 0);
    const std::string index = test::readTextFile(out("clips") / "index.html");
    EXPECT_NE(index.find("<img src=\"P90-idle.png\""), std::string::npos);  // the stills are there too
    std::size_t clips = 0;
    for (const NamedClip& named : actionClips) {
        if (named.weapon != 2) continue;
        ++clips;
        const std::string name(named.name);
        SCOPED_TRACE(name);
        EXPECT_NE(index.find("<img src=\"" + name + ".png\""), std::string::npos);
        const Apng apng = readApng(out("clips") / (name + ".png"));
        // Position 0 to the clip's end, both included, every frame 1/30 s.
        const std::uint32_t frames = (named.clip->durationMs * 30 + 999) / 1000 + 1;
        EXPECT_EQ(apng.announced, frames);
        ASSERT_EQ(apng.frames.size(), frames);
        EXPECT_EQ(apng.delays, (std::vector<std::pair<std::uint16_t, std::uint16_t>>(frames, {1, 30})));
        ASSERT_EQ(apngFrame(apng, 0).size(), 64u * 64u);
        // An event falls on the first frame whose time is not before it: that frame has the
        // marker's yellow border (its bottom-left pixel), a frame before it without an event not.
        std::set<std::size_t> eventFrames;
        for (const ClipEvent& event : named.clip->usedEvents()) eventFrames.insert((event.timeMs * 30 + 999) / 1000);
        for (const std::size_t k : eventFrames) {
            SCOPED_TRACE(k);
            EXPECT_EQ(apngFrame(apng, k).at(63 * 64), 0xFFFFD040u);
            if (k > 0 && !eventFrames.contains(k - 1)) {
                EXPECT_NE(apngFrame(apng, k - 1).at(63 * 64), 0xFFFFD040u);
            }
        }
    }
    EXPECT_EQ(clips, 6u);
    EXPECT_EQ(test::runTool("velmar-preview", {pack().string(), out("y").string(), "--clips", "P91"}).status, 2);
    EXPECT_EQ(test::runTool("velmar-preview", {pack().string(), out("y").string(), "--clips"}).status, 2);
}

// The lines the tool prints up to and including the first that starts with `prefix` (all of
// them, should the tool end first).
std::vector<std::string> linesUntil(FILE* pipe, const std::string& prefix) {
    std::vector<std::string> lines;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        lines.push_back(line);
        if (line.starts_with(prefix)) break;
    }
    return lines;
}

TEST_F(PreviewTool, WatchRendersWhatChangedAndShowsABrokenFilesCheckMessage) {
    const fs::path watched = out("watched"), frames = out("watched-frames");
    fs::copy(pack(), watched, fs::copy_options::recursive);
    // The shell prints its process id and becomes the tool (under a time limit, should the test
    // fail half way), so that the test can end it.
    const std::string command = "echo $$; exec timeout 120 '" + test::toolPath("velmar-preview").string() + "' '" +
                                watched.string() + "' '" + frames.string() +
                                "' --watch --width 64 --height 64 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    const std::vector<std::string> started = linesUntil(pipe, "watching ");
    ASSERT_FALSE(started.empty());
    const pid_t tool = static_cast<pid_t>(std::stol(started.front()));
    EXPECT_EQ(started.back(), "watching " + watched.string());
    EXPECT_NE(std::find(started.begin(), started.end(), "round 1: rendered"), started.end());
    EXPECT_NE(test::readTextFile(frames / "index.html").find("watch.js"), std::string::npos);
    EXPECT_EQ(test::readTextFile(frames / "watch.js"), "velmarWatch(1, \"\");\n");

    // Only the P90's own skin changed: only its frames are drawn again.
    const fs::path skin = watched / "weapons/P90/V_FNP90.DTX";
    fs::copy_file(watched / "weapons/AK47/V_AK47.DTX", skin, fs::copy_options::overwrite_existing);
    std::vector<std::string> round = linesUntil(pipe, "round 2:");
    EXPECT_EQ(round, (std::vector<std::string>{"changed weapons/P90/V_FNP90.DTX", (frames / "P90-idle.png").string(),
                                               (frames / "P90-flash.png").string(), "round 2: rendered"}));

    // A broken file: the round fails, velmar-check's message goes to the page, the tool goes on.
    fs::resize_file(skin, 40);
    round = linesUntil(pipe, "round 3:");
    ASSERT_FALSE(round.empty());
    EXPECT_EQ(round.back(), "round 3: failed");
    const std::vector<std::string> errors = linesUntil(pipe, "error ");
    ASSERT_FALSE(errors.empty());
    EXPECT_TRUE(errors.back().starts_with("error weapons/P90/V_FNP90.DTX: ")) << errors.back();
    const std::string message = errors.back().substr(errors.back().find(": ") + 2);
    const std::string page = test::readTextFile(frames / "watch.js");
    EXPECT_TRUE(page.starts_with("velmarWatch(3, ")) << page;
    EXPECT_NE(page.find(message), std::string::npos) << page;

    kill(tool, SIGTERM);
    pclose(pipe);
}

// The same frames from velmar-preview.exe on wine's Direct3D 9 and from the software device, left
// in two folders by scripts/preview-compare.sh (skipped when run without it). The tolerance: in
// every frame at most 0.1 % of the pixels may differ by more than 16 in a colour channel. The two
// devices differ only in how they round edges that run through pixel centres and texel lookups
// that land exactly on texel boundaries (single pixels of thin HUD lines and silhouette edges); a
// misplaced piece, a wrong colour or a missing layer changes far more.
// Two pictures of the same size: no more than one pixel in a thousand may differ by more than 16
// in a channel.
void expectPicturesMatch(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(b.size(), a.size()) << "missing or of another size";
    if (a.empty() || b.size() != a.size()) return;
    std::size_t over = 0;
    int largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        int difference = 0;
        for (int shift = 0; shift < 24; shift += 8)
            difference = std::max(difference, std::abs(static_cast<int>((a[i] >> shift) & 0xFF) -
                                                       static_cast<int>((b[i] >> shift) & 0xFF)));
        over += difference > 16;
        largest = std::max(largest, difference);
    }
    EXPECT_LE(over * 1000, a.size()) << over << " pixels differ by more than 16 (largest " << largest << ")";
}

// Every PNG of `softwareFrames` against the one of the same name in `wineFrames`, each frame of an
// animated one. The number of pictures compared.
std::size_t expectFramesMatch(const fs::path& softwareFrames, const fs::path& wineFrames) {
    std::size_t frames = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(softwareFrames)) {
        if (entry.path().extension() != ".png") continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const Apng animated = readApng(entry.path());
        if (animated.announced > 0) {
            const Apng other = readApng(wineFrames / name);
            EXPECT_EQ(other.frames.size(), animated.frames.size());
            for (std::size_t k = 0; k < animated.frames.size() && k < other.frames.size(); ++k) {
                SCOPED_TRACE(k);
                expectPicturesMatch(apngFrame(animated, k), apngFrame(other, k));
                ++frames;
            }
            continue;
        }
        ++frames;
        std::uint32_t w = 0, h = 0, ww = 0, wh = 0;
        expectPicturesMatch(decodePng(entry.path(), w, h), decodePng(wineFrames / name, ww, wh));
    }
    return frames;
}

TEST(PreviewComparison, WineFramesMatchTheSoftwareDevicesWithinTheTolerance) {
    const char* linuxFrames = std::getenv("VELMAR_PREVIEW_LINUX");
    const char* wineFrames = std::getenv("VELMAR_PREVIEW_WINE");
    if (linuxFrames == nullptr || wineFrames == nullptr) GTEST_SKIP() << "run by scripts/preview-compare.sh";
    EXPECT_GT(expectFramesMatch(linuxFrames, wineFrames), 30u);
}

// The snapshots of velmar-sim's sessions against the stand-in game's of the same scripts.
TEST(StandinComparison, StandinSnapshotsMatchVelmarSimsWithinTheTolerance) {
    const char* simFrames = std::getenv("VELMAR_STANDIN_SIM_FRAMES");
    const char* wineFrames = std::getenv("VELMAR_STANDIN_WINE_FRAMES");
    if (simFrames == nullptr || wineFrames == nullptr) GTEST_SKIP() << "run by scripts/standin-compare.sh";
    EXPECT_GT(expectFramesMatch(simFrames, wineFrames), 0u);
}

}  // namespace
}  // namespace trevik
