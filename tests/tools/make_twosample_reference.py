#!/usr/bin/python3
"""Reference probabilities for the two-sample tests, from scipy.

Prints the table of cases that tests/twosample/twosample_reference_test.cpp
holds as data: for each pair of sample summaries (sizes, means, variances)
the two-tailed F-test probability and the pooled and unequal-variance t-test
probabilities, then the F statistic (larger variance over smaller) and the
sizes of the two t statistics.

Needs Debian's python3-scipy:  apt-get install -y python3-scipy
Run:  /usr/bin/python3 tests/tools/make_twosample_reference.py
"""
import math

from scipy import stats

# nx, ny, avex, avey, varx, vary: small and large samples, equal and
# unequal sizes and variances, probabilities from about 1 down to 1e-15.
CASES = [
    (10, 10, 1.0, 2.0, 1.0, 1.0),
    (10, 10, 1.0, 1.2, 1.0, 9.0),
    (20, 15, 5.0, 3.0, 4.0, 1.0),
    (2, 2, 0.0, 1.0, 1.0, 2.0),
    (2, 3, 10.0, 12.5, 0.5, 3.0),
    (3, 3, 1.0, 1.1, 0.01, 0.02),
    (4, 7, -3.0, 2.0, 2.5, 6.0),
    (5, 5, 100.0, 101.0, 4.0, 4.5),
    (6, 30, 0.5, 0.7, 0.04, 0.01),
    (8, 12, 3.0, 3.0001, 1.0, 1.0),
    (8, 12, 3.0, 4.5, 1.0, 1.3),
    (12, 8, 0.0, 2.0, 0.2, 5.0),
    (15, 15, 7.0, 9.0, 10.0, 0.1),
    (25, 40, 50.0, 48.0, 16.0, 20.0),
    (30, 30, 0.0, 0.5, 1.0, 1.0),
    (50, 10, 1.0, 3.0, 2.0, 8.0),
    (100, 100, 0.0, 0.3, 1.0, 1.2),
    (100, 120, 10.0, 11.0, 1.0, 1.0),
    (250, 300, 2.0, 2.05, 0.25, 0.36),
    (1000, 1000, 0.0, 0.1, 1.0, 1.1),
    (1000, 50, 5.0, 5.5, 1.0, 3.0),
    (5000, 4000, 1.0, 1.05, 1.0, 1.05),
    (10000, 10000, 0.0, 0.01, 1.0, 1.0),
    (40, 40, 0.0, 2.0, 1.0, 1.0),
    (7, 9, 0.0, 20.0, 1.0, 2.0),
    (3, 200, 1.0, 1.5, 1e-4, 0.4),
]


def f_statistic(nx, ny, varx, vary):
    """F, larger variance over smaller, and its degrees of freedom."""
    if varx > vary:
        return varx / vary, nx - 1, ny - 1
    return vary / varx, ny - 1, nx - 1


def f_probability(nx, ny, varx, vary):
    """Two-tailed F probability, larger variance over smaller."""
    f, df1, df2 = f_statistic(nx, ny, varx, vary)
    p = 2.0 * stats.f.sf(f, df1, df2)
    return 2.0 - p if p > 1.0 else p


def main():
    print("// nx, ny, avex, avey, varx, vary, F probability, pooled t, unequal-variance t,")
    print("// F, |pooled t|, |unequal-variance t|")
    for nx, ny, avex, avey, varx, vary in CASES:
        fp = f_probability(nx, ny, varx, vary)
        pooled = stats.ttest_ind_from_stats(avex, math.sqrt(varx), nx, avey, math.sqrt(vary), ny,
                                            equal_var=True)
        unequal = stats.ttest_ind_from_stats(avex, math.sqrt(varx), nx, avey, math.sqrt(vary), ny,
                                             equal_var=False)
        f = f_statistic(nx, ny, varx, vary)[0]
        print("{%d, %d, %r, %r, %r, %r, %r, %r, %r,\n %r, %r, %r}," % (
            nx, ny, avex, avey, varx, vary, float(fp), float(pooled.pvalue), float(unequal.pvalue),
            float(f), abs(float(pooled.statistic)), abs(float(unequal.statistic))))


if __name__ == "__main__":
    main()
