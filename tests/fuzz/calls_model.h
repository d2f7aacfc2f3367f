// The model that calls_fuzz keeps beside the layer, and what its operations
// share: the handles to hand to the calls and the check that drawing during
// a paint stays inside the paint's rectangle. The operations themselves are
// in calls_fuzz.cpp (the reference programs' calls), student_calls.cpp and
// student_drawing_calls.cpp (the calls students' programs make beyond
// those).
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/failures.h"
#include "core/handles.h"
#include "fuzz_input.h"
#include "raster/canvas.h"
#include "user32/desktop.h"
#include "winapi.h"

namespace calls_fuzz {

using fuzz::check;
using platform::Operation;

constexpr int kMaxActions = 160;  // in all, nested ones included
constexpr int kMaxNesting = 2;
constexpr int kMaxWindows = 8;    // CreateWindowExA calls per input
constexpr int kMaxMessages = 48;  // GetMessageA calls per input
// A curve with control points billions of pixels apart flattens into tens
// of thousands of segments, each one drawn: a few such calls per input.
constexpr int kMaxCurveCalls = 3;
// The pixel checks copy the client area; bigger ones (a maximised window)
// go unchecked so that an execution stays fast.
constexpr long kMaxCheckedPixels = 800L * 600L;

// How the window procedure answers the creation messages of the window
// being created.
enum class Creation { Normal, RefuseNcCreate, RefuseCreate };

struct WindowModel {
    HWND handle;
    HDC dc;
    std::string className;  // lower case
    bool alive = true;
};

struct DcModel {
    HWND window;  // null for a memory device context
    HGDIOBJ pen;
    HGDIOBJ brush;
    POINT position{0, 0};
    int fillMode = ALTERNATE;
    POINT origin{0, 0};
    enum class Path { Empty, Building, Ready } path = Path::Empty;
    // While a path is being built: how many points the figure being built
    // has, 0 when there is none (or the last one is closed), which decides
    // whether CloseFigure has anything to close.
    std::size_t figurePoints = 0;
    std::optional<RECT> clip;  // while painting
    HGDIOBJ bitmap = nullptr;  // a memory device context's
};

struct ObjectModel {
    enum class Kind { Brush, Pen, Bitmap } kind;
    bool stock;
    bool alive = true;
    bool monochrome = false;  // a bitmap's
};

inline std::string lowerCase(const char* text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

struct Model {
    fuzz::Input* in = nullptr;
    platform::OperationSet failing;
    bool nesting = false;
    bool studentCalls = false;

    std::vector<WindowModel> windows;  // every window seen, in order
    std::map<HDC, DcModel> dcs;        // live device contexts
    std::vector<HDC> allDcs;
    std::map<HGDIOBJ, ObjectModel> objects;
    std::vector<HGDIOBJ> allObjects;
    HGDIOBJ stock[NULL_PEN + 1] = {};
    std::map<std::string, HBRUSH> classes;  // by lower-case name
    std::map<std::string, ATOM> classAtoms;
    std::set<std::pair<HWND, UINT_PTR>> timers;
    std::vector<std::pair<Creation, std::string>> creating;  // innermost last
    MSG lastMessage{};
    // The one-pixel bitmap that every memory device context starts with,
    // once the layer has made it.
    HGDIOBJ defaultBitmap = nullptr;

    int actions = 0;
    int depth = 0;
    int nestedActions = 0;
    int windowsCreated = 0;
    int messagesTaken = 0;
    int curveCalls = 0;
    int bitmapsMade = 0;

    bool fails(Operation operation) const {
        return failing.test(static_cast<std::size_t>(operation));
    }

    WindowModel* window(HWND handle) {
        for (WindowModel& w : windows)
            if (w.handle == handle) return &w;
        return nullptr;
    }
    WindowModel* liveWindow(HWND handle) {
        WindowModel* w = handle ? window(handle) : nullptr;
        return w && w->alive ? w : nullptr;
    }
    DcModel* liveDc(HDC handle) {
        const auto found = dcs.find(handle);
        return found == dcs.end() ? nullptr : &found->second;
    }
    ObjectModel* liveObject(HGDIOBJ handle) {
        const auto found = objects.find(handle);
        return found == objects.end() || !found->second.alive ? nullptr : &found->second;
    }
    bool selected(HGDIOBJ handle) const {
        return std::any_of(dcs.begin(), dcs.end(), [&](const auto& entry) {
            return entry.second.pen == handle || entry.second.brush == handle ||
                   entry.second.bitmap == handle;
        });
    }
    ObjectModel& addObject(HGDIOBJ handle, ObjectModel::Kind kind, bool isStock) {
        check(handle != nullptr && !liveObject(handle), "a new object's handle is in use");
        allObjects.push_back(handle);
        return objects[handle] = ObjectModel{kind, isStock};
    }
    // What DeleteObject does: stock objects stay, selected ones stay.
    bool deleteObject(HGDIOBJ handle) {
        ObjectModel* object = liveObject(handle);
        if (!object) return false;
        if (object->stock) return true;
        if (selected(handle)) return false;
        object->alive = false;
        return true;
    }
};

extern Model* model;

// One call picked from the input, nested ones included.
void act(Model& m);
// One of the calls students' programs make, picked from the input.
void actStudentCall(Model& m);

LRESULT CALLBACK recordingProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

// --- Handles to hand to the calls: live, stale, stock and made up. ---

template <typename Handle>
Handle madeUp(fuzz::Input& in) {
    using platform::HandleKind;
    constexpr HandleKind kKinds[] = {HandleKind::Window, HandleKind::DeviceContext,
                                     HandleKind::Brush, HandleKind::Pen, HandleKind::None};
    switch (in.below(3)) {
        case 0:
            return platform::makeHandle<Handle>(kKinds[in.below(5)], in.below(40));
        case 1:
            return reinterpret_cast<Handle>(static_cast<std::uintptr_t>(in.u32()));
        default:
            return reinterpret_cast<Handle>(static_cast<std::uintptr_t>(in.u64()));
    }
}

HWND pickWindow(Model& m);
HDC pickDc(Model& m);
HGDIOBJ pickObject(Model& m);
RECT readRect(fuzz::Input& in);

// A class name as the A forms take it may be a class atom instead of text
// (MAKEINTATOM): a number below 0x10000 in the pointer's place.
inline bool isAtom(const char* name) {
    const auto value = reinterpret_cast<std::uintptr_t>(name);
    return value != 0 && value <= 0xFFFF;
}
// The lower-case name of the class that `name` (text or atom) names, when
// there is one; a text is its own.
std::optional<std::string> classKey(const Model& m, const char* name);

// RegisterClassA's, RegisterClassExA's or a W form's call through
// `registerClass`, for the class described by `c` as the A form gets it,
// checked against the model; `refusedAnyway` for what the form refuses
// itself (a wrong cbSize).
void registerClassChecked(Model& m, const WNDCLASSA& c, bool refusedAnyway,
                          const std::function<ATOM()>& registerClass);
void unregisterClassChecked(Model& m, const char* name, const std::function<BOOL()>& unregister);

// SelectObject and DeleteObject, checked against the model.
void selectObjectChecked(Model& m, HDC dc, HGDIOBJ object);
void deleteObjectChecked(Model& m, HGDIOBJ object);

// A window to ask for: how its procedure answers the creation messages,
// its style and its outer size.
struct WindowRequest {
    Creation creation = Creation::Normal;
    DWORD style = 0;
    int width = 0;
    int height = 0;
};
WindowRequest readWindowRequest(fuzz::Input& in);

// CreateWindowExA's or CreateWindowExW's call through `create`, for the
// class `name` (as the A form gets it), checked against what the window
// procedure saw.
void createWindowChecked(Model& m, const char* name, const WindowRequest& request,
                         const std::function<HWND()>& create);

// --- The pixels of a painting window outside its paint's rectangle. ---

class Snapshot {
  public:
    // Copies the window's client area when it is alive and small enough.
    explicit Snapshot(HWND handle) : handle_(handle) {
        platform::Window* window = handle ? platform::findWindow(handle) : nullptr;
        if (!window) return;
        const raster::Canvas canvas = window->framebuffer.canvas();
        if (static_cast<long>(canvas.width) * canvas.height > kMaxCheckedPixels) return;
        width_ = canvas.width;
        height_ = canvas.height;
        pixels_.assign(canvas.pixels, canvas.pixels + static_cast<std::size_t>(width_) * height_);
        taken_ = true;
    }

    // Checks that no pixel outside `allowed` changed, when the window is
    // still there at the same size.
    void checkOutside(const RECT& allowed) const {
        if (!taken_) return;
        platform::Window* window = platform::findWindow(handle_);
        if (!window) return;
        const raster::Canvas canvas = window->framebuffer.canvas();
        if (canvas.width != width_ || canvas.height != height_) return;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const bool inside = x >= allowed.left && x < allowed.right && y >= allowed.top &&
                                    y < allowed.bottom;
                if (!inside)
                    check(canvas.row(y)[x] == pixels_[static_cast<std::size_t>(y) * width_ + x],
                          "drawing during a paint changed a pixel outside the paint's rectangle");
            }
        }
    }

  private:
    HWND handle_;
    bool taken_ = false;
    int width_ = 0;
    int height_ = 0;
    std::vector<raster::Pixel> pixels_;
};

// Draws through `dc` with `draw` and, when the device context is painting,
// checks that only the paint's rectangle changed. A nested call from a
// window procedure may end the paint or draw elsewhere, so the check is
// made only when none ran.
template <typename Draw>
auto drawChecked(Model& m, HDC dc, Draw draw) {
    const DcModel* before = m.liveDc(dc);
    const std::optional<RECT> clip = before ? before->clip : std::nullopt;
    const HWND window = before ? before->window : nullptr;
    const int nested = m.nestedActions;
    const Snapshot snapshot(clip ? window : nullptr);
    const auto result = draw();
    const DcModel* after = m.liveDc(dc);
    if (clip && m.nestedActions == nested && after && after->clip &&
        std::memcmp(&*after->clip, &*clip, sizeof(RECT)) == 0)
        snapshot.checkOutside(*clip);
    return result;
}

}  // namespace calls_fuzz
