// protkit twosample as a user runs it: a table of invocations with the exit
// status and what they print.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Invocation {
  int status;
  std::string out, err;
};

Invocation protkit(const std::string& args) {
  const std::string out = testing::TempDir() + "twosample_cli_stdout_" + std::to_string(getpid());
  const std::string err = testing::TempDir() + "twosample_cli_stderr_" + std::to_string(getpid());
  const std::string command = std::string("'") + PROTKIT_EXE + "' " + args + " >'" + out + "' 2>'" + err + "'";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
}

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
       "Avg: 1.00e+00 = 1.20e+00 Tprob=8.45e-01 \nStD: 1.00e+00 < 3.00e+00 Fprob=3.11e-03 **\n", ""},
      {"twosample 20 15 5 3 4 1", 0,
       "Avg: 5.00e+00 > 3.00e+00 Tprob=5.56e-04 **\nStD: 2.00e+00 > 1.00e+00 Fprob=1.11e-02 *\n", ""},
      {"twosample -- 20 15 -5 -3 4 1", 0,
       "Avg: -5.00e+00 < -3.00e+00 Tprob=5.56e-04 **\nStD: 2.00e+00 > 1.00e+00 Fprob=1.11e-02 *\n", ""},
      {"twosample 1 10 1 2 1 1", 0,
       "Avg: 1.00e+00 < 2.00e+00 Tprob=0.00e+00 **\nStD: 1.00e+00 > 1.00e+00 Fprob=0.00e+00 **\n",
       "? f_test(): Invalid no. of data (1, 10)\n"},
      {"twosample 10 10 1 2 1", 2, "", "VARY is required"},
      {"twosample 10 ten 1 2 1 1", 2, "", "ten"},
      {"twosample 10 2.5 1 2 1 1", 2, "", "2.5"},
      {"twosample 10 10 1 2 1 one", 2, "", "one"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Invocation r = protkit(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.out != nullptr) {
      EXPECT_EQ(r.out, c.out);
    }
    EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
  }
}

TEST(TwosampleCli, HelpNamesTheArguments) {
  const Invocation r = protkit("twosample --help");
  EXPECT_EQ(r.status, 0);
  for (const char* argument : {"NX", "NY", "AVEX", "AVEY", "VARX", "VARY"}) {
    EXPECT_NE(r.out.find(argument), std::string::npos) << argument;
  }
}

}  // namespace
