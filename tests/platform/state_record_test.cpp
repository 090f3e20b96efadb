// The playground's way to the plug-in's account of its state, with no export: the record in the
// shipped Velmar.asi's `.vlmstat` section, found through the loaded module's section headers and
// called; and the modules the playground must refuse (another build, another version, a record
// that is not whole or points out of its module), on a small image laid out in memory.

#ifdef _WIN32

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/windows_api.h"
#include "state_record.h"

namespace trevik {
namespace {

using playground::FoundStateRecord;
using playground::findStateRecord;

TEST(StateRecord, TheShippedDllTellsItsStateThroughItsSection) {
    const HMODULE module = LoadLibraryW(L"Velmar.asi");
    ASSERT_NE(module, nullptr) << "LoadLibrary failed with error " << GetLastError();
    const FoundStateRecord found = findStateRecord(module);
    ASSERT_EQ(found.status, FoundStateRecord::Status::found);
    char text[256];
    std::memset(text, 'x', sizeof text);
    // Not installed in this process (it is not the game), so first person is off.
    const std::uint32_t length = found.describe(text, sizeof text);
    EXPECT_EQ(std::string(text, length), "inactive\nidle\n");
    EXPECT_EQ(text[length], '\0');
    EXPECT_EQ(found.describe(nullptr, 8), 0u);
    EXPECT_TRUE(FreeLibrary(module));

    // This test program is another build: no section.
    EXPECT_EQ(findStateRecord(GetModuleHandleW(nullptr)).status, FoundStateRecord::Status::noSection);
}

std::uint32_t VELMAR_CDECL describeNothing(char*, std::uint32_t) { return 0; }

// An image of 0x2000 bytes with one section at 0x1000 holding the record.
struct FakeImage {
    alignas(4096) unsigned char bytes[0x2000] = {};
    IMAGE_SECTION_HEADER* section = nullptr;
    StateRecord* record = nullptr;

    FakeImage() {
        auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(bytes);
        dos->e_magic = IMAGE_DOS_SIGNATURE;
        dos->e_lfanew = 0x80;
        auto* nt = reinterpret_cast<IMAGE_NT_HEADERS32*>(bytes + 0x80);
        nt->Signature = IMAGE_NT_SIGNATURE;
        nt->FileHeader.NumberOfSections = 1;
        nt->FileHeader.SizeOfOptionalHeader = sizeof(IMAGE_OPTIONAL_HEADER32);
        nt->OptionalHeader.SizeOfImage = sizeof bytes;
        section = IMAGE_FIRST_SECTION(nt);
        std::memcpy(section->Name, stateRecordSection, sizeof stateRecordSection);
        section->VirtualAddress = 0x1000;
        section->Misc.VirtualSize = sizeof(StateRecord);
        record = reinterpret_cast<StateRecord*>(bytes + 0x1000);
        *record = {stateRecordMagic, stateRecordVersion, nullptr};
        // A "function" inside the image; it is never called here.
        record->describe = reinterpret_cast<DescribeStateFunction>(bytes + 0x1800);
    }
    HMODULE module() { return reinterpret_cast<HMODULE>(bytes); }
};

TEST(StateRecord, OnlyAWholeRecordOfThisVersionPointingIntoItsModuleIsUsed) {
    using Status = FoundStateRecord::Status;
    struct Case {
        const char* what;
        void (*spoil)(FakeImage&);
        Status status;
    };
    const Case cases[] = {
        {"as written", [](FakeImage&) {}, Status::found},
        {"another version", [](FakeImage& image) { image.record->version = stateRecordVersion + 1; }, Status::otherVersion},
        {"no magic word", [](FakeImage& image) { image.record->magic = 0; }, Status::noSection},
        {"another section's name", [](FakeImage& image) { image.section->Name[7] = 'x'; }, Status::noSection},
        {"a section too short", [](FakeImage& image) { image.section->Misc.VirtualSize = 8; }, Status::noSection},
        {"a section past the image", [](FakeImage& image) { image.section->VirtualAddress = 0x1FF8; }, Status::noSection},
        {"a function outside the module", [](FakeImage& image) { image.record->describe = &describeNothing; },
         Status::noSection},
        {"no PE header", [](FakeImage& image) { image.bytes[0x80] = 0; }, Status::noSection},
    };
    for (const Case& c : cases) {
        FakeImage image;
        c.spoil(image);
        const FoundStateRecord found = findStateRecord(image.module());
        EXPECT_EQ(found.status, c.status) << c.what;
        EXPECT_EQ(found.describe != nullptr, c.status == Status::found) << c.what;
        if (c.status == Status::otherVersion) {
            EXPECT_EQ(found.version, stateRecordVersion + 1);
        }
    }
    EXPECT_EQ(findStateRecord(nullptr).status, Status::noSection);
}

}  // namespace
}  // namespace trevik

#endif
