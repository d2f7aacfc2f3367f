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

}  // namespace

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
