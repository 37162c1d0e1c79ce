#!/usr/bin/env bash
# Two samples given by size, mean and variance: the F-test of the variances
# picks the t-test of the means (pooled, or for unequal variances), and the
# verdict is two lines with one star below 5 % and two below 1 %.
set -euo pipefail
for args in "10 10 1 2 1 1" "10 10 1 1.2 1 9" "20 15 5 3 4 1"; do
  echo "\$ protkit twosample $args   # NX NY AVEX AVEY VARX VARY"
  "$PROTKIT_BIN/protkit" twosample $args
done
