// The layer's context: all of its state, in one place.
//
// user32's desktop (classes, windows, the queue, timers, the backend), the
// GDI handle table and the device contexts, the scripted session, the
// operations made to fail, the trace and the recording all live here, for
// the one thread that uses the layer. Each area reaches its own part
// through an accessor of its own (desktop(), the object table, ...);
// reset() starts the whole layer again from clean, as a new process would
// find it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "capture/gif_recording.h"
#include "core/handles.h"
#include "core/operations.h"
#include "core/trace_state.h"
#include "gdi32/device_context.h"
#include "gdi32/object_table.h"
#include "session/session_state.h"
#include "user32/desktop.h"

namespace platform {

struct Context {
    // The program's name, which starts every error line.
    std::string program;
    // The trace comes first, so that it is closed last: windows destroyed
    // with the context can still write to it.
    trace::TraceState trace;
    // The GIF of the run (PLATFORM_RECORD), if one is being made; dropped
    // unfinished, it leaves no file.
    std::unique_ptr<GifRecording> recording;
    OperationSet failing;
    gdi::ObjectTable objects;
    std::vector<std::unique_ptr<gdi::DeviceContext>> deviceContexts;
    gdi::LineContext lineContext;
    session::SessionState session;
    Desktop desktop;
};

// One object for the process. It is a plain global rather than a
// function-local static so that reaching it costs no guard on every call;
// nothing uses the layer before main starts or after it returns.
extern Context theContext;

inline Context& context() {
    return theContext;
}

namespace gdi {

inline void forgetLineContext() {
    context().lineContext = LineContext{};
}

inline DeviceContext* findDeviceContext(HDC handle) {
    if (handleKind(handle) != HandleKind::DeviceContext) return nullptr;
    const std::uint32_t index = handleIndex(handle);
    const auto& contexts = context().deviceContexts;
    if (index == 0 || index > contexts.size()) return nullptr;
    return contexts[index - 1].get();
}

inline const Brush* findBrush(HGDIOBJ handle) {
    Entry* entry = context().objects.find(handle);
    return entry ? std::get_if<Brush>(&entry->object) : nullptr;
}

inline const Pen* findPen(HGDIOBJ handle) {
    Entry* entry = context().objects.find(handle);
    return entry ? std::get_if<Pen>(&entry->object) : nullptr;
}

}  // namespace gdi

// Drops everything the layer holds (windows, classes, objects, timers,
// queued messages, the session, failures, the backend) without calling any
// window procedure, and closes the trace. Handles are numbered from the
// start again afterwards.
void reset();

}  // namespace platform
