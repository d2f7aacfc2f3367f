// The browser backend: the window is a canvas in the page (web/page.js).
//
// The clock is the page's (performance.now()); a wait hands control back to
// the page until its deadline or the page's next event (ASYNCIFY resumes it).
// A present puts the changed box of the frame into the canvas, one canvas
// pixel per framebuffer pixel. The caption is the page's title; the page's
// controls close, resize, minimise and restore the window, and a message box
// is a dialog of the page that waits for its OK.
#pragma once

#include <memory>

#include "backend/backend.h"

namespace platform {

// True in a page, false under Node.
bool inWebPage();

// The page's backend, or null where there is no page (under Node).
std::unique_ptr<Backend> createWebBackend();

}  // namespace platform
