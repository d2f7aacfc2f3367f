// Reading a fuzzer's input as a stream of small decisions.
//
// Values are taken from the front, so that a seed file reads in the order
// its operations happen, and an input that runs out gives zeros rather than
// stopping: every prefix of an input is a valid input too. The coordinate
// readers spend one byte on choosing a kind of value, since a raw 32-bit or
// 64-bit pattern almost never lands near the canvas or on a special value,
// and those are where the interesting cases are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

namespace fuzz {

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return position_ >= size_; }

    std::uint8_t byte() { return position_ < size_ ? data_[position_++] : 0; }

    std::uint16_t u16() { return static_cast<std::uint16_t>(byte() | (byte() << 8)); }

    std::uint32_t u32() { return u16() | (static_cast<std::uint32_t>(u16()) << 16); }

    std::uint64_t u64() { return u32() | (static_cast<std::uint64_t>(u32()) << 32); }

    bool flag() { return (byte() & 1) != 0; }

    // A number in [0, count), for count >= 1.
    unsigned below(unsigned count) { return byte() % count; }

    // Any 32-bit integer, weighted towards [-64, 448), where canvases of a
    // few hundred pixels and their edges lie, and towards the extremes.
    std::int32_t coordinate() {
        constexpr std::int32_t kExtremes[] = {std::numeric_limits<std::int32_t>::min(),
                                              std::numeric_limits<std::int32_t>::min() + 1,
                                              std::numeric_limits<std::int32_t>::max(),
                                              std::numeric_limits<std::int32_t>::max() - 1,
                                              -1,
                                              0,
                                              1 << 30,
                                              -(1 << 30)};
        switch (byte() % 4) {
            case 0:
                return static_cast<std::int32_t>(u32());
            case 1:
                return kExtremes[byte() % 8];
            default:
                return static_cast<std::int32_t>(u16() % 512) - 64;
        }
    }

    // Any double, weighted as coordinate() is, plus quarter pixels (so that
    // centres and half-way ties come up) and the non-finite values.
    double real() {
        constexpr double kSpecial[] = {std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(),
                                       std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::max(),
                                       -std::numeric_limits<double>::max(),
                                       std::numeric_limits<double>::denorm_min(),
                                       2147483647.5,
                                       -2147483648.5,
                                       9007199254740993.0,
                                       1e300,
                                       -1e18,
                                       0.5};
        switch (byte() % 5) {
            case 0: {
                const std::uint64_t bits = u64();
                double value;
                std::memcpy(&value, &bits, sizeof value);
                return value;
            }
            case 1:
                return kSpecial[byte() % 12];
            case 2:
                return (static_cast<int>(u16() % 2048) - 256) / 4.0;
            default:
                return static_cast<double>(static_cast<int>(u16() % 512) - 64);
        }
    }

    // The rest of the input, for parsers.
    std::string_view rest() {
        const auto* begin = reinterpret_cast<const char*>(data_ + position_);
        const std::size_t left = position_ < size_ ? size_ - position_ : 0;
        position_ = size_;
        return {begin, left};
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// What a target wants done before a failed check ends the run, such as
// flushing a trace that explains it.
inline void (*beforeFailing)() = nullptr;

// Ends the run so that libFuzzer reports the input, naming what failed.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    if (beforeFailing) beforeFailing();
    __builtin_trap();
}

inline void check(bool condition, const char* what) {
    if (!condition) fail(what);
}

}  // namespace fuzz
