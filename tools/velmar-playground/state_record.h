#pragma once
// The plug-in's account of its state, found in the loaded Velmar.asi: its `.vlmstat` section, read
// from the module's own section headers (the DLL exports nothing, so there is no name to ask the
// loader for). A DLL of another build may have no such section, or a record of another version.

#include <cstdint>

#include "hooks/state_export.h"
#include "platform/windows_api.h"

namespace trevik::playground {

struct FoundStateRecord {
    enum class Status { found, noSection, otherVersion };
    Status status = Status::noSection;
    std::uint32_t version = 0;  // the record's, when it has the magic word
    DescribeStateFunction describe = nullptr;  // set only when found
};

// Looks through `module`'s section headers for the record; found only when the section holds a
// whole record with the magic word, this version, and a function inside the module's image.
FoundStateRecord findStateRecord(HMODULE module);

}  // namespace trevik::playground
