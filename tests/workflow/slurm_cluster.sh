# A one-node SLURM cluster with accounting, for tests: munged, MariaDB,
# slurmdbd, slurmctld and slurmd, each started in the foreground as a
# child of the calling shell, with its own configuration, key, sockets,
# state and logs in one scratch folder, so that nothing of the machine's
# own /etc/slurm, /etc/munge or /var is read or written and a second run
# finds nothing left over. Source it (bash), then:
#
#   slurm_cluster_start DIR   starts the cluster in DIR (an empty folder that
#                             every user may enter, as munged insists) and
#                             exports SLURM_CONF, so that sbatch, sacct and
#                             Snakemake's SLURM executor talk to it
#   slurm_cluster_stop        cancels what is left of its jobs and stops the
#                             daemons, the last started first
#
# The cluster has one node, NODE ("pknode", 16 CPUs and 4000 MB whatever the
# machine has, so that the same requests fit everywhere), one partition,
# PARTITION ("debug", the default), and one account, ACCOUNT ("protkit"),
# held by the current user. The daemons talk over 127.0.0.1, on ports that
# were free when the cluster started, but listen on every address: SLURM's
# one way to bind to a single address (NoInAddrAny) binds to what the
# machine's name resolves to, which need not be loopback nor even resolve.
# So the caller starts the cluster in a network namespace of its own where
# loopback is all there is (see sasa_slurm_test.sh); MariaDB listens on
# 127.0.0.1 alone, MUNGE on a socket in DIR. Everything runs as root, the
# only user for whom slurmd can start jobs.

SLURM_CLUSTER_NODE=pknode
SLURM_CLUSTER_PARTITION=debug
SLURM_CLUSTER_ACCOUNT=protkit
SLURM_CLUSTER_NAME=protkit
SLURM_CLUSTER_DIR=
# The daemons' process ids, in the order they started.
SLURM_CLUSTER_PIDS=()

_slurm_cluster_fail() {
  echo "slurm_cluster: $*" >&2
  local log
  for log in "$SLURM_CLUSTER_DIR"/log/*; do
    [ -s "$log" ] || continue
    echo "---- $log" >&2
    tail -n 15 "$log" >&2
  done
  return 1
}

# _slurm_cluster_wait WHAT PID COMMAND...: runs COMMAND (10 s at most each
# time) until it succeeds; fails when the daemon PID has ended or after 60 s.
_slurm_cluster_wait() {
  local what="$1" pid="$2" deadline=$((SECONDS + 60))
  shift 2
  until timeout 10 "$@" >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { _slurm_cluster_fail "$what ended at start-up"; return 1; }
    [ "$SECONDS" -lt "$deadline" ] || { _slurm_cluster_fail "$what did not come up within 60 s"; return 1; }
    sleep 0.2
  done
}

# _slurm_cluster_ports N: N distinct TCP ports of 127.0.0.1 that are free now.
_slurm_cluster_ports() {
  python3 -c '
import socket, sys
held = [socket.socket() for _ in range(int(sys.argv[1]))]
for s in held:
    s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in held))' "$1"
}

slurm_cluster_start() {
  local d="$1" db_port dbd_port ctld_port slurmd_port pid var
  SLURM_CLUSTER_DIR="$d"
  export USER="${USER:-$(id -un)}"  # Snakemake's SLURM executor reads it
  # Run from within a job of another cluster, the commands would take that
  # job's and that user's settings for this cluster's.
  for var in $(compgen -e); do
    case "$var" in SLURM_* | SBATCH_* | SALLOC_* | SRUN_* | SACCT_* | SINFO_* | SQUEUE_*) unset "$var" ;; esac
  done
  mkdir -p "$d"/{etc,run,log,munge,db,state/slurmctld,state/slurmd} && chmod 700 "$d/munge" ||
    { _slurm_cluster_fail "cannot make the cluster's folders in $d"; return 1; }
  read -r db_port dbd_port ctld_port slurmd_port < <(_slurm_cluster_ports 4) && [ -n "$slurmd_port" ] ||
    { _slurm_cluster_fail "no free ports found"; return 1; }

  mungekey --create --keyfile="$d/munge/munge.key" ||
    { _slurm_cluster_fail "mungekey could not create a key"; return 1; }
  munged --foreground --socket="$d/run/munge.sock" --key-file="$d/munge/munge.key" \
    --pid-file="$d/run/munged.pid" --seed-file="$d/munge/munged.seed" \
    --log-file="$d/log/munged.log" > "$d/log/munged.out" 2>&1 &
  pid=$!
  SLURM_CLUSTER_PIDS+=("$pid")
  _slurm_cluster_wait munged "$pid" munge --socket="$d/run/munge.sock" --no-input || return 1

  # --no-defaults keeps the machine's /etc/mysql out; slurmdbd comes in over
  # TCP as a user without a password that may only touch its own database.
  mariadb-install-db --no-defaults --user=root --datadir="$d/db/data" --skip-test-db \
    > "$d/log/mariadb-install.out" 2>&1 ||
    { _slurm_cluster_fail "mariadb-install-db failed"; return 1; }
  cat > "$d/db/init.sql" <<EOF
CREATE USER IF NOT EXISTS 'slurm'@'127.0.0.1';
GRANT ALL ON slurm_acct_db.* TO 'slurm'@'127.0.0.1';
EOF
  mariadbd --no-defaults --user=root --datadir="$d/db/data" --socket="$d/run/mariadb.sock" \
    --pid-file="$d/run/mariadb.pid" --bind-address=127.0.0.1 --port="$db_port" \
    --skip-name-resolve --init-file="$d/db/init.sql" --log-error="$d/log/mariadb.log" \
    --innodb-buffer-pool-size=128M --innodb-lock-wait-timeout=900 > "$d/log/mariadb.out" 2>&1 &
  pid=$!
  SLURM_CLUSTER_PIDS+=("$pid")
  _slurm_cluster_wait mariadbd "$pid" mariadb --no-defaults --host=127.0.0.1 --port="$db_port" \
    --user=slurm --execute='SELECT 1' || return 1

  cat > "$d/etc/slurm.conf" <<EOF
ClusterName=$SLURM_CLUSTER_NAME
SlurmctldHost=$(hostname -s)(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$d/run/munge.sock
CredType=cred/munge
StateSaveLocation=$d/state/slurmctld
SlurmdSpoolDir=$d/state/slurmd
SlurmctldPidFile=$d/run/slurmctld.pid
SlurmdPidFile=$d/run/slurmd.pid
SlurmctldLogFile=$d/log/slurmctld.log
SlurmdLogFile=$d/log/slurmd.log
PlugStackConfig=$d/etc/plugstack.conf
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/slurmdbd
AccountingStorageHost=127.0.0.1
AccountingStoragePort=$dbd_port
AccountingStoragePass=$d/run/munge.sock
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SlurmdParameters=config_overrides
ReturnToService=2
MpiDefault=none
KillWait=5
MailProg=/bin/true
NodeName=$SLURM_CLUSTER_NODE NodeAddr=127.0.0.1 CPUs=16 RealMemory=4000 State=UNKNOWN
PartitionName=$SLURM_CLUSTER_PARTITION Nodes=$SLURM_CLUSTER_NODE Default=YES MaxTime=INFINITE State=UP
EOF
  : > "$d/etc/plugstack.conf"
  # slurmdbd reads slurmdbd.conf from the folder of SLURM_CONF, and only
  # when no one else may read it.
  (umask 077 && cat > "$d/etc/slurmdbd.conf") <<EOF
AuthType=auth/munge
AuthInfo=socket=$d/run/munge.sock
DbdHost=localhost
DbdAddr=127.0.0.1
DbdPort=$dbd_port
SlurmUser=root
LogFile=$d/log/slurmdbd.log
PidFile=$d/run/slurmdbd.pid
StorageType=accounting_storage/mysql
StorageHost=127.0.0.1
StoragePort=$db_port
StorageUser=slurm
StorageLoc=slurm_acct_db
EOF
  export SLURM_CONF="$d/etc/slurm.conf"

  slurmdbd -D > "$d/log/slurmdbd.out" 2>&1 &
  pid=$!
  SLURM_CLUSTER_PIDS+=("$pid")
  _slurm_cluster_wait slurmdbd "$pid" sacctmgr --noheader list cluster || return 1
  sacctmgr --immediate add cluster "$SLURM_CLUSTER_NAME" > /dev/null &&
    sacctmgr --immediate add account "$SLURM_CLUSTER_ACCOUNT" Cluster="$SLURM_CLUSTER_NAME" \
      Description=tests Organization=protkit > /dev/null &&
    sacctmgr --immediate add user "$USER" Account="$SLURM_CLUSTER_ACCOUNT" > /dev/null ||
    { _slurm_cluster_fail "sacctmgr could not set up the cluster and its account"; return 1; }

  slurmctld -D > "$d/log/slurmctld.out" 2>&1 &
  pid=$!
  SLURM_CLUSTER_PIDS+=("$pid")
  _slurm_cluster_wait slurmctld "$pid" scontrol ping || return 1

  slurmd -D -N "$SLURM_CLUSTER_NODE" > "$d/log/slurmd.out" 2>&1 &
  pid=$!
  SLURM_CLUSTER_PIDS+=("$pid")
  _slurm_cluster_wait slurmd "$pid" \
    bash -c 'test "$(sinfo --noheader --nodes="$1" --format=%T)" = idle' - "$SLURM_CLUSTER_NODE" || return 1
}

slurm_cluster_stop() {
  local i pid tries
  [ ${#SLURM_CLUSTER_PIDS[@]} -gt 0 ] || return 0
  if [ -n "$SLURM_CLUSTER_DIR" ] && [ -n "${SLURM_CONF:-}" ]; then
    timeout 10 scancel --user="$USER" >/dev/null 2>&1 || true
  fi
  for ((i = ${#SLURM_CLUSTER_PIDS[@]} - 1; i >= 0; i--)); do
    pid="${SLURM_CLUSTER_PIDS[$i]}"
    # Only a daemon that is still this shell's running job: the id of one
    # that ended may belong to someone else's process by now.
    case " $(jobs -pr | tr '\n' ' ') " in *" $pid "*) ;; *) wait "$pid" 2>/dev/null || true; continue ;; esac
    kill -TERM "$pid" 2>/dev/null || continue
    tries=100
    while kill -0 "$pid" 2>/dev/null && [ "$tries" -gt 0 ]; do
      sleep 0.2
      tries=$((tries - 1))
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  SLURM_CLUSTER_PIDS=()
}
