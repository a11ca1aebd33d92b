# bash completion for quillbox-cli: its commands, its options, file names
# where a file is expected, and containers first for decrypt and open.

_quillbox_cli() {
  local cur prev words cword
  _init_completion || return

  case $prev in
    --password-file | -o | --output)
      _filedir
      return
      ;;
    --password-fd)
      COMPREPLY=($(compgen -W '0 3 4 5 6 7 8 9' -- "$cur"))
      return
      ;;
    --log-format)
      COMPREPLY=($(compgen -W 'text json' -- "$cur"))
      return
      ;;
  esac

  local command="" word
  for word in "${words[@]:1:cword-1}"; do
    case $word in
      encrypt | decrypt | verify | shred | seal | open)
        command=$word
        break
        ;;
    esac
  done

  if [[ $cur == -* ]]; then
    local options='--password-file --password-fd --hide-names --log-format -y --yes --help --version'
    case $command in
      encrypt | verify | shred) options+=' -r --recursive' ;;
      decrypt) options+=' -r --recursive --keep-random-output' ;;
      seal | open) options+=' -o --output' ;;
    esac
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi

  case $command in
    "") COMPREPLY=($(compgen -W 'encrypt decrypt verify shred seal open' -- "$cur")) ;;
    decrypt | verify) _filedir sec ;;
    open) _filedir sec ;;
    *) _filedir ;;
  esac
}
complete -F _quillbox_cli quillbox-cli
