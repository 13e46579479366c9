# bash completion for engtool: its commands, each command's options, and file
# names (ENG files where a command takes one, PO files where it takes those).
_engtool()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local commands="dump build check merge diff stats po-export po-import git-setup mergetool status help"
    if [[ $COMP_CWORD -eq 1 ]]; then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi
    local command=${COMP_WORDS[1]} i operand=0 ended=
    # Which operand the word is, options and "--" not counted.
    for ((i = 2; i < COMP_CWORD; i++)); do
        if [[ -z $ended && ${COMP_WORDS[i]} == -- ]]; then
            ended=1
        elif [[ -n $ended || ${COMP_WORDS[i]} != -?* ]]; then
            operand=$((operand + 1))
        fi
    done
    if [[ $command == help ]]; then
        [[ $COMP_CWORD -eq 2 ]] && COMPREPLY=($(compgen -W "${commands% help}" -- "$cur"))
        return
    fi
    if [[ -z $ended && $cur == -* ]]; then
        local options="--help --"
        case $command in
        dump) options+=" --textconv" ;;
        diff) options+=" --stat" ;;
        build) options+=" --fold" ;;
        po-export) options+=" --name=" ;;
        po-import) options+=" --skip-stale --escapes-as-is --formats-as-is --fold --list --name=" ;;
        git-setup) options+=" --global" ;;
        status) options+=" --json" ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    # The endings of the files the operand takes ("" for any file); plain
    # bash, without extglob or the bash-completion package.
    local endings=.eng
    case $command in
    build) [[ $operand -eq 0 ]] && endings= ;;
    po-export) [[ $operand -eq 1 ]] && endings='.po .pot' ;;
    po-import) [[ $operand -eq 1 ]] && endings=.po ;;
    merge | mergetool) endings= ;;
    status) [[ $operand -ge 1 ]] && endings=.po ;;
    git-setup) return ;;
    esac
    # Folders to go into and the files that fit, each once.
    local IFS=$'\n' name ending
    COMPREPLY=()
    for name in $(compgen -f -- "$cur"); do
        if [[ -d $name || -z $endings ]]; then
            COMPREPLY+=("$name")
            continue
        fi
        for ending in ${endings// /$'\n'}; do
            if [[ $name == *"$ending" ]]; then
                COMPREPLY+=("$name")
                break
            fi
        done
    done
}
complete -o filenames -o bashdefault -F _engtool engtool
