// f_test, t_test, tu_test and the report: the example reports byte for
// byte, the choice of t-test, the relation signs and stars, and the paths
// for too small samples and zero variances.
#include <protkit/twosample.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

struct Report {
  std::string out, err;
};

// twosample_to's report, read back from the stream it was given; what it
// printed on the standard streams lands in `stray`.
std::string report_to_stream(int nx, int ny, double avex, double avey, double varx, double vary,
                             std::string& stray) {
  std::FILE* f = std::tmpfile();
  if (f == nullptr) return "no temporary file";
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  twosample_to(f, nx, ny, avex, avey, varx, vary);
  stray = testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  std::rewind(f);
  std::string text;
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  std::fclose(f);
  return text;
}

Report report(int nx, int ny, double avex, double avey, double varx, double vary) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  twosample(nx, ny, avex, avey, varx, vary);
  Report r;
  r.out = testing::internal::GetCapturedStdout();
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

// No stream, no report, and nothing written anywhere else.
TEST(TwosampleTo, NullStreamWritesNothing) {
  testing::internal::CaptureStdout();
  twosample_to(nullptr, 10, 10, 1.0, 2.0, 1.0, 1.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(Twosample, Reports) {
  const struct {
    const char* name;
    int nx, ny;
    double avex, avey, varx, vary;
    const char* out;
    const char* err;
  } cases[] = {
      {"pooled t-test", 10, 10, 1, 2, 1, 1,
       "Avg: 1.00e+00 < 2.00e+00 Tprob=3.82e-02 *\n"
       "StD: 1.00e+00 = 1.00e+00 Fprob=1.00e+00 \n",
       ""},
      {"variances differ", 10, 10, 1, 1.2, 1, 9,
       "Avg: 1.00e+00 = 1.20e+00 Tprob=8.45e-01 \n"
       "StD: 1.00e+00 < 3.00e+00 Fprob=3.11e-03 **\n",
       ""},
      {"both differ", 20, 15, 5, 3, 4, 1,
       "Avg: 5.00e+00 > 3.00e+00 Tprob=5.56e-04 **\n"
       "StD: 2.00e+00 > 1.00e+00 Fprob=1.11e-02 *\n",
       ""},
      {"equal variances, sizes 8 and 12", 8, 12, 3, 3, 1, 1,
       "Avg: 3.00e+00 = 3.00e+00 Tprob=1.00e+00 \n"
       "StD: 1.00e+00 = 1.00e+00 Fprob=9.59e-01 \n",
       ""},
      {"zero variances", 10, 10, 1, 2, 0, 0,
       "Avg: 1.00e+00 < 2.00e+00 Tprob=0.00e+00 **\n"
       "StD: 0.00e+00 = 0.00e+00 Fprob=nan \n",
       "? beta_cf(): Cannot converge in 100 steps\n"},
      {"one value in a sample", 1, 10, 1, 2, 1, 1,
       "Avg: 1.00e+00 < 2.00e+00 Tprob=0.00e+00 **\n"
       "StD: 1.00e+00 > 1.00e+00 Fprob=0.00e+00 **\n",
       "? f_test(): Invalid no. of data (1, 10)\n"
       "? tu_test(): Invalid no. of data (1, 10)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Report r = report(c.nx, c.ny, c.avex, c.avey, c.varx, c.vary);
    // printf shows the NaN of 0/0 as "-nan" on some machines.
    if (const auto at = r.out.find("-nan"); at != std::string::npos) r.out.erase(at, 1);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    // The same report goes to a stream of the caller's, and nothing to stdout.
    std::string stray;
    std::string to = report_to_stream(c.nx, c.ny, c.avex, c.avey, c.varx, c.vary, stray);
    if (const auto at = to.find("-nan"); at != std::string::npos) to.erase(at, 1);
    EXPECT_EQ(to, c.out);
    EXPECT_EQ(stray, "");
  }
}

TEST(Twosample, CannotPerformTheFTest) {
  // A negative variance makes F negative and the beta argument 1.33: the
  // F-test gives -1, counts as "different" and the unequal-variance t-test
  // follows. (The t-tests cannot fail once both samples have two values:
  // their beta argument always lies in [0, 1] or is NaN.)
  const Report r = report(10, 10, 1, 2, 1, -4);
  EXPECT_EQ(r.out.rfind("Cannot perform F-test\nAvg: 1.00e+00 ", 0), 0u) << r.out;
  EXPECT_EQ(r.out.find("Cannot perform t-test"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" Fprob=-1.00e+00 **\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "? incompl_beta(): x=1.33e+00 is out of range\n");
  double f = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(f_test(10, 10, &f, 1, -4), -1.0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(f, -0.25);
}

TEST(FTest, StatisticAndDegreesOfFreedom) {
  double f = 0;
  // 1 to the accuracy of the gamma series.
  EXPECT_NEAR(f_test(10, 10, &f, 1, 1), 1.0, 1e-11);
  EXPECT_EQ(f, 1.0);
  EXPECT_NEAR(f_test(8, 12, &f, 2, 2), 0.959, 5e-4);
  // The larger variance is on top whichever sample it belongs to, and the
  // probability does not depend on the order of the samples.
  double g = 0;
  const double p = f_test(20, 15, &f, 4, 1), q = f_test(15, 20, &g, 1, 4);
  EXPECT_EQ(f, 4.0);
  EXPECT_EQ(g, 4.0);
  EXPECT_DOUBLE_EQ(p, q);
  EXPECT_NEAR(p, 1.11e-2, 5e-5);
}

TEST(Tests, TooFewDataAndNullPointers) {
  double s = 42;
  testing::internal::CaptureStderr();
  EXPECT_EQ(f_test(1, 5, &s, 1, 2), 0.0);
  EXPECT_EQ(tu_test(5, 0, &s, 1, 2, 1, 2), 0.0);
  EXPECT_EQ(t_test(1, 1, &s, 1, 2, 1, 2), -1.0);
  EXPECT_EQ(s, 42);  // nothing stored on rejection
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "? f_test(): Invalid no. of data (1, 5)\n"
            "? tu_test(): Invalid no. of data (5, 0)\n"
            "? t_test(): Invalid (0) degrees of freedom\n");
  // One degree of freedom is enough for the pooled test.
  const double p = t_test(1, 2, &s, 1, 2, 1, 2);
  EXPECT_GT(p, 0.0);
  EXPECT_LT(p, 1.0);
  EXPECT_NE(s, 42);
  // NULL statistics pointers are allowed.
  EXPECT_EQ(t_test(5, 5, nullptr, 1, 1, 1, 2), 1.0);
  EXPECT_EQ(tu_test(5, 5, nullptr, 1, 1, 1, 2), 1.0);
  EXPECT_GT(f_test(5, 5, nullptr, 1, 2), 0.0);
}

TEST(Tests, TStatisticIsTheAbsoluteDifference) {
  double t1 = 0, t2 = 0;
  const double p1 = t_test(10, 12, &t1, 1, 3, 2, 2.5);
  const double p2 = t_test(10, 12, &t2, 3, 1, 2, 2.5);
  EXPECT_GT(t1, 0);
  EXPECT_EQ(t1, t2);
  EXPECT_EQ(p1, p2);
  // The same for the unequal-variance test. The values themselves are
  // checked against scipy in twosample_reference_test.cpp.
  double u1 = 0, u2 = 0;
  const double q1 = tu_test(10, 12, &u1, 1, 3, 2, 2.5);
  const double q2 = tu_test(10, 12, &u2, 3, 1, 2, 2.5);
  EXPECT_GT(u1, 0);
  EXPECT_EQ(u1, u2);
  EXPECT_EQ(q1, q2);
}

}  // namespace
