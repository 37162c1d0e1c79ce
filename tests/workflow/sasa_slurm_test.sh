#!/usr/bin/env bash
# The Snakemake workflow of workflows/sasa on a SLURM cluster: starts a
# one-node cluster with accounting on this machine (slurm_cluster.sh), runs
# sasa_workflow_test.sh through it with the manual's command for SLURM
# clusters, then asks the cluster's accounting (sacct) whether every shard
# ran as a SLURM job of its own and ended as the workflow says it did.
#
#   tests/workflow/sasa_slurm_test.sh PROTKIT
#
# Run as root (slurmd starts jobs only as root here). scripts/test --slurm
# runs it, installing SLURM, MUNGE, MariaDB and Snakemake first.
#
# The cluster lives in a network namespace of its own, where loopback is
# the only interface, since SLURM's daemons listen on every address; where
# namespaces are not allowed it runs on the machine's network, with ports
# that were free, each daemon taking only MUNGE-signed messages of this
# cluster's own key.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

fail() { echo "sasa_slurm_test: FAILED: $*" >&2; exit 1; }

[ $# -eq 1 ] || { echo "usage: sasa_slurm_test.sh PROTKIT" >&2; exit 2; }
# The jobs start in the workflow's folder, so the program goes by its full path.
protkit="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"

[ "$(id -u)" -eq 0 ] || fail "slurmd starts jobs only when run as root; run this as root"

if [ -z "${PROTKIT_SLURM_TEST_NETNS:-}" ] && unshare --net true 2>/dev/null; then
  PROTKIT_SLURM_TEST_NETNS=1 exec unshare --net -- "$0" "$@"
fi
if [ -n "${PROTKIT_SLURM_TEST_NETNS:-}" ]; then
  # A second loopback address, because the daemons look their listening
  # address up with AI_ADDRCONFIG, which finds no IPv4 at all where
  # 127.0.0.1 is the only address.
  ip link set lo up && ip addr add 127.0.0.2/8 dev lo || fail "cannot set up loopback in the namespace"
else
  echo "sasa_slurm_test: no network namespace allowed here; the SLURM daemons listen on every address" >&2
fi

source "$here/slurm_cluster.sh"
tmp="$(mktemp -d)"
chmod 755 "$tmp"  # munged wants every folder above its socket open to all
trap 'slurm_cluster_stop; rm -rf "$tmp"' EXIT
trap 'exit 130' INT TERM
slurm_cluster_start "$tmp/cluster" || fail "the cluster did not start"

# The manual's command (docs/batches.md); a status check each second rather than each 30 s,
# since the shards here take a second.
"$here/sasa_workflow_test.sh" "$protkit" --slurm --jobs 100 \
  --default-resources slurm_account="$SLURM_CLUSTER_ACCOUNT" slurm_partition="$SLURM_CLUSTER_PARTITION" runtime=60 \
  --max-status-checks-per-second 1

# Every shard a job of the cluster's account and partition on its node,
# and nothing else: the shards' lists and the merge stay with Snakemake.
# The first two runs' 3 + 2 shards ended well (a structure that failed is
# no failed job); the broken run's 3 shards failed, or were cancelled once
# one had. Each job had the shard's `jobs` as its cores (2 in the first
# run, the default 8 after) and runtime=60 as its minutes.
sacct --allusers --allocations --noheader --parsable2 \
  --format=JobID,JobName,Partition,Account,NodeList,State,ExitCode,AllocCPUS,TimelimitRaw > "$tmp/jobs.txt" ||
  fail "sacct could not list the jobs"
awk -F'|' -v part="$SLURM_CLUSTER_PARTITION" -v account="$SLURM_CLUSTER_ACCOUNT" -v node="$SLURM_CLUSTER_NODE" '
  $2 !~ /^snakejob_shard_sasa_[0-9]+$/ || $3 != part || $4 != account || $5 != node { bad = 1 }
  NR <= 5 && ($6 != "COMPLETED" || $7 != "0:0") { bad = 1 }
  NR > 5 && $6 == "COMPLETED" { bad = 1 }
  NR > 5 && $6 == "FAILED" && $7 == "1:0" { failed++ }
  ($6 != "CANCELLED" && $8 != (NR <= 3 ? 2 : 8)) || $9 != 60 { bad = 1 }
  END { exit !(NR == 8 && !bad && failed >= 1) }' "$tmp/jobs.txt" ||
  { cat "$tmp/jobs.txt" >&2; fail "the cluster's accounting does not show the shards as expected"; }

echo "sasa_slurm_test: 8 shards ran as SLURM jobs, 5 completed, the 3 of the broken run failed"
