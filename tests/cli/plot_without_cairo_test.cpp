// A system without cairo: the front end's forwarders are built here to load
// a library that no system has, as if libcairo2 were not installed. Drawing
// must end the program with a message naming the library and the loader's
// reason, and leave no plot file behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "plot.h"
#include "scratch.h"

namespace {

namespace plot = protkit::cli::plot;

TEST(PlotWithoutCairo, EndsWithTheLibraryAndTheReasonAndWritesNothing) {
  plot::Figure f;
  f.panels.push_back({"chain A", {{1, ' ', 5.0, false}}, {}});
  for (const char* name : {"missing.png", "missing.svg"}) {
    SCOPED_TRACE(name);
    const std::string path = test_support::scratch_path(name);
    EXPECT_EXIT(plot::write_figure(f, path), testing::ExitedWithCode(1),
                "^protkit: error: cannot load cairo from " PROTKIT_CAIRO_SONAME ": .*" PROTKIT_CAIRO_SONAME
                ".*\n$");
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  // Figures refused before drawing need no library.
  EXPECT_EQ(plot::write_figure(f, test_support::scratch_path("plot.jpg")), EINVAL);
}

}  // namespace
