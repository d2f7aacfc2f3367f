// A file the layer writes for the user: a capture or the trace.
//
// The layer never removes or replaces anything it did not make. A path that
// names a regular file or nothing is written through a new temporary file
// in the same folder, which commit() renames over the final name once all
// of it is written; until then, and if anything fails, the final name keeps
// whatever it held. A symbolic link is followed to what it names. A
// character device or a FIFO (a terminal) is written directly and never
// removed; a path that names a descriptor of the process (/dev/stderr,
// /dev/fd/N, /proc/self/fd/N) is written through a copy of that
// descriptor, whatever it is, at its offset. Paths under /dev/ and /proc/
// are judged like any other. Anything else (a folder, a block device) is
// refused. Every write and the close are checked; errors read
// "PATH: reason".
//
// openAtEnd() is for a file the layer adds to a line at a time (a
// fingerprint file it has already started in this run): a regular file is
// written in place at its end, each line in one write; every other path is
// judged and written as open() does.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace platform {

class OutputFile {
  public:
    // Null, with `error` set, when the path cannot be written.
    static std::unique_ptr<OutputFile> open(const std::string& path, std::string& error);
    static std::unique_ptr<OutputFile> openAtEnd(const std::string& path, std::string& error);
    // Abandons the file unless it was committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& path() const { return path_; }
    // Whether the bytes go straight to where the path leads (a terminal, a
    // pipe, a descriptor of the process) rather than into a file that is
    // renamed when it is whole: someone may be reading them as they come.
    bool writesThrough() const { return temporary_.empty(); }

    // Writes all of `data`; false, with `error`, when it cannot.
    bool write(const void* data, std::size_t size, std::string& error);
    // Closes the file and gives it its final name.
    bool commit(std::string& error);
    // Closes the file and removes the temporary file, if there is one.
    void abandon();

    // For the signal handler, which may use nothing but these: the open
    // descriptor, and the temporary and final names (empty temporary name
    // for a file written directly).
    int descriptor() const { return fd_; }
    const char* temporaryName() const { return temporary_.c_str(); }
    const char* finalName() const { return final_.c_str(); }

  private:
    OutputFile() = default;

    std::string path_;       // as the user gave it
    std::string final_;      // what the temporary file becomes: the path, or what a link names
    std::string temporary_;  // empty when writing directly
    int fd_ = -1;
};

}  // namespace platform
