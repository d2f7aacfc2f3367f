// Random sequences of platform calls, in process, on the headless backend
// with its virtual clock.
//
// Each input starts from a clean layer (platform::reset()), sometimes with
// a set of operations made to fail, and is read as a sequence of calls:
// classes registered and unregistered with a recording window procedure,
// windows created, shown, invalidated, painted and destroyed, brushes and
// pens created, selected and deleted, lines, Bézier curves and paths drawn,
// timers set and killed, messages posted, sent, fetched and dispatched. The
// handles handed to the calls are live ones, stale ones (of windows, device
// contexts and objects that are gone), stock ones and made-up ones. With
// nesting on, the window procedure itself makes calls from the input while
// it handles a message, as real procedures do.
//
// A model kept beside the layer says which handles are live, what each
// device context has selected, where its current position is, what stage
// its path is at, which classes and timers exist and what is painting.
// Every call's result is checked against it where the platform's answer is
// certain: an invalid handle gives 0, FALSE or NULL, an operation made to
// fail gives its failure value, DeleteObject of an object selected into a
// device context gives FALSE and a stock object's deletion is harmless,
// SelectObject gives the previous selection, MoveToEx the previous position,
// and so on. While a window is painting, drawing through its device context
// must leave every pixel outside the paint's rectangle alone.
//
// Nothing here may block or end the process: GetMessageA is called only
// when something is pending (with the virtual clock and nothing pending it
// would wait for ever), and no capture, session or message box is used.
//
// CALLS_FUZZ_TRACE=FILE writes the layer's trace of each input, to see what
// a failing one did.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "process/context.h"
#include "core/failures.h"
#include "core/handles.h"
#include "core/trace.h"
#include "fuzz_input.h"
#include "gdi32/system_colours.h"
#include "headless/headless_backend.h"
#include "raster/canvas.h"
#include "user32/desktop.h"
#include "winapi.h"

namespace {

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
    HWND window;
    HGDIOBJ pen;
    HGDIOBJ brush;
    POINT position{0, 0};
    int fillMode = ALTERNATE;
    enum class Path { Empty, Building, Ready } path = Path::Empty;
    std::optional<RECT> clip;  // while painting
};

struct ObjectModel {
    bool pen;
    bool stock;
    bool alive = true;
};

std::string lowerCase(const char* text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

struct Model {
    fuzz::Input* in = nullptr;
    platform::OperationSet failing;
    bool nesting = false;

    std::vector<WindowModel> windows;  // every window seen, in order
    std::map<HDC, DcModel> dcs;        // live device contexts
    std::vector<HDC> allDcs;
    std::map<HGDIOBJ, ObjectModel> objects;
    std::vector<HGDIOBJ> allObjects;
    HGDIOBJ stock[NULL_PEN + 1] = {};
    std::map<std::string, HBRUSH> classes;  // by lower-case name
    std::set<std::pair<HWND, UINT_PTR>> timers;
    std::vector<std::pair<Creation, std::string>> creating;  // innermost last
    MSG lastMessage{};

    int actions = 0;
    int depth = 0;
    int nestedActions = 0;
    int windowsCreated = 0;
    int messagesTaken = 0;
    int curveCalls = 0;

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
            return entry.second.pen == handle || entry.second.brush == handle;
        });
    }
    void addObject(HGDIOBJ handle, bool pen, bool isStock) {
        check(handle != nullptr && !liveObject(handle), "a new object's handle is in use");
        objects[handle] = ObjectModel{pen, isStock};
        allObjects.push_back(handle);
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

Model* model = nullptr;

void act(Model& m);

// A window seen for the first time is one being created: its device
// context exists already, with the stock black pen and white brush.
void learnWindow(Model& m, HWND handle) {
    if (m.window(handle)) return;
    const platform::Window* window = platform::findWindow(handle);
    check(window != nullptr && !m.creating.empty(),
          "a window procedure was called for a window that is not being created");
    m.windows.push_back({handle, window->dc, m.creating.back().second});
    check(window->dc != nullptr && !m.liveDc(window->dc), "a new window's device context");
    DcModel fresh{};
    fresh.window = handle;
    fresh.pen = m.stock[BLACK_PEN];
    fresh.brush = m.stock[WHITE_BRUSH];
    m.dcs[window->dc] = fresh;
    m.allDcs.push_back(window->dc);
}

LRESULT CALLBACK recordingProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Model& m = *model;
    learnWindow(m, handle);
    // A window destroyed from inside its creation messages gets no more.
    check(m.window(handle)->alive, "a window procedure was called after WM_NCDESTROY");
    std::optional<LRESULT> answer;
    if (!m.creating.empty()) {
        if (message == WM_NCCREATE && m.creating.back().first == Creation::RefuseNcCreate)
            answer = FALSE;
        if (message == WM_CREATE && m.creating.back().first == Creation::RefuseCreate) answer = -1;
    }
    if (m.nesting && m.depth < kMaxNesting && m.actions < kMaxActions && m.in->below(4) == 0) {
        ++m.depth;
        ++m.nestedActions;
        act(m);
        --m.depth;
    }
    const LRESULT result = answer ? *answer : DefWindowProcA(handle, message, wParam, lParam);
    // DestroyWindow kills the window's timers once WM_DESTROY is handled,
    // and the window and its device context are gone once WM_NCDESTROY is.
    if (message == WM_DESTROY)
        std::erase_if(m.timers, [&](const auto& timer) { return timer.first == handle; });
    if (message == WM_NCDESTROY) {
        if (WindowModel* w = m.window(handle); w && w->alive) {
            w->alive = false;
            m.dcs.erase(w->dc);
        }
    }
    return result;
}

void CALLBACK timerProcedure(HWND, UINT message, UINT_PTR, DWORD) {
    check(message == WM_TIMER, "a timer procedure called with another message");
}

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

HWND pickWindow(Model& m) {
    fuzz::Input& in = *m.in;
    switch (in.below(8)) {
        case 0:
            return nullptr;
        case 1:
            return madeUp<HWND>(in);
        case 2:
            return reinterpret_cast<HWND>(-1);
        default:
            if (m.windows.empty()) return nullptr;
            return m.windows[in.below(static_cast<unsigned>(m.windows.size()))].handle;
    }
}

HDC pickDc(Model& m) {
    fuzz::Input& in = *m.in;
    switch (in.below(8)) {
        case 0:
            return nullptr;
        case 1:
            return madeUp<HDC>(in);
        default:
            if (m.allDcs.empty()) return nullptr;
            return m.allDcs[in.below(static_cast<unsigned>(m.allDcs.size()))];
    }
}

HGDIOBJ pickObject(Model& m) {
    fuzz::Input& in = *m.in;
    switch (in.below(8)) {
        case 0:
            return nullptr;
        case 1:
            return madeUp<HGDIOBJ>(in);
        case 2:
        case 3:
            return m.stock[in.below(NULL_PEN + 1)];
        default:
            if (m.allObjects.empty()) return nullptr;
            return m.allObjects[in.below(static_cast<unsigned>(m.allObjects.size()))];
    }
}

int windowSize(fuzz::Input& in) {
    switch (in.below(8)) {
        case 0:
            return CW_USEDEFAULT;
        case 1:
            return -static_cast<int>(in.below(100));
        default:
            return static_cast<int>(in.u16() % 320);
    }
}

RECT readRect(fuzz::Input& in) {
    RECT r;
    r.left = in.coordinate();
    r.top = in.coordinate();
    r.right = in.coordinate();
    r.bottom = in.coordinate();
    return r;
}

const char* pickClassName(fuzz::Input& in) {
    static constexpr const char* kNames[] = {"FuzzClass", "FUZZCLASS", "Second", "", nullptr};
    return kNames[in.below(5)];
}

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

// --- The calls. ---

void callRegisterClass(Model& m) {
    fuzz::Input& in = *m.in;
    const char* name = pickClassName(in);
    WNDCLASSA c{};
    c.style = in.flag() ? CS_HREDRAW | CS_VREDRAW : 0;
    c.lpfnWndProc = in.below(8) == 0 ? nullptr : recordingProcedure;
    c.hbrBackground = static_cast<HBRUSH>(pickObject(m));
    c.lpszClassName = name;
    const ATOM atom = RegisterClassA(&c);
    const bool refused = m.fails(Operation::RegisterClassA) || !name || !*name || !c.lpfnWndProc ||
                         m.classes.count(lowerCase(name));
    check((atom == 0) == refused, "RegisterClassA");
    if (atom) m.classes[lowerCase(name)] = c.hbrBackground;
}

void callUnregisterClass(Model& m) {
    const char* name = pickClassName(*m.in);
    const bool inUse = name && std::any_of(m.windows.begin(), m.windows.end(), [&](auto& w) {
                           return w.alive && w.className == lowerCase(name);
                       });
    const auto found = name ? m.classes.find(lowerCase(name)) : m.classes.end();
    const bool expected =
        !m.fails(Operation::UnregisterClassA) && found != m.classes.end() && !inUse;
    const BOOL result = UnregisterClassA(name, nullptr);
    check((result != FALSE) == expected, "UnregisterClassA");
    if (result) {
        // The class owned its background brush.
        m.deleteObject(found->second);
        m.classes.erase(found);
    }
}

void callCreateWindow(Model& m) {
    fuzz::Input& in = *m.in;
    if (m.windowsCreated >= kMaxWindows) return;
    ++m.windowsCreated;
    const char* name = pickClassName(in);
    const Creation creation = in.below(8) == 0   ? Creation::RefuseNcCreate
                              : in.below(8) == 0 ? Creation::RefuseCreate
                                                 : Creation::Normal;
    const DWORD style = WS_OVERLAPPEDWINDOW | (in.flag() ? WS_VISIBLE : 0);
    int width = windowSize(in);
    int height = windowSize(in);
    const std::string className = name ? lowerCase(name) : std::string();
    const bool known = name && m.classes.count(className);
    m.creating.push_back({creation, className});
    // The window being made is the first one seen from here on: any made
    // from inside its procedure come after it.
    const std::size_t first = m.windows.size();
    const HWND window = CreateWindowExA(0, name, "Fuzz", style, CW_USEDEFAULT, CW_USEDEFAULT, width,
                                        height, nullptr, nullptr, nullptr, nullptr);
    m.creating.pop_back();
    if (m.fails(Operation::CreateWindowExA) || !known || creation != Creation::Normal) {
        check(window == nullptr, "CreateWindowExA made a window it should have refused");
        return;
    }
    check(m.windows.size() > first, "CreateWindowExA of a registered class sent no message");
    // A window destroyed from inside its own creation messages is not
    // certain to be reported either way.
    if (!m.windows[first].alive) return;
    check(window == m.windows[first].handle,
          "CreateWindowExA did not give the window its messages went to");
}

void callShowWindow(Model& m) {
    const HWND window = pickWindow(m);
    static constexpr int kCommands[] = {SW_HIDE,          SW_SHOWNORMAL, SW_SHOWMINIMIZED,
                                        SW_SHOWMAXIMIZED, SW_SHOW,       SW_MINIMIZE,
                                        SW_RESTORE,       SW_SHOWNA,     -1};
    const bool live = m.liveWindow(window);
    const BOOL result = ShowWindow(window, kCommands[m.in->below(9)]);
    if (!live) check(result == FALSE, "ShowWindow of an invalid window");
}

void callDestroyWindow(Model& m) {
    const HWND window = pickWindow(m);
    const bool expected = !m.fails(Operation::DestroyWindow) && m.liveWindow(window);
    const BOOL result = DestroyWindow(window);
    check((result != FALSE) == expected, "DestroyWindow");
    // Outside any window procedure the destruction is complete at once.
    if (result && m.depth == 0) check(!m.liveWindow(window), "DestroyWindow left the window");
}

void callUpdateWindow(Model& m) {
    const HWND window = pickWindow(m);
    const bool expected = !m.fails(Operation::UpdateWindow) && m.liveWindow(window);
    check((UpdateWindow(window) != FALSE) == expected, "UpdateWindow");
}

void callInvalidateRect(Model& m) {
    fuzz::Input& in = *m.in;
    const HWND window = pickWindow(m);
    const bool withRect = in.flag();
    const RECT rect = readRect(in);
    const BOOL erase = in.flag();
    const bool live = m.liveWindow(window);
    const BOOL result = InvalidateRect(window, withRect ? &rect : nullptr, erase);
    // InvalidateRect(NULL, ...) stands for every window, not an invalid one.
    if (window)
        check((result != FALSE) == (live && !m.fails(Operation::InvalidateRect)), "InvalidateRect");
}

void callGetClientRect(Model& m) {
    const HWND window = pickWindow(m);
    RECT rect{-5, -5, -5, -5};
    const bool expected = !m.fails(Operation::GetClientRect) && m.liveWindow(window);
    const BOOL result = GetClientRect(window, &rect);
    check((result != FALSE) == expected, "GetClientRect");
    if (result)
        check(rect.left == 0 && rect.top == 0 && rect.right >= 0 && rect.bottom >= 0,
              "GetClientRect gave a client area not at (0, 0) or of negative size");
}

void callBeginPaint(Model& m) {
    const HWND window = pickWindow(m);
    // The erase may call the window procedure, and with it anything: the
    // model is looked at before and after, never held across the call.
    const WindowModel* w = m.liveWindow(window);
    const HDC own = w ? w->dc : nullptr;
    PAINTSTRUCT ps{};
    const int nested = m.nestedActions;
    const Snapshot snapshot(window);
    const HDC dc = BeginPaint(window, &ps);
    if (!own || m.fails(Operation::BeginPaint)) {
        check(dc == nullptr, "BeginPaint of an invalid window, or made to fail");
        return;
    }
    // The erase may destroy the window: then there is nothing to paint.
    if (!m.liveWindow(window)) {
        check(dc == nullptr, "BeginPaint gave a device context of a window its erase destroyed");
        return;
    }
    check(dc != nullptr && dc == ps.hdc && dc == own,
          "BeginPaint gave other than the window's own device context");
    check(ps.rcPaint.left <= ps.rcPaint.right && ps.rcPaint.top <= ps.rcPaint.bottom,
          "BeginPaint gave an inverted rectangle");
    if (DcModel* context = m.liveDc(dc)) context->clip = ps.rcPaint;
    if (m.nestedActions != nested) return;
    // The update region lies in the client area, also after minimising.
    const platform::Window* painted = platform::findWindow(window);
    if (painted) {
        const RECT& r = ps.rcPaint;
        check(r.left == r.right || r.top == r.bottom ||
                  (r.left >= 0 && r.top >= 0 && r.right <= painted->client.width &&
                   r.bottom <= painted->client.height),
              "BeginPaint gave a rectangle outside the client area");
    }
    // The erase reaches only the paint's rectangle.
    snapshot.checkOutside(ps.rcPaint);
}

void callEndPaint(Model& m) {
    const HWND window = pickWindow(m);
    PAINTSTRUCT ps{};
    if (const WindowModel* w = m.liveWindow(window)) {
        ps.hdc = w->dc;
        if (DcModel* context = m.liveDc(w->dc)) context->clip.reset();
    }
    check(EndPaint(window, m.in->flag() ? &ps : nullptr) != FALSE, "EndPaint is always TRUE");
}

void callFillRect(Model& m) {
    fuzz::Input& in = *m.in;
    const HDC dc = pickDc(m);
    const bool withRect = in.below(8) != 0;
    const RECT rect = readRect(in);
    const HGDIOBJ brush = pickObject(m);
    const ObjectModel* object = m.liveObject(brush);
    // FillRect takes a system colour's index plus one as that colour's brush.
    const bool systemColour = platform::gdi::systemBrush(brush) != nullptr;
    const bool expected = !m.fails(Operation::FillRect) && m.liveDc(dc) && withRect &&
                          ((object && !object->pen) || systemColour);
    const int result = drawChecked(m, dc, [&] {
        return FillRect(dc, withRect ? &rect : nullptr, static_cast<HBRUSH>(brush));
    });
    check((result != 0) == expected, "FillRect");
}

void callGetStockObject(Model& m) {
    static constexpr int kIndexes[] = {WHITE_BRUSH,  GRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH,
                                       WHITE_PEN,    BLACK_PEN,  NULL_PEN,    -1,
                                       NULL_PEN + 1, 1000};
    const int index = kIndexes[m.in->below(10)];
    const HGDIOBJ object = GetStockObject(index);
    if (m.fails(Operation::GetStockObject) || index < 0 || index > NULL_PEN)
        check(object == nullptr, "GetStockObject of no stock object, or made to fail");
    else
        check(object == m.stock[index], "GetStockObject gave another handle than before");
}

void callCreateBrush(Model& m) {
    const HBRUSH brush = CreateSolidBrush(m.in->u32() & 0xFFFFFF);
    if (m.fails(Operation::CreateSolidBrush))
        check(brush == nullptr, "CreateSolidBrush made to fail");
    else
        m.addObject(brush, false, false);
}

void callCreatePen(Model& m) {
    fuzz::Input& in = *m.in;
    static constexpr int kStyles[] = {PS_SOLID, PS_SOLID, PS_NULL, 1, -1, PS_NULL + 1};
    static constexpr int kWidths[] = {0, 1, 2, 3, 7, -4, 1 << 20, 0x7FFFFFFF};
    const int style = kStyles[in.below(6)];
    const int width = in.flag() ? kWidths[in.below(8)] : static_cast<int>(in.below(40));
    const HPEN pen = CreatePen(style, width, in.u32() & 0xFFFFFF);
    if (m.fails(Operation::CreatePen) || style < PS_SOLID || style > PS_NULL)
        check(pen == nullptr, "CreatePen of an unknown style, or made to fail");
    else
        m.addObject(pen, true, false);
}

void callSelectObject(Model& m) {
    const HDC dc = pickDc(m);
    const HGDIOBJ object = pickObject(m);
    DcModel* context = m.liveDc(dc);
    const ObjectModel* target = m.liveObject(object);
    const HGDIOBJ result = SelectObject(dc, object);
    if (m.fails(Operation::SelectObject) || !context || !target) {
        check(result == nullptr, "SelectObject of an invalid device context or object");
        return;
    }
    HGDIOBJ& slot = target->pen ? context->pen : context->brush;
    check(result == slot, "SelectObject did not give the previous selection");
    slot = object;
}

void callDeleteObject(Model& m) {
    const HGDIOBJ object = pickObject(m);
    const bool expected = !m.fails(Operation::DeleteObject) && m.liveObject(object) &&
                          (m.liveObject(object)->stock || !m.selected(object));
    const BOOL result = DeleteObject(object);
    check((result != FALSE) == expected, "DeleteObject");
    if (result) m.deleteObject(object);
}

void callMoveTo(Model& m) {
    fuzz::Input& in = *m.in;
    const HDC dc = pickDc(m);
    const POINT to{in.coordinate(), in.coordinate()};
    const bool withPoint = in.flag();
    POINT previous{-12345, 54321};
    DcModel* context = m.liveDc(dc);
    const BOOL result = MoveToEx(dc, to.x, to.y, withPoint ? &previous : nullptr);
    if (m.fails(Operation::MoveToEx) || !context) {
        check(result == FALSE && previous.x == -12345 && previous.y == 54321,
              "MoveToEx of an invalid device context, or made to fail");
        return;
    }
    check(result != FALSE, "MoveToEx");
    if (withPoint)
        check(previous.x == context->position.x && previous.y == context->position.y,
              "MoveToEx did not give the previous position");
    context->position = to;
}

void callLineTo(Model& m) {
    fuzz::Input& in = *m.in;
    const HDC dc = pickDc(m);
    const POINT to{in.coordinate(), in.coordinate()};
    DcModel* context = m.liveDc(dc);
    const BOOL result = drawChecked(m, dc, [&] { return LineTo(dc, to.x, to.y); });
    const bool expected = !m.fails(Operation::LineTo) && context;
    check((result != FALSE) == expected, "LineTo");
    if (result) context->position = to;
}

void callPolyBezier(Model& m) {
    fuzz::Input& in = *m.in;
    if (m.curveCalls >= kMaxCurveCalls) return;
    ++m.curveCalls;
    const HDC dc = pickDc(m);
    POINT points[13];
    for (POINT& p : points) p = POINT{in.coordinate(), in.coordinate()};
    const DWORD count = in.below(14);
    const bool withPoints = in.below(8) != 0;
    const bool expected =
        !m.fails(Operation::PolyBezier) && m.liveDc(dc) && withPoints && count % 3 == 1;
    const BOOL result =
        drawChecked(m, dc, [&] { return PolyBezier(dc, withPoints ? points : nullptr, count); });
    check((result != FALSE) == expected, "PolyBezier");
}

void callPath(Model& m) {
    const HDC dc = pickDc(m);
    DcModel* context = m.liveDc(dc);
    using Path = DcModel::Path;
    switch (m.in->below(3)) {
        case 0: {
            const bool expected = !m.fails(Operation::BeginPath) && context;
            check((BeginPath(dc) != FALSE) == expected, "BeginPath");
            if (expected) context->path = Path::Building;
            break;
        }
        case 1: {
            const bool expected =
                !m.fails(Operation::EndPath) && context && context->path == Path::Building;
            check((EndPath(dc) != FALSE) == expected, "EndPath");
            if (expected) context->path = Path::Ready;
            break;
        }
        default: {
            const bool expected =
                !m.fails(Operation::StrokeAndFillPath) && context && context->path == Path::Ready;
            const BOOL result = drawChecked(m, dc, [&] { return StrokeAndFillPath(dc); });
            check((result != FALSE) == expected, "StrokeAndFillPath");
            if (expected) context->path = Path::Empty;
            break;
        }
    }
}

void callFillMode(Model& m) {
    const HDC dc = pickDc(m);
    static constexpr int kModes[] = {ALTERNATE, WINDING, 0, 3};
    const int mode = kModes[m.in->below(4)];
    DcModel* context = m.liveDc(dc);
    const int result = SetPolyFillMode(dc, mode);
    if (m.fails(Operation::SetPolyFillMode) || !context || (mode != ALTERNATE && mode != WINDING)) {
        check(result == 0, "SetPolyFillMode of an invalid device context or mode");
    } else {
        check(result == context->fillMode, "SetPolyFillMode did not give the previous mode");
        context->fillMode = mode;
    }
    check(GetPolyFillMode(dc) == (context ? context->fillMode : 0), "GetPolyFillMode");
}

void callSetTimer(Model& m) {
    fuzz::Input& in = *m.in;
    const HWND window = in.below(4) == 0 ? nullptr : pickWindow(m);
    const UINT_PTR id = in.flag() ? in.below(4) : in.u32();
    const UINT elapse = in.flag() ? in.below(200) : in.u32();
    const bool withProcedure = in.flag();
    const UINT_PTR result = SetTimer(window, id, elapse, withProcedure ? timerProcedure : nullptr);
    if (m.fails(Operation::SetTimer) || (window && !m.liveWindow(window))) {
        check(result == 0, "SetTimer of an invalid window, or made to fail");
        return;
    }
    check(result != 0, "SetTimer failed");
    // A timer without a window has the identifier SetTimer gives it.
    if (!window)
        check(!m.timers.count({nullptr, result}),
              "SetTimer gave a window-less timer the identifier of another");
    m.timers.insert({window, window ? id : result});
}

void callKillTimer(Model& m) {
    fuzz::Input& in = *m.in;
    const HWND window = in.below(4) == 0 ? nullptr : pickWindow(m);
    UINT_PTR id = in.below(4);
    if (in.flag() && !m.timers.empty()) {
        auto timer = m.timers.begin();
        std::advance(timer, in.below(static_cast<unsigned>(m.timers.size())));
        id = timer->second;
    }
    const bool expected = !m.fails(Operation::KillTimer) && m.timers.count({window, id});
    check((KillTimer(window, id) != FALSE) == expected, "KillTimer");
    if (expected) m.timers.erase({window, id});
}

// A message to post or send, with parameters that mean something to it.
MSG pickMessage(Model& m) {
    fuzz::Input& in = *m.in;
    MSG msg{};
    msg.hwnd = pickWindow(m);
    static constexpr UINT kSystemCommands[] = {SC_CLOSE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE, 0};
    switch (in.below(12)) {
        case 0:
            msg.message = WM_CLOSE;
            break;
        case 1:
            msg.message = WM_SYSCOMMAND;
            msg.wParam = kSystemCommands[in.below(5)];
            break;
        case 2:
            msg.message = WM_PAINT;
            break;
        case 3:
            msg.message = WM_TIMER;
            msg.wParam = in.below(4);
            msg.lParam = in.flag() ? reinterpret_cast<LPARAM>(timerProcedure)
                                   : static_cast<LPARAM>(in.u64());
            break;
        case 4:
            msg.message = WM_ERASEBKGND;
            msg.wParam = reinterpret_cast<WPARAM>(pickDc(m));
            break;
        case 5:
            msg.message = in.flag() ? WM_KEYDOWN : WM_SYSKEYDOWN;
            msg.wParam = in.flag() ? VK_F4 : in.byte();
            msg.lParam = in.flag() ? (1 << 29) : 0;
            break;
        case 6:
            msg.message = WM_QUIT;
            break;
        case 7:
            msg.message = WM_SIZE;
            msg.lParam = static_cast<LPARAM>(in.u32());
            break;
        default: {
            // Any other number, except the creation and destruction messages,
            // which the model takes for what they say.
            msg.message = in.u16();
            msg.wParam = in.u32();
            msg.lParam = static_cast<LPARAM>(in.u32());
            if (msg.message == WM_NCCREATE || msg.message == WM_CREATE ||
                msg.message == WM_DESTROY || msg.message == WM_NCDESTROY)
                msg.message = WM_NULL;
            break;
        }
    }
    return msg;
}

void callPostMessage(Model& m) {
    const MSG msg = pickMessage(m);
    const bool expected =
        !m.fails(Operation::PostMessageA) && (!msg.hwnd || m.liveWindow(msg.hwnd));
    check((PostMessageA(msg.hwnd, msg.message, msg.wParam, msg.lParam) != FALSE) == expected,
          "PostMessageA");
}

void callSendMessage(Model& m) {
    const MSG msg = pickMessage(m);
    const bool live = m.liveWindow(msg.hwnd);
    const LRESULT result = SendMessageA(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    if (!live) check(result == 0, "SendMessageA to an invalid window");
}

// GetMessageA only when it is sure to hand something out.
void callGetMessage(Model& m) {
    fuzz::Input& in = *m.in;
    if (m.messagesTaken >= kMaxMessages) return;
    ++m.messagesTaken;
    MSG msg{};
    switch (in.below(4)) {
        case 0:
            check(GetMessageA(nullptr, nullptr, 0, 0) == -1, "GetMessageA without a MSG");
            return;
        case 1: {
            const HWND filter = pickWindow(m);
            if (!filter || filter == reinterpret_cast<HWND>(-1) || m.liveWindow(filter)) return;
            check(GetMessageA(&msg, filter, 0, 0) == -1, "GetMessageA for an invalid window");
            return;
        }
        default:
            break;
    }
    const platform::Desktop& state = platform::desktop();
    bool pending = !state.posted.empty() || state.quitPosted || !state.timers.empty();
    for (const auto& window : state.windows) pending = pending || platform::paintPending(*window);
    if (!pending) return;
    const BOOL result = GetMessageA(&msg, nullptr, 0, 0);
    check(result == TRUE || result == FALSE, "GetMessageA gave other than TRUE or FALSE");
    if (!result) check(msg.message == WM_QUIT, "GetMessageA gave FALSE for a message not WM_QUIT");
    if (msg.message == WM_QUIT) check(result == FALSE, "GetMessageA gave TRUE for WM_QUIT");
    check(!msg.hwnd || m.window(msg.hwnd), "GetMessageA gave a message for an unknown window");
    m.lastMessage = msg;
    if (in.flag()) TranslateMessage(&msg);
}

void callDispatchMessage(Model& m) {
    const MSG msg = m.in->flag() ? m.lastMessage : pickMessage(m);
    const bool live = m.liveWindow(msg.hwnd);
    const bool timerCall = msg.message == WM_TIMER && msg.lParam != 0;
    const HDC eraseDc = msg.message == WM_ERASEBKGND ? reinterpret_cast<HDC>(msg.wParam) : nullptr;
    const LRESULT result = drawChecked(m, eraseDc, [&] { return DispatchMessageA(&msg); });
    if (!live && !timerCall) check(result == 0, "DispatchMessageA to an invalid window");
}

void act(Model& m) {
    if (m.actions >= kMaxActions) return;
    ++m.actions;
    switch (m.in->below(26)) {
        case 0:
            return callRegisterClass(m);
        case 1:
            return callUnregisterClass(m);
        case 2:
        case 3:
            return callCreateWindow(m);
        case 4:
            return callShowWindow(m);
        case 5:
            return callDestroyWindow(m);
        case 6:
            return callUpdateWindow(m);
        case 7:
            return callInvalidateRect(m);
        case 8:
            return callGetClientRect(m);
        case 9:
            return callBeginPaint(m);
        case 10:
            return callEndPaint(m);
        case 11:
            return callFillRect(m);
        case 12:
            return callGetStockObject(m);
        case 13:
            return callCreateBrush(m);
        case 14:
            return callCreatePen(m);
        case 15:
            return callSelectObject(m);
        case 16:
            return callDeleteObject(m);
        case 17:
            return callMoveTo(m);
        case 18:
            return callLineTo(m);
        case 19:
            return callPolyBezier(m);
        case 20:
            return callPath(m);
        case 21:
            return callFillMode(m);
        case 22:
            return m.in->flag() ? callSetTimer(m) : callKillTimer(m);
        case 23:
            return m.in->flag() ? callPostMessage(m) : callSendMessage(m);
        case 24:
            return callGetMessage(m);
        default:
            return m.in->flag() ? callDispatchMessage(m) : PostQuitMessage(m.in->byte());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    platform::reset();
    platform::desktop().backend = platform::createHeadlessBackend(true);
    // CALLS_FUZZ_TRACE=FILE writes the layer's trace of each input, to see
    // what a failing one did.
    if (const char* path = std::getenv("CALLS_FUZZ_TRACE")) {
        std::string error;
        platform::trace::openFile(path, error);
        fuzz::beforeFailing = platform::trace::close;
    }

    Model m;
    m.in = &in;
    model = &m;
    // The stock objects are the same handles for the whole run.
    for (int i = 0; i <= NULL_PEN; ++i) {
        m.stock[i] = GetStockObject(i);
        m.addObject(m.stock[i], i >= WHITE_PEN, true);
    }
    const std::uint8_t options = in.byte();
    m.nesting = (options & 1) != 0;
    if (options & 2) {
        // A few operations made to fail, as PLATFORM_FAIL does.
        m.failing = platform::OperationSet(in.u32() & in.u32());
        platform::failingOperations() = m.failing;
    }
    while (!in.empty() && m.actions < kMaxActions) act(m);

    model = nullptr;
    platform::reset();
    return 0;
}
