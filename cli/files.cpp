#include "files.h"

#include "compressed_output.h"
#include "temporary_files.h"

#include <protkit/errors.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iostream>

namespace protkit::cli {
namespace {

// errno after a failed call, or EIO when the call left no reason.
int last_error() { return errno != 0 ? errno : EIO; }

// The folder part and the name part of a path.
void split_path(const std::string& path, std::string& folder, std::string& name) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    folder = ".";
    name = path;
  } else {
    folder = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

}  // namespace

int input_problem(const std::string& path) { return protkit_input_problem(path.c_str()); }

OutputFile::~OutputFile() {
  if (stream_ != nullptr) std::fclose(stream_);
  if (!temp_.empty()) unlink(temp_.c_str());
  release_temporary(guard_);
}

int OutputFile::open() {
  destination_ = target_;
  // /dev/stdout and its kind name a descriptor that is open already; the
  // file behind it (`> report.txt`) is written through it, not replaced.
  if (protkit::structfile::named_descriptor(target_.c_str()) >= 0) {
    stream_ = protkit::structfile::open_output_file(target_.c_str());
    return stream_ != nullptr ? 0 : last_error();
  }
  struct stat info {};
  bool replacing = false;
  if (stat(target_.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode)) {
      // A device or a pipe: there is nothing to replace, only to write to.
      stream_ = protkit::structfile::open_output_file(target_.c_str());
      return stream_ != nullptr ? 0 : last_error();
    }
    // A file that could not be written in place is not replaced either.
    if (access(target_.c_str(), W_OK) != 0) return last_error();
    struct stat link {};
    if (lstat(target_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      char* real = realpath(target_.c_str(), nullptr);
      if (real == nullptr) return last_error();
      destination_ = real;
      std::free(real);
    }
    replacing = true;
  } else if (errno != ENOENT) {
    return last_error();
  } else {
    struct stat link {};
    if (lstat(target_.c_str(), &link) == 0) {
      // A link to nothing: writing through it creates the file it names,
      // as it always did; replacing it would remove the link.
      stream_ = protkit::structfile::open_output_file(target_.c_str());
      return stream_ != nullptr ? 0 : last_error();
    }
  }

  const bool gzip = protkit::structfile::names_gzip_file(target_.c_str());
  std::string folder, name;
  split_path(destination_, folder, name);
  // Hidden, next to the target (rename works within one file system), and
  // short enough for any file name limit.
  const std::string stem =
      folder + "/." + name.substr(0, 120) + ".protkit-" + std::to_string(getpid());
  int fd = -1;
  {
    // From the file's creation to its guard, no signal may leave it behind
    // (pthread_sigmask leaves errno alone).
    const HeldSignals held;
    for (int attempt = 0; fd < 0 && attempt < 1000; ++attempt) {
      // A compressed target gets a compressed temporary file: the ".gz" at
      // the end tells the writers (put_pdb as well) to compress.
      temp_ = stem + "-" + std::to_string(attempt) + ".tmp" + (gzip ? ".gz" : "");
      // Exclusive creation: the name is new, so it is ours to remove; 0666
      // so that the umask gives the usual permissions of a new file.
      fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd >= 0) guard_ = guard_temporary(temp_);
  }
  if (fd < 0) {
    const int error = last_error();
    temp_.clear();
    // A file that may be written in a folder that may not: written in place,
    // as it always could be, only without the protection of the rename.
    if (replacing && (error == EACCES || error == EPERM)) {
      stream_ = protkit::structfile::open_output_file(target_.c_str());
      return stream_ != nullptr ? 0 : last_error();
    }
    return error;
  }
  if (replacing) fchmod(fd, info.st_mode & 07777);
  if (gzip) {
    // The compressing stream is opened when first asked for: closing one
    // writes a compressed header even when nothing was written through it,
    // which would spoil a file that put_pdb wrote by its path.
    ::close(fd);
    deferred_ = true;
    return 0;
  }
  stream_ = fdopen(fd, "w");
  if (stream_ == nullptr) {
    const int error = last_error();
    ::close(fd);
    return error;
  }
  return 0;
}

int OutputFile::close_stream() {
  errno = 0;
  int error = 0;
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) error = last_error();
  // Only a file that reached the disk replaces the old one.
  const int fd = fileno(stream_);  // -1 for a compressing stream
  if (error == 0 && !temp_.empty() && fd >= 0 && fsync(fd) != 0) error = last_error();
  if (std::fclose(stream_) != 0 && error == 0) error = last_error();
  if (error == 0 && !temp_.empty() && fd < 0) {
    const int written = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
    if (written < 0 || fsync(written) != 0) error = last_error();
    if (written >= 0) ::close(written);
  }
  stream_ = nullptr;
  return error;
}

std::FILE* OutputFile::stream() {
  if (stream_ == nullptr && deferred_) {
    deferred_ = false;
    stream_ = protkit::structfile::open_output_file(temp_.c_str());
  }
  return stream_;
}

int OutputFile::commit() {
  int error = 0;
  if (stream_ != nullptr) {
    error = close_stream();
  } else if (deferred_ && !temp_.empty()) {
    // Written by its path: only the disk is still to be asked.
    deferred_ = false;
    const int written = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
    if (written < 0 || fsync(written) != 0) error = last_error();
    if (written >= 0) ::close(written);
  } else {
    return EBADF;
  }
  if (error == 0 && !temp_.empty() && rename(temp_.c_str(), destination_.c_str()) != 0)
    error = last_error();
  if (error != 0 && !temp_.empty()) unlink(temp_.c_str());
  temp_.clear();  // renamed or removed: nothing left to remove
  release_temporary(guard_);
  guard_ = -1;
  return error;
}

int flush_standard_output() {
  // std::cout shares the stdio buffer (it is synchronised with stdio), and
  // flushing it flushes that buffer: stdio goes first, so that its failure
  // comes back with its reason.  A write that failed earlier (std::endl
  // flushes) left only the error indicator; its errno value, when nothing
  // has changed it since, is the best reason there is.
  const int earlier = errno;
  errno = 0;
  if (std::fflush(stdout) != 0) return last_error();
  std::cout.flush();
  if (std::ferror(stdout) || !std::cout) return errno != 0 ? errno : earlier != 0 ? earlier : EIO;
  return 0;
}

}  // namespace protkit::cli
