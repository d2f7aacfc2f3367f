#include "core/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/standard_streams.h"

namespace platform {
namespace {

std::string failure(const std::string& path, int error) {
    return path + ": " + std::strerror(error);
}

// The permissions a new file gets from open(2) under the process's umask.
mode_t newFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::unique_ptr<OutputFile> OutputFile::open(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    if (path.empty()) {
        error = "an empty file name";
        return nullptr;
    }
    std::unique_ptr<OutputFile> file(new OutputFile);
    file->path_ = path;
    file->final_ = path;

    // /dev/stderr and its kind name a descriptor the process already has
    // (a terminal, a pipe, a file it was started with): it is written
    // through a copy of that descriptor, sharing its offset with what else
    // writes there, and never reopened, replaced or removed.
    if (const int named = namedDescriptor(path); named >= 0) {
        file->fd_ = fcntl(named, F_DUPFD_CLOEXEC, 3);
        if (file->fd_ < 0) {
            error = failure(path, errno);
            return nullptr;
        }
        struct stat status {};
        const int flags = fcntl(file->fd_, F_GETFL);
        if (fstat(file->fd_, &status) == 0 && S_ISBLK(status.st_mode)) {
            error = path + ": is a block device";
            return nullptr;
        }
        if (flags >= 0 && (flags & O_ACCMODE) == O_RDONLY) {
            error = path + ": is not open for writing";
            return nullptr;
        }
        return file;
    }
    // stat follows links, so a link is judged by what it names.
    struct stat status {};
    struct stat link {};
    const bool isLink = lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    if (stat(path.c_str(), &status) == 0) {
        if (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode)) {
            file->fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
            if (file->fd_ < 0) {
                error = failure(path, errno);
                return nullptr;
            }
            return file;
        }
        if (!S_ISREG(status.st_mode)) {
            error = path + (S_ISDIR(status.st_mode)   ? ": is a folder"
                            : S_ISBLK(status.st_mode) ? ": is a block device"
                                                      : ": is not a regular file");
            return nullptr;
        }
        // The link stays; the file it names gets the new contents.
        if (isLink) {
            std::error_code failed;
            file->final_ = fs::canonical(path, failed).string();
            if (failed) {
                error = failure(path, failed.value());
                return nullptr;
            }
        }
    } else if (errno != ENOENT || isLink) {
        error = isLink ? path + ": a symbolic link to nothing" : failure(path, errno);
        return nullptr;
    }

    // A hidden name beside the final one, so that the rename stays within
    // one file system and a half-written file never carries the final name.
    const fs::path final(file->final_);
    const fs::path folder = final.has_parent_path() ? final.parent_path() : fs::path(".");
    std::string hidden = ".";
    hidden += final.filename().string();
    hidden += ".XXXXXX";
    const std::string pattern = (folder / hidden).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    file->fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (file->fd_ < 0) {
        error = failure(path, errno);
        return nullptr;
    }
    file->temporary_ = name.data();
    fchmod(file->fd_, newFileMode());
    return file;
}

std::unique_ptr<OutputFile> OutputFile::openAtEnd(const std::string& path, std::string& error) {
    struct stat status {};
    if (path.empty() || namedDescriptor(path) >= 0 || stat(path.c_str(), &status) != 0 ||
        !S_ISREG(status.st_mode))
        return open(path, error);
    std::unique_ptr<OutputFile> file(new OutputFile);
    file->path_ = path;
    file->final_ = path;
    file->fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
    if (file->fd_ < 0) {
        error = failure(path, errno);
        return nullptr;
    }
    return file;
}

OutputFile::~OutputFile() {
    abandon();
}

bool OutputFile::write(const void* data, std::size_t size, std::string& error) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd_, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            error = failure(path_, errno);
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool OutputFile::commit(std::string& error) {
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) {
        error = failure(path_, errno);
        if (!temporary_.empty()) unlink(temporary_.c_str());
        temporary_.clear();
        return false;
    }
    if (temporary_.empty()) return true;
    const bool renamed = rename(temporary_.c_str(), final_.c_str()) == 0;
    if (!renamed) {
        error = failure(path_, errno);
        unlink(temporary_.c_str());
    }
    temporary_.clear();
    return renamed;
}

void OutputFile::abandon() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
}

}  // namespace platform
