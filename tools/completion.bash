# bash completion for the file tools blockpick, blockcleave, modelcleave and
# textflip: --help, and for the first three a file name (their one argument).
_protkit_tool() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  COMPREPLY=()
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "--help" -- "$cur"))
  elif [[ $1 != textflip && $1 != */textflip ]] && ((COMP_CWORD == 1)); then
    compopt -o filenames 2>/dev/null
    local IFS=$'\n'
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
  return 0
}
complete -F _protkit_tool blockpick blockcleave modelcleave textflip
