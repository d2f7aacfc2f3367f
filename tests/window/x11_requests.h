// Requests the X errors test makes from a connection of its own, with
// Xlib kept out of the test itself (its macros clash with GoogleTest's).
#pragma once

#include <string>
#include <vector>

namespace window_test {

// Major opcodes of the requests that draw the errors.
extern const int kSendEventRequest;
extern const int kMapWindowRequest;

// Makes the process's X error handler one that records the request of
// each error it gets, in the place of Xlib's default handler, which is the
// one in place before anything else installs its own.
void recordXErrors();
// The requests whose errors reached the recording handler, in order.
const std::vector<int>& recordedXErrors();

// Each opens a connection to `display`, creates a window and destroys it,
// then makes one request naming it and waits for the server's answer:
// an event sent to it, or mapping it. False if the connection failed.
bool sendEventToGoneWindow(const std::string& display);
bool mapGoneWindow(const std::string& display);

}  // namespace window_test
