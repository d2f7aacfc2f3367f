// What a Windows executable says about itself in its headers: the format
// (PE32 or PE32+), the processor, the subsystem, the DLLs it imports and
// the types of the resources it carries, with its version block.
// Enough to check what the cross build produces, with no tool of the
// toolchain involved.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace wine_test {

struct PeFile {
    std::uint16_t machine = 0;         // 0x014C: i386
    std::uint16_t magic = 0;           // 0x010B: PE32, 0x020B: PE32+
    std::uint16_t subsystem = 0;       // 2: Windows GUI, 3: console
    std::vector<std::string> imports;  // DLL names as the file spells them
    // The resource types by number (3 RT_ICON, 14 RT_GROUP_ICON, 16
    // RT_VERSION, ...), and the bytes of the first version resource.
    std::vector<std::uint32_t> resourceTypes;
    std::string versionResource;
};

// The text of a value in a version resource's string table ("ProductName",
// say), or nothing. The block is UTF-16; values of ASCII text only are
// given back.
std::optional<std::string> versionValue(const std::string& resource, const std::string& key);

// Nothing when the file is not a well-formed PE image.
std::optional<PeFile> readPeFile(const std::filesystem::path& file);

}  // namespace wine_test
