// The trace's state, kept in the layer's context: the open file and the
// operations under way, innermost last.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::trace {

struct OpenCall {
    std::string header;  // "Name(args" until the call ends
    const char* name = "";
    bool argsStarted = false;
    bool headerWritten = false;
    std::string result;
};

struct TraceState {
    bool active = false;  // a file is open
    std::FILE* file = nullptr;
    std::unique_ptr<char[]> buffer;  // the file's, large, so that writes come in big blocks
    std::vector<OpenCall> open;
    std::size_t depth = 0;  // open calls in use; entries past it are reused

    TraceState() = default;
    TraceState(TraceState&& other) noexcept { *this = std::move(other); }
    TraceState& operator=(TraceState&& other) noexcept;
    ~TraceState();

    void write(std::string_view text) const { std::fwrite(text.data(), 1, text.size(), file); }
    // A nested line is about to be written: every enclosing call that has
    // not shown itself yet must come first, outermost first.
    void writePendingHeaders(std::size_t below);
    // Flushes and closes the file, if one is open.
    void close();
};

}  // namespace platform::trace
