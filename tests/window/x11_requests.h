// Requests the X errors test makes from a connection of its own, with
// Xlib kept out of the test itself (its macros clash with GoogleTest's).
#pragma once

#include <string>
#include <vector>

struct _XDisplay;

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

// One connection, held open for as long as the test needs it: an X server
// resets when its last client leaves, and refuses connections meanwhile.
class TestConnection {
  public:
    explicit TestConnection(const std::string& display);
    ~TestConnection();
    TestConnection(const TestConnection&) = delete;
    TestConnection& operator=(const TestConnection&) = delete;

    bool opened() const { return display_ != nullptr; }
    // Each creates a window and destroys it, then makes one request naming
    // it and waits for the server's answer: an event sent to it, or
    // mapping it.
    void sendEventToGoneWindow();
    void mapGoneWindow();
    // Gives the focus to a window that is not mapped: BadMatch, as a
    // window manager starting up can make a program do.
    void focusUnmappedWindow();
    // Asks for a window with no width: BadValue, no race of anyone's.
    void createEmptyWindow();

  private:
    _XDisplay* display_;
};

}  // namespace window_test
