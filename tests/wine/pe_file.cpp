// Reads the COFF and optional headers and walks the import directory. Every
// offset is checked against the file's size, so a truncated or foreign file
// gives nothing rather than a read past the end.
#include "pe_file.h"

#include <fstream>
#include <iterator>

namespace wine_test {
namespace {

constexpr std::size_t kPeOffsetAt = 0x3C;
constexpr std::size_t kCoffHeaderSize = 20;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::size_t kImportDescriptorSize = 20;
constexpr std::uint16_t kPe32 = 0x010B;
constexpr std::uint16_t kPe32Plus = 0x020B;

class Bytes {
  public:
    explicit Bytes(std::string data) : data_(std::move(data)) {}

    bool has(std::size_t at, std::size_t size) const {
        return at <= data_.size() && size <= data_.size() - at;
    }
    std::uint32_t read(std::size_t at, int size) const {
        std::uint32_t value = 0;
        for (int i = size; i-- > 0;)
            value = value << 8 | static_cast<std::uint8_t>(data_[at + static_cast<std::size_t>(i)]);
        return value;
    }
    std::uint16_t u16(std::size_t at) const { return static_cast<std::uint16_t>(read(at, 2)); }
    std::string slice(std::size_t at, std::size_t size) const { return data_.substr(at, size); }
    std::uint32_t u32(std::size_t at) const { return read(at, 4); }
    // A NUL-terminated name starting at `at`, or nothing if it runs off the end.
    std::optional<std::string> name(std::size_t at) const {
        if (at >= data_.size()) return std::nullopt;
        const std::size_t end = data_.find('\0', at);
        if (end == std::string::npos) return std::nullopt;
        return data_.substr(at, end - at);
    }

  private:
    std::string data_;
};

struct Section {
    std::uint32_t address, size, fileOffset;
};

// A resource directory: a 16-byte header whose last two fields count its
// named and numbered entries, then 8 bytes an entry (name or number, and
// the offset of a subdirectory, high bit set, or of a data entry), every
// offset from the start of the resource table.
constexpr std::size_t kResourceDirectorySize = 16;
constexpr std::uint32_t kSubdirectory = 0x80000000u;
constexpr std::uint32_t kVersionType = 16;

template <typename ToFile>
bool readResources(const Bytes& bytes, std::uint32_t table, const ToFile& fileOffset,
                   PeFile& result) {
    const auto root = fileOffset(table);
    if (!root) return false;
    const auto entries = [&](std::size_t directory, auto&& each) {
        if (!bytes.has(directory, kResourceDirectorySize)) return false;
        const unsigned count = bytes.u16(directory + 12) + bytes.u16(directory + 14);
        for (unsigned i = 0; i < count; ++i) {
            const std::size_t at = directory + kResourceDirectorySize + i * 8;
            if (!bytes.has(at, 8)) return false;
            if (!each(bytes.u32(at), bytes.u32(at + 4))) return false;
        }
        return true;
    };
    // The first data entry under a directory, through its first entries.
    const auto firstData = [&](std::uint32_t offset, auto&& self, int depth) -> bool {
        if (depth > 3) return false;
        if (!(offset & kSubdirectory)) {
            const std::size_t at = *root + offset;
            if (!bytes.has(at, 16)) return false;
            const auto data = fileOffset(bytes.u32(at));
            const std::uint32_t size = bytes.u32(at + 4);
            if (!data || !bytes.has(*data, size)) return false;
            result.versionResource = bytes.slice(*data, size);
            return true;
        }
        bool found = false;
        const bool whole =
            entries(*root + (offset & ~kSubdirectory), [&](std::uint32_t, std::uint32_t child) {
                if (!found) found = self(child, self, depth + 1);
                return true;
            });
        return whole && found;
    };
    return entries(*root, [&](std::uint32_t type, std::uint32_t offset) {
        if (type & kSubdirectory) return true;  // a named type: none of ours
        result.resourceTypes.push_back(type);
        if (type == kVersionType && result.versionResource.empty())
            return firstData(offset, firstData, 0);
        return true;
    });
}

}  // namespace

std::optional<std::string> versionValue(const std::string& resource, const std::string& key) {
    // The key as UTF-16 with its terminator, then padding to a 4-byte
    // boundary, then the value, also NUL-terminated.
    std::string wide;
    for (char c : key) wide += std::string{c, '\0'};
    wide += std::string(2, '\0');
    const std::size_t found = resource.find(wide);
    if (found == std::string::npos) return std::nullopt;
    std::size_t at = (found + wide.size() + 3) / 4 * 4;
    std::string value;
    for (; at + 1 < resource.size(); at += 2) {
        const char low = resource[at], high = resource[at + 1];
        if (low == 0 && high == 0) return value;
        if (high != 0 || static_cast<unsigned char>(low) >= 0x80) return std::nullopt;
        value += low;
    }
    return std::nullopt;
}

std::optional<PeFile> readPeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const Bytes bytes(std::string(std::istreambuf_iterator<char>(in), {}));
    if (!bytes.has(0, kPeOffsetAt + 4) || bytes.u16(0) != 0x5A4D) return std::nullopt;  // "MZ"
    const std::size_t pe = bytes.u32(kPeOffsetAt);
    if (!bytes.has(pe, 4 + kCoffHeaderSize) || bytes.u32(pe) != 0x00004550) return std::nullopt;

    PeFile result;
    const std::size_t coff = pe + 4;
    result.machine = bytes.u16(coff);
    const unsigned sectionCount = bytes.u16(coff + 2);
    const std::size_t optionalSize = bytes.u16(coff + 16);
    const std::size_t optional = coff + kCoffHeaderSize;
    if (!bytes.has(optional, optionalSize) || optionalSize < 2) return std::nullopt;
    result.magic = bytes.u16(optional);
    if (result.magic != kPe32 && result.magic != kPe32Plus) return std::nullopt;
    // The data directories follow the fields whose sizes differ between
    // the two formats; the import table is the second directory.
    const std::size_t directories = optional + (result.magic == kPe32 ? 96 : 112);
    if (!bytes.has(optional + 68, 2) || !bytes.has(directories + 8, 8)) return std::nullopt;
    result.subsystem = bytes.u16(optional + 68);
    const std::uint32_t importTable = bytes.u32(directories + 8);
    // The resource table is the third directory.
    if (!bytes.has(directories + 16, 8)) return std::nullopt;
    const std::uint32_t resourceTable = bytes.u32(directories + 16);

    std::vector<Section> sections;
    const std::size_t sectionTable = optional + optionalSize;
    for (unsigned i = 0; i < sectionCount; ++i) {
        const std::size_t at = sectionTable + i * kSectionHeaderSize;
        if (!bytes.has(at, kSectionHeaderSize)) return std::nullopt;
        sections.push_back({bytes.u32(at + 12), bytes.u32(at + 16), bytes.u32(at + 20)});
    }
    auto fileOffset = [&](std::uint32_t address) -> std::optional<std::size_t> {
        for (const Section& section : sections)
            if (address >= section.address && address - section.address < section.size)
                return std::size_t{section.fileOffset} + (address - section.address);
        return std::nullopt;
    };

    if (resourceTable != 0 && !readResources(bytes, resourceTable, fileOffset, result))
        return std::nullopt;

    if (importTable == 0) return result;
    const auto table = fileOffset(importTable);
    if (!table) return std::nullopt;
    // The descriptors end with one whose fields are all zero.
    for (std::size_t at = *table;; at += kImportDescriptorSize) {
        if (!bytes.has(at, kImportDescriptorSize)) return std::nullopt;
        const std::uint32_t nameAddress = bytes.u32(at + 12);
        if (nameAddress == 0) break;
        const auto nameAt = fileOffset(nameAddress);
        const auto name = nameAt ? bytes.name(*nameAt) : std::nullopt;
        if (!name) return std::nullopt;
        result.imports.push_back(*name);
    }
    return result;
}

}  // namespace wine_test
