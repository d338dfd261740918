#!/usr/bin/env bash
# A sweep spread over two computers by GNU parallel over ssh, as the README
# shows it, with both computers on this one: an ssh server of the test's own
# (its own host key, port and authorized key, in a scratch folder) listens on
# 127.0.0.1 and 127.0.0.2, the two shards run through `parallel --sshlogin`,
# each pinned to its address, and their output files merged must hold the
# lines of the same sweep made on one computer (all but their seconds).
# Started and stopped here; about 2 s. Needs openssh-server and parallel
# (scripts/deps.sh test), and root or the user's own login for sshd.
# Usage: scripts/sweep_ssh_test.sh TMGUESS_BATCH
set -euo pipefail
batch=$(realpath "$1")
rows=$(realpath "$(dirname "$0")/../docs/score_rows.txt")
dir=$(mktemp -d)
sshd_pid=""
stop() {
  if [ -n "$sshd_pid" ]; then
    kill "$sshd_pid" 2>/dev/null || true
    wait "$sshd_pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap stop EXIT
fail() {
  echo "sweep_ssh_test: $*" >&2
  [ ! -s "$dir/sshd.log" ] || sed 's/^/  sshd: /' "$dir/sshd.log" >&2
  exit 1
}

ssh-keygen -q -t ed25519 -N '' -C sweep-test-host -f "$dir/host_key"
ssh-keygen -q -t ed25519 -N '' -C sweep-test-client -f "$dir/client_key"
cp "$dir/client_key.pub" "$dir/authorized_keys"
# sshd's privilege separation needs its folder, which a fresh machine whose
# sshd never ran lacks.
[ "$(id -u)" -ne 0 ] || mkdir -p /run/sshd
user=$(id -un)
# A port of its own: the first of a few random ones that sshd can listen on.
# SHLVL=1 in the sessions keeps bash, as the login shell of a command over
# ssh, from reading ~/.bashrc, which on a developer's machine may take a
# second or more to set up tools this test does not use.
for _ in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 20000))
  cat >"$dir/sshd_config" <<CONFIG
Port $port
ListenAddress 127.0.0.1
ListenAddress 127.0.0.2
HostKey $dir/host_key
AuthorizedKeysFile $dir/authorized_keys
PidFile $dir/sshd.pid
AllowUsers $user
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PrintMotd no
SetEnv SHLVL=1
CONFIG
  /usr/sbin/sshd -D -e -f "$dir/sshd_config" 2>"$dir/sshd.log" &
  sshd_pid=$!
  ssh=(ssh -p "$port" -i "$dir/client_key" -o IdentitiesOnly=yes -o BatchMode=yes -o StrictHostKeyChecking=no
    -o UserKnownHostsFile=/dev/null -o LogLevel=ERROR -o ConnectTimeout=5)
  for _ in $(seq 50); do
    "${ssh[@]}" "$user@127.0.0.2" true 2>/dev/null && break 2
    kill -0 "$sshd_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$sshd_pid" 2>/dev/null || true
  wait "$sshd_pid" 2>/dev/null || true
  sshd_pid=""
done
[ -n "$sshd_pid" ] || fail "no ssh server on 127.0.0.1 and 127.0.0.2"

# One computer, then two: shard K always on the computer of hostgroup hK, so
# that a run again takes each shard up where it stopped, from its own file.
# parallel keeps its own files in the scratch folder (HOME), not in ~/.parallel.
sweep="$batch sweep --levels 1-3 --jobs 1 --threads 1"
$sweep --output "$dir/one.jsonl" "$rows"
parallel_start=$(date +%s%N)
HOME=$dir parallel --will-cite --hostgroups --ssh "${ssh[*]}" \
  --sshlogin "@h0/1/$user@127.0.0.1,@h1/1/$user@127.0.0.2" \
  "$sweep --shard {}/2 --output $dir/shard-{}.jsonl $rows" ::: 0@h0 1@h1 ||
  fail "parallel --sshlogin: status $?"
parallel_ms=$((($(date +%s%N) - parallel_start) / 1000000))
# Both computers are this one: their files are side by side here.
cat "$dir/shard-0.jsonl" "$dir/shard-1.jsonl" >"$dir/merged.jsonl"

comparable() { sed 's/,"seconds":[0-9.]*}$/}/' "$1" | LC_ALL=C sort; }
[ -s "$dir/shard-0.jsonl" ] && [ -s "$dir/shard-1.jsonl" ] || fail "a shard wrote nothing"
diff <(comparable "$dir/one.jsonl") <(comparable "$dir/merged.jsonl") >&2 ||
  fail "the shards' lines differ from the one computer's"
echo "sweep_ssh_test: $(wc -l <"$dir/shard-0.jsonl") + $(wc -l <"$dir/shard-1.jsonl") lines from two shards over ssh" \
  "(port $port, $parallel_ms ms) = the $(wc -l <"$dir/one.jsonl") lines of one computer"
