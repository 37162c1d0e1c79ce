// Plumbing shared by the fuzz targets.
//
// Every target is a function LLVMFuzzerTestOneInput(data, size).  Under
// libFuzzer the fuzzer calls it; in the ordinary builds replay_main.cpp does,
// once for every file of the folders named on its command line.  The readers
// under test take files, so the targets write each input into a scratch
// folder of their own, which this unit creates on first use, makes the
// current directory and removes when the process ends.
#ifndef PROTKIT_FUZZ_SUPPORT_H
#define PROTKIT_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

// The scratch folder (absolute path, no trailing slash).  The first call
// creates it under $TMPDIR (or /tmp) and changes into it; it is removed with
// everything in it at normal process exit.  Aborts when it cannot be made.
const std::string& scratch_dir();

// Writes `bytes` to `name` inside the scratch folder (created or emptied)
// and returns the full path.  Aborts when the file cannot be written, since
// an input that never reached the reader would test nothing.
std::string write_scratch_file(std::string_view name, std::string_view bytes);

// The whole content of `path`, or an empty string when it cannot be read.
std::string read_file(const std::string& path);

// Points standard output at /dev/null for the rest of the process: the
// readers print reports there, and the fuzzer's own messages go to stderr.
void mute_stdout();

// Ends the process with a message on stderr.  Under libFuzzer an abort is
// reported as a crash together with the input that caused it.
[[noreturn]] void fail(const std::string& what);

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz

#endif
