// util: line input, the packed-triangle index, minimum and maximum, and the
// plumbing the file tools share.  See util.h for what each routine does.
#include "util.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace util {

namespace {

// The triangle arithmetic is done modulo 2^32, as 32-bit integers wrap, so
// that out-of-range arguments give the same numbers on every compiler
// instead of undefined behaviour.
std::uint32_t as_unsigned(int v) { return static_cast<std::uint32_t>(v); }
int as_signed(std::uint32_t v) { return static_cast<int>(v); }

// (k*k - k)/2 taken as an unsigned 32-bit value halved by a logical shift:
// the number of elements the first k rows lose to the lower triangle.
std::uint32_t lost_to_lower(std::uint32_t k) { return (k * k - k) >> 1; }

// Truncation toward zero; a value with no int counterpart (not a number, or
// out of range) gives INT_MIN, as the processor's own conversion does.
int truncate_to_int(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT_MIN;
  return static_cast<int>(v);
}

std::string reason(int error) { return std::strerror(error); }

}  // namespace

int read_line(std::FILE* stream, std::string& line, std::size_t longest) {
  if (longest == 0 || longest > longest_line) longest = longest_line;
  line.clear();
  for (;;) {
    const int c = std::getc(stream);
    // getc gives EOF only when the end-of-file or error indicator is set, so
    // a byte of value 255 arrives as 255 and stays an ordinary character.
    if (c == EOF || c == 0) return ~static_cast<int>(line.size());
    if (c == '\n') return static_cast<int>(line.size());
    if (line.size() == longest) {
      // Hand back this piece; the byte just read starts the next one.
      std::ungetc(c, stream);
      return static_cast<int>(line.size());
    }
    line.push_back(static_cast<char>(c));
  }
}

int next_line(std::FILE* stream) {
  for (;;) {
    const int c = std::getc(stream);
    if (c == EOF || c == 0) return 0;
    if (c == '\n') return 1;
  }
}

int pack(int i, int j, int n) {
  if (n <= 0) {
    std::printf("Bad dimension in IPACK\n");
    return -1;
  }
  if (i <= 0) {
    std::printf("Bad I in IPACK: i=%d\n", i);
    return -2;
  }
  if (j <= 0) {
    std::printf("Bad J in IPACK: j=%d\n", j);
    return -3;
  }
  const std::uint32_t hi = as_unsigned(max(i, j));
  const std::uint32_t k = as_unsigned(min(i, j) - 1);
  return as_signed(hi - k + as_unsigned(n) * k - lost_to_lower(k));
}

void unpack(int& i, int& j, int n, int id) {
  const double a = n + 0.5;
  const double d = a * a - static_cast<double>(2u * as_unsigned(id));
  if (n > 65535) std::printf("Error in UNPACK: n=%d is too big\n", n);
  if (!(d > 0)) std::printf("Error in UNPACK: n=%d, id=%d\n", n, id);
  const std::uint32_t k = as_unsigned(truncate_to_int(a - std::sqrt(d) - 0.00001));
  const std::uint32_t un = as_unsigned(n);
  const int hi = as_signed(as_unsigned(id) + k - un * k + lost_to_lower(k));
  const int lo = as_signed(k + 1);
  if (lo == 0 || as_unsigned(lo) > un)
    std::printf("Bad J in UNPACK: j=%d (n=%d id=%d)\n", lo, n, id);
  if (hi == 0 || as_unsigned(hi) > un)
    std::printf("Bad I in UNPACK: i=%d (n=%d id=%d)\n", hi, n, id);
  i = min(hi, lo);
  j = max(hi, lo);
}

int min(int a, int b) { return a < b ? a : b; }
int max(int a, int b) { return a > b ? a : b; }

#ifndef UTIL_WITHOUT_FLOAT_MINMAX
float fmin(float a, float b) { return a < b ? a : b; }
float fmax(float a, float b) { return a > b ? a : b; }
#endif

file_ptr open_input(const char* path) {
  file_ptr in(std::fopen(path, "r"));
  if (!in)
    throw failure(status_file_error, std::string("cannot open ") + path + ": " + reason(errno));
  // A directory opens, but every read of it fails; say so before any output
  // file is touched.
  struct stat info {};
  if (fstat(fileno(in.get()), &info) == 0 && S_ISDIR(info.st_mode))
    throw failure(status_file_error, std::string("cannot open ") + path + ": " + reason(EISDIR));
  return in;
}

file_ptr create_output(const char* path) {
  file_ptr out(std::fopen(path, "w"));
  if (!out)
    throw failure(status_file_error, std::string("cannot create ") + path + ": " + reason(errno));
  return out;
}

void write_line(std::FILE* out, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), out);
  std::putc('\n', out);
}

void finish_output(file_ptr& out, const char* path) {
  std::FILE* f = out.release();
  if (!f) return;
  const bool lost = std::ferror(f) != 0;
  const int write_error = errno;
  if (std::fclose(f) != 0 || lost)
    throw failure(status_file_error,
                  std::string("cannot write ") + path + ": " + reason(lost ? write_error : errno));
}

void check_input(std::FILE* in, const char* path) {
  if (std::ferror(in))
    throw failure(status_file_error, std::string("cannot read ") + path + ": " + reason(errno));
}

void refuse_output_as_input(std::FILE* in, const char* input_path, const char* output_path) {
  struct stat input {
  }, output{};
  // An output that is not there yet cannot be the input.
  if (stat(output_path, &output) != 0 || fstat(fileno(in), &input) != 0) return;
  if (input.st_dev == output.st_dev && input.st_ino == output.st_ino)
    throw failure(status_file_error, std::string("cannot read ") + input_path +
                                         ": it is the output file " + output_path +
                                         ", which would be emptied before it is read; "
                                         "copy or rename it first");
}

void check_read_to_end(std::FILE* in, const char* path, long line) {
  check_input(in, path);
  // read_line ends at the end of the file, a read error or a zero byte; only
  // the last leaves neither indicator set.
  if (!std::feof(in))
    throw failure(status_file_error, std::string("stopped at a zero byte in line ") +
                                         std::to_string(line) + " of " + path +
                                         ": the input is not text; the output holds the "
                                         "lines before it");
}

bool help_requested(int argc, char** argv) {
  return argc > 1 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0);
}

int run(const char* program, const char* usage, int argc, char** argv,
        int (*body)(int argc, char** argv)) {
  try {
    int status = 0;
    if (help_requested(argc, argv))
      std::fputs(usage, stdout);
    else
      status = body(argc, argv);
    // Output that never reached its file is a failure, not a success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
      throw failure(status_file_error, "cannot write standard output: " + reason(errno));
    return status;
  } catch (const failure& f) {
    std::fprintf(stderr, "%s: %s\n", program, f.what());
    return f.status;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", program);
    return status_file_error;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", program, e.what());
    return status_file_error;
  }
}

}  // namespace util
