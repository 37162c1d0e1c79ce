#!/usr/bin/env bash
# Sources the bash completion scripts of protkit and of the file tools (as
# installed in share/bash-completion/completions, or the build's) and asks
# them what bash asks on TAB: COMP_WORDS and COMP_CWORD set, then the
# completion function called.
#
#   completion_test.sh PROTKIT_SCRIPT TOOLS_SCRIPT
set -u
protkit_script=$(realpath "$1")
tools_script=$(realpath "$2")
passed=0 failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch 1abc.pdb 1abd.pdb 2xyz.cif weights.txt
mkdir 1abe

# shellcheck source=/dev/null
source "$protkit_script" || exit 1
# shellcheck source=/dev/null
source "$tools_script" || exit 1

check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL $1: expected [$2], got [$3]"
  fi
}

# replies WORD...: the sorted replies for the command line WORD... with the
# cursor at the end of the last word.
replies() {
  local registered function
  registered=$(complete -p "$1") || return 1
  function=${registered#*-F }
  function=${function%% *}
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'
}

check "registered" "complete -F _protkit protkit" "$(complete -p protkit)"
check "subcommands" "convert embed info rebuild sasa superpose twosample" "$(replies protkit '')"
check "subcommands s" "sasa superpose" "$(replies protkit s)"
check "root options" "--help --version" "$(replies protkit --)"
check "sasa options --r" "--radii --radii-file --relative" "$(replies protkit sasa --r)"
check "--radii-file takes a file" "weights.txt" "$(replies protkit sasa --radii-file w)"
check "--radii choices" "bfactor element naccess occupancy oons protor" "$(replies protkit sasa --radii '')"
check "--radii o" "occupancy oons" "$(replies protkit sasa 1abc.pdb --radii o)"
check "--radii= split" "naccess" "$(replies protkit sasa --radii = n)"
check "--radii= empty" "bfactor element naccess occupancy oons protor" "$(replies protkit sasa --radii =)"
check "--radii=p one word" "--radii=protor" "$(replies protkit sasa --radii=p)"
check "sasa --format" "asa csv json pdb rsa text" "$(replies protkit sasa --format '')"
check "superpose --format" "csv json text" "$(replies protkit superpose --format '')"
check "embed --method" "drag grad" "$(replies protkit embed --method '')"
check "file positional" "1abc.pdb 1abd.pdb 1abe" "$(replies protkit sasa --hetatm 1ab)"
check "file of an option" "weights.txt" "$(replies protkit superpose a.pdb --weights w)"
check "file after --out=" "2xyz.cif" "$(replies protkit embed --out = 2)"
check "numeric value" "" "$(replies protkit sasa --depth '')"
check "chain value" "" "$(replies protkit sasa --chain '')"
check "models value" "" "$(replies protkit sasa --models '')"
check "--output-depth choices" "atom chain residue structure" "$(replies protkit sasa --output-depth '')"
check "numeric positionals" "" "$(replies protkit twosample '')"
check "unknown subcommand" "" "$(replies protkit nosuch '')"
check "rebuild -o" "1abc.pdb 1abd.pdb 1abe" "$(replies protkit rebuild -o 1abc 1ab)"
for tool in blockpick blockcleave modelcleave textflip; do
  check "$tool registered" "complete -F _protkit_tool $tool" "$(complete -p $tool)"
done
check "tool file" "1abc.pdb 1abd.pdb 1abe" "$(replies blockpick 1ab)"
check "tool one file" "" "$(replies blockpick 1abc.pdb 1ab)"
check "tool file first" "2xyz.cif" "$(replies modelcleave 2)"
check "tool --help" "--help" "$(replies blockcleave --)"
check "textflip takes no file" "" "$(replies textflip '')"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
