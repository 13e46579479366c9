# bash completion for engtool: its commands, each command's options, and file
# names (ENG files where a command takes one, PO files where it takes those).
_engtool()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local commands="dump build check merge po-export po-import help"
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
        po-import) options+=" --skip-stale" ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    local pattern='*.eng'
    case $command in
    build) [[ $operand -eq 0 ]] && pattern='*' ;;
    po-export) [[ $operand -eq 1 ]] && pattern='*.po?(t)' ;;
    po-import) [[ $operand -eq 1 ]] && pattern='*.po' ;;
    merge) pattern='*' ;;
    esac
    local IFS=$'\n'
    COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X "!$pattern" -- "$cur"))
}
complete -o filenames -o bashdefault -F _engtool engtool
