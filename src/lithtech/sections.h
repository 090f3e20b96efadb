#pragma once
// The section chain every LithTech ABC file starts with, and the bounds-checked reading that all
// ABC readers share.
//
// On disk each section is: uint16 name length n, n name bytes (no terminator), uint32 file offset of
// the next section header (0xFFFFFFFF for the last section), then the section's data up to the next
// header (or the end of the file). The first header is at offset 0. All integers little-endian.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lithtech/math.h"

namespace trevik {

// One entry of the section directory. After readSections: begin <= end <= file size.
struct LithTechSection {
    std::string name;     // as stored, byte for byte
    std::uint32_t begin;  // file offset of the first data byte (just after the next-offset field)
    std::uint32_t end;    // file offset one past the last data byte
};

// A section's bytes inside a file image the caller keeps alive; reading never passes `end`.
struct SectionView {
    const std::uint8_t* data;  // the whole file image, not owned
    std::uint32_t begin;
    std::uint32_t end;
};

// The directory in file order, duplicates kept. An empty file gives an empty directory. Throws
// "Truncated LithTech model section" when the file ends inside a section header and "Invalid
// LithTech section offset" for a next offset before the section's data or beyond the file.
std::vector<LithTechSection> readSections(const std::vector<std::uint8_t>& file);

// The first section named exactly `name` (case-sensitive). Throws "Required LithTech section is
// missing" when there is none and "Invalid model section" when its bounds are inverted or beyond
// the file.
SectionView requireSection(const std::vector<std::uint8_t>& file, const std::vector<LithTechSection>& sections,
                           std::string_view name);

// Like requireSection for a section whose absence is not an error: empty when there is none.
std::optional<SectionView> findSection(const std::vector<std::uint8_t>& file,
                                       const std::vector<LithTechSection>& sections, std::string_view name);

// Little-endian fields of a span already checked (SectionCursor::take).
inline std::uint32_t loadU16(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8;
}
inline std::uint32_t loadU32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}
inline float loadF32(const std::uint8_t* at) {
    const std::uint32_t bits = loadU32(at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
inline Vec3 loadVec3(const std::uint8_t* at) { return {loadF32(at), loadF32(at + 4), loadF32(at + 8)}; }
inline Quat loadQuat(const std::uint8_t* at) {
    return {loadF32(at), loadF32(at + 4), loadF32(at + 8), loadF32(at + 12)};
}

// A read position inside one section. Every read first checks that enough bytes remain before the
// section's end and throws "Truncated LithTech model section" otherwise, so a reader can never see
// bytes of the next section or past the file.
class SectionCursor {
public:
    explicit SectionCursor(SectionView view) : data_(view.data), position_(view.begin), end_(view.end) {}

    std::uint16_t u16();
    std::uint32_t u32();
    std::int32_t i32();
    float f32();
    Vec3 vec3();           // x, y, z
    Quat quat();           // x, y, z, w
    std::string string();  // uint16 length, then that many bytes
    void skip(std::uint32_t count);

    // Throws the truncation message unless at least `count` bytes remain. Readers call it before
    // sizing a container from a count in the file, so that a small file cannot demand a huge one.
    void require(std::uint64_t count) const;

    // The next `count` bytes, checked once and skipped; throws the truncation message like any
    // read. For records read field by field from memory (loadU16, loadU32, loadF32).
    const std::uint8_t* take(std::uint32_t count);
    // The next `count` bytes without moving on, or null when fewer remain.
    const std::uint8_t* peek(std::uint32_t count) const {
        return remaining() >= count ? data_ + position_ : nullptr;
    }

    std::uint32_t remaining() const { return end_ - position_; }
    bool atEnd() const { return position_ == end_; }

private:
    const std::uint8_t* data_;
    std::uint32_t position_;
    std::uint32_t end_;
};

}  // namespace trevik
