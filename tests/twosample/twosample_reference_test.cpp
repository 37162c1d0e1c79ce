// Our probabilities and statistics against scipy 1.10.1 (Debian
// python3-scipy): scipy.stats.ttest_ind_from_stats with equal_var True and
// False, and the two-tailed F probability 2 * scipy.stats.f.sf(F, df1, df2)
// with the larger variance on top. The table is the output of
// tests/tools/make_twosample_reference.py.
#include <protkit/twosample.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct Reference {
  int nx, ny;
  double avex, avey, varx, vary;
  double f_prob, t_prob, tu_prob;
  double f, t, tu;  // F (larger variance over smaller) and the sizes of the two t statistics
};

const Reference kReferences[] = {
    {10, 10, 1.0, 2.0, 1.0, 1.0, 0.9999999999999998, 0.038249614516113854, 0.038249614516113854,
     1.0, 2.23606797749979, 2.23606797749979},
    {10, 10, 1.0, 1.2, 1.0, 9.0, 0.003110428310385856, 0.843722755777217, 0.845138002969626, 9.0,
     0.19999999999999996, 0.19999999999999996},
    {20, 15, 5.0, 3.0, 4.0, 1.0, 0.01111766264840055, 0.0011965209783792758, 0.0005556823626937966,
     4.0, 3.5456210417116734, 3.8729833462074175},
    {2, 2, 0.0, 1.0, 1.0, 2.0, 0.7836531040612147, 0.5000000000000001, 0.5080999093757272, 2.0,
     0.8164965809277259, 0.8164965809277259},
    {2, 3, 10.0, 12.5, 0.5, 3.0, 0.5547001962252293, 0.1597473685596535, 0.11846434250896316, 6.0,
     1.860521018838127, 2.23606797749979},
    {3, 3, 1.0, 1.1, 0.01, 0.02, 0.6666666666666666, 0.37390096630005853, 0.37969870760186986, 2.0,
     1.0000000000000009, 1.0000000000000009},
    {4, 7, -3.0, 2.0, 2.5, 6.0, 0.5047969325645559, 0.0054982960649237736, 0.0028504903002404477,
     2.4, 3.6285181824853745, 4.107002541942003},
    {5, 5, 100.0, 101.0, 4.0, 4.5, 0.911866476694484, 0.4651318932903492, 0.46520593516950093,
     1.125, 0.7669649888473704, 0.7669649888473704},
    {6, 30, 0.5, 0.7, 0.04, 0.01, 0.013984246000782779, 0.0007062460820625535, 0.0576884835954863,
     4.0, 3.725258517258655, 2.3904572186687862},
    {8, 12, 3.0, 3.0001, 1.0, 1.0, 0.9590179383476753, 0.9998276021282628, 0.9998280497517766, 1.0,
     0.0002190890230025288, 0.0002190890230025288},
    {8, 12, 3.0, 4.5, 1.0, 1.3, 0.7507897421310076, 0.0073412736239837064, 0.006609553518611127,
     1.3, 3.0210528898680806, 3.105295017040594},
    {12, 8, 0.0, 2.0, 0.2, 5.0, 1.3043977584570557e-05, 0.006922533109356059, 0.03952558324369087,
     25.0, 3.0480030480045714, 2.4967511357294367},
    {15, 15, 7.0, 9.0, 10.0, 0.1, 3.038312968727953e-11, 0.021403758513083855, 0.028436295506683324,
     100.0, 2.437333391107162, 2.4373333911071624},
    {25, 40, 50.0, 48.0, 16.0, 20.0, 0.5699285589390833, 0.07273980843057985, 0.0663282907298775,
     1.25, 1.8250177885785313, 1.873171623163388},
    {30, 30, 0.0, 0.5, 1.0, 1.0, 1.0, 0.0576847642604754, 0.0576847642604754, 1.0,
     1.9364916731037087, 1.9364916731037087},
    {50, 10, 1.0, 3.0, 2.0, 8.0, 0.001402437565376366, 0.0013324684020542463, 0.054263173725543935,
     4.0, 3.3723210137245, 2.1821789023599236},
    {100, 100, 0.0, 0.3, 1.0, 1.2, 0.3659281083330535, 0.04445947623370507, 0.044470621072606326,
     1.2, 2.0225995873897262, 2.0225995873897262},
    {100, 120, 10.0, 11.0, 1.0, 1.0, 0.9952995913766809, 3.1834934711585314e-12,
     3.4761003428643086e-12, 1.0, 7.385489458759963, 7.385489458759963},
    {250, 300, 2.0, 2.05, 0.25, 0.36, 0.0029359567564467017, 0.2948069360829964, 0.2868914510172162,
     1.44, 1.0486381713210349, 1.0660035817780484},
    {1000, 1000, 0.0, 0.1, 1.0, 1.1, 0.13217735694110558, 0.0292124562020744, 0.029212719654601187,
     1.1, 2.1821789023599236, 2.1821789023599236},
    {1000, 50, 5.0, 5.5, 1.0, 3.0, 1.936188501194455e-10, 0.0010011657795070197,
     0.04821392948856275, 3.0, 3.299504230064734, 2.0244408254472903},
    {5000, 4000, 1.0, 1.05, 1.0, 1.05, 0.10340511027740772, 0.019761478294252347,
     0.020097975811281546, 1.05, 2.331262724641019, 2.324952774876387},
    {10000, 10000, 0.0, 0.01, 1.0, 1.0, 0.9999999999976659, 0.4795083615188873, 0.4795083615188873,
     1.0, 0.7071067811865476, 0.7071067811865476},
    {40, 40, 0.0, 2.0, 1.0, 1.0, 0.9999999999999996, 1.384212653231644e-13, 1.384212653231644e-13,
     1.0, 8.94427190999916, 8.94427190999916},
    {7, 9, 0.0, 20.0, 1.0, 2.0, 0.41390954079481307, 1.9841999779330295e-14, 1.2285092022493929e-14,
     2.0, 31.658691180665183, 33.100637062042225},
    {3, 200, 1.0, 1.5, 0.0001, 0.4, 0.0004999368772253717, 0.17347735367844508,
     1.3902917282579026e-22, 4000.0, 1.3659618176961827, 11.088319064318593},
};

// The inputs of a row, to name it in a failure.
std::string inputs(const Reference& r) {
  return std::to_string(r.nx) + ", " + std::to_string(r.ny) + ", " + std::to_string(r.avex) + ", " +
         std::to_string(r.avey) + ", " + std::to_string(r.varx) + ", " + std::to_string(r.vary);
}

// Relative agreement to 1e-8 where the probability lies between 1e-12 and
// 0.99. Above 0.99 the result is 1 minus a small term computed to the
// accuracy of the six-term gamma series, about 1e-10 absolute (equal
// variances and sizes give 0.99999999999925 where scipy gives 1); a t so
// small that df/(df + t^2) rounds to 1 gives exactly 1. Below 1e-12 the
// agreement is still relative.
void expect_agreement(const char* what, double ours, double reference) {
  SCOPED_TRACE(what);
  if (reference >= 1e-12 && reference <= 0.99) {
    EXPECT_NEAR(ours, reference, 1e-8 * reference);
  } else if (reference > 0.99) {
    EXPECT_NEAR(ours, reference, 1e-9);
  } else {
    EXPECT_NEAR(ours, reference, 1e-8 * reference + 1e-25);
  }
}

TEST(TwosampleReference, ProbabilitiesAgreeWithScipy) {
  for (const auto& r : kReferences) {
    SCOPED_TRACE(inputs(r));
    expect_agreement("f_test", f_test(r.nx, r.ny, nullptr, r.varx, r.vary), r.f_prob);
    expect_agreement("t_test", t_test(r.nx, r.ny, nullptr, r.avex, r.avey, r.varx, r.vary),
                     r.t_prob);
    expect_agreement("tu_test", tu_test(r.nx, r.ny, nullptr, r.avex, r.avey, r.varx, r.vary),
                     r.tu_prob);
  }
}

// The statistics handed back through the pointers: F exactly the larger
// variance over the smaller, |t| as scipy computes it to rounding.
TEST(TwosampleReference, StatisticsAgreeWithScipy) {
  for (const auto& r : kReferences) {
    SCOPED_TRACE(inputs(r));
    double f = -1, t = -1, tu = -1;
    f_test(r.nx, r.ny, &f, r.varx, r.vary);
    t_test(r.nx, r.ny, &t, r.avex, r.avey, r.varx, r.vary);
    tu_test(r.nx, r.ny, &tu, r.avex, r.avey, r.varx, r.vary);
    EXPECT_DOUBLE_EQ(f, r.f);
    EXPECT_NEAR(t, r.t, 1e-13 * r.t);
    EXPECT_NEAR(tu, r.tu, 1e-13 * r.tu);
  }
}

}  // namespace
