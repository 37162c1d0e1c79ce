"""The two-sample tests against scipy and protkit twosample."""

import math

import pytest
from scipy import stats

import protkit
from conftest import run_cli

SAMPLES = [(10, 10, 1.0, 2.0, 1.0, 1.0), (20, 15, 5.0, 3.0, 4.0, 1.0), (5, 40, -1.5, 0.3, 9.0, 0.2), (100, 3, 0.0, 0.1, 1.0, 1.2)]


@pytest.mark.parametrize("nx, ny, ax, ay, vx, vy", SAMPLES)
def test_t_tests_equal_scipy(nx, ny, ax, ay, vx, vy):
    for test, equal in [(protkit.t_test, True), (protkit.tu_test, False)]:
        p, t = test(nx, ny, ax, ay, vx, vy)
        ref = stats.ttest_ind_from_stats(ax, math.sqrt(vx), nx, ay, math.sqrt(vy), ny, equal_var=equal)
        assert p == pytest.approx(ref.pvalue, rel=1e-9)
        assert t == pytest.approx(abs(ref.statistic), rel=1e-12)


@pytest.mark.parametrize("nx, ny, ax, ay, vx, vy", SAMPLES)
def test_f_test_equals_scipy(nx, ny, ax, ay, vx, vy):
    p, f = protkit.f_test(nx, ny, vx, vy)
    dfn, dfd = (nx - 1, ny - 1) if vx >= vy else (ny - 1, nx - 1)
    assert f == pytest.approx(max(vx, vy) / min(vx, vy))
    assert p == pytest.approx(min(1.0, 2 * stats.f.sf(f, dfn, dfd)), rel=1e-9)


@pytest.mark.parametrize("sample", SAMPLES)
def test_report_equals_protkit_twosample(sample):
    assert protkit.twosample(*sample) == run_cli("twosample", *sample)


@pytest.mark.usefixtures("no_c_stderr")
def test_errors():
    with pytest.raises(ValueError, match="at least 2 values"):
        protkit.f_test(1, 10, 1.0, 1.0)
    with pytest.raises(ValueError, match="cannot be negative"):
        protkit.t_test(10, 10, 0.0, 1.0, -1.0, 1.0)
    with pytest.raises(ValueError, match="finite"):
        protkit.twosample(10, 10, math.inf, 1.0, 1.0, 1.0)
