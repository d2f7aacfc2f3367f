// Random sequences of platform calls, in process, on the headless backend
// with its virtual clock.
//
// Each input starts from a clean layer (platform::reset()), sometimes with
// a set of operations made to fail, and is read as a sequence of calls:
// classes registered and unregistered with a recording window procedure,
// windows created, shown, invalidated, painted and destroyed, brushes and
// pens created, selected and deleted, lines, Bézier curves and paths drawn,
// timers set and killed, messages posted, sent, fetched and dispatched;
// with the input's third option bit, also the calls students' programs
// make beyond those (student_calls.cpp). The handles handed to the calls
// are live ones, stale ones (of windows, device contexts and objects that
// are gone), stock ones and made-up ones. With nesting on, the window
// procedure itself makes calls from the input while it handles a message,
// as real procedures do.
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
// would wait for ever), no capture or session is used, and message boxes
// go to a backend that keeps them (box_keeping_backend.h).
//
// CALLS_FUZZ_TRACE=FILE writes the layer's trace of each input, to see what
// a failing one did.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "box_keeping_backend.h"
#include "calls_model.h"
#include "core/trace.h"
#include "gdi32/system_colours.h"
#include "process/context.h"

namespace calls_fuzz {

Model* model = nullptr;

namespace {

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

void CALLBACK timerProcedure(HWND, UINT message, UINT_PTR, DWORD) {
    check(message == WM_TIMER, "a timer procedure called with another message");
}

}  // namespace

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

// --- Handles to hand to the calls: live, stale, stock and made up. ---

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

RECT readRect(fuzz::Input& in) {
    RECT r;
    r.left = in.coordinate();
    r.top = in.coordinate();
    r.right = in.coordinate();
    r.bottom = in.coordinate();
    return r;
}

namespace {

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

}  // namespace

std::optional<std::string> classKey(const Model& m, const char* name) {
    if (!name) return std::nullopt;
    if (!isAtom(name)) return lowerCase(name);
    for (const auto& [key, atom] : m.classAtoms)
        if (reinterpret_cast<std::uintptr_t>(name) == atom) return key;
    return std::nullopt;
}

void registerClassChecked(Model& m, const WNDCLASSA& c, bool refusedAnyway,
                          const std::function<ATOM()>& registerClass) {
    const char* name = c.lpszClassName;
    // A class atom in the name's place names a class that exists already.
    const bool refused = refusedAnyway || m.fails(Operation::RegisterClassA) || !name ||
                         isAtom(name) || !*name || !c.lpfnWndProc ||
                         m.classes.count(lowerCase(name));
    const ATOM atom = registerClass();
    check((atom == 0) == refused, "RegisterClassA");
    if (!atom) return;
    check(std::none_of(m.classAtoms.begin(), m.classAtoms.end(),
                       [&](const auto& entry) { return entry.second == atom; }),
          "RegisterClassA gave the atom of a class that exists");
    m.classes[lowerCase(name)] = c.hbrBackground;
    m.classAtoms[lowerCase(name)] = atom;
}

void unregisterClassChecked(Model& m, const char* name, const std::function<BOOL()>& unregister) {
    const std::optional<std::string> key = classKey(m, name);
    const bool inUse = key && std::any_of(m.windows.begin(), m.windows.end(),
                                          [&](auto& w) { return w.alive && w.className == *key; });
    const auto found = key ? m.classes.find(*key) : m.classes.end();
    const bool expected =
        !m.fails(Operation::UnregisterClassA) && found != m.classes.end() && !inUse;
    const BOOL result = unregister();
    check((result != FALSE) == expected, "UnregisterClassA");
    if (result) {
        // The class owned its background brush (a pen given as one goes
        // too, a bitmap does not: it is no object of the brushes' table).
        const ObjectModel* background = m.liveObject(found->second);
        if (background && background->kind != ObjectModel::Kind::Bitmap)
            m.deleteObject(found->second);
        m.classAtoms.erase(found->first);
        m.classes.erase(found);
    }
}

WindowRequest readWindowRequest(fuzz::Input& in) {
    WindowRequest request;
    request.creation = in.below(8) == 0   ? Creation::RefuseNcCreate
                       : in.below(8) == 0 ? Creation::RefuseCreate
                                          : Creation::Normal;
    request.style = WS_OVERLAPPEDWINDOW | (in.flag() ? WS_VISIBLE : 0);
    request.width = windowSize(in);
    request.height = windowSize(in);
    return request;
}

void createWindowChecked(Model& m, const char* name, const WindowRequest& request,
                         const std::function<HWND()>& create) {
    const std::optional<std::string> key = classKey(m, name);
    const std::string className = key.value_or("");
    const bool known = key && m.classes.count(*key);
    ++m.windowsCreated;
    m.creating.push_back({request.creation, className});
    // The window being made is the first one seen from here on: any made
    // from inside its procedure come after it.
    const std::size_t first = m.windows.size();
    const HWND window = create();
    m.creating.pop_back();
    if (m.fails(Operation::CreateWindowExA) || !known || request.creation != Creation::Normal) {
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

void selectObjectChecked(Model& m, HDC dc, HGDIOBJ object) {
    DcModel* context = m.liveDc(dc);
    const ObjectModel* target = m.liveObject(object);
    const HGDIOBJ result = SelectObject(dc, object);
    if (m.fails(Operation::SelectObject) || !context || !target) {
        check(result == nullptr, "SelectObject of an invalid device context or object");
        return;
    }
    if (target->kind == ObjectModel::Kind::Bitmap) {
        // A bitmap goes into a memory device context only, and into one at
        // a time (the default one into any number).
        const bool taken = !target->stock && context->bitmap != object && m.selected(object);
        if (!context->bitmap || taken) {
            check(result == nullptr,
                  "SelectObject of a bitmap into a window's device context, "
                  "or of one selected elsewhere");
            return;
        }
        check(result == context->bitmap, "SelectObject did not give the previous bitmap");
        context->bitmap = object;
        return;
    }
    HGDIOBJ& slot = target->kind == ObjectModel::Kind::Pen ? context->pen : context->brush;
    check(result == slot, "SelectObject did not give the previous selection");
    slot = object;
}

void deleteObjectChecked(Model& m, HGDIOBJ object) {
    const bool expected = !m.fails(Operation::DeleteObject) && m.liveObject(object) &&
                          (m.liveObject(object)->stock || !m.selected(object));
    const BOOL result = DeleteObject(object);
    check((result != FALSE) == expected, "DeleteObject");
    if (result) m.deleteObject(object);
}

namespace {

const char* pickClassName(fuzz::Input& in) {
    static constexpr const char* kNames[] = {"FuzzClass", "FUZZCLASS", "Second", "", nullptr};
    return kNames[in.below(5)];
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
    registerClassChecked(m, c, false, [&] { return RegisterClassA(&c); });
}

void callUnregisterClass(Model& m) {
    const char* name = pickClassName(*m.in);
    unregisterClassChecked(m, name, [&] { return UnregisterClassA(name, nullptr); });
}

void callCreateWindow(Model& m) {
    if (m.windowsCreated >= kMaxWindows) return;
    const char* name = pickClassName(*m.in);
    const WindowRequest request = readWindowRequest(*m.in);
    createWindowChecked(m, name, request, [&] {
        return CreateWindowExA(0, name, "Fuzz", request.style, CW_USEDEFAULT, CW_USEDEFAULT,
                               request.width, request.height, nullptr, nullptr, nullptr, nullptr);
    });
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
                          ((object && object->kind == ObjectModel::Kind::Brush) || systemColour);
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
        m.addObject(brush, ObjectModel::Kind::Brush, false);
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
        m.addObject(pen, ObjectModel::Kind::Pen, false);
}

void callSelectObject(Model& m) {
    const HDC dc = pickDc(m);
    selectObjectChecked(m, dc, pickObject(m));
}

void callDeleteObject(Model& m) {
    deleteObjectChecked(m, pickObject(m));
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
    if (context->path == DcModel::Path::Building) context->figurePoints = 1;
}

void callLineTo(Model& m) {
    fuzz::Input& in = *m.in;
    const HDC dc = pickDc(m);
    const POINT to{in.coordinate(), in.coordinate()};
    DcModel* context = m.liveDc(dc);
    const BOOL result = drawChecked(m, dc, [&] { return LineTo(dc, to.x, to.y); });
    const bool expected = !m.fails(Operation::LineTo) && context;
    check((result != FALSE) == expected, "LineTo");
    if (!result) return;
    context->position = to;
    if (context->path == DcModel::Path::Building)
        context->figurePoints = context->figurePoints ? context->figurePoints + 1 : 2;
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
    // In a path the curves are a figure of their own, of more than one
    // point unless they are only the start point.
    if (DcModel* context = m.liveDc(dc); result && context->path == DcModel::Path::Building)
        context->figurePoints = count;
}

void callPath(Model& m) {
    const HDC dc = pickDc(m);
    DcModel* context = m.liveDc(dc);
    using Path = DcModel::Path;
    switch (m.in->below(3)) {
        case 0: {
            const bool expected = !m.fails(Operation::BeginPath) && context;
            check((BeginPath(dc) != FALSE) == expected, "BeginPath");
            if (expected) {
                context->path = Path::Building;
                context->figurePoints = 0;
            }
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
    // A timer is pending unless the user holds the program's clock.
    const platform::Desktop& state = platform::desktop();
    const bool timersRun = !state.clock.paused || state.clock.stepAllowed;
    bool pending =
        !state.posted.empty() || state.quitPosted || (timersRun && !state.timers.empty());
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

}  // namespace

void act(Model& m) {
    if (m.actions >= kMaxActions) return;
    ++m.actions;
    // The calls students' programs make come into the choice only when the
    // input asks for them, so that the seeds made before they were added
    // still make the calls they were made for.
    switch (m.in->below(m.studentCalls ? 27 : 26)) {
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
        case 26:
            return actStudentCall(m);
        default:
            return m.in->flag() ? callDispatchMessage(m) : PostQuitMessage(m.in->byte());
    }
}

}  // namespace calls_fuzz

using namespace calls_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    platform::reset();
    platform::desktop().backend = std::make_unique<BoxKeepingBackend>();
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
        m.addObject(m.stock[i], i >= WHITE_PEN ? ObjectModel::Kind::Pen : ObjectModel::Kind::Brush,
                    true);
    }
    const std::uint8_t options = in.byte();
    m.nesting = (options & 1) != 0;
    m.studentCalls = (options & 4) != 0;
    if (options & 2) {
        // A few operations made to fail, as PLATFORM_FAIL does; those past
        // the first 32 are the students' calls'.
        m.failing = m.studentCalls ? platform::OperationSet(in.u64() & in.u64())
                                   : platform::OperationSet(in.u32() & in.u32());
        platform::failingOperations() = m.failing;
    }
    while (!in.empty() && m.actions < kMaxActions) act(m);

    model = nullptr;
    platform::reset();
    return 0;
}
