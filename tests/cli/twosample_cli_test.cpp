// protkit twosample as a user runs it: a table of invocations with the exit
// status and what they print.
#include "cli_runner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using cli_test::Invocation;
using cli_test::run_protkit;

TEST(TwosampleCli, Invocations) {
  const struct {
    const char* args;
    int status;
    const char* out;  // exact, or nullptr when only the status matters
    const char* err_part;
  } cases[] = {
      {"twosample 10 10 1 2 1 1", 0,
       "Avg: 1.00e+00 < 2.00e+00 Tprob=3.82e-02 *\nStD: 1.00e+00 = 1.00e+00 Fprob=1.00e+00 \n", ""},
      {"twosample 10 10 1 1.2 1 9", 0,
       "Avg: 1.00e+00 = 1.20e+00 Tprob=8.45e-01 \nStD: 1.00e+00 < 3.00e+00 Fprob=3.11e-03 **\n",
       ""},
      {"twosample 20 15 5 3 4 1", 0,
       "Avg: 5.00e+00 > 3.00e+00 Tprob=5.56e-04 **\nStD: 2.00e+00 > 1.00e+00 Fprob=1.11e-02 *\n",
       ""},
      {"twosample -- 20 15 -5 -3 4 1", 0,
       "Avg: -5.00e+00 < -3.00e+00 Tprob=5.56e-04 **\nStD: 2.00e+00 > 1.00e+00 Fprob=1.11e-02 *\n",
       ""},
      // Samples the tests cannot judge are refused before the library would
      // print a verdict for them (it calls a sample of 1 highly significant).
      {"twosample 1 10 1 2 1 1", 2, "", "NX: a sample needs at least 2 values"},
      {"twosample 0 0 1 2 1 1", 2, "", "NX: a sample needs at least 2 values"},
      {"twosample 10 -- -3 1 2 1 1", 2, "", "NY: a sample needs at least 2 values"},
      {"twosample -- 10 10 1 2 -1 1", 2, "", "VARX: a variance cannot be negative"},
      {"twosample 10 10 1 2 1 inf", 2, "", "VARY: a variance must be a finite number"},
      {"twosample 10 10 nan 2 1 1", 2, "", "AVEX: a mean must be a finite number"},
      {"twosample -- 10 10 1 -inf 1 1", 2, "", "AVEY: a mean must be a finite number"},
      // Zero variances are allowed: the library's report for them is described.
      {"twosample 10 10 1 1 0 0", 0, nullptr, ""},
      {"twosample 10 10 1 2 1", 2, "", "VARY is required"},
      {"twosample 10 ten 1 2 1 1", 2, "", "ten"},
      {"twosample 10 2.5 1 2 1 1", 2, "", "2.5"},
      {"twosample 10 10 1 2 1 one", 2, "", "one"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Invocation r = run_protkit(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.out != nullptr) {
      EXPECT_EQ(r.out, c.out);
    }
    EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
  }
}

// A report that cannot be written (a full disk, a closed pipe) is a failure,
// and so is a help text: the front end's top level is checked here too.
TEST(TwosampleCli, StandardOutputThatFailsIsAFailure) {
  for (const char* args : {"twosample 10 10 1 2 1 1", "twosample --help", "--help", "--version"}) {
    cli_test::expect_output_failure_reported(args);
  }
}

TEST(TwosampleCli, HelpNamesTheArguments) {
  const Invocation r = run_protkit("twosample --help");
  EXPECT_EQ(r.status, 0);
  for (const char* argument : {"NX", "NY", "AVEX", "AVEY", "VARX", "VARY"}) {
    EXPECT_NE(r.out.find(argument), std::string::npos) << argument;
  }
}

}  // namespace
