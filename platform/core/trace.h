// The trace: every platform operation the program calls, one line each, in
// call order, as `Name(arg, arg, ...)` and ` -> result` where there is one.
//
// Integers are decimal; handles, flags and message parameters hexadecimal
// (0x...); null is NULL; texts are quoted with quotedForTrace; pointers to
// records the operation fills are `&MSG`, `&RECT`, `&PAINTSTRUCT`. When an
// operation calls the window procedure before it returns, its line is
// written before the nested lines and its result on a line of its own,
// `Name -> result`. Window-procedure calls always take two lines:
// `WndProc(HWND, WM_NAME, WPARAM, LPARAM)` before and `WndProc -> R` after.
//
// With no trace file open every call below costs one test of a flag.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/trace_state.h"

namespace platform::trace {

// Whether a trace file is open.
inline bool active() {
    return traceState().active;
}

// Sends the trace to `path` from now on, after closing any earlier file.
// False, with `error` set, when the file cannot be written. `source` is
// what an error line later names: the setting or the script step.
bool openFile(const std::string& path, std::string& error,
              std::string_view source = "PLATFORM_TRACE");
// Writes out and closes the trace; a trace that cannot be written
// completely ends the run with an error line and exit code 2.
void close();
// The trace could not take more: drops its temporary file and ends the run
// with `error` on a line naming the trace's source.
[[noreturn]] void failed(const std::string& error);

// One traced operation, from its call to its return.
class Call {
  public:
    explicit Call(const char* name) : on_(active()) {
        if (on_) begin(name);
    }
    ~Call() {
        if (on_) end();
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    // Each argument costs a test of a flag when the trace is off.
    Call& integer(std::int64_t value) {
        if (on_) addInteger(value);
        return *this;
    }
    Call& hex(std::uint64_t value) {
        if (on_) addHex(value);
        return *this;
    }
    Call& handle(const void* value) {
        if (on_) addHandle(value);
        return *this;
    }
    Call& text(const char* value) {
        if (on_) addText(value);
        return *this;
    }
    Call& raw(std::string_view value) {
        if (on_) addRaw(value);
        return *this;
    }

    // Records the result and hands it back, so an operation can end with
    // `return call.result(value);`.
    template <typename T>
    T result(T value) {
        if (on_) setResultInteger(static_cast<std::int64_t>(value));
        return value;
    }
    template <typename T>
    T* result(T* value) {
        if (on_) setResultHandle(value);
        return value;
    }

  private:
    void begin(const char* name);
    void end();
    void addInteger(std::int64_t value);
    void addHex(std::uint64_t value);
    void addHandle(const void* value);
    void addText(const char* value);
    void addRaw(std::string_view value);
    void setResultInteger(std::int64_t value);
    void setResultHandle(const void* value);

    bool on_;
    std::size_t depth_ = 0;
};

// The window procedure's two lines.
// `lParamRecord` names the record a pointer parameter points to (for
// example "&CREATESTRUCT"), written instead of its address so that traces
// stay the same from run to run.
void windowProcedureCalled(const void* window, std::uint32_t message, std::uintptr_t wParam,
                           std::intptr_t lParam, const char* lParamRecord = nullptr);
void windowProcedureReturned(std::intptr_t result);

// A line of the layer's own, not an operation: it starts with "# ".
void comment(std::string_view text);

// The message's name as the platform spells it, or its number.
std::string messageName(std::uint32_t message);

}  // namespace platform::trace
