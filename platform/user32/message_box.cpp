// MessageBoxA: the caption and text, converted from Windows-1250, shown by
// the backend (standard error in headless runs). Always answers IDOK. In a
// scripted session nobody is there to answer a box on the display, so it
// goes to standard error and is answered at once, whatever the backend.
#include <string>

#include "core/error_line.h"
#include "core/failures.h"
#include "core/text.h"
#include "core/trace.h"
#include "user32/desktop.h"

using namespace platform;

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    trace::Call call("MessageBoxA");
    call.handle(hWnd).text(lpText).text(lpCaption).hex(uType);
    if (failing(Operation::MessageBoxA)) return call.result(0);
    const std::string caption = utf8FromCp1250(lpCaption ? lpCaption : "Error");
    const std::string text = utf8FromCp1250(lpText ? lpText : "");
    if (desktop().scripted)
        reportMessageBox(caption, text);
    else
        desktop().backend->messageBox(caption, text, uType);
    return call.result(IDOK);
}
