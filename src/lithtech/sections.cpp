/*
 * Walks the chain of section headers in a file image once to build a directory of byte ranges,
 * then reads fields out of one range at a time. Callers run readSections first, pass its directory
 * with the same file to requireSection or findSection, and build a SectionCursor from the view
 * they get. The directory holds plain offsets, while views and cursors point into the file's
 * bytes, so that vector must not be resized or destroyed while they are in use. Malformed input is
 * reported by std::runtime_error, and a cursor's position moves only after a bounds check passes.
 */
#include "lithtech/sections.h"

#include <cstring>
#include <stdexcept>

namespace trevik {
namespace {

constexpr std::uint32_t lastSection = 0xFFFFFFFF;

[[noreturn]] void truncated() { throw std::runtime_error("Truncated LithTech model section"); }

const LithTechSection* firstNamed(const std::vector<LithTechSection>& sections, std::string_view name) {
    for (const LithTechSection& section : sections)
        if (section.name == name) return &section;
    return nullptr;
}

// Checks the range again because the directory arrives separately and need not have been made from
// this file.
SectionView checkedView(const std::vector<std::uint8_t>& file, const LithTechSection& section) {
    if (section.end < section.begin || section.end > file.size()) throw std::runtime_error("Invalid model section");
    return {file.data(), section.begin, section.end};
}

}  // namespace

std::vector<LithTechSection> readSections(const std::vector<std::uint8_t>& file) {
    std::vector<LithTechSection> sections;
    if (file.empty()) return sections;
    // A viewmodel has five or six sections: one allocation for the directory, not one per doubling.
    sections.reserve(8);
    // Offsets in the file are 32-bit; a larger image cannot be a valid chain.
    if (file.size() > lastSection) throw std::runtime_error("Invalid LithTech section offset");
    const std::uint8_t* bytes = file.data();
    const std::uint32_t size = static_cast<std::uint32_t>(file.size());
    std::uint32_t position = 0;
    for (;;) {
        // Position never exceeds size here, so the subtraction cannot wrap, whereas position + 2
        // could near the 32-bit limit.
        if (size - position < 2) truncated();
        const std::uint32_t nameLength = loadU16(bytes + position);
        position += 2;
        if (size - position < nameLength) truncated();
        std::string name(reinterpret_cast<const char*>(bytes + position), nameLength);
        position += nameLength;
        if (size - position < 4) truncated();
        const std::uint32_t next = loadU32(bytes + position);
        // A five-byte name in the header at offset 0 gives begin = 2 + 5 + 4 = 11.
        const std::uint32_t begin = position + 4;
        std::uint32_t end = size;
        if (next != lastSection) {
            // Requiring next >= begin moves every step forward by at least the 6 fixed header
            // bytes, so a chain cannot loop; next == begin is an empty section.
            if (next < begin || next > size) throw std::runtime_error("Invalid LithTech section offset");
            end = next;
        }
        sections.push_back({std::move(name), begin, end});
        // Besides the last-section marker, a next offset equal to the file size also ends the
        // chain.
        if (end >= size) return sections;
        position = end;
    }
}

SectionView requireSection(const std::vector<std::uint8_t>& file, const std::vector<LithTechSection>& sections,
                           std::string_view name) {
    const LithTechSection* section = firstNamed(sections, name);
    if (!section) throw std::runtime_error("Required LithTech section is missing");
    return checkedView(file, *section);
}

std::optional<SectionView> findSection(const std::vector<std::uint8_t>& file,
                                       const std::vector<LithTechSection>& sections, std::string_view name) {
    const LithTechSection* section = firstNamed(sections, name);
    if (!section) return std::nullopt;
    return checkedView(file, *section);
}

// The 64-bit parameter lets a caller pass a 32-bit count times a record size without the product
// wrapping before the comparison.
void SectionCursor::require(std::uint64_t count) const {
    if (remaining() < count) truncated();
}

const std::uint8_t* SectionCursor::take(std::uint32_t count) {
    if (end_ - position_ < count) truncated();
    const std::uint8_t* at = data_ + position_;
    position_ += count;
    return at;
}

std::uint16_t SectionCursor::u16() {
    if (end_ - position_ < 2) truncated();
    const std::uint32_t value = loadU16(data_ + position_);
    position_ += 2;
    return static_cast<std::uint16_t>(value);
}

std::uint32_t SectionCursor::u32() {
    if (end_ - position_ < 4) truncated();
    const std::uint32_t value = loadU32(data_ + position_);
    position_ += 4;
    return value;
}

// The bits are kept, so 0xFFFFFFFF reads as -1.
std::int32_t SectionCursor::i32() { return static_cast<std::int32_t>(u32()); }

float SectionCursor::f32() {
    const std::uint32_t bits = u32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

Vec3 SectionCursor::vec3() {
    // Checking all 12 bytes first means a vector cut short throws with the position unmoved, not
    // after one or two components.
    require(12);
    const float x = f32();
    const float y = f32();
    const float z = f32();
    return {x, y, z};
}

Quat SectionCursor::quat() {
    require(16);
    const float x = f32();
    const float y = f32();
    const float z = f32();
    const float w = f32();
    return {x, y, z, w};
}

std::string SectionCursor::string() {
    // The length is consumed before the text is checked, so a failure there leaves the position
    // just after the two length bytes.
    const std::uint32_t length = u16();
    if (end_ - position_ < length) truncated();
    std::string text(reinterpret_cast<const char*>(data_ + position_), length);
    position_ += length;
    return text;
}

void SectionCursor::skip(std::uint32_t count) {
    if (end_ - position_ < count) truncated();
    position_ += count;
}

}  // namespace trevik
